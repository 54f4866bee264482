#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>

namespace quorin {

// True when the text is not empty once leading and trailing blanks are removed.
bool HasText(const QString &text);

// The decimal number at the start of a text, as a typed box is read: leading blanks skipped,
// an optional sign, "." as the decimal point; 0 when the text does not begin with a number.
double leadingNumber(QStringView text);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double value);
qint64 roundHalfEvenToInteger(double value);

// Whole numbers as plain digits; totals in their shortest text to six decimals at most
// (37.5 -> "37.5", 2.0 -> "2", 0.1 + 0.2 -> "0.3": long sums show no binary noise).
QString formatWholeNumber(qint64 value);
QString formatTotal(double value);

// The one text form of a date, everywhere: ISO yyyy-MM-dd.
inline constexpr const char *kDateFormat = "yyyy-MM-dd";
QString dateText(const QDate &date);
QDate parseDateText(const QString &text); // invalid QDate when the text is not a valid ISO date
// A date as the data file stores it (exactly yyyy-MM-dd, UTF-8 bytes); invalid otherwise. Read by
// hand: over a million records QDate::fromString would be the larger part of a bulk read.
QDate parseStoredDate(QByteArrayView text);

// Ascending text order of the sorted list boxes, shared by windows and the CLI. Chinese collation
// (pinyin order) with letter case ignored, fixed to the zh_CN locale so that the order does not
// depend on the machine's locale settings.
int compareListText(const QString &left, const QString &right);
bool listTextLess(const QString &left, const QString &right);

} // namespace quorin
