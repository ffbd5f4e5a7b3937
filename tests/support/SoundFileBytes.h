#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

// Small WAV and AIFF files built byte by byte, for the cases no ordinary
// writer makes: bad tags, odd chunk orders, wrong sizes, extreme codes.

class ByteWriter {
public:
    explicit ByteWriter(bool littleEndian) : little_(littleEndian) {}

    ByteWriter& Tag(const char* tag) {
        data.append(tag, 4);
        return *this;
    }
    ByteWriter& U8(int value) {
        data.append(static_cast<char>(value & 0xFF));
        return *this;
    }
    ByteWriter& I16(int value) { return put(static_cast<std::uint32_t>(value), 2); }
    ByteWriter& I32(long long value) { return put(static_cast<std::uint32_t>(value), 4); }
    ByteWriter& F32(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return put(bits, 4);
    }
    ByteWriter& I24(int value) {
        const auto v = static_cast<std::uint32_t>(value);
        if (little_) return U8(static_cast<int>(v)).U8(static_cast<int>(v >> 8)).U8(static_cast<int>(v >> 16));
        return U8(static_cast<int>(v >> 16)).U8(static_cast<int>(v >> 8)).U8(static_cast<int>(v));
    }
    ByteWriter& Bytes(const QByteArray& bytes) {
        data.append(bytes);
        return *this;
    }

    QByteArray data;

private:
    ByteWriter& put(std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            const int shift = little_ ? 8 * i : 8 * (bytes - 1 - i);
            data.append(static_cast<char>((v >> shift) & 0xFF));
        }
        return *this;
    }
    bool little_;
};

// An 80-bit extended float as AIFF stores a sample rate: the sign-and-exponent
// word, then the 64-bit mantissa with its integer bit, most significant first.
struct Extended80 {
    std::int16_t exponentWord = 0;
    std::array<std::uint8_t, 8> mantissa{};
};

inline Extended80 EncodeExtended80(double value) {
    Extended80 e;
    if (value <= 0) return e;
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);  // value = fraction * 2^exponent
    e.exponentWord = static_cast<std::int16_t>(16382 + exponent);
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    for (int i = 0; i < 8; ++i) e.mantissa[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(m >> (56 - 8 * i));
    return e;
}

struct WavLayout {
    std::int32_t fmtSize = 16;
    std::int16_t formatTag = 1;
    std::int16_t channels = 1;
    std::int32_t sampleRate = 44100;
    std::optional<std::int32_t> byteRate;    // default: rate x block align
    std::optional<std::int16_t> blockAlign;  // default: channels x bits / 8
    std::int16_t bits = 16;
    QByteArray fmtExtra;                   // after the 16 bytes of fields; padded to fmtSize
    QByteArray beforeData;                 // whole chunks between fmt and data
    std::optional<std::int32_t> dataSize;  // default: the size of data
    QByteArray data;
};

// The extension of a WAVE_FORMAT_EXTENSIBLE fmt chunk of 40 bytes whose
// SubFormat GUID starts with subFormat (1 integer PCM, 3 float).
inline QByteArray ExtensibleExtra(int subFormat, int validBits) {
    ByteWriter w(true);
    w.I16(22).I16(validBits).I32(0).I16(subFormat);
    w.Bytes(QByteArray::fromHex("00000000100080000000aa00389b71"));
    return w.data;
}

inline QByteArray WavFile(const WavLayout& s) {
    const std::int16_t blockAlign = s.blockAlign.value_or(static_cast<std::int16_t>(s.channels * s.bits / 8));
    const std::int32_t byteRate = s.byteRate.value_or(s.sampleRate * blockAlign);
    QByteArray extra = s.fmtExtra;
    if (s.fmtSize > 16 && extra.size() < s.fmtSize - 16) extra.append(QByteArray(s.fmtSize - 16 - extra.size(), '\0'));
    ByteWriter body(true);
    body.Tag("WAVE").Tag("fmt ").I32(s.fmtSize).I16(s.formatTag).I16(s.channels).I32(s.sampleRate);
    body.I32(byteRate).I16(blockAlign).I16(s.bits).Bytes(extra).Bytes(s.beforeData);
    body.Tag("data").I32(s.dataSize.value_or(static_cast<std::int32_t>(s.data.size()))).Bytes(s.data);
    ByteWriter file(true);
    file.Tag("RIFF").I32(body.data.size()).Bytes(body.data);
    return file.data;
}

struct AiffLayout {
    bool aifc = false;
    bool fver = true;             // AIFF-C: an FVER chunk
    bool fverAfterSound = false;  // ... placed after the SSND chunk
    std::int16_t channels = 1;
    std::optional<std::int32_t> frames;  // default: from the size of data
    std::int16_t bits = 16;
    double sampleRate = 44100;
    std::optional<Extended80> rawRate;  // instead of sampleRate
    QByteArray compressionType = "NONE";
    QByteArray compressionName = "not compressed";
    std::int32_t offset = 0;  // SSND offset: that many bytes before the samples
    std::int32_t blockSize = 0;
    QByteArray beforeComm;  // whole chunks before COMM
    QByteArray data;
};

inline QByteArray AiffFile(const AiffLayout& s) {
    const int frameBytes = s.channels * s.bits / 8;
    const std::int32_t frames =
        s.frames.value_or(frameBytes > 0 ? static_cast<std::int32_t>(s.data.size() / frameBytes) : 0);
    const Extended80 rate = s.rawRate.value_or(EncodeExtended80(s.sampleRate));
    ByteWriter fver(false);
    fver.Tag("FVER").I32(4).I32(0xA2805140);

    ByteWriter body(false);
    body.Tag(s.aifc ? "AIFC" : "AIFF");
    if (s.aifc && s.fver && !s.fverAfterSound) body.Bytes(fver.data);
    body.Bytes(s.beforeComm);
    const int n = static_cast<int>(s.compressionName.size());
    const bool pad = n % 2 == 0;
    body.Tag("COMM").I32(s.aifc ? 18 + 4 + 1 + n + (pad ? 1 : 0) : 18);
    body.I16(s.channels).I32(frames).I16(s.bits).I16(rate.exponentWord);
    for (std::uint8_t b : rate.mantissa) body.U8(b);
    if (s.aifc) {
        body.Bytes(s.compressionType.leftJustified(4, ' ', true)).U8(n).Bytes(s.compressionName);
        if (pad) body.U8(0);
    }
    body.Tag("SSND").I32(8 + s.offset + s.data.size()).I32(s.offset).I32(s.blockSize);
    body.Bytes(QByteArray(s.offset, '\0')).Bytes(s.data);
    if (s.aifc && s.fver && s.fverAfterSound) body.Bytes(fver.data);
    ByteWriter file(false);
    file.Tag("FORM").I32(body.data.size()).Bytes(body.data);
    return file.data;
}

inline bool WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(bytes) == bytes.size();
}

inline QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}
