#pragma once

#include "platform/FileRef.h"

#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

// A buffered binary stream on a file: opened for reading or created for
// writing (replacing an existing file), in either byte order. Per-value calls
// cost a few instructions; the system is called once per buffer.
//
// Reading past the end yields zero bytes and sets ReadPastEnd(). A failed
// write is raised as a FrameworkError no later than Close().
class BinaryStream {
public:
    enum class Mode { kRead, kWrite };

    ~BinaryStream();
    BinaryStream(const BinaryStream&) = delete;
    BinaryStream& operator=(const BinaryStream&) = delete;

    // Both raise a FrameworkError (kIO) when the file cannot be opened.
    static std::shared_ptr<BinaryStream> Open(const FileRef& file);
    static std::shared_ptr<BinaryStream> Create(const FileRef& file);

    bool LittleEndian() const { return littleEndian_; }
    void SetLittleEndian(bool little) { littleEndian_ = little; }

    std::int64_t Position() const;
    void SetPosition(std::int64_t position);
    std::int64_t Length() const;
    bool EndOfFile() const { return Position() >= Length(); }
    bool ReadPastEnd() const { return readPastEnd_; }

    std::uint8_t ReadUInt8() {
        if (readPos_ < readEnd_) return buffer_[readPos_++];
        return static_cast<std::uint8_t>(readSlow(1));
    }
    std::int8_t ReadInt8() { return static_cast<std::int8_t>(ReadUInt8()); }
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(readOrdered(2)); }
    std::uint16_t ReadUInt16() { return static_cast<std::uint16_t>(readOrdered(2)); }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(readOrdered(4)); }
    std::uint32_t ReadUInt32() { return static_cast<std::uint32_t>(readOrdered(4)); }
    float ReadSingle() {
        std::uint32_t bits = ReadUInt32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Four raw bytes as text (a chunk tag), one character per byte.
    QString ReadTag();
    // The next `count` bytes into `dest`, for readers that convert a whole
    // block at a time. Bytes past the end of the file read as 0 and set
    // ReadPastEnd(), as they do for the single reads. Returns how many bytes
    // came from the file.
    std::size_t ReadBytes(std::uint8_t* dest, std::size_t count);

    void WriteUInt8(std::uint8_t value) {
        if (writeFill_ < buffer_.size()) {
            buffer_[writeFill_++] = value;
            return;
        }
        writeSlow(&value, 1);
    }
    void WriteInt8(std::int8_t value) { WriteUInt8(static_cast<std::uint8_t>(value)); }
    void WriteInt16(std::int16_t value) { writeOrdered(static_cast<std::uint16_t>(value), 2); }
    void WriteInt32(std::int32_t value) { writeOrdered(static_cast<std::uint32_t>(value), 4); }
    void WriteSingle(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        writeOrdered(bits, 4);
    }
    // Writes the first four characters of tag as bytes (padded with blanks).
    void WriteTag(const QString& tag);
    // Writes `count` bytes, for writers that convert a whole block at a time.
    void WriteBytes(const std::uint8_t* bytes, std::size_t count);

    // Flushes and closes; raises a FrameworkError if any write failed.
    void Close();

private:
    BinaryStream(int fd, Mode mode);

    std::uint32_t readOrdered(int bytes) {
        std::uint8_t b[4];
        if (readPos_ + bytes <= readEnd_) {
            std::memcpy(b, buffer_.data() + readPos_, bytes);
            readPos_ += bytes;
        } else {
            for (int i = 0; i < bytes; ++i) b[i] = ReadUInt8();
        }
        std::uint32_t v = 0;
        if (littleEndian_) {
            for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[i];
        } else {
            for (int i = 0; i < bytes; ++i) v = (v << 8) | b[i];
        }
        return v;
    }
    void writeOrdered(std::uint32_t v, int bytes) {
        std::uint8_t b[4];
        for (int i = 0; i < bytes; ++i) {
            int shift = littleEndian_ ? 8 * i : 8 * (bytes - 1 - i);
            b[i] = static_cast<std::uint8_t>(v >> shift);
        }
        if (writeFill_ + bytes <= buffer_.size()) {
            std::memcpy(buffer_.data() + writeFill_, b, bytes);
            writeFill_ += bytes;
        } else {
            writeSlow(b, bytes);
        }
    }
    int readSlow(int);
    bool refill();
    void writeSlow(const std::uint8_t* bytes, std::size_t count);
    void flush();
    void fail(const char* what);

    int fd_;
    Mode mode_;
    bool littleEndian_ = false;
    bool readPastEnd_ = false;
    bool failed_ = false;
    std::vector<std::uint8_t> buffer_;
    std::int64_t bufferStart_ = 0;  // file offset of buffer_[0]
    std::size_t readPos_ = 0, readEnd_ = 0;
    std::size_t writeFill_ = 0;
    std::int64_t length_ = 0;  // length of the file as written so far
};

using BinaryStreamPtr = std::shared_ptr<BinaryStream>;

}  // namespace platform
