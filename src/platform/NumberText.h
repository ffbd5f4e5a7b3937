#pragma once

#include <QString>
#include <cstdint>

namespace platform {

// Decimal text of a number, whatever the locale: whole values as digits with
// an optional minus sign (0, 45, -3, 1000); other values with the fraction
// digits they need and no trailing zeros (44.1, 48, 22.05).
QString NumberToText(double value);

// The value of the decimal number at the start of text ("150%" gives 150,
// "+5" gives 5, "33.25" gives 33.25); a point is the decimal separator; the
// empty text, or text that does not start with a number, gives 0.
double TextToNumber(const QString& text);

// True for digits with an optional leading sign and at most one point, which
// may end the text: "150.", "33.25", "+5", "-12". A lone sign or point, the
// empty text, blanks or any other character give False.
bool IsNumeric(const QString& text);

// A Double as Int32, its fraction dropped toward zero. The program keeps its
// values in range; beyond it (or for a value that is not a number) the result
// is held at an end of the range instead of overflowing the conversion.
inline std::int32_t ToInt32Clamped(double value) {
    if (!(value > -2147483648.0)) return INT32_MIN;
    if (!(value < 2147483647.0)) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

}  // namespace platform
