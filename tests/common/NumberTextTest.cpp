/*
 * Checks the NumberText conversions between numbers and text: Format with a picture, Str, Text and
 * Val, the two rounding helpers, FormatValue and PictureDecimals. Most tests walk a table of
 * value, argument and expected result, and each failure message names its row. Several tests tie
 * the functions together: Val must read back what Text and Str write, and FormatValue must equal
 * Val of Format's text. One test changes the process-wide default locale and puts it back before
 * it returns.
 */
#include "common/NumberText.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace NumberText;

namespace {

// One Format row: the value, the picture it is shown in and the exact text expected, both kept as
// Latin-1 literals and turned into QString where they are used.
struct FormatCase {
    double value;
    const char *picture;
    const char *expected;
};

// Every picture the grids, files and reports use, with the values that show its rules: optional and
// required digits, the point that stays when no decimal follows, rounding on the decimal form.
const FormatCase kFormatCases[] = {
    {0, "##0", "0"},
    {5.5, "##0", "6"},
    {1234.4, "##0", "1234"},
    {-2.5, "##0", "-3"},
    {0.4, "##0", "0"},
    {10, "###0.#", "10."},
    {12.34, "###0.#", "12.3"},
    {0.05, "###0.#", "0.1"},
    {0, "###0.#", "0."},
    {12345, "###0.#", "12345."},
    {0.5, "##0.#", "0.5"},
    {72, "##0.#", "72."},
    {72.25, "##0.#", "72.3"},
    {-17.78, "##0.#", "-17.8"},
    {0.000001, "###0.##", "0."},
    {1.7023, "###0.##", "1.7"},
    {300, "###0.##", "300."},
    {5.105, "###0.##", "5.11"},
    {250, "##0.###", "250."},
    {48.923679, "##0.###", "48.924"},
    {0.0005, "##0.###", "0.001"},
    {0.0004, "##0.###", "0."},
    {4.8, "####0.00#", "4.80"},
    {4.8125, "####0.00#", "4.813"},
    {0, "####0.00#", "0.00"},
    {12345.6789, "####0.00#", "12345.679"},
    {1, "###0.###", "1."},
    {0.2215, "###0.###", "0.222"},
    {1.0 / 3.0, "#0.#####", "0.33333"},
    {48.923679, "#0.#####", "48.92368"},
    {2, "#0.#####", "2."},
    {0.000004, "#0.#####", "0."},
    {0.000005, "#0.#####", "0.00001"},
    {300.5, "#0.###", "300.5"},
    {0.0001, "#0.###", "0."},
    {1.5, "####0.0##", "1.5"},
    {2, "####0.0##", "2.0"},
    {1.23456, "####0.0##", "1.235"},
    {2, "####0.0#", "2.0"},
    {3.14159, "####0.0#", "3.14"},
    {1.005, "####0.0#", "1.01"},
    {0.5, "###.0", ".5"},
    {100, "###.0", "100.0"},
    {0, "###.0", ".0"},
    {-0.5, "###.0", "-.5"},
    {1234.56, "###.0", "1234.6"},
    {0.5, "###0.00", "0.50"},
    {300, "###0.00", "300.00"},
    {2.675, "###0.00", "2.68"},
    {0.5, "###.00", ".50"},
    {170.2, "###.00", "170.20"},
    {17, "####.00", "17.00"},
    {0.25, "####.00", ".25"},
    {122, "###.#", "122."},
    {98.6, "###.#", "98.6"},
    {0, "###.#", "."},
    {0.05, "###.#", ".1"},
    {9.96, "#0.#", "10."},
    {0.25, "#0.#", "0.3"},
    {3000, "#0", "3000"},
    {0.5, "#0", "1"},
    {2.5, "#0", "3"},
    {0, "#0", "0"},
    {30000.4, "#0", "30000"},
    {0, "0.0", "0.0"},
    {-0.04, "0.0", "0.0"},
    {-0.05, "0.0", "-0.1"},
    {1.25, "0.0", "1.3"},
    {1.35, "0.0", "1.4"},
    {5, "00", "05"},
    {123, "00", "123"},
    {42, "00000", "00042"},
    {0, "00000", "00000"},
    {7, "000", "007"},
    {999.5, "000", "1000"},
    {1e15, "0", "1000000000000000"},
    {123456789012345678.0, "##0", "123456789012346000"},
    {1.25, "(0.0)", "(1.3)"},
};

} // namespace

TEST(NumberTextFormat, PicturesFollowTheClassicRules)
{
    // The streamed value and picture name the failing row, because every row shares this one
    // EXPECT line.
    for (const auto &c : kFormatCases)
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.picture)), QString::fromLatin1(c.expected))
            << c.value << " in \"" << c.picture << "\"";
}

// Under German, whose decimal mark is a comma, Format, Str and Text still write a point. Val stops
// at the comma, so "1,5" reads as 1, not 1.5.
TEST(NumberTextFormat, DecimalPointIsAPointWhateverTheLocale)
{
    // A default-constructed QLocale is a copy of the current default, so this keeps the locale in
    // force before the change.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Format(1.5, "##0.0#"), "1.5");
    EXPECT_EQ(Str(1.5), " 1.5");
    EXPECT_EQ(Text(1.5), "1.5");
    EXPECT_DOUBLE_EQ(Val("1,5"), 1.0);
    // EXPECT failures do not leave the test, so this line always runs and later tests in the
    // process see the old locale again.
    QLocale::setDefault(previous);
}

// Str puts a blank where a minus would go, drops the zero before the point, and switches to E
// notation when the digits would not fit. For example, 1234567 fits in 7 significant digits but
// 12345678 becomes " 1.234568E+07".
TEST(NumberTextStr, LeadingBlankNoZeroBeforeThePointAndSignificantDigits)
{
    struct Case {
        double value;
        int significant;
        const char *expected;
    };
    // The float rows widen a float to double, which adds binary noise past the seventh digit. With
    // 7 significant digits, 3.185f still prints as " 3.185".
    const Case cases[] = {
        {1.0, 15, " 1"},
        {100, 15, " 100"},
        {0, 15, " 0"},
        {-1.25, 15, "-1.25"},
        {-0.5, 15, "-.5"},
        {double(3.185f), 7, " 3.185"},
        {double(0.2215f), 7, " .2215"},
        {double(1.0f), 7, " 1"},
        {1.0 / 3.0, 15, " .333333333333333"},
        {1.0 / 3.0, 7, " .3333333"},
        {1234567.0, 7, " 1234567"},
        {12345678.0, 7, " 1.234568E+07"},
        {0.0001, 15, " .0001"},
        {0.00001, 15, " 1E-05"},
        {1e20, 15, " 1E+20"},
        {-2.5e-7, 15, "-2.5E-07"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Str(c.value, c.significant), QString::fromLatin1(c.expected)) << c.value << " / " << c.significant;
}

// Val reads the leading number and gives 0 when there is none.
TEST(NumberTextVal, ReadsTheLeadingNumberOrZero)
{
    struct Case {
        const char *text;
        double expected;
    };
    // Blanks inside the number are skipped ("1 2 3" is 123, "- 4" is -4). Reading stops at a
    // second point or a comma. A "d" exponent counts like "e" (1d3 is 1000), and a bare "2e" is 2.
    // "&H10" and the overflowing "1e999" both give 0.
    const Case cases[] = {
        {"12abc", 12},   {" 3.5 ", 3.5}, {"abc", 0},    {"", 0},        {"1e3", 1000},  {"-5", -5},
        {"+5", 5},       {".5", 0.5},    {"-.5", -0.5}, {"1 2 3", 123}, {"1.2.3", 1.2}, {"2e", 2},
        {"2e-2", 0.02},  {"1d3", 1000},  {" 10.", 10},  {"-", 0},       {".", 0},       {"1,5", 1},
        {"\t 7\r\n", 7}, {"&H10", 0},    {"- 4", -4},   {"1e999", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.expected) << '"' << c.text << '"';
}

// Text writes with no leading blank. It gives 15 significant digits at most, so 0.1 + 0.2 comes
// out as "0.3", and -0.0 prints as "0".
TEST(NumberTextText, ShortestTextThatReadsBack)
{
    struct Case {
        double value;
        const char *expected;
    };
    const Case cases[] = {
        {10, "10"},         {0.5, "0.5"}, {-0.5, "-0.5"}, {0.1 + 0.2, "0.3"},         {1.0 / 3.0, "0.333333333333333"},
        {1e20, "1E+20"},    {0, "0"},     {-0.0, "0"},    {123456.789, "123456.789"}, {0.000001, "1E-06"},
        {600.01, "600.01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Text(c.value), QString::fromLatin1(c.expected)) << c.value;

    // Each of these must read back through Val to the same double.
    for (double v : {0.5, 77.25, 30000.0, 0.000001, 1e20, -12.125, 600.01})
        EXPECT_DOUBLE_EQ(Val(Text(v)), v) << v;
    // Str's form reads back too (statements and files are read with Val).
    for (double v : {0.2215, 3.185, -0.5, 1e-5})
        EXPECT_DOUBLE_EQ(Val(Str(v)), v) << v;
}

// Both helpers round the decimal form of the value, not its binary one. 2.675 is stored a little
// below 2.675, yet both round it to 2.68. A negative count of decimals rounds to tens: 1234.5 at
// -1 gives 1230.
TEST(NumberTextRounding, HalfAwayFromZeroAndHalfEvenOnTheDecimalForm)
{
    struct Case {
        double value;
        int decimals;
        double away;
        double even;
    };
    // Ties differ only where the digit before the tie is even: 2.5 gives 3 away from zero and 2
    // half-even, and 1.005 at 2 places gives 1.01 and 1.0. A value just past the tie, such as
    // 2.5001, gives 3 from both.
    const Case cases[] = {
        {2.5, 0, 3, 2},         {3.5, 0, 4, 4},         {-2.5, 0, -3, -2},      {0.5, 0, 1, 0},
        {1.5, 0, 2, 2},         {2.675, 2, 2.68, 2.68}, {2.665, 2, 2.67, 2.66}, {1.005, 2, 1.01, 1.0},
        {0.125, 2, 0.13, 0.12}, {0.135, 2, 0.14, 0.14}, {2.5001, 0, 3, 3},      {1234.5, -1, 1230, 1230},
        {1235, -1, 1240, 1240}, {0.0004, 3, 0, 0},      {9.995, 2, 10, 10},     {42, 3, 42, 42},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(RoundHalfAwayFromZero(c.value, c.decimals), c.away) << c.value << " @" << c.decimals;
        EXPECT_DOUBLE_EQ(RoundHalfEven(c.value, c.decimals), c.even) << c.value << " @" << c.decimals;
    }
}

// A NaN shows as an empty string. Infinities are written as "Inf" or "-Inf", both by Format,
// whatever the picture, and by Text.
TEST(NumberTextFormat, NonFiniteValuesAreNamedNotGarbledAndANullShowsNothing)
{
    EXPECT_EQ(Format(std::numeric_limits<double>::quiet_NaN(), "##0.0#"), "");
    EXPECT_EQ(Format(-std::numeric_limits<double>::infinity(), "0"), "-Inf");
    EXPECT_EQ(Text(std::numeric_limits<double>::infinity()), "Inf");
}

// A spreadsheet cell holds the number a report's picture shows: the same rounding as Format, read back.
TEST(NumberTextFormat, FormatValueIsTheNumberTheTextShows)
{
    // Every picture is crossed with every value, including ties such as 0.0005 and tiny values
    // such as 1e-9 that show as zero.
    const QString pictures[] = {"#0.#####", "#0.###", "####0.0##", "####0.0#", "0.0", "##0", "###0.#"};
    const double values[] = {1021.38,   600,       0,    0.000001, -0.000001,      2.675,   30.593718,
                             58.561643, -12.34567, 1e-9, 4.5,      123456.7891234, 0.00049, 0.0005};
    for (const QString &p : pictures) {
        for (double v : values) {
            SCOPED_TRACE(testing::Message() << p.toStdString() << " " << v);
            const double shown = NumberText::FormatValue(v, p);
            // This is an exact comparison, not EXPECT_DOUBLE_EQ: FormatValue must give the very
            // double that Val reads from Format's text.
            EXPECT_EQ(shown, NumberText::Val(NumberText::Format(v, p)));
            // -0.000001 shown as "0.0" must give +0, not -0. Otherwise a negative zero could later
            // be written with a minus sign.
            EXPECT_FALSE(std::signbit(shown) && shown == 0.0) << "no negative zero";
        }
    }
    // PictureDecimals counts the places after the point, whether they are "0" or "#": "####0.0#"
    // has 2 and "##0", with no point, has 0.
    EXPECT_EQ(NumberText::PictureDecimals(QStringLiteral("#0.#####")), 5);
    EXPECT_EQ(NumberText::PictureDecimals(QStringLiteral("####0.0#")), 2);
    EXPECT_EQ(NumberText::PictureDecimals(QStringLiteral("##0")), 0);
}
