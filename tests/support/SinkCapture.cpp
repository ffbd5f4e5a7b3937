/*
 * A reader thread started in the constructor reads the FIFO into bytes_ and scans it for the first
 * nonzero float, which marks where sound begins. The test's Allow, AllowAll and WaitFor share
 * mutex_ and changed_ with that thread. Before sound begins, and once capture is unlimited or
 * finishing, the reader takes up to a chunk at a time; otherwise it reads only up to the allowed
 * count, so the writer blocks on the full pipe. Finish sets finishing_, joins the reader after a
 * poll finds nothing more, and returns the samples from the sound start.
 */
#include "support/SinkCapture.h"

#include <QFile>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
constexpr std::size_t kChunk = 4096;
constexpr int kPollMs = 20;
constexpr auto kHangGuard = std::chrono::seconds(60);
}  // namespace

SinkCapture::SinkCapture(const QString& fifoPath) {
    // Opened for reading and writing, the FIFO opens at once and never reports
    // an end while the sink closes and reopens it between streams.
    fd_ = open(QFile::encodeName(fifoPath).constData(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open the sink's FIFO " + fifoPath.toStdString());
    // The smallest pipe, so that the audio thread cannot run far ahead.
    fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(kChunk));
    reader_ = std::thread([this] { run(); });
}

SinkCapture::~SinkCapture() {
    if (reader_.joinable()) Finish();
    if (fd_ >= 0) close(fd_);
}

void SinkCapture::Allow(std::size_t samples) {
    std::lock_guard<std::mutex> lock(mutex_);
    allowed_ = samples;
    changed_.notify_all();
}

void SinkCapture::AllowAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    unlimited_ = true;
    changed_.notify_all();
}

std::size_t SinkCapture::soundSamplesLocked() const {
    // Counts whole floats only: 10 bytes after soundStart_ give 2 samples.
    return soundFound_ ? (bytes_.size() - soundStart_) / sizeof(float) : 0;
}

bool SinkCapture::WaitFor(std::size_t samples) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Gives false when kHangGuard passes with fewer samples taken.
    return changed_.wait_for(lock, kHangGuard, [&] { return soundSamplesLocked() >= samples; });
}

void SinkCapture::run() {
    unsigned char chunk[kChunk];
    for (;;) {
        std::size_t want = kChunk;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Before the sound begins the sink may write freely: it is silence.
            auto room = [&]() -> std::size_t {
                if (unlimited_ || finishing_ || !soundFound_) return kChunk;
                std::size_t taken = soundSamplesLocked();
                // For example, with 1000 samples allowed and 900 taken, room is 400 bytes, which
                // the caller then caps at kChunk.
                return taken < allowed_ ? (allowed_ - taken) * sizeof(float) : 0;
            };
            changed_.wait(lock, [&] { return room() > 0; });
            want = std::min(kChunk, room());
        }
        pollfd ready{fd_, POLLIN, 0};
        int polled = poll(&ready, 1, kPollMs);
        if (polled <= 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            // The FIFO is open for writing here too, so it never reports an end; a quiet poll
            // while finishing is the only signal to stop.
            if (finishing_) return;  // the stream is closed and nothing more comes
            continue;
        }
        ssize_t got = read(fd_, chunk, want);
        if (got <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_.insert(bytes_.end(), chunk, chunk + got);
        // Advances one whole float at a time; a partial float at the end waits for the next read.
        while (!soundFound_ && scanned_ + sizeof(float) <= bytes_.size()) {
            float value;
            std::memcpy(&value, bytes_.data() + scanned_, sizeof value);
            if (value != 0.0f) {
                soundFound_ = true;
                soundStart_ = scanned_;
            }
            scanned_ += sizeof(float);
        }
        changed_.notify_all();
    }
}

std::vector<float> SinkCapture::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finishing_ = true;
        changed_.notify_all();
    }
    reader_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<float> samples(soundSamplesLocked());
    // Copies the raw bytes from the first nonzero sample onward, reinterpreted as floats.
    if (!samples.empty()) std::memcpy(samples.data(), bytes_.data() + soundStart_, samples.size() * sizeof(float));
    return samples;
}
