/*
 * Reads or writes a file through one descriptor and one 64 KB buffer, which serves either as a
 * read block or as a write block depending on the mode. Reads fetch the next block with pread at
 * bufferStart_, and the typed getters take bytes from the buffer. Writes collect in the buffer and
 * go out with pwrite at bufferStart_ when the buffer fills, on a seek, or on Close. Position is
 * always bufferStart_ plus the offset into the buffer. System failures become kIO FrameworkErrors,
 * and only Close reports a failure to close.
 */
#include "platform/BinaryStream.h"

#include "platform/FaultInjection.h"
#include "platform/FrameworkError.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr std::size_t kBufferSize = 1 << 16;

// Reads errno, so it must be called before any other system call can change it; for example
// "Cannot open file: No such file or directory".
QString systemMessage(const char* what) {
    return QString("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}
}  // namespace

BinaryStream::BinaryStream(int fd, Mode mode) : fd_(fd), mode_(mode), buffer_(kBufferSize) {
    if (mode_ == Mode::kRead) {
        struct stat st {};
        // If fstat fails, length_ stays 0 and a read stream reports an empty file.
        if (::fstat(fd_, &st) == 0) length_ = st.st_size;
    }
}

BinaryStream::~BinaryStream() {
    // A negative fd_ means Close already ran, so there is nothing to flush.
    if (fd_ < 0) return;
    try {
        Close();
    } catch (const FrameworkError&) {
        // An unclosed stream released by an error path: the error that
        // caused the release is the one reported.
    }
}

std::shared_ptr<BinaryStream> BinaryStream::Open(const FileRef& file) {
    // Opened without waiting: a named pipe would otherwise hold the opening
    // thread until something writes to it. Only a regular file is read.
    int fd = faults::Open(file.Path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd < 0) throw FrameworkError(error_number::kIO, systemMessage("Cannot open file"));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The message is built before the close, because closing could overwrite errno.
        const QString message = systemMessage("Cannot open file");
        faults::Close(fd);
        throw FrameworkError(error_number::kIO, message);
    }
    if (!S_ISREG(st.st_mode)) {
        faults::Close(fd);
        throw FrameworkError(error_number::kIO, S_ISDIR(st.st_mode) ? QString("Cannot open file: Is a directory")
                                                                    : QString("Cannot open file: Not a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<BinaryStream>(new BinaryStream(fd, Mode::kRead));
}

std::shared_ptr<BinaryStream> BinaryStream::Create(const FileRef& file) {
    int fd = faults::Open(file.Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw FrameworkError(error_number::kIO, systemMessage("Cannot create file"));
    return std::shared_ptr<BinaryStream>(new BinaryStream(fd, Mode::kWrite));
}

std::int64_t BinaryStream::Position() const {
    if (mode_ == Mode::kRead) return bufferStart_ + static_cast<std::int64_t>(readPos_);
    return bufferStart_ + static_cast<std::int64_t>(writeFill_);
}

void BinaryStream::SetPosition(std::int64_t position) {
    if (position < 0) position = 0;
    if (mode_ == Mode::kRead) {
        // A target inside the loaded block, its end included, only moves readPos_. For example,
        // with bufferStart_ 0 and readEnd_ 65536, SetPosition(100) sets readPos_ to 100 without a
        // system call.
        if (position >= bufferStart_ && position <= bufferStart_ + static_cast<std::int64_t>(readEnd_)) {
            readPos_ = static_cast<std::size_t>(position - bufferStart_);
            return;
        }
        bufferStart_ = position;
        // An emptied buffer makes the next read refill at the new position.
        readPos_ = readEnd_ = 0;
        return;
    }
    // Pending bytes go out at their old offset first; later writes land at the new position.
    flush();
    bufferStart_ = position;
}

std::int64_t BinaryStream::Length() const {
    if (mode_ == Mode::kRead) return length_;
    // Counts buffered bytes that are not yet flushed.
    return std::max(length_, Position());
}

// Reads the next part of the file into the buffer; false at the end of the
// file (or on a stream not open for reading), with ReadPastEnd() set.
bool BinaryStream::refill() {
    if (fd_ < 0 || mode_ != Mode::kRead) {
        readPastEnd_ = true;
        return false;
    }
    // Advancing by readPos_ continues where reading stopped. After a seek, readPos_ is 0, so the
    // read starts at the sought position; after using a whole block (readPos_ 65536), the next
    // pread starts 65536 further on.
    bufferStart_ += static_cast<std::int64_t>(readPos_);
    readPos_ = readEnd_ = 0;
    ssize_t got;
    do {
        got = faults::Pread(fd_, buffer_.data(), buffer_.size(), bufferStart_);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw FrameworkError(error_number::kIO, systemMessage("Cannot read file"));
    if (got == 0) {
        readPastEnd_ = true;
        return false;
    }
    readEnd_ = static_cast<std::size_t>(got);
    return true;
}

int BinaryStream::readSlow(int) {
    if (!refill()) return 0;
    // At the end of the file this returns 0, which ReadUInt8 passes on as a zero byte.
    return buffer_[readPos_++];
}

std::size_t BinaryStream::ReadBytes(std::uint8_t* dest, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        if (readPos_ == readEnd_ && !refill()) {
            // The caller's buffer is zero-filled past the data, and the count returned stops
            // there.
            std::memset(dest + done, 0, count - done);
            return done;
        }
        const std::size_t n = std::min(count - done, readEnd_ - readPos_);
        std::memcpy(dest + done, buffer_.data() + readPos_, n);
        readPos_ += n;
        done += n;
    }
    return done;
}

QString BinaryStream::ReadTag() {
    char bytes[4];
    for (char& b : bytes) b = static_cast<char>(ReadUInt8());
    return QString::fromLatin1(bytes, 4);
}

void BinaryStream::WriteTag(const QString& tag) {
    // The tag is padded or truncated to four bytes: "ab" becomes "ab  " and "abcdef" becomes
    // "abcd".
    QByteArray bytes = tag.toLatin1().leftJustified(4, ' ', true);
    for (char b : bytes) WriteUInt8(static_cast<std::uint8_t>(b));
}

void BinaryStream::WriteBytes(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        if (writeFill_ == buffer_.size()) flush();
        const std::size_t n = std::min(count, buffer_.size() - writeFill_);
        std::memcpy(buffer_.data() + writeFill_, bytes, n);
        writeFill_ += n;
        bytes += n;
        count -= n;
    }
}

void BinaryStream::writeSlow(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (writeFill_ == buffer_.size()) flush();
        buffer_[writeFill_++] = bytes[i];
    }
}

void BinaryStream::flush() {
    if (mode_ != Mode::kWrite || writeFill_ == 0) return;
    std::size_t done = 0;
    while (done < writeFill_ && !failed_) {
        ssize_t put = faults::Pwrite(fd_, buffer_.data() + done, writeFill_ - done,
                               bufferStart_ + static_cast<std::int64_t>(done));
        if (put < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as a failure, so a write that makes no progress cannot loop
        // forever.
        if (put <= 0) fail("Cannot write file");
        else done += static_cast<std::size_t>(put);
    }
    // The file offset moves past the block just written, and length_ keeps the furthest offset
    // reached.
    bufferStart_ += static_cast<std::int64_t>(writeFill_);
    length_ = std::max(length_, bufferStart_);
    writeFill_ = 0;
}

void BinaryStream::fail(const char* what) {
    failed_ = true;
    QString message = systemMessage(what);
    // With no system error recorded, the bare text is the message.
    if (errno == 0) message = what;
    throw FrameworkError(error_number::kIO, message);
}

void BinaryStream::Close() {
    if (fd_ < 0) return;
    int fd = fd_;
    try {
        flush();
    } catch (...) {
        // The descriptor is closed and marked closed even when the flush throws, so the destructor
        // does not close it again.
        fd_ = -1;
        faults::Close(fd);
        throw;
    }
    fd_ = -1;
    // A failed close raises an error only for a written file.
    if (faults::Close(fd) != 0 && mode_ == Mode::kWrite) fail("Cannot write file");
}

}  // namespace platform
