#pragma once

#include "platform/BinaryStream.h"
#include "platform/CheckedArray.h"
#include "platform/FileRef.h"
#include "platform/SampleBuffer.h"
#include "shared/FormatRecords.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace playback {
class BufferedOutputStream;
}

// The state shared by the program's routines for the whole run. Every
// property starts as zero, False, nil or the empty text; the four arrays are
// created at start-up by Module1_CreateArrays().
struct Module1Properties {
    // Source file and its stream
    platform::FileRefPtr f;
    platform::BinaryStreamPtr openfile;
    platform::FileRefPtr ff;
    bool wavfile = false;
    bool float32 = false;

    // Format records of the source
    WaveFormat1 wave1;
    WaveFormat2 wave2;
    WaveFormat3 wave3;
    AiffFormat1 aiff1;
    AiffFormat2 aiff2;
    AiffFormat3 aiff3;
    AiffFormat4 aiff4;
    platform::CheckedArray<std::uint8_t> pstringb;
    Int24Parts bit24;

    // Length of the source (element 0) and of the previewed sound (element 1)
    platform::CheckedArray<float> duration;
    platform::CheckedArray<std::int32_t> mins;
    std::int32_t secs = 0;
    float msecs = 0;

    // Sound buffers and sample scratch
    platform::SampleBufferPtr x;
    std::int32_t sourcelen = 0;
    float sourcepeak = 0;
    platform::SampleBufferPtr y;
    std::int32_t destlen = 0;
    float normalize = 0;
    float x32f = 0;
    platform::CheckedArray<float> y32f;

    // Progress and cancellation
    std::int32_t interval = 0;
    double progbar = 0;
    double progbarstep = 0;
    double progbarrate = 0;
    bool canceltask = false;

    // Processing state and preview cache
    bool previewing = false;
    bool processcomplete = false;
    std::int16_t filenumber = 0;
    QString previewfilenumber;
    QString previewfile;
    QString previewalgorithm;
    QString previewstretch;
    QString previewcycle;
    QString previewtranspose;

    // Playback
    std::shared_ptr<playback::BufferedOutputStream> posb;
    platform::SampleBufferPtr buffer;
    std::int32_t bufferlen = 0;
    std::int32_t mbsize = 0;
    std::int32_t start = 0;
    bool loopmode = false;
    std::int32_t minscount = 0;
};

extern Module1Properties Module1;

// Start-up: pstringb empty, duration, mins and y32f with elements 0 and 1.
void Module1_CreateArrays();
// Exit: releases the object, text and array properties in the order the
// program has always released them.
void Module1_Release();
// Tests: every property back to its start value, arrays created.
void Module1_Reset();
