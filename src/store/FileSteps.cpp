/*
 * Performs the file-system steps of a crash-safe file replacement: flushing a file or folder,
 * renaming, and removing. Each public step first reports itself to the registered observer and
 * then acts, so the observer hears of a step even when it fails. On Windows, a file is flushed
 * with `_commit` and a folder flush does nothing. Elsewhere, both open the path read-only and
 * `fsync` it.
 */
#include "store/FileSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace FileSteps {

namespace {

QMutex observerMutex;
Observer observer;

// The mutex is held during the callback, so an observer must not call `setObserver` itself.
void tell(Step step, const QString &path)
{
    QMutexLocker lock(&observerMutex);
    if (observer)
        observer(step, path);
}

// `std::filesystem` needs the platform's native spelling: wide characters on Windows, QFile's
// file-name encoding elsewhere.
std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

#ifndef Q_OS_WIN
// Opens a file or folder read-only only to flush it to the disk.
bool syncOpened(const QString &path, int flags)
{
    // `O_CLOEXEC` keeps the descriptor out of child processes; `flags` adds `O_DIRECTORY` when a
    // folder is synced.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
#endif

} // namespace

void setObserver(Observer newObserver)
{
    QMutexLocker lock(&observerMutex);
    observer = std::move(newObserver);
}

bool syncFile(const QString &path)
{
    tell(Step::FlushFile, path);
#ifdef Q_OS_WIN
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // `_commit` returns 0 once the handle's data has reached the disk.
    return _commit(file.handle()) == 0;
#else
    return syncOpened(path, 0);
#endif
}

bool syncFolder(const QString &dir)
{
    tell(Step::FlushFolder, dir);
#ifdef Q_OS_WIN
    return true; // NTFS journals renames itself
#else
    return syncOpened(dir, O_DIRECTORY);
#endif
}

QString renameDurably(const QString &dir, const QString &from, const QString &to)
{
    const QDir folder(dir);
    const QString target = folder.filePath(to);
    // Checked first so an existing target is reported by its name rather than by a generic rename
    // error.
    if (QFileInfo::exists(target))
        return QStringLiteral("%1 已存在").arg(to);
    tell(Step::Rename, target);
    QFile file(folder.filePath(from));
    if (!file.rename(target))
        return file.errorString();
    // The folder sync result is not checked here; once the rename has succeeded, this reports
    // success.
    syncFolder(dir);
    return {};
}

QString replaceDurably(const QString &from, const QString &to)
{
    tell(Step::Rename, to);
    std::error_code ec;
    // Unlike `QFile::rename`, `std::filesystem::rename` replaces an existing target; the
    // `error_code` overload reports failure instead of throwing.
    std::filesystem::rename(fsPath(from), fsPath(to), ec);
    if (ec)
        return QString::fromLocal8Bit(ec.message().c_str());
    if (!syncFolder(QFileInfo(to).absolutePath()))
        return QStringLiteral("無法寫入磁碟");
    return {};
}

bool removeFile(const QString &path)
{
    tell(Step::Remove, path);
    return QFile::remove(path);
}

void removeDatabaseFile(const QString &path)
{
    // The database file and its -journal, -wal and -shm companions; only those that exist are
    // removed, so the observer hears of real removals only.
    for (const QString &suffix :
        { QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        if (QFileInfo::exists(path + suffix))
            removeFile(path + suffix);
    }
}

} // namespace FileSteps
