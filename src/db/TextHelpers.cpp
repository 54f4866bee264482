#include "db/TextHelpers.h"

#include <QCollator>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace quorin {

bool HasText(const QString &text)
{
    return !text.trimmed().isEmpty();
}

std::optional<double> readLeadingNumber(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    bool anyDigit = false;
    const auto skipDigits = [&] {
        while (i < n && text[i] >= u'0' && text[i] <= u'9') {
            anyDigit = true;
            ++i;
        }
    };
    skipDigits();
    if (i < n && text[i] == u'.') {
        ++i;
        skipDigits();
    }
    if (!anyDigit)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text.mid(start, i - start), &ok);
    return ok ? value : 0.0;
}

double leadingNumber(QStringView text)
{
    return readLeadingNumber(text).value_or(0.0);
}

std::optional<double> parsePlainDecimal(QStringView typed)
{
    const QStringView trimmed = typed.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    qsizetype points = 0;
    for (; i < trimmed.size(); ++i) {
        const char16_t c = trimmed[i].unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    // Plain ASCII by now: read without regard to the locale.
    const QByteArray latin = trimmed.toLatin1();
    double value = 0;
    const char *begin = latin.constData() + (latin.startsWith('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, latin.constData() + latin.size(), value);
    if (error != std::errc() || end != latin.constData() + latin.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint64> parseWholeNumber(QStringView typed)
{
    const std::optional<double> number = parsePlainDecimal(typed);
    if (!number)
        return std::nullopt;
    // Digits alone are read exactly (a double holds 53 bits only).
    bool ok = false;
    const qint64 exact = typed.trimmed().toLongLong(&ok, 10);
    if (ok)
        return exact;
    if (*number != std::trunc(*number) || std::abs(*number) >= 0x1p63)
        return std::nullopt;
    return qint64(*number);
}

qint64 saturatedInt64(double value)
{
    // 2^63 is exact as a double; every double below it in size fits.
    constexpr double limit = 0x1p63;
    if (std::isnan(value))
        return 0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

CellOrderKey cellOrderKey(QStringView text)
{
    return {readLeadingNumber(text)};
}

int compareCells(const CellOrderKey &leftKey, const QString &left, const CellOrderKey &rightKey, const QString &right)
{
    // Numbers before every text: comparing a number with a text as text would make the order go
    // round in a circle (9 < 10 < "a" < 9), and a sort needs one consistent order.
    if (leftKey.number.has_value() != rightKey.number.has_value())
        return leftKey.number ? -1 : 1;
    if (leftKey.number)
        return *leftKey.number < *rightKey.number ? -1 : (*rightKey.number < *leftKey.number ? 1 : 0);
    return compareListText(left, right);
}

int compareCells(const QString &left, const QString &right)
{
    return compareCells(cellOrderKey(left), left, cellOrderKey(right), right);
}

double roundHalfEven(double value)
{
    // The default floating-point rounding mode is to nearest, ties to even.
    return std::nearbyint(value);
}

qint64 roundHalfEvenToInteger(double value)
{
    // A very long typed number saturates instead of overflowing.
    return saturatedInt64(roundHalfEven(value));
}

QString formatWholeNumber(qint64 value)
{
    return QString::number(value);
}

int formatWholeNumberTo(char *buffer, qint64 value)
{
    return int(std::to_chars(buffer, buffer + kNumberTextCapacity, value).ptr - buffer);
}

namespace {

// Qt's texts round a decimal tie away from zero, the standard conversion to the even digit; the
// two differ only where the number is exactly half-way at the last digit shown.
int qtNumberText(char *buffer, double value, char format, int precision)
{
    const QByteArray text = QString::number(value, format, precision).toLatin1();
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    return int(text.size());
}

} // namespace

int formatTotalTo(char *buffer, double value)
{
    // Sums over thousands of records carry binary noise (10000.0000000188 for 100 000 × 0.1),
    // more than fifteen digits hide. Totals are kept to six decimals, far below anything entered.
    if (std::abs(value) < 1e12)
        value = std::round(value * 1e6) / 1e6;
    if (value == 0 || std::isnan(value)) {
        buffer[0] = '0';
        return 1;
    }
    char *const end = buffer + kNumberTextCapacity;
    auto shown = std::to_chars(buffer, end, value, std::chars_format::general, 15);
    if (std::memchr(buffer, 'e', size_t(shown.ptr - buffer)) == nullptr) {
        // An exact tie needs all of sixteen significant digits, the last a 5.
        char shortest[32];
        const auto exact = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
        const char *mantissaEnd = static_cast<const char *>(std::memchr(shortest, 'e', size_t(exact.ptr - shortest)));
        const qsizetype mantissaLength = mantissaEnd - shortest;
        const qsizetype digits = mantissaLength - (shortest[0] == '-' ? 1 : 0)
                                 - (std::memchr(shortest, '.', size_t(mantissaLength)) ? 1 : 0);
        if (digits >= 16 && mantissaEnd[-1] == '5')
            return qtNumberText(buffer, value, 'g', 15);
        return int(shown.ptr - buffer);
    }
    if (std::isfinite(value) && std::abs(value - std::trunc(value)) == 0.5)
        return qtNumberText(buffer, value, 'f', 0);
    shown = std::to_chars(buffer, end, value, std::chars_format::fixed, 0);
    return int(shown.ptr - buffer);
}

QString formatTotal(double value)
{
    char buffer[kNumberTextCapacity];
    return QString::fromLatin1(buffer, formatTotalTo(buffer, value));
}

bool isPlainNumberText(QByteArrayView text)
{
    qsizetype i = text.startsWith('-') ? 1 : 0;
    const qsizetype wholeStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == wholeStart)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != '.')
        return false;
    const qsizetype fractionStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > fractionStart && i == text.size();
}

bool isPlainNumberText(QStringView text)
{
    // Only ASCII can be a plain number; anything else fails the byte test.
    char bytes[kNumberTextCapacity];
    if (text.size() > kNumberTextCapacity)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = text[i].unicode() < 0x80 ? char(text[i].unicode()) : 'x';
    return isPlainNumberText(QByteArrayView(bytes, text.size()));
}

QString dateText(const QDate &date)
{
    return date.toString(QLatin1StringView(kDateFormat));
}

QDate parseDateText(const QString &text)
{
    return QDate::fromString(text.trimmed(), QLatin1StringView(kDateFormat));
}

QDate parseStoredDate(QByteArrayView text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return {};
    int parts[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8};
    const int lengths[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int k = starts[p]; k < starts[p] + lengths[p]; ++k) {
            const unsigned digit = unsigned(text[k]) - unsigned('0');
            if (digit > 9)
                return {};
            parts[p] = parts[p] * 10 + int(digit);
        }
    }
    // The day number by the civil calendar's arithmetic: the analyses read a date per record, and the
    // calendar object's general path is a good part of that. Year 0 does not exist, as for QDate.
    const int year = parts[0], month = parts[1], day = parts[2];
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] + (month == 2 && leap))
        return {};
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr qint64 kJulianDayOfMarch1st0000 = 1721120;
    return QDate::fromJulianDay(qint64(era) * 146097 + dayOfEra + kJulianDayOfMarch1st0000);
}

namespace {
const QCollator &listCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Chinese, QLocale::China));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        return c;
    }();
    return collator;
}
} // namespace

namespace {

template <typename Char>
Char foldAsciiLetter(Char c)
{
    return (c >= Char('A') && c <= Char('Z')) ? Char(c + (Char('a') - Char('A'))) : c;
}

} // namespace

QString foldAsciiCase(QStringView text)
{
    QString folded = text.toString();
    for (QChar &c : folded)
        c = QChar(foldAsciiLetter(c.unicode()));
    return folded;
}

bool sameFoldedText(QStringView left, QStringView right)
{
    if (left.size() != right.size())
        return false;
    for (qsizetype i = 0; i < left.size(); ++i) {
        const char16_t a = left[i].unicode();
        const char16_t b = right[i].unicode();
        if (a != b && foldAsciiLetter(a) != foldAsciiLetter(b))
            return false;
    }
    return true;
}

bool sameFoldedBytes(QByteArrayView left, QByteArrayView right)
{
    if (left.size() != right.size())
        return false;
    if (left == right)
        return true;
    for (qsizetype i = 0; i < left.size(); ++i) {
        const char a = left[i];
        const char b = right[i];
        if (a != b && foldAsciiLetter(a) != foldAsciiLetter(b))
            return false;
    }
    return true;
}

int compareListText(const QString &left, const QString &right)
{
    const int byCollation = listCollator().compare(left, right);
    if (byCollation != 0)
        return byCollation;
    // Texts the collator calls equal still get one fixed order, so sorting is deterministic.
    return QString::compare(left, right, Qt::CaseSensitive);
}

bool listTextLess(const QString &left, const QString &right)
{
    return compareListText(left, right) < 0;
}

QString progressText()
{
    return QStringLiteral("数据处理中，请稍候...");
}

QString progressText(int percent)
{
    return progressText() + QString::number(percent) + u'%';
}

} // namespace quorin
