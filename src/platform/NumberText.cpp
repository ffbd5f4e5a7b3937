/*
 * Converts between doubles and decimal text that does not depend on the locale. NumberToText
 * writes the special values itself and leaves the digits to std::to_chars. TextToNumber and
 * IsNumeric both rest on numberPrefix, which measures the leading signed decimal run and counts
 * its digits.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace platform {

QString NumberToText(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // no "-0"
    char text[400];
    // Fixed notation with no precision gives the shortest digits that read back as the same
    // double, so 48 prints without a point.
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return QString::fromLatin1(text, static_cast<int>(result.ptr - text));
}

namespace {
// Length of the leading [sign]digits[.digits] of text; digitCount receives
// how many digits it holds.
int numberPrefix(const QString& text, int& digitCount) {
    int i = 0;
    digitCount = 0;
    const int n = static_cast<int>(text.size());
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digitCount;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digitCount;
    }
    return i;
}
}  // namespace

double TextToNumber(const QString& text) {
    int digits = 0;
    int length = numberPrefix(text, digits);
    // Without digits ("", "-", ".") the result is 0; past this check number is never empty.
    if (digits == 0) return 0;
    const std::string number = text.left(length).toStdString();
    std::size_t first = 0;
    const bool negative = number[0] == '-';
    if (number[0] == '+' || number[0] == '-') first = 1;
    // from_chars wants a digit before the point: ".5" is read as "0.5".
    const std::string unsignedNumber = "0" + number.substr(first);
    double value = 0;
    std::from_chars(unsignedNumber.data(), unsignedNumber.data() + unsignedNumber.size(), value);
    return negative ? -value : value;
}

bool IsNumeric(const QString& text) {
    int digits = 0;
    int length = numberPrefix(text, digits);
    // The prefix must span the whole text: "150." passes, "150%" fails.
    return digits > 0 && length == text.size();
}

}  // namespace platform
