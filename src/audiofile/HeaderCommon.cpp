#include "audiofile/HeaderCommon.h"

#include "audiofile/RoutineErrors.h"
#include "platform/CooperativeThread.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "shared/MainWindow.h"
#include "shared/Math.h"
#include "shared/Module1.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace soundfile {

namespace {

const QString kLineBreak = "\n";

QString latin1(const std::array<char, 4>& bytes) { return QString::fromLatin1(bytes.data(), 4); }

// A Double to Int32 with its fraction dropped toward zero; values beyond the
// range stop at its ends instead of being undefined.
std::int32_t truncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

QString BitDepthMessage(std::int16_t bits) {
    return "File is " + platform::NumberToText(bits) + "-bit! Only 8/16/24/32-bit files are currently supported!";
}

bool IsSupportedBitDepth(std::int16_t bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

std::int64_t ScanForTag(platform::BinaryStream& stream, std::int32_t start, const char* tag, QString& field,
                        const char* stopTag) {
    const std::int64_t last = stream.Length() - 4;
    std::array<char, 4> bytes{};
    bool tried = false;
    // The position counts in 64 bits so that a scan over a file of 2 GB or
    // more ends at its end instead of wrapping around.
    for (std::int64_t pos = start; pos <= last; ++pos) {
        stream.SetPosition(pos);
        for (char& b : bytes) b = static_cast<char>(stream.ReadUInt8());
        tried = true;
        if (std::memcmp(bytes.data(), tag, 4) == 0) {
            field = latin1(bytes);
            return pos;
        }
        if (stopTag != nullptr && std::memcmp(bytes.data(), stopTag, 4) == 0) break;
        platform::Yield();
    }
    // The field is only the record of what was read; the result decides.
    if (tried) field = latin1(bytes);
    return -1;
}

bool SetSourceLength(std::int32_t count, std::int32_t rate) {
    auto& m = Module1;
    m.duration[0] = static_cast<float>(static_cast<double>(count) / static_cast<double>(rate));
    m.mins[0] = truncateToInt32(m.duration[0]) / 60;
    m.secs = count / rate;
    m.msecs = Math::RoundOff(static_cast<float>((static_cast<double>(m.duration[0]) - m.secs) * 1000.0));
    m.secs = m.secs - m.mins[0] * 60;
    // A negative size (a length field of 2 GB or more, read as signed) holds
    // no sound either, however many whole seconds it would make.
    return (m.mins[0] == 0 && m.secs == 0 && m.msecs < 40.0f) || count <= 0;
}

QString FileInformationText(const QString& formatWord) {
    const auto& m = Module1;
    const auto& w = m.wave2;
    const auto& f = RequireFile(m.f);
    using platform::NumberToText;

    QString duration;
    if (m.mins[0] > 0) duration += NumberToText(m.mins[0]) + IIF<QString>(m.mins[0] == 1, " min ", " mins ");
    if (m.secs > 0) duration += NumberToText(m.secs) + IIF<QString>(m.secs == 1, " sec ", " secs ");
    duration += NumberToText(m.msecs) + " ms";

    const QString channelWord =
        IIF<QString>(w.NumChannels == 1, " (Mono)", IIF<QString>(w.NumChannels == 2, " (Stereo)", " (Surround)"));
    const QStringList lines = {
        "File Name: " + f.Name(),
        "Format: " + formatWord,
        "Bit Resolution: " + NumberToText(w.BitsPerSample) + "-bit" + IIF<QString>(m.float32, " float", ""),
        "Sample Rate: " + NumberToText(w.SampleRate / 1000.0) + " kHz",
        "Channels: " + NumberToText(w.NumChannels) + channelWord,
        "Duration: " + duration,
    };
    return lines.join(kLineBreak);
}

QString FileHelpTag() {
    const auto& f = RequireFile(Module1.f);
    return "FILE [" + f.ParentPosixPath() + "/" + f.Name() + "]";
}

void ShowFileInformation(const QString& formatWord) {
    const QString text = FileInformationText(formatWord);
    const QString helpTag = FileHelpTag();
    Control& info = MainWindow().StaticText4();
    info.SetEnabled(true);
    info.SetText(text);
    info.SetHelpTag(helpTag);
}

platform::BinaryStreamPtr OpenSourceStream(bool littleEndian) {
    Module1.openfile = platform::BinaryStream::Open(RequireFile(Module1.f));
    Module1.openfile->SetLittleEndian(littleEndian);
    return Module1.openfile;
}

bool HeaderFailure(const QString& message) {
    platform::CurrentDialogs().MessageBox(message);
    CloseQuietly(Module1.openfile);
    return false;
}

}  // namespace soundfile
