/*
 * Plays copies of float sample ranges, queued by the program thread, in turn from PortAudio's
 * callback. Blocks sit in a fixed ring of kSlots pointers addressed by running counters: the
 * program advances tail_ when it queues and finished_ when it frees, the audio thread advances
 * head_ and position_ as it plays, and every change happens under mutex_. Blocks leave the ring
 * through the vector takeFinished returns and are freed by its caller after the lock is released.
 * Close, which the destructor also runs, aborts the stream and empties the queue.
 */
#include "playback/BufferedOutputStream.h"

#include <portaudio.h>

#include <algorithm>
#include <new>

namespace playback {

// PortAudio's audio thread calls this for every buffer it needs. It only
// copies from the queue under the lock: no allocation, no freeing, no wait
// beyond the few index updates the program makes under the same lock.
struct BufferedOutputStream::AudioThread {
    // frameCount counts frames, so with two channels 256 frames ask for 512 interleaved samples;
    // paComplete after a dry fill lets the stream stop by itself.
    static int callback(const void*, void* output, unsigned long frameCount,
                        const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* userData) {
        auto* self = static_cast<BufferedOutputStream*>(userData);
        bool more = self->fill(static_cast<float*>(output), frameCount * self->channels_);
        return more ? paContinue : paComplete;
    }
};

BufferedOutputStream::BufferedOutputStream() = default;

BufferedOutputStream::~BufferedOutputStream() { Close(); }

bool BufferedOutputStream::fill(float* out, std::size_t samples) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty block advances head_ at once: count is 0 and position_ already equals its size.
    while (samples > 0 && head_ != tail_) {
        const std::vector<float>& block = *slots_[head_ % kSlots];
        std::size_t count = std::min(samples, block.size() - position_);
        std::copy_n(block.data() + position_, count, out);
        out += count;
        samples -= count;
        position_ += count;
        if (position_ == block.size()) {  // the next block follows in the same buffer
            ++head_;
            position_ = 0;
        }
    }
    if (samples == 0) return true;
    std::fill_n(out, samples, 0.0f);  // ran dry: silence to the end, then stop
    return false;
}

std::vector<BufferedOutputStream::Block> BufferedOutputStream::takeFinished(bool dropWaiting,
                                                                           bool dropPlaying) {
    std::vector<Block> taken;
    taken.reserve(kSlots);  // so that nothing is allocated under the lock
    std::lock_guard<std::mutex> lock(mutex_);
    // Example: finished_=3, head_=5, tail_=9 with dropWaiting takes slots 6 to 8 and sets tail_ to
    // 6, then takes 3 and 4, leaving finished_=5 and block 5 playing; with dropPlaying all of 3 to
    // 8 go and the queue is empty.
    std::uint64_t keepFrom = head_;
    if (dropPlaying) {
        keepFrom = tail_;
        position_ = 0;
    } else if (dropWaiting && head_ != tail_) {
        for (std::uint64_t i = head_ + 1; i < tail_; ++i) taken.push_back(std::move(slots_[i % kSlots]));
        tail_ = head_ + 1;
    }
    std::uint64_t end = std::min(keepFrom, tail_);
    for (std::uint64_t i = finished_; i < end; ++i) taken.push_back(std::move(slots_[i % kSlots]));
    finished_ = end;
    head_ = std::max(head_, end);
    return taken;  // freed by the caller, outside the lock
}

std::int32_t BufferedOutputStream::OpenDefaultStream(std::int32_t numOutputChannels, double sampleRate) {
    if (library_.InitializationResult() != paNoError) return library_.InitializationResult();
    // Closing first stops the old stream's callback before channels_ changes and empties the
    // queue; any error return below leaves the object with no stream.
    Close();
    PaStreamParameters output{};
    output.device = Pa_GetDefaultOutputDevice();
    if (output.device == paNoDevice) return paDeviceUnavailable;
    const PaDeviceInfo* device = Pa_GetDeviceInfo(output.device);
    if (device == nullptr) return paDeviceUnavailable;
    if (numOutputChannels <= 0) return paInvalidChannelCount;
    output.channelCount = numOutputChannels;
    output.sampleFormat = paFloat32;  // interleaved
    output.suggestedLatency = device->defaultHighOutputLatency;
    output.hostApiSpecificStreamInfo = nullptr;
    channels_ = static_cast<std::size_t>(numOutputChannels);
    PaStream* stream = nullptr;
    PaError error = Pa_OpenStream(&stream, nullptr, &output, sampleRate, paFramesPerBufferUnspecified,
                                  paNoFlag, &AudioThread::callback, this);
    if (error != paNoError) return error;
    stream_ = stream;
    return paNoError;
}

bool BufferedOutputStream::AddFloatAudio(const platform::SampleBuffer& floatData, std::int32_t offsetBytes,
                                         std::int32_t countBytes, bool clearBuffers) {
    std::size_t size = floatData.Size();
    if (offsetBytes < 0 || countBytes < 0 || static_cast<std::size_t>(offsetBytes) > size) return false;
    std::size_t offset = static_cast<std::size_t>(offsetBytes);
    // countBytes 0 takes the rest from offsetBytes; a count that is not a multiple of 4 loses its
    // partial sample, since only whole floats are copied.
    std::size_t bytes = countBytes == 0 ? size - offset : static_cast<std::size_t>(countBytes);
    if (bytes > size - offset) return false;

    Block block;
    try {
        block = std::make_unique<std::vector<float>>(bytes / sizeof(float));
    } catch (const std::bad_alloc&) {
        // Out of memory becomes a plain false result, before anything in the queue changes.
        return false;
    }
    std::copy_n(floatData.Data() + offset, block->size() * sizeof(float),
                reinterpret_cast<std::uint8_t*>(block->data()));

    // With nothing playing every queued block counts as waiting.
    bool dropPlaying = clearBuffers && IsStreamActive() != 1;
    // discarded and block outlive the lock declared after them, so every return below frees them
    // only once mutex_ is released.
    std::vector<Block> discarded = takeFinished(clearBuffers, dropPlaying);
    std::lock_guard<std::mutex> lock(mutex_);
    // Blocks behind the playing one: head_=5, tail_=9 gives 3; an empty queue gives 0.
    std::uint64_t waiting = tail_ - head_ > 0 ? tail_ - head_ - 1 : 0;
    if (waiting >= static_cast<std::uint64_t>(kMaxWaiting)) return false;
    slots_[tail_ % kSlots] = std::move(block);
    ++tail_;
    return true;
}

bool BufferedOutputStream::PlayFloatAudio(const platform::SampleBuffer& floatData, std::int32_t offsetBytes,
                                          std::int32_t countBytes, bool clearBuffers) {
    bool added = AddFloatAudio(floatData, offsetBytes, countBytes, clearBuffers);
    // A stream already running plays the new block from the queue, yet the result here is false;
    // with no stream the block stays queued.
    if (stream_ == nullptr || Pa_IsStreamActive(stream_) == 1) return false;
    // A stream that finished by itself must be stopped before it can start again.
    if (Pa_IsStreamStopped(stream_) == 0) Pa_StopStream(stream_);
    bool started = Pa_StartStream(stream_) == paNoError;
    return added && started;
}

std::int32_t BufferedOutputStream::FreeSpace() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint64_t waiting = tail_ - head_ > 0 ? tail_ - head_ - 1 : 0;
    // With only the playing block, or none, all 200 places are free.
    return kMaxWaiting - static_cast<std::int32_t>(waiting);
}

std::int32_t BufferedOutputStream::IsStreamActive() const {
    if (library_.InitializationResult() != paNoError) return kNotInitialized;
    if (stream_ == nullptr) return kNoStream;
    return Pa_IsStreamActive(stream_);
}

std::int32_t BufferedOutputStream::Close() {
    PaError result = paNoError;
    if (stream_ != nullptr) {
        // Abort rather than stop: samples already handed to the device are not played out.
        if (Pa_IsStreamStopped(stream_) == 0) Pa_AbortStream(stream_);
        result = Pa_CloseStream(stream_);
        stream_ = nullptr;
    }
    // The audio thread is gone now; the queue goes with everything in it.
    std::vector<Block> discarded = takeFinished(true, true);
    return result;
}

}  // namespace playback
