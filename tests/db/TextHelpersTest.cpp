/*
 * Pins the behaviour of the text and number helpers through tables of inputs and expected outputs.
 * The helpers cover reading typed text into numbers, whole numbers and dates, and rounding totals
 * and turning them back into text. They also cover ordering list names and table cells, and
 * folding ASCII case the way the data file's NOCASE columns do. Most tests loop over a local array
 * and tag each failure with its input through << or SCOPED_TRACE.
 */
#include "db/TextHelpers.h"

#include <gtest/gtest.h>

#include <QList>

#include <cmath>
#include <limits>
#include <optional>

using namespace quorin;

// Null and whitespace-only strings count as empty; any non-blank character, a CJK one included,
// counts as text.
TEST(TextHelpers, HasText)
{
    EXPECT_FALSE(HasText(QStringLiteral("   ")));
    EXPECT_FALSE(HasText(QString()));
    EXPECT_TRUE(HasText(QStringLiteral(" 1 ")));
    EXPECT_TRUE(HasText(QStringLiteral("夜班")));
}

// Reads the numeric prefix after leading whitespace and ignores the rest. "2.5小时" gives 2.5, "1e3"
// gives 1 because no exponent is read, and "3 4" gives 3. A prefix with no digits ("abc", "-",
// ".") gives 0.
TEST(TextHelpers, LeadingNumberReadsLikeATypedBox)
{
    const struct {
        const char *text;
        double expected;
    } cases[] = {
        {"2.5小时", 2.5}, {"  -3x", -3}, {"abc", 0}, {"", 0}, {".5", 0.5}, {"+4", 4}, {"14", 14},
        {"0.0", 0}, {"-", 0}, {".", 0}, {"5.", 5}, {"1e3", 1}, {"\t7天", 7}, {"-.25", -0.25}, {"3 4", 3},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Ties go to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2), and other values go to the
// nearest integer. Results beyond qint64 clamp to its limits, as the 23-digit string and -1e300
// show.
TEST(TextHelpers, RoundHalfEven)
{
    const struct {
        double value;
        qint64 expected;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.51, 3}, {-0.4, 0}, {7, 7}};
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEvenToInteger(c.value), c.expected) << c.value;
    EXPECT_EQ(roundHalfEvenToInteger(leadingNumber(QStringLiteral("99999999999999999999999"))),
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(roundHalfEvenToInteger(-1e300), std::numeric_limits<qint64>::min());
}

TEST(TextHelpers, NumberTexts)
{
    // Binary noise is hidden: 0.1 + 0.2 shows "0.3", the sum of 100000 steps of 0.1 shows "10000",
    // -0.0 shows "0" and 0.0000004 rounds away to "0".
    EXPECT_EQ(formatTotal(37.5), QStringLiteral("37.5"));
    EXPECT_EQ(formatTotal(2.0), QStringLiteral("2"));
    EXPECT_EQ(formatTotal(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(formatTotal(-0.0), QStringLiteral("0"));
    EXPECT_EQ(formatTotal(123456.7), QStringLiteral("123456.7"));
    double longSum = 0;
    for (int i = 0; i < 100000; ++i)
        longSum += 0.1;
    EXPECT_EQ(formatTotal(longSum), QStringLiteral("10000"));
    EXPECT_EQ(formatTotal(0.0000004), QStringLiteral("0"));
    // Qt's rule for a decimal tie at the last shown digit (away from zero), kept by the byte form.
    const struct {
        double value;
        const char *shown;
    } cases[] = {
        {1234567890.015625, "1234567890.01563"}, {-1234567890.015625, "-1234567890.01563"},
        {123456789012345.5, "123456789012346"},  {1e15 + 0.5, "1000000000000001"},
        {-1e15 - 0.5, "-1000000000000001"},      {1e15 + 2, "1000000000000002"},
        {0.00012345, "0.000123"},                {1e-5, "0"},
        {std::numeric_limits<double>::infinity(), "inf"}, {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "0"}, {999999999999999.9, "1000000000000000"},
    };
    // Each value goes through both the byte writer and the QString form, so the two must agree.
    // formatTotalTo writes into a kNumberTextCapacity buffer and returns the byte count used to
    // view it. NaN shows "0", and infinities show "inf" and "-inf".
    for (const auto &c : cases) {
        char bytes[kNumberTextCapacity];
        EXPECT_EQ(QByteArrayView(bytes, formatTotalTo(bytes, c.value)), QByteArrayView(c.shown)) << c.value;
        EXPECT_EQ(formatTotal(c.value), QString::fromLatin1(c.shown)) << c.value;
    }
    char bytes[kNumberTextCapacity];
    // The most negative qint64 has no positive counterpart, and its sign and 19 digits must still
    // fit the buffer.
    EXPECT_EQ(QByteArrayView(bytes, formatWholeNumberTo(bytes, std::numeric_limits<qint64>::min())),
              QByteArrayView("-9223372036854775808"));
    EXPECT_EQ(formatWholeNumber(40000), QStringLiteral("40000"));
    EXPECT_EQ(formatWholeNumber(-3), QStringLiteral("-3"));
}

// Dates are written and read as yyyy-MM-dd only; an impossible day (2023-02-29) and another layout
// (8/27/2002) both give an invalid QDate.
TEST(TextHelpers, DateTextIsIso)
{
    EXPECT_EQ(dateText(QDate(2002, 8, 7)), QStringLiteral("2002-08-07"));
    EXPECT_EQ(parseDateText(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    EXPECT_FALSE(parseDateText(QStringLiteral("2023-02-29")).isValid());
    EXPECT_FALSE(parseDateText(QStringLiteral("8/27/2002")).isValid());
}

TEST(TextHelpers, ListOrderIsPinyinAndIgnoresCase)
{
    // 电 (dian) before 轴 (zhou) before 液 (ye)? No: pinyin order is dian < ye < zhou.
    QStringList names = {QStringLiteral("轴承磨损"), QStringLiteral("液压泄漏"), QStringLiteral("电机过热")};
    std::sort(names.begin(), names.end(), listTextLess);
    EXPECT_EQ(names, (QStringList{QStringLiteral("电机过热"), QStringLiteral("液压泄漏"), QStringLiteral("轴承磨损")}));
    // Case is ignored ("a002" before "A010"), and digits compare as characters, so "A10" comes
    // before "A9". Names differing only in case still get a nonzero result and so a fixed order.
    EXPECT_TRUE(listTextLess(QStringLiteral("a002"), QStringLiteral("A010")));
    EXPECT_TRUE(listTextLess(QStringLiteral("A10"), QStringLiteral("A9"))); // text order, not numeric
    EXPECT_NE(compareListText(QStringLiteral("a1"), QStringLiteral("A1")), 0); // still a fixed order
}

// compareCells gives one order for any column. Numeric cells compare as numbers ("9" before "10",
// "2.5" equal to "2.50"), including a number followed by a unit ("9天" before "10天"). Numbers come
// before plain text, and an empty cell after "1". Each pair is also checked reversed, so the order
// must be antisymmetric.
TEST(TextHelpers, OneCellOrderForEverySortedTable)
{
    const struct {
        const char *left;
        const char *right;
        int sign;
    } cases[] = {
        {"9", "10", -1},        {"10", "9", 1},         {"2.5", "2.50", 0},    {"-3", "2", -1},
        {"9", "abc", -1},       {"abc", "9", 1},        {"A", "b", -1},        {"abc", "ABD", -1},
        {"9天", "10天", -1},    {"10T", "9T", 1},       {"-1T", "0T", -1},     {"2.5小时", "2小时", 1},
        {"1a", "9", -1},        {"10", "1a", 1},        {"", "1", 1},          {"12", "12", 0},
        {"V", "X", -1},         {"电机过热", "轴承磨损", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
        const int order = compareCells(QString::fromUtf8(c.left), QString::fromUtf8(c.right));
        // Reduces any comparison result to -1, 0 or 1, so only its sign is compared.
        EXPECT_EQ((order > 0) - (order < 0), c.sign);
        const int reverse = compareCells(QString::fromUtf8(c.right), QString::fromUtf8(c.left));
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}

// Accepts a whole typed value with surrounding blanks and a sign, taking "2.0" as 2. A fraction,
// trailing text, exponent, separator, hex, "nan" or a value just past qint64 gives nullopt.
TEST(TextHelpers, WholeNumberOfATypedBox)
{
    const struct {
        const char *typed;
        std::optional<qint64> expected;
    } cases[] = {
        {"12", 12}, {" -3 ", -3}, {"+4", 4}, {"2.0", 2}, {"0", 0}, {"1.5", std::nullopt}, {"1x", std::nullopt},
        {"", std::nullopt}, {"  ", std::nullopt}, {"1e400", std::nullopt}, {"nan", std::nullopt},
        {"1e3", std::nullopt}, {"1,0", std::nullopt}, {"1 0", std::nullopt}, {"0x10", std::nullopt},
        {"9223372036854775807", std::numeric_limits<qint64>::max()}, {"9223372036854775808", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(parseWholeNumber(QString::fromUtf8(c.typed)), c.expected);
    }
}

// Truncates toward zero (-2.9 to -2), clamps from 2^63 outward, and maps NaN to 0. The literal
// 9007199254740993 is not representable, and the double already holds 9007199254740992.
TEST(TextHelpers, SaturatedInt64)
{
    EXPECT_EQ(saturatedInt64(0x1p63), std::numeric_limits<qint64>::max());
    EXPECT_EQ(saturatedInt64(-0x1p63), std::numeric_limits<qint64>::min());
    EXPECT_EQ(saturatedInt64(1e300), std::numeric_limits<qint64>::max());
    EXPECT_EQ(saturatedInt64(-1e300), std::numeric_limits<qint64>::min());
    EXPECT_EQ(saturatedInt64(std::nan("")), 0);
    EXPECT_EQ(saturatedInt64(-2.9), -2);
    EXPECT_EQ(saturatedInt64(9007199254740993.0), 9007199254740992); // the double's own value
}

// Without an argument only the message is shown; with one, the number and "%" are appended.
TEST(TextHelpers, ProgressText)
{
    EXPECT_EQ(progressText(), QStringLiteral("数据处理中，请稍候..."));
    EXPECT_EQ(progressText(33), QStringLiteral("数据处理中，请稍候...33%"));
}

// The fold of the data file's NOCASE columns: ASCII letters only, on texts and on their stored bytes alike.
TEST(TextHelpers, AsciiCaseFoldLikeNocase)
{
    struct Case {
        QString left;
        QString right;
        bool same;
    };
    const QList<Case> cases = {
        {QStringLiteral("CNC-01"), QStringLiteral("cnc-01"), true},
        {QStringLiteral("Ab"), QStringLiteral("aB"), true},
        {QStringLiteral("泵A"), QStringLiteral("泵a"), true},
        {QStringLiteral("Ä"), QStringLiteral("ä"), false}, // only ASCII letters fold
        {QStringLiteral("Ａ"), QStringLiteral("ａ"), false}, // nor full-width ones
        {QStringLiteral("@"), QStringLiteral("`"), false}, // the neighbours of A-Z and a-z stay apart
        {QStringLiteral("["), QStringLiteral("{"), false},
        {QStringLiteral("a"), QStringLiteral("ab"), false},
        {QString(), QString(), true},
    };
    // Each pair is compared three ways: as QStrings, as UTF-8 bytes, and as folded copies. All
    // three must agree.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left.toStdString() + " / " + c.right.toStdString());
        EXPECT_EQ(sameFoldedText(c.left, c.right), c.same);
        EXPECT_EQ(sameFoldedBytes(c.left.toUtf8(), c.right.toUtf8()), c.same);
        EXPECT_EQ(foldAsciiCase(c.left) == foldAsciiCase(c.right), c.same);
    }
    // Only A-Z are lowered; CJK characters, "[" and "@" stay as they were.
    EXPECT_EQ(foldAsciiCase(u"泵A-Zz[@"), QStringLiteral("泵a-zz[@"));
}

// Plain means an optional minus, digits, and an optional fraction with digits on both sides of the
// point. There is no plus, blank, exponent, word or trailing newline, and bytes and UTF-16 text
// must agree.
TEST(TextHelpers, PlainNumberTexts)
{
    const struct {
        const char *text;
        bool plain;
    } cases[] = {{"0", true},     {"-3", true},  {"37.5", true},  {"-0.25", true}, {"", false},
                 {"-", false},    {".5", false}, {"5.", false},   {"1e3", false},  {"inf", false},
                 {"1.2.3", false}, {"+1", false}, {" 1", false},  {"1\n", false},  {"2小时", false}};
    for (const auto &c : cases) {
        EXPECT_EQ(isPlainNumberText(QByteArrayView(c.text)), c.plain) << c.text;
        EXPECT_EQ(isPlainNumberText(QStringView(QString::fromUtf8(c.text))), c.plain) << c.text;
    }
}

// A stored date read by hand gives the calendar's own day for every day of three centuries, and
// nothing for what is not a date.
TEST(TextHelpers, StoredDatesAsTheCalendarReadsThem)
{
    // Runs every day from 1899-12-01 to 2101-01-31, covering 1900 and 2100 (no leap day) and 2000
    // (leap day). ASSERT stops at the first mismatch instead of reporting thousands.
    for (QDate date(1899, 12, 1); date <= QDate(2101, 1, 31); date = date.addDays(1)) {
        const QByteArray text = date.toString(Qt::ISODate).toLatin1();
        ASSERT_EQ(parseStoredDate(text), date) << text.constData();
    }
    for (const char *text : {"0001-01-01", "9999-12-31", "2000-02-29", "2024-02-29"}) {
        const QDate expected = QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
        ASSERT_TRUE(expected.isValid()) << text;
        EXPECT_EQ(parseStoredDate(text), expected) << text;
    }
    // Refused: missing zero padding, other separators, a month or day out of range, February 29 in
    // non-leap years, year 0000, non-digits, a sign, and trailing characters.
    for (const char *text : {"", "2024-1-01", "2024-01-1", "2024/01/01", "2024-00-10", "2024-13-01", "2024-01-00",
                             "2024-01-32", "2023-02-29", "1900-02-29", "2100-02-29", "2024-04-31", "0000-01-01",
                             "2024-01-0a", "+024-01-01", "2024-01-01 ", "20240101xx"}) {
        EXPECT_FALSE(parseStoredDate(text).isValid()) << text;
    }
}
