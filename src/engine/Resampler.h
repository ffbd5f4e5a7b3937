#pragma once

#include "platform/Currency.h"

namespace engine {

// The resampling stage of a transposing run: reads the stretched `y` at the
// speed that gives the wanted length (the source's when resampleRatio is 0,
// else the source's times it) by straight-line interpolation, raises `peak`
// to the largest absolute output value, and makes the result the new `y`
// with `destlen` its length. While it runs, `sourcelen` holds the output
// length; it gets the source's length back at the end, on a cancel and on an
// error. False when the run was cancelled.
bool Stage_Resample(platform::Currency resampleRatio, float& peak);

}  // namespace engine
