/*
 * Names the old file kept by a conversion: freeKeptName picks the first unused name and
 * latestKeptName finds the highest-numbered existing one. Both rely on keptNumber's parsing, so
 * the two agree on which names count.
 */
#include "convert/FileSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FileSteps {

namespace {
// Number n of a kept name: 0 for CDB.dat.jet, n for CDB.dat.jet.n, -1 for other names.
int keptNumber(const QString &name)
{
    if (name == KeptName)
        return 0;
    const QString prefix = KeptName + QLatin1Char('.');
    if (!name.startsWith(prefix))
        return -1;
    bool ok = false;
    const int n = name.mid(prefix.size()).toInt(&ok);
    // The round-trip check rejects "01", "+1" and "0", so CDB.dat.jet.01 gives -1 rather than 1.
    return ok && n > 0 && QString::number(n) == name.mid(prefix.size()) ? n : -1;
}

} // namespace

QString freeKeptName(const QString &dataDir)
{
    const QDir dir(dataDir);
    if (!QFileInfo::exists(dir.filePath(KeptName)))
        return KeptName;
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("%1.%2").arg(KeptName).arg(n);
        if (!QFileInfo::exists(dir.filePath(name)))
            return name;
    }
}

QString latestKeptName(const QString &dataDir)
{
    QString latest;
    int highest = -1;
    // The wildcard also matches names such as CDB.dat.jetx; keptNumber turns those into -1, which
    // never beats highest.
    const QStringList names
        = QDir(dataDir).entryList({ KeptName + QLatin1Char('*') }, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const int n = keptNumber(name);
        if (n > highest) {
            highest = n;
            latest = name;
        }
    }
    return latest;
}

} // namespace FileSteps
