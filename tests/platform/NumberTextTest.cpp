/*
 * Tests conversion between numbers and text. NumberToText writes the shortest decimal form, with
 * no trailing zeros and with -0 as "0". TextToNumber reads the leading number with a point as the
 * decimal mark, whatever the default locale, and gives 0 when none is found. IsNumeric accepts a
 * string only when all of it is one such number.
 */
#include "platform/NumberText.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace platform;

TEST(NumberText, WholeAndKilohertzValues) {
    struct Row {
        double value;
        const char* text;
    } rows[] = {{0, "0"},         {45, "45"},           {-3, "-3"},         {1000, "1000"},
                {44100 / 1000.0, "44.1"}, {48000 / 1000.0, "48"}, {22050 / 1000.0, "22.05"},
                {11025 / 1000.0, "11.025"}, {2147483647.0, "2147483647"}, {-0.0, "0"}};
    for (const Row& row : rows) EXPECT_EQ(NumberToText(row.value), row.text) << row.value;
}

TEST(NumberText, TextToNumberReadsTheLeadingNumberWhateverTheLocale) {
    // German uses a comma as its decimal mark, so reading "33.25" as 33.25 shows the locale is
    // ignored.
    QLocale::setDefault(QLocale(QLocale::German));
    struct Row {
        const char* text;
        double value;
    } rows[] = {{"150", 150},  {"150%", 150}, {"33.25", 33.25}, {"+5", 5},    {"-12", -12},
                {"1000", 1000}, {"", 0},      {"abc", 0},       {"150.", 150}, {".5", 0.5},
                {"0150", 150}, {"+", 0},      {"-", 0},         {".", 0},      {"2.01", 2.01}};
    for (const Row& row : rows) EXPECT_EQ(TextToNumber(row.text), row.value) << row.text;
    // Restores the C locale so later tests are not affected.
    QLocale::setDefault(QLocale::c());
}

TEST(NumberText, NumericTest) {
    for (const char* yes : {"150", "150.", "33.25", "+5", "-12", "0", "0050", ".5", "+.5"})
        EXPECT_TRUE(IsNumeric(yes)) << yes;
    // Exponents, surrounding spaces, repeated signs and trailing text all make a string
    // non-numeric.
    for (const char* no : {"", "+", "-", ".", "+.", "1.2.3", "15a", " 15", "15 ", "1e5", "--1", "150%"})
        EXPECT_FALSE(IsNumeric(no)) << no;
}
