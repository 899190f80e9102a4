#include "convert/FileSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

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
    return ok && n > 0 && QString::number(n) == name.mid(prefix.size()) ? n : -1;
}

#ifndef Q_OS_WIN
// Opens a file or folder read-only only to flush it to the disk.
bool syncOpened(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
#endif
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

bool syncFile(const QString &path)
{
#ifdef Q_OS_WIN
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return _commit(file.handle()) == 0;
#else
    return syncOpened(path, 0);
#endif
}

bool syncFolder(const QString &dir)
{
#ifdef Q_OS_WIN
    Q_UNUSED(dir);
    return true; // NTFS journals renames itself
#else
    return syncOpened(dir, O_DIRECTORY);
#endif
}

QString renameDurably(const QString &dir, const QString &from, const QString &to)
{
    const QDir folder(dir);
    const QString target = folder.filePath(to);
    if (QFileInfo::exists(target))
        return QStringLiteral("%1 已存在").arg(to);
    QFile file(folder.filePath(from));
    if (!file.rename(target))
        return file.errorString();
    syncFolder(dir);
    return {};
}

void removeDatabaseFile(const QString &path)
{
    for (const QString &suffix :
        { QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(path + suffix);
}

} // namespace FileSteps
