#include "audiofile/HeaderCommon.h"
#include "audiofile/RoutineErrors.h"
#include "audiofile/SoundFile.h"
#include "platform/RoutineGuard.h"
#include "shared/Module1.h"
#include "shared/RoutineNames.h"

using namespace soundfile;

namespace {

const QString kRoutine = ModuleRoutine("ReadHeader_Wave", "b");

// WAVE_FORMAT_EXTENSIBLE, read as a signed 16-bit tag.
constexpr std::int16_t kExtensibleTag = -2;
// Its fmt chunk holds the real tag in the first two bytes of the SubFormat
// GUID, 24 bytes into the chunk's data; shorter chunks have no GUID.
constexpr std::int32_t kExtensibleFmtSize = 40;
constexpr std::int64_t kSubFormatOffset = 8 + 24;

}  // namespace

bool ReadHeader_Wave() {
    auto& m = Module1;
    try {
        m.float32 = false;
        const platform::BinaryStreamPtr stream = OpenSourceStream(true);
        auto& in = *stream;

        m.wave1.ChunkId = in.ReadTag();
        m.wave1.ChunkSize = in.ReadInt32();
        m.wave1.Format = in.ReadTag();
        if (m.wave1.ChunkId != "RIFF") return HeaderFailure("Not a valid WAVE file!");
        if (m.wave1.Format != "WAVE") return HeaderFailure(kHeaderNotExpected);

        auto& fmt = m.wave2;
        const std::int64_t fmtAt = ScanForTag(in, static_cast<std::int32_t>(in.Position()), "fmt ", fmt.SubchunkId);
        if (fmtAt < 0) return HeaderFailure(kHeaderNotExpected);
        fmt.Subchunk1Size = in.ReadInt32();
        fmt.AudioFormat = in.ReadInt16();
        fmt.NumChannels = in.ReadInt16();
        fmt.SampleRate = in.ReadInt32();
        fmt.ByteRate = in.ReadInt32();
        fmt.BlockAlign = in.ReadInt16();
        fmt.BitsPerSample = in.ReadInt16();
        // Tools write 24- and 32-bit integer files (and more) as extensible;
        // its sub-format names the sample coding the tests below expect.
        if (fmt.AudioFormat == kExtensibleTag && fmt.Subchunk1Size >= kExtensibleFmtSize) {
            in.SetPosition(fmtAt + kSubFormatOffset);
            fmt.AudioFormat = in.ReadInt16();
        }

        if (fmt.NumChannels > 2) return HeaderFailure(kTooManyChannels);
        if (!IsSupportedBitDepth(fmt.BitsPerSample)) return HeaderFailure(BitDepthMessage(fmt.BitsPerSample));
        if (fmt.AudioFormat != 1) {
            // Any coding other than integer PCM is taken as float at 32 bits.
            if (fmt.BitsPerSample != 32) return HeaderFailure(kCompressedData);
            m.float32 = true;
        }
        // The writer copies the chunk as 16 bytes of fields, plus an empty
        // extension when the source had more.
        if (fmt.Subchunk1Size > 16) fmt.Subchunk1Size = 18;
        // The length, the sample count and later stages divide by these.
        if (fmt.ByteRate <= 0 || fmt.BlockAlign <= 0 || fmt.SampleRate <= 0 || fmt.NumChannels <= 0)
            return HeaderFailure(kHeaderNotExpected);

        if (ScanForTag(in, 12, "data", m.wave3.SubchunkId) < 0) return HeaderFailure(kAudioDataNotFound);
        m.wave3.Subchunk2Size = in.ReadInt32();

        if (SetSourceLength(m.wave3.Subchunk2Size, fmt.ByteRate)) return HeaderFailure(kTooSmall);
        ShowFileInformation(m.wave1.Format);
        return true;
    } catch (...) {
        CloseQuietly(m.openfile);
        platform::RethrowFromRoutine(kRoutine);
    }
}
