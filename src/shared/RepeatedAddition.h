#pragma once

#include <cstdint>

// The result of `count` additions sum += step, one after the other, each
// rounded to double precision as the plain loop rounds it, without doing
// them one by one where they need not be: a progress bar that grows by a
// fixed step per sample can then be brought up to date at a progress point
// with the very bits the per-sample additions give.
//
// Within one binade of the sum every addition adds the same amount (the step
// rounded to the binade's spacing), so a run of them is one exact product;
// only the step that crosses into the next binade, a step that falls exactly
// half-way between two neighbours, and sums that are not positive and finite
// are added one at a time.
double AddRepeatedly(double sum, double step, std::int64_t count);
