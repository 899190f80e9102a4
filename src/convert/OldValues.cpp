#include "convert/OldValues.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace OldValues {

ColumnKind kindOfMdbType(int mdbType)
{
    // The numbers are libmdb's MDB_BOOL … MDB_NUMERIC; kept here so that this file needs no
    // libmdb header.
    switch (mdbType) {
    case 0x01:
        return ColumnKind::Boolean;
    case 0x02: // byte
    case 0x03: // 16-bit integer
    case 0x04: // 32-bit integer
        return ColumnKind::Integer;
    case 0x05:
        return ColumnKind::Currency;
    case 0x06: // single
    case 0x07: // double
    case 0x10: // decimal
        return ColumnKind::Real;
    case 0x08:
        return ColumnKind::DateTime;
    case 0x0a: // text
    case 0x0c: // memo
        return ColumnKind::Text;
    default:
        return ColumnKind::Other;
    }
}

namespace {

// Rounds a plain decimal text (digits, optional fraction) half up, exactly: a Currency
// amount like 12.5000 must not go through a binary double.
std::optional<Amount> exactDecimal(QStringView digits, bool negative)
{
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? digits : digits.left(point);
    const QStringView fraction = point < 0 ? QStringView() : digits.mid(point + 1);
    if (whole.size() > 18)
        return std::nullopt;
    Amount result;
    result.value = whole.isEmpty() ? 0 : whole.toLongLong();
    for (const QChar c : fraction) {
        if (c != QLatin1Char('0')) {
            result.rounded = true;
            break;
        }
    }
    if (!fraction.isEmpty() && fraction.at(0) >= QLatin1Char('5'))
        ++result.value; // half up: away from zero, so -2.5 gives -3 as 2.5 gives 3
    if (negative)
        result.value = -result.value;
    return result;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digits of a plain number (sign, digits, at most one decimal point), the form libmdb
// prints every number in but the largest Doubles. Scanned by hand: it runs for every amount
// of a file, twice.
std::optional<QStringView> plainDigits(QStringView t, bool &negative)
{
    negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t = t.mid(1);
    bool digit = false;
    int points = 0;
    for (const QChar c : t) {
        if (isAsciiDigit(c))
            digit = true;
        else if (c != QLatin1Char('.') || ++points > 1)
            return std::nullopt;
    }
    if (!digit) // nothing, or a lone "."
        return std::nullopt;
    return t;
}

// yyyy-MM-dd as the reader asks libmdb to print dates, with or without a time after it.
std::optional<QString> isoDay(const QString &t)
{
    if (t.size() < 10
        || (t.size() > 10 && t.at(10) != QLatin1Char(' ') && t.at(10) != QLatin1Char('T')))
        return std::nullopt;
    for (int i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? t.at(i) != QLatin1Char('-') : !isAsciiDigit(t.at(i)))
            return std::nullopt;
    }
    const QStringView v(t);
    if (!QDate(v.left(4).toInt(), v.mid(5, 2).toInt(), v.mid(8, 2).toInt()).isValid())
        return std::nullopt;
    return t.left(10);
}

} // namespace

std::optional<Amount> amount(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        Amount none;
        none.empty = true;
        return none;
    }
    // libmdb prints numbers with the C library, whose decimal point follows the locale.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool negative = false;
    if (const std::optional<QStringView> digits = plainDigits(t, negative))
        return exactDecimal(*digits, negative);
    // An exponent form (a Double printed as 1.2e+06): through a double, rounded half up.
    static const QRegularExpression scientific(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)[eE][+-]?\\d+$"));
    if (!scientific.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 9e15)
        return std::nullopt;
    Amount result;
    result.value
        = static_cast<qint64>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
    result.rounded = value != std::floor(value);
    return result;
}

std::optional<qint64> wholeNumber(const QString &text)
{
    const std::optional<Amount> a = amount(text);
    if (!a || a->empty)
        return std::nullopt;
    return a->value;
}

std::optional<int> flag(ColumnKind kind, const QString &text)
{
    const QString t = text.trimmed();
    if (kind == ColumnKind::Text) {
        const QString word = t.toLower();
        if (word == QLatin1String("true") || word == QLatin1String("yes"))
            return 1;
        if (word == QLatin1String("false") || word == QLatin1String("no"))
            return 0;
    }
    const std::optional<qint64> number = wholeNumber(t);
    if (!number)
        return std::nullopt;
    return *number != 0 ? 1 : 0;
}

std::optional<QString> day(ColumnKind kind, const QString &text)
{
    Q_UNUSED(kind);
    const QString t = text.trimmed();
    if (std::optional<QString> iso = isoDay(t))
        return iso;
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T].*)?$"));
    const QRegularExpressionMatch m = pattern.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString text(ColumnKind kind, const QString &value)
{
    switch (kind) {
    case ColumnKind::Boolean:
    case ColumnKind::Integer:
    case ColumnKind::Currency:
    case ColumnKind::Real: {
        const std::optional<Amount> a = amount(value);
        if (a && !a->empty && !a->rounded)
            return QString::number(a->value);
        return value;
    }
    default:
        return value;
    }
}

} // namespace OldValues
