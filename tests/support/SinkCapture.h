#pragma once

#include <QString>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Reads what the ALSA file sink writes into its FIFO (see AudioChildProcess),
// paced by the test rather than by a clock: the sink drains far faster than
// real time, so left alone it would empty the stream's queue long before the
// next feed tick. Reading only as far as the test allows keeps the audio
// thread waiting on the FIFO, like a sound card that has not played that far.
//
// Counts are in samples of sound: the capture starts with a few buffers of
// silence that the stream plays before its first block, which are skipped
// (so a sound under test must not start with 0.0).
class SinkCapture {
public:
    explicit SinkCapture(const QString& fifoPath);
    ~SinkCapture();
    SinkCapture(const SinkCapture&) = delete;
    SinkCapture& operator=(const SinkCapture&) = delete;

    // Lets the sink take up to this many samples of sound in all.
    void Allow(std::size_t samples);
    // Lets the sink take everything it writes.
    void AllowAll();
    // Waits until the sink has taken this many samples of sound; false if it
    // never does (a guard against a hung test, not a timing check).
    bool WaitFor(std::size_t samples);

    // Once the stream is closed: reads what is left and returns every sample
    // after the leading silence.
    std::vector<float> Finish();

private:
    void run();
    std::size_t soundSamplesLocked() const;

    int fd_ = -1;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<unsigned char> bytes_;
    std::size_t soundStart_ = 0;   // byte offset of the first nonzero sample
    bool soundFound_ = false;
    std::size_t scanned_ = 0;      // bytes already looked at for the start
    std::size_t allowed_ = 0;      // samples of sound the sink may deliver
    bool unlimited_ = false;
    bool finishing_ = false;
    std::thread reader_;
};
