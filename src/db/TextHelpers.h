#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace quorin {

// True when the text is not empty once leading and trailing blanks are removed.
bool HasText(const QString &text);

// The leading-number reader behind every typed box and every sorted cell: the decimal number a
// text begins with (blanks skipped, an optional sign, "." as the decimal point), or nothing when
// it does not begin with one. "10天" reads as 10, "abc" as nothing.
std::optional<double> readLeadingNumber(QStringView text);
// The same with 0 for a text without a number, as a typed box is read.
double leadingNumber(QStringView text);

// The one rule for a number typed or imported as a value to keep: the whole text, blanks around it
// aside, is a plain decimal number (an optional sign, digits, at most one "." point); nothing for
// anything else: "1e3", "1,5", "1 000", "0x10", "nan", "2.5小时" are refused, never read in part.
std::optional<double> parsePlainDecimal(QStringView typed);

// A whole number by that rule: digits, or a plain decimal number without a fraction ("2.0");
// nothing for anything else ("1.5", "1x", "", "1e3", "nan") or beyond the 64-bit range.
std::optional<qint64> parseWholeNumber(QStringView typed);

// A double as a 64-bit whole number, cut towards zero, held at the 64-bit ends instead of
// overflowing (the cast alone is undefined there); 0 for NaN.
qint64 saturatedInt64(double value);

// The one order of cells in every sorted table (the grid's and the analysis result's). Cells that
// begin with a number compare by that number, so "9天" comes before "10天"; they come before every
// other text; texts, and cells of equal number, compare in the lists' text order.
struct CellOrderKey {
    std::optional<double> number;
};
CellOrderKey cellOrderKey(QStringView text);
int compareCells(const CellOrderKey &leftKey, const QString &left, const CellOrderKey &rightKey, const QString &right);
int compareCells(const QString &left, const QString &right);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double value);
qint64 roundHalfEvenToInteger(double value);

// Whole numbers as plain digits; totals in their shortest text to six decimals at most
// (37.5 -> "37.5", 2.0 -> "2", 0.1 + 0.2 -> "0.3": long sums show no binary noise).
QString formatWholeNumber(qint64 value);
QString formatTotal(double value);
// The same texts as bytes (ASCII) into a buffer of kNumberTextCapacity, for exports that write a
// million numbers; the length written.
inline constexpr int kNumberTextCapacity = 400;
int formatWholeNumberTo(char *buffer, qint64 value);
int formatTotalTo(char *buffer, double value);
// True for a plain decimal number as a number cell shows it: an optional "-", digits, and at most
// one "." with digits after it ("37.5", "-3"; not "1e3", "inf", ".5" or "2小时").
bool isPlainNumberText(QByteArrayView text);
bool isPlainNumberText(QStringView text);

// The one text form of a date, everywhere: ISO yyyy-MM-dd.
inline constexpr const char *kDateFormat = "yyyy-MM-dd";
QString dateText(const QDate &date);
QDate parseDateText(const QString &text); // invalid QDate when the text is not a valid ISO date
// A date as the data file stores it (exactly yyyy-MM-dd, UTF-8 bytes); invalid otherwise. Read by
// hand: over a million records QDate::fromString would be the larger part of a bulk read.
QDate parseStoredDate(QByteArrayView text);

// The one letter-case fold of the program: the data file's NOCASE columns (equipment numbers,
// fault type names) compare ASCII letters without regard to case and every other character
// exactly, and so does every comparison made outside the database.
QString foldAsciiCase(QStringView text);
bool sameFoldedText(QStringView left, QStringView right);
// The same on stored UTF-8 bytes, where no byte of a multi-byte character is an ASCII letter: it
// says of the bytes what sameFoldedText says of their texts, without decoding them.
bool sameFoldedBytes(QByteArrayView left, QByteArrayView right);

// Ascending text order of the sorted list boxes, shared by windows and the CLI. Chinese collation
// (pinyin order) with letter case ignored, fixed to the zh_CN locale so that the order does not
// depend on the machine's locale settings.
int compareListText(const QString &left, const QString &right);
bool listTextLess(const QString &left, const QString &right);

// The status panel's text while long work runs: "数据处理中，请稍候..." alone, or followed by the
// whole percent done and "%" ("数据处理中，请稍候...33%").
QString progressText();
QString progressText(int percent);

} // namespace quorin
