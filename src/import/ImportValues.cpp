/*
 * Parses the dates and amounts found in statement and invoice cells into QDate values, month/day
 * pairs and signed hundredths. The date parsers first cut off any time of day with withoutTime.
 * They then match a regular expression and leave the calendar check to QDate through validDate.
 * parseMoney strips currency marks, separators and sign forms before it matches the digits.
 */
#include "import/ImportValues.h"

#include <QRegularExpression>

namespace {

std::optional<QDate> validDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    // QDate rejects days that do not exist, such as 2025-02-30, so such text gives nothing rather
    // than a shifted date.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Three or fewer digits of year are the Republic's calendar (民國), which starts in 1912.
int adYear(const QString &digits)
{
    const int year = digits.toInt();
    // For example, "114" gives 2025 and "99" gives 2010, while "2025" stays as it is.
    return digits.size() <= 3 ? year + 1911 : year;
}

QString withoutTime(const QString &text)
{
    QString t = text.trimmed();
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    // Cuts at the first space or T after the first character, so "2025/04/18 13:05" and
    // "2025-04-18T13:05" both keep only the date.
    if (space > 0)
        t.truncate(space);
    const qsizetype tee = t.indexOf(QLatin1Char('T'));
    if (tee > 0)
        t.truncate(tee);
    return t;
}

} // namespace

std::optional<QDate> parseFullDate(const QString &text)
{
    const QString t = withoutTime(text);
    static const QRegularExpression separated(
        QStringLiteral("^(\\d{2,4})[/\\-.](\\d{1,2})[/\\-.](\\d{1,2})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{3,4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = packed.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    return validDate(adYear(m.captured(1)), m.captured(2).toInt(), m.captured(3).toInt());
}

std::optional<ShortDate> parseShortDate(const QString &text)
{
    static const QRegularExpression shortForm(QStringLiteral("^(\\d{1,2})[/\\-.](\\d{1,2})$"));
    const QRegularExpressionMatch m = shortForm.match(withoutTime(text));
    if (!m.hasMatch())
        return std::nullopt;
    // The month comes first, as in mm/dd.
    const ShortDate d { m.captured(1).toInt(), m.captured(2).toInt() };
    // 2000 is a leap year, so 02/29 passes here and is checked against its real year later.
    if (!QDate(2000, d.month, d.day).isValid())
        return std::nullopt;
    return d;
}

std::optional<Money> parseMoney(const QString &text)
{
    QString t = text.trimmed();
    // NTD is removed before NT, or a lone D would be left and the amount would not match; case is
    // ignored.
    for (const char *decoration : { "NT$", "NTD", "TWD", "NT", "$", "元", "＄" })
        t.remove(QString::fromUtf8(decoration), Qt::CaseInsensitive);
    t.remove(QLatin1Char(','));
    t.remove(QChar(0xFF0C)); // full-width comma
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x3000));
    if (t.isEmpty())
        return Money { 0, true };
    const QString dashes = QStringLiteral("-−－—–");
    if (t.size() == 1 && dashes.contains(t.at(0)))
        return Money { 0, true };
    bool negative = false;
    // t is known to be non-empty here, and a lone dash was handled above.
    if (dashes.contains(t.at(0))) {
        negative = true;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2);
    } else if (t.startsWith(QLatin1Char('+'))) {
        t.remove(0, 1);
    }
    // At most 15 whole digits are allowed, so multiplying by 100 stays well inside qint64.
    static const QRegularExpression number(QStringLiteral("^(\\d{1,15})(?:\\.(\\d{0,6}))?$"));
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    qint64 cents = m.captured(1).toLongLong() * 100;
    const QString fraction = m.captured(2);
    if (!fraction.isEmpty()) {
        // Hundredths, rounded half up on the third digit (banks give at most two).
        const QString padded = (fraction + QStringLiteral("000")).left(3);
        // For example, "1234.505" gives 123400 plus (505 + 5) / 10 = 51, for 123451 in all; digits
        // after the third are ignored.
        cents += (padded.toInt() + 5) / 10;
    }
    return Money { negative ? -cents : cents, false };
}

qint64 roundToWhole(qint64 cents)
{
    // For example, 150 gives 2, 149 gives 1 and -150 gives -2.
    return cents >= 0 ? (cents + 50) / 100 : -((-cents + 50) / 100);
}
