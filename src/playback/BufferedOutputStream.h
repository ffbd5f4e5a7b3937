#pragma once

#include "platform/SampleBuffer.h"
#include "playback/AudioDevices.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

typedef void PaStream;

namespace playback {

// An audio output stream that plays queued blocks of interleaved 32-bit float
// samples one after the other from PortAudio's audio thread. Each block is
// copied when it is queued, so the caller may reuse its buffer at once. When
// the queue runs dry the stream outputs silence and stops by itself.
//
// All operations are called from the program's own (GUI) thread; only the
// audio callback runs elsewhere, and it touches nothing but the queue.
class BufferedOutputStream {
public:
    // How many blocks may wait behind the one playing.
    static constexpr std::int32_t kMaxWaiting = 200;

    // Results of IsStreamActive besides 1 and 0: the PortAudio codes for
    // "no stream" and "library not initialised".
    static constexpr std::int32_t kNoStream = -9988;
    static constexpr std::int32_t kNotInitialized = -10000;

    BufferedOutputStream();
    ~BufferedOutputStream();
    BufferedOutputStream(const BufferedOutputStream&) = delete;
    BufferedOutputStream& operator=(const BufferedOutputStream&) = delete;

    // Closes any stream this object has, then opens the default output device
    // for output only, left stopped. Returns 0 or a negative PortAudio error.
    std::int32_t OpenDefaultStream(std::int32_t numOutputChannels, double sampleRate);

    // Queues a copy of countBytes (0: all) of floatData from offsetBytes. With
    // clearBuffers the blocks still waiting are discarded first; the one
    // playing plays on. False when kMaxWaiting blocks already wait or the
    // range lies outside floatData.
    bool AddFloatAudio(const platform::SampleBuffer& floatData, std::int32_t offsetBytes = 0,
                       std::int32_t countBytes = 0, bool clearBuffers = false);
    // AddFloatAudio, then starts the stream; True only when both succeed.
    bool PlayFloatAudio(const platform::SampleBuffer& floatData, std::int32_t offsetBytes = 0,
                        std::int32_t countBytes = 0, bool clearBuffers = false);

    // kMaxWaiting minus the number of blocks waiting behind the one playing.
    std::int32_t FreeSpace();
    // 1 while the stream runs, 0 once stopped, kNoStream, kNotInitialized.
    std::int32_t IsStreamActive() const;
    // Stops and closes the stream at once and discards every queued block.
    std::int32_t Close();

private:
    using Block = std::unique_ptr<std::vector<float>>;

    struct AudioThread;  // the PortAudio callback, which reads the queue

    // Plays the next samples into out; false once the queue has run dry.
    bool fill(float* out, std::size_t samples);
    // Takes the blocks the audio thread has finished (and, with dropWaiting,
    // those still waiting) out of the queue, to be freed outside the lock.
    std::vector<Block> takeFinished(bool dropWaiting, bool dropPlaying);

    // Slots for the block playing, kMaxWaiting waiting ones, and one the audio
    // thread has just finished but the program has not yet freed.
    static constexpr std::size_t kSlots = kMaxWaiting + 2;

    AudioDevices library_;  // first in, last out: the library outlives the stream

    std::mutex mutex_;                // guards the queue below; held briefly
    std::array<Block, kSlots> slots_;
    // Running counts of blocks (slot = count % kSlots), finished_ <= head_ <= tail_.
    std::uint64_t finished_ = 0;      // blocks done playing and already freed
    std::uint64_t head_ = 0;          // blocks done playing; head_ is playing
    std::uint64_t tail_ = 0;          // blocks ever queued
    std::size_t position_ = 0;        // samples of the head block already played

    PaStream* stream_ = nullptr;
    std::size_t channels_ = 0;
};

}  // namespace playback
