#include "ui/SaveName.h"

namespace ui {

namespace {

struct Split {
    QString stem;
    QString ending;
};

// The name cut before its last `cut` characters; the ending runs from the
// first "." at or after the cut's first character (counted from one, that
// is character L - cut) to the end. Empty when there is no such ".".
bool cutName(const QString& name, qsizetype cut, Split& split) {
    const qsizetype from = name.size() - cut - 1;  // character L - cut, counted from zero
    const qsizetype dot = name.indexOf('.', from < 0 ? 0 : from);
    if (dot < 0) return false;
    split.stem = name.left(name.size() - cut);
    split.ending = name.mid(dot);
    return true;
}

}  // namespace

QString ProposedOutputName(const QString& sourceName, bool wavfile, const QString& timeFactor,
                           const QString& cycleLength, const QString& transpose, const QString& algorithm) {
    const QString& s = sourceName;
    Split split;
    if (wavfile) {
        // A name of four characters or fewer has nothing left to cut from.
        if (s.size() <= 4 || !cutName(s, 4, split)) split = {s, QStringLiteral(".wav")};
    } else if (s.endsWith(QStringLiteral(".aif"), Qt::CaseInsensitive)) {
        cutName(s, 4, split);
    } else if (s.endsWith(QStringLiteral(".aiff"), Qt::CaseInsensitive) ||
               s.endsWith(QStringLiteral(".aifc"), Qt::CaseInsensitive)) {
        cutName(s, 5, split);
    } else {
        return QString();
    }
    return split.stem + "-" + timeFactor + "_" + cycleLength + "_" + transpose + "_" + algorithm + split.ending;
}

}  // namespace ui
