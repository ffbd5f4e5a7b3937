#pragma once

#include "shared/Math.h"

#include <QString>

// How the program reads its parameter texts and names its algorithm.

// A time-factor text without its first "%" ("150%" gives "150").
inline QString WithoutFirstPercent(QString text) {
    const qsizetype percent = text.indexOf('%');
    if (percent >= 0) text.remove(percent, 1);
    return text;
}

// The algorithm's letter in the preview cache and the output name.
inline QString AlgorithmLetter(bool revised) { return IIF<QString>(revised, "R", "C"); }
