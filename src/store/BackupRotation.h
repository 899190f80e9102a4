#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// One automatic copy, known by its name: 青禾yyyymmdd-hhmmss.BAK, or with _2, _3 … when
// several runs ended within the same second.
struct AutomaticCopy
{
    QString fileName;
    QDateTime made;
    int counter = 1;
    QDateTime modified; // the file's modification time, for copies named in the future
};

// Which automatic copies to keep: the newest few, and for each of the calendar months just
// before the month of the oldest of those, the newest copy of that month. Works on names
// and dates only, so any span of time can be tried without waiting for it.
//
// A copy named after now (made while the clock was set ahead) would otherwise stay among the
// newest for years and push out every real copy; such copies are ranked apart, and only the
// few last written are kept.
class BackupRotation
{
public:
    static constexpr int KeepNewest = 10;
    static constexpr int KeepMonths = 12;
    static constexpr int KeepFuture = 3;

    static QString fileName(const QDateTime &made, int counter = 1);
    // Nothing for a name that is not an automatic copy (a copy made by hand, any other file).
    static std::optional<AutomaticCopy> parse(const QString &fileName);

    // The file names of the copies the rule no longer keeps: those named up to now, newest
    // first, then those named after now, last written first.
    static QStringList toRemove(QVector<AutomaticCopy> copies, const QDateTime &now);
};
