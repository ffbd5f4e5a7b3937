#pragma once

#include "platform/BinaryStream.h"

#include <QString>
#include <cstdint>

// What the WAV and the AIFF header readers share: the tag scan, the length
// arithmetic, the file-information text and the failure exit.
namespace soundfile {

inline const QString kHeaderNotExpected = "File header is not in the expected format!";
inline const QString kTooManyChannels = "Files with more than 2 audio channels are not currently supported!";
inline const QString kCompressedData =
    "File contains compressed audio data! Only 32-bit float and PCM encoded data are currently supported.";
inline const QString kAudioDataNotFound = "Audio data not found!";
inline const QString kTooSmall = "File is too small to process! Use sounds that are at least 40 milliseconds long.";
QString BitDepthMessage(std::int16_t bits);
bool IsSupportedBitDepth(std::int16_t bits);

// Finds the first position from start on where the four characters of tag
// stand, moving one byte at a time and yielding at every rejected position;
// chunk sizes are never trusted. Returns the position of the tag, with the
// stream just after it, or -1. field receives the last four bytes read (it is
// left alone when no position could be tried). With a stopTag the scan also
// ends, as not found, at the first position holding stopTag.
std::int64_t ScanForTag(platform::BinaryStream& stream, std::int32_t start, const char* tag, QString& field,
                        const char* stopTag = nullptr);

// Sets duration(0), mins(0), secs and msecs from a count of bytes or frames
// and its rate per second (above 0). True when the sound is shorter than the
// 40 milliseconds the program needs.
bool SetSourceLength(std::int32_t count, std::int32_t rate);

// The six lines describing the source file `f`, and the help tag with its path.
QString FileInformationText(const QString& formatWord);
QString FileHelpTag();
// Writes both into StaticText4 of the main window and enables it.
void ShowFileInformation(const QString& formatWord);

// Opens the source `f` as `openfile`, in the byte order of its format, and
// returns it: the reader holds it as well, so the stream outlives the yields
// of the tag scan even if the window closes `openfile` meanwhile.
platform::BinaryStreamPtr OpenSourceStream(bool littleEndian);

// The readers' failure exit: shows message, closes and clears `openfile`.
// Always returns false.
bool HeaderFailure(const QString& message);

}  // namespace soundfile
