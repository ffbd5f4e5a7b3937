#pragma once

#include <QString>

namespace ui {

// The name the save dialog proposes for the processed sound: the source
// name's stem, the parameters as the fields show them and the algorithm
// code, then the source name's own ending, letter for letter:
// kick.wav with "150%", "1000", "+5" under REVISED gives
// kick-150%_1000_+5_R.wav.
//
// A WAV name loses its last four characters whatever they are, and its
// ending starts at the first "." among them. A WAV name too short for that
// cut, or without a "." there, keeps the whole name as its stem and gets
// ".wav". An AIFF name must end in ".aif", ".aiff" or ".aifc" (in any letter
// case, as the open dialog and drops accept them); any other AIFF name gets
// no proposal, "".
QString ProposedOutputName(const QString& sourceName, bool wavfile, const QString& timeFactor,
                           const QString& cycleLength, const QString& transpose, const QString& algorithm);

}  // namespace ui
