#include "audiofile/HeaderCommon.h"
#include "audiofile/RoutineErrors.h"
#include "audiofile/SampleCodec.h"
#include "audiofile/SoundFile.h"
#include "platform/CooperativeThread.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "shared/MainWindow.h"
#include "shared/Module1.h"

#include <algorithm>
#include <cmath>

using namespace soundfile;
using samplecodec::Coding;

namespace {

const QString kRoutine = "Module1.SoundFile_Read%b%";

// The work buffer's byte size must stay within 32 bits.
constexpr std::int64_t kMaxSamples = std::int64_t{1} << 29;

// Reads one sample in the stream's byte order and converts it.
float readSample(platform::BinaryStream& in, Coding coding) {
    auto& bit24 = Module1.bit24;
    switch (coding) {
        case Coding::kFloat32: return in.ReadSingle();
        case Coding::kInt32: return samplecodec::FromInt32(in.ReadInt32());
        case Coding::kInt24Wav:
            bit24.Low = in.ReadUInt8();
            bit24.High = in.ReadInt16();
            return samplecodec::FromInt24(samplecodec::Join24(bit24.High, bit24.Low));
        case Coding::kInt24Aiff:
            bit24.High = in.ReadInt16();
            bit24.Low = in.ReadUInt8();
            return samplecodec::FromInt24(samplecodec::Join24(bit24.High, bit24.Low));
        case Coding::kInt16: return samplecodec::FromInt16(in.ReadInt16());
        case Coding::kOffset8: return samplecodec::FromOffset8(in.ReadUInt8());
        case Coding::kSigned8: return samplecodec::FromOffset8(static_cast<std::uint8_t>(in.ReadUInt8() ^ 0x80));
    }
    return 0.0f;
}

// Every failed or cancelled load leaves no stream and no sound.
bool loadFailure() {
    CloseQuietly(Module1.openfile);
    Module1.x.reset();
    return false;
}

// The first four bytes of the file, or as many as it has.
QString readTypeTag(platform::BinaryStream& in) {
    const auto count = static_cast<int>(std::min<std::int64_t>(in.Length(), 4));
    QByteArray bytes;
    for (int i = 0; i < count; ++i) bytes.append(static_cast<char>(in.ReadUInt8()));
    return QString::fromLatin1(bytes);
}

}  // namespace

bool SoundFile_Read() {
    auto& m = Module1;
    try {
        m.openfile = platform::BinaryStream::Open(RequireFile(m.f));
        m.wave1.ChunkId = readTypeTag(*m.openfile);
        m.openfile->Close();

        bool headerRead = false;
        if (m.wave1.ChunkId == "RIFF") {
            m.wavfile = true;
            headerRead = ReadHeader_Wave();
        } else if (m.wave1.ChunkId == "FORM") {
            m.wavfile = false;
            headerRead = ReadHeader_Aiff();
        }
        if (!headerRead) return loadFailure();

        // The frame count. A WAV data chunk is counted in frames of BlockAlign
        // bytes, the fraction of a frame dropped.
        const std::int64_t frames =
            m.wavfile ? static_cast<std::int64_t>(static_cast<double>(m.wave3.Subchunk2Size) / m.wave2.BlockAlign)
                      : m.aiff3.NumSampleFrames;
        const std::int64_t samples = frames * m.wave2.NumChannels;
        if (samples >= kMaxSamples) {
            platform::CurrentDialogs().MessageBox("File is too large to process!");
            return loadFailure();
        }
        // A header whose sizes disagree can promise time but no whole frame.
        if (samples < 1) {
            platform::CurrentDialogs().MessageBox(kTooSmall);
            return loadFailure();
        }
        m.sourcelen = static_cast<std::int32_t>(samples);

        m.interval = 200000;
        std::int32_t nextProgress = m.interval;
        m.progbar = 0.0;
        m.progbarstep = 100.0;
        m.progbarrate = m.progbarstep / (static_cast<double>(m.sourcelen) / m.interval);

        m.x = platform::NewSampleBuffer(static_cast<std::size_t>(m.sourcelen) * 4);
        // Both are held here as well: whatever the event loop does with the
        // properties at a yield, the objects stay valid until the load ends.
        const platform::SampleBufferPtr buffer = m.x;
        const platform::BinaryStreamPtr stream = m.openfile;
        platform::SampleBuffer& x = *buffer;
        platform::BinaryStream& in = *stream;
        const Coding coding = samplecodec::CodingOf(m.wave2.BitsPerSample, m.float32, m.wavfile);
        Control& button = MainWindow().Button_Open();

        for (std::int32_t i = 0; i < m.sourcelen; ++i) {
            if (i > nextProgress) {
                if (m.canceltask) {
                    m.canceltask = false;
                    return loadFailure();
                }
                nextProgress += m.interval;
                m.progbar += m.progbarrate;
                button.SetText("OPENING... " + platform::NumberToText(std::round(m.progbar)) + "%");
            }
            const std::size_t offset = static_cast<std::size_t>(i) * 4;
            float value = readSample(in, coding);
            // Data that ends before the header says loads as silence.
            if (in.ReadPastEnd()) value = 0.0f;
            x.SetSingleValue(offset, value);
            const float stored = std::fabs(x.SingleValue(offset));
            if (stored > m.sourcepeak) m.sourcepeak = stored;
            platform::Yield();
        }

        button.SetText("OPENING... 100%");
        stream->Close();
        return true;
    } catch (...) {
        CloseQuietly(m.openfile);
        m.x.reset();
        RethrowFromRoutine(kRoutine);
    }
}
