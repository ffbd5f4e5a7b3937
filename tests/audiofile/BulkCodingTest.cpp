// The loader and the writer convert whole blocks of bytes at a time. These
// tests hold them to the one-sample-at-a-time form (the codec's per-sample
// functions fed value by value), for every coding, over every code where
// that is feasible and over codes and floats chosen at the rounding edges.
#include "SoundFileTestFixture.h"
#include "audiofile/SampleCodec.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using samplecodec::Coding;

namespace {

struct Layout {
    const char* name;
    Coding coding;
    std::int16_t bits;
    bool wav;
    std::int16_t formatTag;        // WAV
    const char* compression;       // AIFF-C, or nullptr for plain AIFF
};

const Layout kLayouts[] = {
    {"WAV 8", Coding::kOffset8, 8, true, 1, nullptr},
    {"WAV 16", Coding::kInt16, 16, true, 1, nullptr},
    {"WAV 24", Coding::kInt24Wav, 24, true, 1, nullptr},
    {"WAV 32", Coding::kInt32, 32, true, 1, nullptr},
    {"WAV float", Coding::kFloat32, 32, true, 3, nullptr},
    {"AIFF 8", Coding::kSigned8, 8, false, 0, nullptr},
    {"AIFF 16", Coding::kInt16, 16, false, 0, nullptr},
    {"AIFF 24", Coding::kInt24Aiff, 24, false, 0, nullptr},
    {"AIFF 32", Coding::kInt32, 32, false, 0, nullptr},
    {"AIFF-C fl32", Coding::kFloat32, 32, false, 0, "fl32"},
    {"AIFF-C FL32", Coding::kFloat32, 32, false, 0, "FL32"},
    {"AIFF-C NONE 16", Coding::kInt16, 16, false, 0, "NONE"},
};

std::uint32_t bitsOf(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
}

// Sample data covering the coding: every code of 8 and 16 bits, the extremes
// and a spread of codes of 24 and 32 bits, and float patterns including
// infinities, NaNs, subnormals and values beyond full scale.
QByteArray sampleData(const Layout& l, int count) {
    std::mt19937 random(12345);
    const int bytes = l.bits / 8;
    QByteArray data(count * bytes, '\0');
    auto* p = reinterpret_cast<std::uint8_t*>(data.data());
    for (int i = 0; i < count; ++i) {
        auto code = static_cast<std::uint32_t>(random());
        if (l.bits == 8) code = static_cast<std::uint32_t>(i);
        if (l.bits == 16) code = static_cast<std::uint32_t>(i);
        if (i % 1000 < 8) {
            const std::uint32_t edges[] = {0x00000000, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000,
                                           0x00800000, 0xFF800000, 0x7F800000, 0x7FC00001};
            code = edges[i % 1000];
            if (l.bits == 24) code = (code >> 8) ^ (i % 2 ? 0x000001 : 0);
        }
        for (int b = 0; b < bytes; ++b) {
            const int shift = l.wav ? 8 * b : 8 * (bytes - 1 - b);
            p[i * bytes + b] = static_cast<std::uint8_t>(code >> shift);
        }
    }
    return data;
}

QByteArray fileWith(const Layout& l, const QByteArray& data, std::optional<std::int32_t> frames = {}) {
    if (l.wav) {
        WavLayout s;
        s.sampleRate = 8000;
        s.bits = l.bits;
        s.formatTag = l.formatTag;
        s.data = data;
        if (frames) s.dataSize = *frames * l.bits / 8;
        return WavFile(s);
    }
    AiffLayout s;
    s.sampleRate = 8000;
    s.bits = l.bits;
    s.data = data;
    s.frames = frames;
    if (l.compression) {
        s.aifc = true;
        s.compressionType = l.compression;
    }
    return AiffFile(s);
}

// One sample from its bytes, as the loader converted it value by value.
float decodeOne(const Layout& l, const std::uint8_t* p) {
    auto u16 = [&](int at) {
        return l.wav ? static_cast<std::uint16_t>(p[at] | p[at + 1] << 8)
                     : static_cast<std::uint16_t>(p[at] << 8 | p[at + 1]);
    };
    auto u32 = [&]() {
        return l.wav ? qFromLittleEndian<std::uint32_t>(p) : qFromBigEndian<std::uint32_t>(p);
    };
    switch (l.coding) {
        case Coding::kFloat32: {
            const std::uint32_t b = u32();
            float v;
            std::memcpy(&v, &b, 4);
            return v;
        }
        case Coding::kInt32: return samplecodec::FromInt32(static_cast<std::int32_t>(u32()));
        case Coding::kInt24Wav:
            return samplecodec::FromInt24(samplecodec::Join24(static_cast<std::int16_t>(u16(1)), p[0]));
        case Coding::kInt24Aiff:
            return samplecodec::FromInt24(samplecodec::Join24(static_cast<std::int16_t>(u16(0)), p[2]));
        case Coding::kInt16: return samplecodec::FromInt16(static_cast<std::int16_t>(u16(0)));
        case Coding::kOffset8: return samplecodec::FromOffset8(p[0]);
        case Coding::kSigned8: return samplecodec::FromOffset8(static_cast<std::uint8_t>(p[0] ^ 0x80));
    }
    return 0.0f;
}

// One sample as the writer quantised it value by value.
QByteArray encodeOne(const Layout& l, float v) {
    ByteWriter w(l.wav);
    switch (l.coding) {
        case Coding::kFloat32: w.F32(v); break;
        case Coding::kInt32: w.I32(samplecodec::ToInt32(v)); break;
        case Coding::kInt24Wav: {
            const std::int32_t s = samplecodec::ToInt24(v);
            w.U8(samplecodec::Low24(s)).I16(samplecodec::High24(s));
            break;
        }
        case Coding::kInt24Aiff: {
            const std::int32_t s = samplecodec::ToInt24(v);
            w.I16(samplecodec::High24(s)).U8(samplecodec::Low24(s));
            break;
        }
        case Coding::kInt16: w.I16(samplecodec::ToInt16(v)); break;
        case Coding::kOffset8: w.U8(samplecodec::ToOffset8(v)); break;
        case Coding::kSigned8: w.U8(samplecodec::ToOffset8(v) ^ 0x80); break;
    }
    return w.data;
}

// Floats for the writer: values on both sides of every rounding edge of the
// coding near full scale, near zero and at random, plus values to clip.
std::vector<float> valuesToWrite(const Layout& l) {
    const double scale = l.bits == 8 ? 127.5 : l.bits == 16 ? 32767.5 : l.bits == 24 ? 8388607.5 : 2147483647.5;
    std::vector<float> values;
    auto around = [&](double v) {
        float f = static_cast<float>(v);
        for (int k = 0; k < 3; ++k) f = std::nextafter(f, -2.0f);
        for (int k = 0; k < 7; ++k) {
            values.push_back(f);
            f = std::nextafter(f, 2.0f);
        }
    };
    // The edges between codes lie where the scaled value is a whole number
    // plus one half (8 bits: a whole number).
    for (double code : {-128.0, -127.0, -2.0, -1.0, 0.0, 1.0, 2.0, 126.0, 127.0, 32766.0, 32767.0, 8388350.0,
                        8388352.0, 8388353.0, 8388606.0, 8388607.0, 2147483500.0, 2147483647.0, -2147483648.0,
                        -8388608.0, -32768.0}) {
        if (std::abs(code) > scale + 1) continue;
        around(l.bits == 8 ? (code + 0.5 - 127.5) / scale : (code + 1.0) / scale);
        around(code / scale);
    }
    std::mt19937 random(777);
    std::uniform_real_distribution<float> spread(-1.25f, 1.25f);
    for (int k = 0; k < 300000; ++k) values.push_back(spread(random));
    for (float v : {0.0f, -0.0f, 1.0f, -1.0f, 2.0f, -2.0f, std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                    std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min()})
        values.push_back(v);
    return values;
}

}  // namespace

class BulkCoding : public SoundFileTest {};

// Over 200000 samples, so that a progress point falls inside the data and
// blocks end in the middle of it.
TEST_F(BulkCoding, LoadingEveryCodingMatchesTheOneSampleForm) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        Module1_Reset();
        window.button_Open.history.clear();
        const int count = l.bits == 16 ? 65536 * 4 : 250007;
        const QByteArray data = sampleData(l, count);
        Source(l.wav ? "source.wav" : "source.aiff", fileWith(l, data));
        ASSERT_TRUE(SoundFile_Read());
        ASSERT_EQ(Module1.sourcelen, count);

        const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData());
        const int bytes = l.bits / 8;
        float peak = 0.0f;
        int mismatches = 0;
        for (int i = 0; i < count; ++i) {
            const float want = decodeOne(l, p + i * bytes);
            const float got = Module1.x->SingleValue(static_cast<std::size_t>(i) * 4);
            if (bitsOf(got) != bitsOf(want) && ++mismatches < 5)
                ADD_FAILURE() << "sample " << i << ": " << got << " instead of " << want;
            if (std::fabs(want) > peak) peak = std::fabs(want);
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(bitsOf(Module1.sourcepeak), bitsOf(peak));
        const QString point = QString::number(std::lround(100.0 / (count / 200000.0)));
        EXPECT_EQ(window.button_Open.history, (QStringList{"OPENING... " + point + "%", "OPENING... 100%"}));
        if (l.bits == 24) {
            const std::uint8_t* lastSample = p + (count - 1) * 3;
            const auto high = static_cast<std::int16_t>(l.wav ? lastSample[1] | lastSample[2] << 8
                                                                : lastSample[0] << 8 | lastSample[1]);
            EXPECT_EQ(Module1.bit24.High, high);
            EXPECT_EQ(Module1.bit24.Low, l.wav ? lastSample[0] : lastSample[2]);
        }
    }
}

// Data that ends early, also inside a sample: whole samples load, and every
// sample from the first incomplete one on is silence.
TEST_F(BulkCoding, DataEndingInsideASampleLoadsTheRestAsSilence) {
    for (const Layout& l : kLayouts) {
        const int bytes = l.bits / 8;
        for (int missing : {1, bytes, bytes + 1, 70000 * bytes + 1}) {
            if (missing == bytes + 1 && bytes == 1) continue;
            SCOPED_TRACE(testing::Message() << l.name << ", " << missing << " bytes missing");
            Module1_Reset();
            const int frames = 90000;
            const QByteArray full = sampleData(l, frames);
            const QByteArray data = full.left(full.size() - missing);
            Source(l.wav ? "short.wav" : "short.aiff", fileWith(l, data, frames));
            ASSERT_TRUE(SoundFile_Read());
            ASSERT_EQ(Module1.sourcelen, frames);
            const int whole = static_cast<int>(data.size()) / bytes;
            const auto* p = reinterpret_cast<const std::uint8_t*>(full.constData());
            float peak = 0.0f;
            int mismatches = 0;
            for (int i = 0; i < frames; ++i) {
                const float want = i < whole ? decodeOne(l, p + i * bytes) : 0.0f;
                if (bitsOf(Module1.x->SingleValue(static_cast<std::size_t>(i) * 4)) != bitsOf(want)) ++mismatches;
                if (std::fabs(want) > peak) peak = std::fabs(want);
            }
            EXPECT_EQ(mismatches, 0);
            EXPECT_EQ(bitsOf(Module1.sourcepeak), bitsOf(peak));
        }
    }
}

// A cancel raises the source peak only by the samples before the progress
// point that honours it.
TEST_F(BulkCoding, ACancelledLoadRaisesThePeakOnlyUpToItsProgressPoint) {
    const Layout& l = kLayouts[1];  // WAV 16
    QByteArray data = sampleData(l, 300000);
    // The loudest code lies after the first progress point (index 200001).
    qToLittleEndian<std::int16_t>(-32768, data.data() + 2 * 250000);
    qToLittleEndian<std::int16_t>(0, data.data());
    for (int i = 0; i <= 200000; ++i) {
        const std::int16_t code = qFromLittleEndian<std::int16_t>(data.constData() + 2 * i);
        qToLittleEndian<std::int16_t>(std::clamp<std::int16_t>(code, -30000, 30000), data.data() + 2 * i);
    }
    Source("cancel.wav", fileWith(l, data));
    Module1.canceltask = true;
    EXPECT_FALSE(SoundFile_Read());
    EXPECT_FALSE(Module1.x);
    EXPECT_FALSE(Module1.canceltask);
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData());
    float peak = 0.0f;
    for (int i = 0; i <= 200000; ++i) peak = std::max(peak, std::fabs(decodeOne(l, p + 2 * i)));
    EXPECT_EQ(bitsOf(Module1.sourcepeak), bitsOf(peak));
    EXPECT_LT(Module1.sourcepeak, 1.0f);
}

// The writer's blocks against one sample at a time, at several gains.
TEST_F(BulkCoding, WritingEveryCodingMatchesTheOneSampleForm) {
    for (const Layout& l : kLayouts) {
        const std::vector<float> values = valuesToWrite(l);
        for (float gain : {1.0f, 0.75f, 3.0f}) {
            SCOPED_TRACE(testing::Message() << l.name << ", gain " << gain);
            Module1_Reset();
            const int bytes = l.bits / 8;
            Source(l.wav ? "source.wav" : "source.aiff", fileWith(l, QByteArray(400 * bytes, '\0')));
            ASSERT_TRUE(SoundFile_Read());
            const QString name = l.wav ? "out.wav" : "out.aiff";
            PrepareSave(values, gain, name);
            SoundFile_Write();
            const QString path = dir.Path(name);

            QByteArray want;
            float last = 0.0f;
            for (float v : values) {
                float x = v * gain;
                if (x > 1.0f) x = 1.0f;
                if (x < -1.0f) x = -1.0f;
                if (std::isnan(x)) x = 0.0f;
                want.append(encodeOne(l, x));
                last = x;
            }
            const QByteArray out = ReadFileBytes(path);
            ASSERT_GE(out.size(), want.size());
            const QByteArray got = out.right(want.size());
            int first = -1;
            for (int k = 0; k < want.size() && first < 0; ++k)
                if (got[k] != want[k]) first = k / bytes;
            EXPECT_EQ(first, -1) << "first differing sample " << first << ": "
                                 << values[static_cast<std::size_t>(std::max(first, 0))];
            EXPECT_EQ(bitsOf(Module1.x32f), bitsOf(last));
            EXPECT_EQ(window.button_Save.history.last(), "100%");
        }
    }
}

// The writer's whole-number quantisers against the RoundOff forms, over a
// sweep of every 61st float in -1.0..+1.0 and every float of the top and
// bottom codes' neighbourhoods.
TEST(SampleCodecWhole, QuantisersGiveTheCodesOfTheRoundOffForms) {
    std::int64_t checked = 0, mismatches = 0;
    auto check = [&](float v) {
        ++checked;
        if (samplecodec::ToInt32Whole(v) != samplecodec::ToInt32(v)) ++mismatches;
        if (samplecodec::ToInt24Whole(v) != samplecodec::ToInt24(v)) ++mismatches;
        if (samplecodec::ToInt16Whole(v) != samplecodec::ToInt16(v)) ++mismatches;
        if (samplecodec::ToOffset8Whole(v) != samplecodec::ToOffset8(v)) ++mismatches;
    };
    for (std::uint32_t bits = 0; bits <= 0x3F800000u; bits += 61) {
        float v;
        std::memcpy(&v, &bits, 4);
        check(v);
        check(-v);
    }
    for (float v = 1.0f; v > 0.999f; v = std::nextafter(v, 0.0f)) {
        check(v);
        check(-v);
    }
    check(0.0f);
    check(-0.0f);
    EXPECT_GT(checked, 30000000);
    EXPECT_EQ(mismatches, 0);
}
