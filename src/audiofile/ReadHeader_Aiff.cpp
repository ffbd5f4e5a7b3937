/*
 * Reads the header of an AIFF or AIFF-C source into Module1: the FORM header, an optional FVER
 * chunk, COMM and the start of SSND. Channels, resolution and rate are copied into wave2 for the
 * later stages. Each failed check goes through HeaderFailure, which shows its message, closes
 * openfile and returns false. An error thrown on the way closes openfile and is passed on under
 * this routine's name. On success the stream stands at the first sample frame.
 */
#include "audiofile/ExtendedRate.h"
#include "audiofile/HeaderCommon.h"
#include "audiofile/RoutineErrors.h"
#include "audiofile/SoundFile.h"
#include "platform/CooperativeThread.h"
#include "platform/RoutineGuard.h"
#include "shared/Module1.h"
#include "shared/RoutineNames.h"

using namespace soundfile;

namespace {
const QString kRoutine = ModuleRoutine("ReadHeader_Aiff", "b");
}

bool ReadHeader_Aiff() {
    auto& m = Module1;
    try {
        m.float32 = false;
        // AIFF stores its numbers big-endian, hence false.
        const platform::BinaryStreamPtr stream = OpenSourceStream(false);
        auto& in = *stream;

        m.aiff1.ChunkId = in.ReadTag();
        m.aiff1.ChunkSize = in.ReadInt32();
        m.aiff1.Format = in.ReadTag();
        if (m.aiff1.ChunkId != "FORM") return HeaderFailure("Not a valid AIFF file!");
        const bool aifc = m.aiff1.Format == "AIFC";
        if (m.aiff1.Format != "AIFF" && !aifc) return HeaderFailure(kHeaderNotExpected);

        // The version chunk is optional; one that stands after the sound data
        // is not looked for.
        if (aifc && ScanForTag(in, static_cast<std::int32_t>(in.Position()), "FVER", m.aiff2.SubchunkId, "SSND") >= 0) {
            m.aiff2.ChunkSize = in.ReadInt32();
            m.aiff2.Timestamp = in.ReadInt32();
        }

        auto& comm = m.aiff3;
        // The scan starts again at 12, just past the FORM header (four bytes each of id, size and
        // type), so COMM is found whether it stands before or after FVER.
        if (ScanForTag(in, 12, "COMM", comm.SubchunkId) < 0) return HeaderFailure(kHeaderNotExpected);
        comm.ChunkSize = in.ReadInt32();
        comm.NumChannels = in.ReadInt16();
        comm.NumSampleFrames = in.ReadInt32();
        comm.SampleSize = in.ReadInt16();
        comm.SampleRateA = in.ReadInt16();
        if (comm.NumChannels > 2) return HeaderFailure(kTooManyChannels);
        m.wave2.NumChannels = comm.NumChannels;
        if (!IsSupportedBitDepth(comm.SampleSize)) return HeaderFailure(BitDepthMessage(comm.SampleSize));
        m.wave2.BitsPerSample = comm.SampleSize;

        std::array<std::uint8_t, 8> mantissa{};
        for (long i = 0; i < 8; ++i) {
            comm.SampleRateB[i] = in.ReadUInt8();
            mantissa[static_cast<std::size_t>(i)] = comm.SampleRateB[i];
            platform::Yield();
        }
        // For 44100 Hz the exponent word is 16398 and the mantissa begins 0xAC 0x44. 16398 - 16382
        // gives 16 whole bits, and the top 16 bits, 0xAC44, are 44100.
        m.wave2.SampleRate = DecodeExtendedRate(comm.SampleRateA, mantissa);
        // The length and later stages divide by both.
        if (m.wave2.SampleRate <= 0 || comm.NumChannels <= 0) return HeaderFailure(kHeaderNotExpected);

        if (aifc) {
            comm.CompressionType = in.ReadTag();
            const bool isFloat = comm.CompressionType == "fl32" || comm.CompressionType == "FL32";
            if (comm.CompressionType != "NONE" && !isFloat) return HeaderFailure(kCompressedData);
            if (isFloat) m.float32 = true;
            comm.CompressionNameLength = in.ReadUInt8();
            m.pstringb.Resize(comm.CompressionNameLength);
            for (long i = 0; i < comm.CompressionNameLength; ++i) {
                m.pstringb[i] = in.ReadUInt8();
                platform::Yield();
            }
        }

        auto& ssnd = m.aiff4;
        if (ScanForTag(in, 12, "SSND", ssnd.SubchunkId) < 0) return HeaderFailure(kAudioDataNotFound);
        ssnd.ChunkSize = in.ReadInt32();
        ssnd.Offset = in.ReadInt32();
        ssnd.BlockSize = in.ReadInt32();
        // Offset counts the bytes to skip before the first sample frame.
        in.SetPosition(in.Position() + ssnd.Offset);
        if (ssnd.Offset > 0) ssnd.Offset = 0;
        if (ssnd.BlockSize > 0) ssnd.BlockSize = 0;

        // AIFF counts the length in sample frames, so the rate in hertz divides it: 882 frames at
        // 44100 Hz are 20 ms, which is too small.
        if (SetSourceLength(comm.NumSampleFrames, m.wave2.SampleRate)) return HeaderFailure(kTooSmall);
        ShowFileInformation(aifc ? QString("AIFF-C") : m.aiff1.Format);
        return true;
    } catch (...) {
        CloseQuietly(m.openfile);
        platform::RethrowFromRoutine(kRoutine);
    }
}
