#include "audiofile/RoutineErrors.h"
#include "audiofile/SampleBlocks.h"
#include "audiofile/SampleCodec.h"
#include "audiofile/SoundFile.h"
#include "platform/ChunkedWork.h"
#include "platform/CooperativeThread.h"
#include "platform/Dialogs.h"
#include "platform/FrameworkError.h"
#include "platform/NumberText.h"
#include "platform/RoutineGuard.h"
#include "shared/MainWindow.h"
#include "shared/Module1.h"
#include "shared/RepeatedAddition.h"
#include "shared/RoutineNames.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace soundfile;
using samplecodec::Coding;

namespace {

const QString kRoutine = ModuleRoutine("SoundFile_Write");

// Sizes of the file about to be written, in 64 bits so that a sound too long
// for the formats' 32-bit size fields is caught before anything is written.
struct Sizes {
    std::int64_t fmtSize = 16;   // WAV
    std::int64_t dataSize = 0;   // WAV data chunk, or AIFF SSND chunk
    std::int64_t chunkSize = 0;  // RIFF or FORM chunk
    std::int64_t frames = 0;     // AIFF
    bool fver = false;           // AIFF-C
    bool namePad = false;        // AIFF-C
};

Sizes computeSizes() {
    const auto& m = Module1;
    // Only the records of a successful load describe a sound that can be
    // written; anything else would divide by zero or mislabel the data.
    const std::int16_t bits = m.wave2.BitsPerSample;
    if (m.wave2.NumChannels <= 0 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        throw platform::FrameworkError(platform::error_number::kNilObject, "No sound format to write");
    Sizes s;
    if (m.wavfile) {
        // A source fmt chunk declared shorter than its 16 bytes of fields is
        // written with the size of the fields that follow.
        s.fmtSize = m.wave2.Subchunk1Size == 18 ? 18 : 16;
        s.dataSize = static_cast<std::int64_t>(m.destlen * (m.wave2.BitsPerSample / 8.0));
        s.chunkSize = s.dataSize + 36 + (s.fmtSize - 16);
    } else {
        s.dataSize = static_cast<std::int64_t>(m.destlen * (m.aiff3.SampleSize / 8.0) + 8);
        s.frames = m.destlen / m.wave2.NumChannels;
        s.chunkSize = s.dataSize + 38;
        if (m.aiff1.Format == "AIFC") {
            s.fver = m.aiff2.SubchunkId == "FVER";
            const int n = m.aiff3.CompressionNameLength;
            // The length byte and the name together take an even number of bytes.
            s.namePad = n % 2 == 0;
            s.chunkSize += (s.fver ? 12 : 0) + 5 + n + (s.namePad ? 1 : 0);
        }
    }
    if (s.chunkSize > 2147483647)
        throw platform::FrameworkError(platform::error_number::kIO, "The sound is too long for its file format");
    return s;
}

void writeWavHeader(platform::BinaryStream& out, const Sizes& s) {
    auto& m = Module1;
    m.wave3.Subchunk2Size = static_cast<std::int32_t>(s.dataSize);
    m.wave1.ChunkSize = static_cast<std::int32_t>(s.chunkSize);
    out.SetLittleEndian(true);
    out.WriteTag(m.wave1.ChunkId);
    out.WriteInt32(m.wave1.ChunkSize);
    out.WriteTag(m.wave1.Format);
    const auto& fmt = m.wave2;
    out.WriteTag(fmt.SubchunkId);
    out.WriteInt32(static_cast<std::int32_t>(s.fmtSize));
    out.WriteInt16(fmt.AudioFormat);
    out.WriteInt16(fmt.NumChannels);
    out.WriteInt32(fmt.SampleRate);
    out.WriteInt32(fmt.ByteRate);
    out.WriteInt16(fmt.BlockAlign);
    out.WriteInt16(fmt.BitsPerSample);
    if (s.fmtSize == 18) out.WriteInt16(0);  // no extension bytes
    out.WriteTag(m.wave3.SubchunkId);
    out.WriteInt32(m.wave3.Subchunk2Size);
}

void writeAiffHeader(platform::BinaryStream& out, const Sizes& s) {
    auto& m = Module1;
    m.aiff4.ChunkSize = static_cast<std::int32_t>(s.dataSize);
    m.aiff3.NumSampleFrames = static_cast<std::int32_t>(s.frames);
    m.aiff1.ChunkSize = static_cast<std::int32_t>(s.chunkSize);
    const bool aifc = m.aiff1.Format == "AIFC";
    out.SetLittleEndian(false);
    out.WriteTag(m.aiff1.ChunkId);
    out.WriteInt32(m.aiff1.ChunkSize);
    out.WriteTag(m.aiff1.Format);
    if (aifc && s.fver) {
        out.WriteTag(m.aiff2.SubchunkId);
        out.WriteInt32(m.aiff2.ChunkSize);
        out.WriteInt32(m.aiff2.Timestamp);
    }
    const auto& comm = m.aiff3;
    out.WriteTag(comm.SubchunkId);
    out.WriteInt32(comm.ChunkSize);
    out.WriteInt16(comm.NumChannels);
    out.WriteInt32(comm.NumSampleFrames);
    out.WriteInt16(comm.SampleSize);
    out.WriteInt16(comm.SampleRateA);
    for (long i = 0; i < 8; ++i) out.WriteUInt8(comm.SampleRateB[i]);
    if (aifc) {
        out.WriteTag(comm.CompressionType);
        out.WriteUInt8(comm.CompressionNameLength);
        for (long i = 0; i < comm.CompressionNameLength; ++i) out.WriteUInt8(m.pstringb[i]);
        if (s.namePad) out.WriteUInt8(0);
    }
    const auto& ssnd = m.aiff4;
    out.WriteTag(ssnd.SubchunkId);
    out.WriteInt32(ssnd.ChunkSize);
    out.WriteInt32(ssnd.Offset);
    out.WriteInt32(ssnd.BlockSize);
}

// Replacing a long file in one go frees all its blocks and cached pages at
// once, which holds the event loop for tens of milliseconds: so an existing
// regular file at the destination is first shortened step by step, with the
// worker's yields in between. The steps are small because a step may also
// wait for its pages to reach the disk, when the file was written just
// before. Whatever fails here is left to the creation of the file, which
// replaces what remains.
void shrinkExistingFile(const QString& path) {
    constexpr off_t kStep = off_t{4} << 20;
    const QByteArray name = path.toLocal8Bit();
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode)) return;
    for (off_t size = status.st_size; size > kStep;) {
        size -= kStep;
        if (::truncate(name.constData(), size) != 0) return;
        platform::YieldIfSliceUsed();
    }
}

// Samples quantised together and written to the file at once.
constexpr std::int32_t kChunkSamples = std::int32_t{1} << 18;

// A sample as it goes to the file: gained and clipped. A sample that is not
// a number (an infinite gain times silence) has no code; it is written as
// silence.
inline float gained(float sample, float gain) {
    float value = sample * gain;
    value = value > 1.0f ? 1.0f : value;
    value = value < -1.0f ? -1.0f : value;
    return value != value ? 0.0f : value;
}

}  // namespace

void SoundFile_Write() {
    auto& m = Module1;
    platform::BinaryStreamPtr out;
    const platform::FileRefPtr destination = m.ff;  // valid through the yields
    bool created = false;
    try {
        const platform::FileRef& ff = RequireFile(destination);
        if (!m.y) throw platform::FrameworkError(platform::error_number::kNilObject, "Nil object: no sound");
        const QString path = ff.ParentPosixPath() + "/" + ff.Name();

        const Sizes sizes = computeSizes();
        shrinkExistingFile(path);
        out = platform::BinaryStream::Create(ff);
        created = true;
        if (m.wavfile) {
            writeWavHeader(*out, sizes);
        } else {
            writeAiffHeader(*out, sizes);
        }

        m.progbarrate = m.progbarstep / m.destlen;
        std::int32_t nextProgress = m.interval;
        const platform::SampleBufferPtr sound = m.y;  // valid through the yields
        const std::int32_t destlen = std::max(m.destlen, 0);
        const float* const y = sound->Singles(0, static_cast<std::size_t>(destlen));
        const Coding coding = samplecodec::CodingOf(m.wave2.BitsPerSample, m.float32, m.wavfile);
        const std::size_t sampleBytes = sampleblocks::BytesPerSample(coding);
        Control& button = MainWindow().Button_Save();
        const float gain = m.normalize;
        const double progbarrate = m.progbarrate;
        const bool littleEndian = out->LittleEndian();

        // The samples are gained, clipped and quantised a chunk at a time on
        // other cores, into a ring of slots; this loop writes the chunks
        // in order as they come, stopping at the progress points as a loop
        // over the samples would. A cancel deletes the file, so what the
        // threads had made by then is never missed.
        const std::int64_t chunks = (std::int64_t{destlen} + kChunkSamples - 1) / kChunkSamples;
        const unsigned lanes = platform::ChunkedWork::DefaultLanes();
        const std::int64_t window = 2 * std::int64_t{lanes} + 2;
        // Left uninitialised here: the threads touch the memory first, so its
        // pages are faulted in on their cores and not on the event loop's.
        std::vector<std::unique_ptr<std::uint8_t[]>> ring(static_cast<std::size_t>(std::min(window, chunks)));
        for (auto& slot : ring) slot.reset(new std::uint8_t[static_cast<std::size_t>(kChunkSamples) * sampleBytes]);
        auto chunkLength = [destlen](std::int64_t chunk) {
            return static_cast<std::size_t>(std::min<std::int64_t>(kChunkSamples, destlen - chunk * kChunkSamples));
        };
        auto slotOf = [&ring, window](std::int64_t chunk) { return ring[static_cast<std::size_t>(chunk % window)].get(); };
        // Each lane gains a chunk into a scratch block of its own before coding it.
        using Scratch = std::unique_ptr<float[]>;
        const bool written = platform::RunChunked<Scratch>(
            {.chunks = chunks, .lanes = lanes, .window = window},
            [&](std::int64_t chunk, Scratch& scratch) {
                const std::size_t count = chunkLength(chunk);
                const float* const from = y + chunk * kChunkSamples;
                if (!scratch) scratch.reset(new float[static_cast<std::size_t>(kChunkSamples)]);
                float* const values = scratch.get();
                for (std::size_t k = 0; k < count; ++k) values[k] = gained(from[k], gain);
                sampleblocks::Encode(coding, littleEndian, values, count, slotOf(chunk));
            },
            [&](platform::LanedWork<Scratch>& quantised) {
                std::int64_t chunk = 0;  // the next chunk to write
                std::int32_t i = 0;
                while (i < destlen) {
                    if (i > nextProgress) {
                        if (m.canceltask) {
                            m.canceltask = false;
                            return false;
                        }
                        nextProgress += m.interval;
                        button.SetText(platform::NumberToText(std::round(m.progbar)) + "%");
                    }
                    // On to the next progress point (inclusive) or the end of the chunk.
                    const std::int64_t chunkEnd = std::min<std::int64_t>((chunk + 1) * kChunkSamples, destlen);
                    const std::int64_t end = std::min<std::int64_t>(std::int64_t{nextProgress} + 1, chunkEnd);
                    // The bar grows by the rate once per sample, added up as the
                    // samples would add it.
                    m.progbar = AddRepeatedly(m.progbar, progbarrate, end - i);
                    i = static_cast<std::int32_t>(end);
                    if (end == chunkEnd) {
                        quantised.WaitFor(chunk + 1);
                        out->WriteBytes(slotOf(chunk), chunkLength(chunk) * sampleBytes);
                        ++chunk;
                        quantised.Release(chunk);
                    }
                    platform::YieldIfSliceUsed();
                }
                return true;
            });
        if (!written) {
            CloseQuietly(out);
            if (ff.Exists()) ff.Delete();
            m.ff.reset();
            return;
        }
        if (destlen > 0) m.x32f = gained(y[destlen - 1], gain);
        if (m.destlen > 0 && (coding == Coding::kInt24Wav || coding == Coding::kInt24Aiff)) {
            const std::int32_t s = samplecodec::ToInt24Whole(m.x32f);
            m.bit24.High = samplecodec::High24(s);
            m.bit24.Low = samplecodec::Low24(s);
        }

        button.SetText("100%");
        // Closing flushes the last buffer: a write that failed is raised here,
        // before the user is told the file was saved.
        out->Close();
        out.reset();
        // A folder removed while the file was written takes the file with it,
        // and no call reports it: the user must not be told it was saved.
        if (!ff.Exists())
            throw platform::FrameworkError(platform::error_number::kIO, "Cannot write file: No such file or directory");
        platform::CurrentDialogs().MessageBox("Done! Processed file saved to..." + QString(QChar(13)) +
                                              QString(QChar(13)) + path);
        m.ff.reset();
    } catch (...) {
        CloseQuietly(out);
        // Only a file this call created is removed: a destination that could
        // not be opened may be someone's existing file.
        if (created && destination->Exists()) destination->Delete();
        platform::RethrowFromRoutine(kRoutine);
    }
}
