#pragma once

#include "platform/CheckedArray.h"

#include <QString>
#include <cstdint>

// The source file's header chunks, field by field in file order. Tags are
// four-byte texts; multi-byte fields hold plain values (the stream that reads
// or writes them owns the byte order).

struct WaveFormat1 {  // RIFF header
    QString ChunkId;
    std::int32_t ChunkSize = 0;
    QString Format;
};

struct WaveFormat2 {  // fmt chunk: the format record of the loaded sound
    QString SubchunkId;
    std::int32_t Subchunk1Size = 0;
    std::int16_t AudioFormat = 0;
    std::int16_t NumChannels = 0;
    std::int32_t SampleRate = 0;
    std::int32_t ByteRate = 0;
    std::int16_t BlockAlign = 0;
    std::int16_t BitsPerSample = 0;
};

struct WaveFormat3 {  // data-chunk header
    QString SubchunkId;
    std::int32_t Subchunk2Size = 0;
};

struct AiffFormat1 {  // FORM header
    QString ChunkId;
    std::int32_t ChunkSize = 0;
    QString Format;
};

struct AiffFormat2 {  // FVER chunk of AIFF-C
    QString SubchunkId;
    std::int32_t ChunkSize = 0;
    std::int32_t Timestamp = 0;
};

struct AiffFormat3 {  // COMM chunk
    QString SubchunkId;
    std::int32_t ChunkSize = 0;
    std::int16_t NumChannels = 0;
    std::int32_t NumSampleFrames = 0;
    std::int16_t SampleSize = 0;
    std::int16_t SampleRateA = 0;                        // sign and exponent
    platform::CheckedArray<std::uint8_t> SampleRateB{8};  // mantissa, MSB first
    QString CompressionType;                              // AIFF-C only
    std::uint8_t CompressionNameLength = 0;               // AIFF-C only
};

struct AiffFormat4 {  // SSND chunk header
    QString SubchunkId;
    std::int32_t ChunkSize = 0;
    std::int32_t Offset = 0;
    std::int32_t BlockSize = 0;
};

struct Int24Parts {
    std::uint8_t Low = 0;
    std::int16_t High = 0;
};
