#include "audiofile/HeaderCommon.h"
#include "audiofile/RoutineErrors.h"
#include "audiofile/SampleBlocks.h"
#include "audiofile/SampleCodec.h"
#include "audiofile/SoundFile.h"
#include "platform/CooperativeThread.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "platform/RoutineGuard.h"
#include "shared/MainWindow.h"
#include "shared/Module1.h"
#include "shared/RoutineNames.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace soundfile;
using samplecodec::Coding;

namespace {

const QString kRoutine = ModuleRoutine("SoundFile_Read", "b");

// The work buffer's byte size must stay within 32 bits.
constexpr std::int64_t kMaxSamples = std::int64_t{1} << 29;

// Samples converted per block read from the file.
constexpr std::int32_t kBlockSamples = 16384;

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
        float* const x = buffer->Singles(0, static_cast<std::size_t>(m.sourcelen));
        platform::BinaryStream& in = *stream;
        const Coding coding = samplecodec::CodingOf(m.wave2.BitsPerSample, m.float32, m.wavfile);
        const std::size_t sampleBytes = sampleblocks::BytesPerSample(coding);
        // The samples the file holds are about to be written in order; the
        // rest of a sound whose data ends early stays untouched silence.
        const std::int64_t held = std::max<std::int64_t>(in.Length() - in.Position(), 0) /
                                  static_cast<std::int64_t>(sampleBytes);
        buffer->WarmAhead(static_cast<std::size_t>(std::min<std::int64_t>(held, m.sourcelen)) * 4);
        std::vector<std::uint8_t> block(static_cast<std::size_t>(kBlockSamples) * sampleBytes);
        Control& button = MainWindow().Button_Open();

        // The samples are read and converted a block at a time, ahead of the
        // loop that visits them one by one: it raises the peak by each in
        // turn, yields once per sample and stops at the progress points, so
        // a cancel leaves the peak of exactly the samples before it. The peak
        // is kept in a register and handed back however the load ends.
        struct PeakKeeper {
            float value;
            ~PeakKeeper() { Module1.sourcepeak = value; }
        } peak{m.sourcepeak};
        std::int32_t converted = 0;  // samples converted into x so far
        // Where the file's data ended, if it ended early: from there on x
        // holds silence, which cannot raise the peak, so it is not read again.
        std::int32_t silentFrom = m.sourcelen;
        std::int32_t i = 0;
        while (i < m.sourcelen) {
            if (i > nextProgress) {
                if (m.canceltask) {
                    m.canceltask = false;
                    return loadFailure();
                }
                nextProgress += m.interval;
                m.progbar += m.progbarrate;
                button.SetText("OPENING... " + platform::NumberToText(std::round(m.progbar)) + "%");
            }
            if (i == converted) {
                const std::int32_t count = std::min(kBlockSamples, m.sourcelen - i);
                // Once a read has passed the end, every later sample is silence.
                const bool pastEnd = in.ReadPastEnd();
                const std::size_t got = in.ReadBytes(block.data(), static_cast<std::size_t>(count) * sampleBytes);
                const auto whole = pastEnd ? 0 : static_cast<std::int32_t>(got / sampleBytes);
                sampleblocks::Decode(coding, in.LittleEndian(), block.data(), static_cast<std::size_t>(whole), x + i);
                if (whole < count && silentFrom == m.sourcelen) silentFrom = i + whole;
                // Data that ends before the header says loads as silence: the
                // new buffer reads 0.0 there already.
                converted = i + count;
                if (converted == m.sourcelen && (coding == Coding::kInt24Wav || coding == Coding::kInt24Aiff)) {
                    const auto parts = sampleblocks::Split24(coding, block.data() + (count - 1) * sampleBytes);
                    m.bit24.High = parts.high;
                    m.bit24.Low = parts.low;
                }
            }
            // The samples up to the next progress point and the end of the
            // block whose yields would only count down.
            const std::int32_t limit = std::min(nextProgress, converted - 1);
            const int quiet = platform::QuietYields();
            const int budget = quiet > 0 ? quiet : 1;
            const std::int32_t passes = std::min(budget, limit - i + 1);
            const std::int32_t loud = std::clamp(silentFrom - i, 0, passes);
            if (loud > 0) peak.value = sampleblocks::RaisePeak(peak.value, x + i, static_cast<std::size_t>(loud));
            i += passes;
            platform::EndQuietBatch(passes);
        }

        button.SetText("OPENING... 100%");
        stream->Close();
        return true;
    } catch (...) {
        CloseQuietly(m.openfile);
        m.x.reset();
        platform::RethrowFromRoutine(kRoutine);
    }
}
