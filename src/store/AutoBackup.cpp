/*
 * Makes the automatic copy of the books: run() opens its own connection to CDB.dat, estimates the
 * copy's size, and skips the run when too little disk would stay free. Otherwise it creates the
 * folder, picks an unused name and lets Backup write and check the copy. It then writes the
 * UserInfo list beside that copy, and only after both are on the disk does it rotate older copies.
 * Progress is shared with another thread through an atomic stage percent and a mutex-guarded path
 * of the copy being written. percent() turns that path into an estimate while the engine writes.
 */
#include "store/AutoBackup.h"

#include "store/Backup.h"
#include "store/BackupRotation.h"
#include "store/Database.h"
#include "store/FileSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStorageInfo>
#include <QVector>
#include <algorithm>

namespace {

// 1 GiB, the least free space leavesEnoughSpace demands after the copy.
constexpr qint64 MinimumFreeBytes = qint64(1) << 30;

// The ledger list sits beside its .BAK under the copy's name plus ".UserInfo", so rotation and
// cleanup can find it from the copy's path.
QString userInfoCopyOf(const QString &copy)
{
    return copy + QStringLiteral(".UserInfo");
}

// The size VACUUM INTO will write: the pages in use.
qint64 expectedCopyBytes(Database &db)
{
    const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    const qint64 freePages = db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    const qint64 pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    // Free pages are not written, so they are subtracted and the result is clamped at zero. For
    // example, 1000 pages with 200 free at 4096 bytes gives 3,276,800 bytes.
    return std::max<qint64>(0, pages - freePages) * pageSize;
}

void copyUserInfo(const QString &from, const QString &to)
{
    QByteArray bytes;
    // A missing UserInfo leaves bytes empty, and an empty list file is still written, so each copy
    // has its companion.
    if (QFileInfo::exists(from)) {
        QFile source(from);
        if (!source.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("無法讀取 %1：%2")
                              .arg(QDir::toNativeSeparators(from), source.errorString()));
        bytes = source.readAll();
    }
    // QSaveFile writes elsewhere and takes the name only on commit(), so a failed write never
    // leaves a half list under that name.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size()
        || !target.commit())
        throw DbError(QStringLiteral("無法寫入 %1：%2")
                          .arg(QDir::toNativeSeparators(to), target.errorString()));
    // Older copies are removed next: the list must be on the disk first, like the copy.
    if (!FileSteps::syncFile(to) || !FileSteps::syncFolder(QFileInfo(to).absolutePath()))
        throw DbError(QStringLiteral("無法把 %1 寫入磁碟").arg(QDir::toNativeSeparators(to)));
}

} // namespace

AutoBackup::AutoBackup(const QString &programDir)
    : m_programDir(programDir)
{ }

QString AutoBackup::folderIn(const QString &programDir)
{
    return QDir(programDir).filePath(QStringLiteral("自動備份"));
}

QString AutoBackup::restoreFolder(const QString &programDir)
{
    const QDir folder(folderIn(programDir));
    // Only *.BAK files count; an empty or missing folder sends 回存 to the data folder.
    if (folder.exists() && !folder.entryList({ QStringLiteral("*.BAK") }, QDir::Files).isEmpty())
        return folder.path();
    return programDir;
}

bool AutoBackup::leavesEnoughSpace(const DiskSpace &space, qint64 copyBytes)
{
    // The negative defaults diskSpaceOf returns when the disk cannot be queried land here and let
    // the copy proceed.
    if (space.available < 0 || space.total <= 0)
        return true;
    const qint64 after = space.available - copyBytes;
    // Example: 500 GB total, 60 GB free, 5 GB copy leaves 55 GB, which is at least 1 GB and 50 GB,
    // so it passes; with 52 GB free, 47 GB is under 50 GB, so the run is skipped.
    return after >= MinimumFreeBytes && after >= space.total / 10;
}

DiskSpace AutoBackup::diskSpaceOf(const QString &folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return {};
    return { storage.bytesAvailable(), storage.bytesTotal() };
}

QString AutoBackup::lowSpaceMessage()
{
    return QStringLiteral("磁碟空間不足，這次沒有自動備份：備份後剩下的空間會少於 1 GB 或磁碟的 "
                          "10%。帳本的資料都還在；請清出空間，或用「備份」存到別的磁碟。");
}

int AutoBackup::Progress::percent() const
{
    const int done = m_percent.load();
    QString partial;
    qint64 expected = 0;
    {
        QMutexLocker lock(&m_mutex);
        partial = m_partialCopy;
        expected = m_expectedBytes;
    }
    if (partial.isEmpty() || expected <= 0)
        return done;
    // While the engine writes, the copy's size says how far it is; checking it comes after.
    const qint64 written = QFileInfo(partial).size();
    // The estimate is capped at 90 and never falls below the last stage set. For example, 30 MB
    // written of 60 MB expected gives 45.
    return std::max(done, int(std::min<qint64>(90, written * 90 / expected)));
}

void AutoBackup::Progress::copyStarted(const QString &partialCopy, qint64 expectedBytes)
{
    QMutexLocker lock(&m_mutex);
    m_partialCopy = partialCopy;
    m_expectedBytes = expectedBytes;
}

void AutoBackup::Progress::set(int percent)
{
    {
        QMutexLocker lock(&m_mutex);
        // Clearing the path makes percent() fall back to the stored stage once the temporary copy
        // has been renamed or removed.
        m_partialCopy.clear();
    }
    m_percent.store(percent);
}

QString AutoBackup::targetFor(const QDateTime &now) const
{
    const QDir dir(folder());
    for (int counter = 1;; ++counter) {
        const QString path = dir.filePath(BackupRotation::fileName(now, counter));
        // A name is skipped when either the .BAK or a leftover .UserInfo exists, so no older list
        // is overwritten; counting starts at 1 and stops at the first free name.
        if (!QFileInfo::exists(path) && !QFileInfo::exists(userInfoCopyOf(path)))
            return path;
    }
}

AutoBackup::Result AutoBackup::run(const QDateTime &now, Progress *progress)
{
    Result result;
    auto setProgress = [progress](int percent) {
        if (progress)
            progress->set(percent);
    };
    const QString dataFile = QDir(m_programDir).filePath(QStringLiteral("CDB.dat"));
    const QString userInfo = QDir(m_programDir).filePath(QStringLiteral("UserInfo"));
    QString target;
    try {
        Database db(dataFile);
        // QFileInfo reports size 0 for a missing UserInfo, so only the database counts then.
        const qint64 copyBytes = expectedCopyBytes(db) + QFileInfo(userInfo).size();
        // On a first run the folder does not exist yet, so the program folder's disk is measured;
        // mkpath comes after the check so a skipped run creates nothing.
        const QString where = QFileInfo::exists(folder()) ? folder() : m_programDir;
        if (!leavesEnoughSpace(diskSpace(where), copyBytes)) {
            result.outcome = Result::Outcome::Skipped;
            result.message = lowSpaceMessage();
            return result;
        }
        if (!QDir().mkpath(folder()))
            throw DbError(
                QStringLiteral("無法建立資料夾 %1").arg(QDir::toNativeSeparators(folder())));
        target = targetFor(now);

        Backup backup(db, m_programDir);
        // The observer passes the temporary path, so percent() can watch the very file VACUUM INTO
        // grows.
        backup.setCopyObserver([&](const QString &partial) {
            if (progress)
                progress->copyStarted(partial, copyBytes);
        });
        backup.backupTo(target);
        setProgress(93);
        try {
            copyUserInfo(userInfo, userInfoCopyOf(target));
        } catch (...) {
            // A copy without its ledger list would not give a deleted ledger back.
            FileSteps::removeFile(target);
            QFile::remove(userInfoCopyOf(target));
            throw;
        }
        setProgress(96);
    } catch (const std::exception &e) {
        // Every failure before this point reports Failed with the engine's text and returns before
        // rotation, so older copies stay untouched.
        result.outcome = Result::Outcome::Failed;
        result.message = QStringLiteral("自動備份沒有完成，帳本和先前的備份都沒有變動。\n%1")
                             .arg(QString::fromUtf8(e.what()));
        setProgress(100);
        return result;
    }
    result.outcome = Result::Outcome::Made;
    result.copy = target;
    // Rotation runs only after the copy and its list are on the disk; the paths it removed go back
    // to the caller.
    result.removed = rotate(target, now);
    setProgress(100);
    return result;
}

QStringList AutoBackup::rotate(const QString &keep, const QDateTime &now) const
{
    const QDir dir(folder());
    QVector<AutomaticCopy> copies;
    for (const QFileInfo &file : dir.entryInfoList({ QStringLiteral("*.BAK") }, QDir::Files)) {
        // Only .BAK names BackupRotation::parse accepts take part; their age comes from the file
        // system's modified time.
        if (auto copy = BackupRotation::parse(file.fileName())) {
            copy->modified = file.lastModified();
            copies << *copy;
        }
    }
    QStringList removed;
    for (const QString &name : BackupRotation::toRemove(copies, now)) {
        const QString path = dir.filePath(name);
        // A clock set back could make the new copy look the oldest; it always stays.
        if (QFileInfo(path) == QFileInfo(keep))
            continue;
        // The list is removed only after its .BAK is gone; a copy that cannot be removed keeps its
        // list and is not reported.
        if (FileSteps::removeFile(path)) {
            FileSteps::removeFile(userInfoCopyOf(path));
            removed << path;
        }
    }
    return removed;
}
