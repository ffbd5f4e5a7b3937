#pragma once

#include "audiofile/SampleCodec.h"

#include <cstddef>
#include <cstdint>

// Whole blocks of samples between their bytes in a file and floats: the
// loader and the writer convert thousands at a time in a tight loop, by the
// very formulas of the per-sample codec.
namespace sampleblocks {

// The bytes one sample takes in the file.
inline std::size_t BytesPerSample(samplecodec::Coding coding) {
    switch (coding) {
        case samplecodec::Coding::kFloat32:
        case samplecodec::Coding::kInt32: return 4;
        case samplecodec::Coding::kInt24Wav:
        case samplecodec::Coding::kInt24Aiff: return 3;
        case samplecodec::Coding::kInt16: return 2;
        case samplecodec::Coding::kOffset8:
        case samplecodec::Coding::kSigned8: return 1;
    }
    return 1;
}

// `count` samples from their bytes (in the given byte order) into floats.
void Decode(samplecodec::Coding coding, bool littleEndian, const std::uint8_t* bytes, std::size_t count,
            float* out);

// `count` values, already clipped to -1.0..+1.0, quantised into their bytes.
void Encode(samplecodec::Coding coding, bool littleEndian, const float* values, std::size_t count,
            std::uint8_t* out);

// `peak` raised to the largest absolute value of `count` floats, as raising
// it by each in turn does (a value that is not a number never raises it).
// The largest of a set does not depend on the order it is looked at in, so
// four running maxima share the work.
float RaisePeak(float peak, const float* values, std::size_t count);

// The two parts of the 24-bit sample whose three bytes stand at `bytes`.
struct Parts24 {
    std::int16_t high;
    std::uint8_t low;
};
Parts24 Split24(samplecodec::Coding coding, const std::uint8_t* bytes);

}  // namespace sampleblocks
