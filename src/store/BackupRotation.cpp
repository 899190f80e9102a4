/*
 * Builds and reads the names of automatic backup copies and picks which copies to delete.
 * `fileName` and `parse` mirror each other: a name without a suffix is counter 1, and `parse`
 * refuses suffixes below 2, so each copy has exactly one spelling. `toRemove` splits copies at
 * `now`. It ranks past ones by the time in their names and future ones by file modification time,
 * then returns every name outside the kept sets.
 */
#include "store/BackupRotation.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

QString BackupRotation::fileName(const QDateTime &made, int counter)
{
    const QString stem
        = QStringLiteral("青禾%1").arg(made.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // Counter 1 or lower gets no suffix; counter 3 gives "…-HHmmss_3.BAK".
    if (counter <= 1)
        return stem + QStringLiteral(".BAK");
    return QStringLiteral("%1_%2.BAK").arg(stem).arg(counter);
}

std::optional<AutomaticCopy> BackupRotation::parse(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^青禾(\\d{8}-\\d{6})(?:_(\\d{1,6}))?\\.BAK$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime made
        = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
    if (!made.isValid())
        return std::nullopt;
    const int counter = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    // A "_0" or "_1" suffix is refused, so every accepted name is exactly what `fileName` would
    // build.
    if (counter < 2 && !match.captured(2).isEmpty())
        return std::nullopt;
    return AutomaticCopy { fileName, made, counter, {} };
}

QStringList BackupRotation::toRemove(QVector<AutomaticCopy> copies, const QDateTime &now)
{
    // `stable_partition` puts copies made up to and including `now` in front; the rest from
    // `future` onward are set aside.
    const auto future = std::stable_partition(copies.begin(), copies.end(),
        [&now](const AutomaticCopy &copy) { return copy.made <= now; });
    QVector<AutomaticCopy> ahead(future, copies.end());
    copies.erase(future, copies.end());

    std::sort(copies.begin(), copies.end(), [](const AutomaticCopy &a, const AutomaticCopy &b) {
        if (a.made != b.made)
            return a.made > b.made;
        // Within one second, the higher counter is the later copy.
        return a.counter > b.counter;
    });
    QStringList removed;
    if (copies.size() > KeepNewest) {
        // Months become consecutive integers across year ends: December 2023 is 24287 and January
        // 2024 is 24288.
        auto monthIndex = [](const QDate &date) { return date.year() * 12 + date.month() - 1; };
        const int oldestKeptMonth = monthIndex(copies.at(KeepNewest - 1).made.date());
        QSet<int> monthsKept;
        // Newest first, so the first copy met in a month is that month's newest.
        for (int i = KeepNewest; i < copies.size(); ++i) {
            const int month = monthIndex(copies.at(i).made.date());
            // The window is the 12 months strictly before the oldest kept copy's month. If that
            // month is March 2024, one copy survives in each month from March 2023 to February
            // 2024. Extra copies from March 2024 itself, and older copies, are removed.
            const bool inWindow = month < oldestKeptMonth && month >= oldestKeptMonth - KeepMonths;
            if (inWindow && !monthsKept.contains(month))
                monthsKept.insert(month);
            else
                removed << copies.at(i).fileName;
        }
    }

    // Their names say nothing true about when they were made; the file's time does.
    std::sort(ahead.begin(), ahead.end(), [](const AutomaticCopy &a, const AutomaticCopy &b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        // Equal modification times are ordered by name, descending, so the result does not depend
        // on input order.
        return a.fileName > b.fileName;
    });
    // Only the first `KeepFuture` (3) future copies survive.
    for (int i = KeepFuture; i < ahead.size(); ++i)
        removed << ahead.at(i).fileName;
    return removed;
}
