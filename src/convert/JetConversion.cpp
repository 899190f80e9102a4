#include "convert/JetConversion.h"

#include "convert/FileSteps.h"
#include "convert/JetFormat.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace JetConversion {

FileKind detect(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileKind::Missing;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        return FileKind::Unreadable;
    const FileKind kind = JetFormat::kindOfHeader(file.read(0x20));
    // A Jet signature on less than one page is a file cut short; anything else that short is
    // simply not a Jet file (an empty CDB.dat among them).
    const int page = JetFormat::pageSize(kind);
    if (page > 0 && file.size() < page)
        return FileKind::Unreadable;
    return kind;
}

Result convertInPlace(const QString &, const Progress &)
{
    return { false, QStringLiteral("尚未提供轉換功能。"), {}, {}, {} };
}

Result convertCopy(const QString &, const QString &, const Progress &)
{
    return { false, QStringLiteral("尚未提供轉換功能。"), {}, {}, {} };
}

QString finishInterrupted(const QString &dataDir)
{
    using namespace FileSteps;
    const QDir dir(dataDir);
    // A file still being written was never checked: whatever it holds, the old file is whole.
    if (QFileInfo::exists(dir.filePath(WritingName)))
        removeDatabaseFile(dir.filePath(WritingName));

    if (QFileInfo::exists(dir.filePath(DataFileName))
        || !QFileInfo::exists(dir.filePath(VerifiedName)))
        return {};
    const QString kept = latestKeptName(dataDir);
    if (kept.isEmpty())
        return {};
    const QString error = renameDurably(dataDir, VerifiedName, DataFileName);
    if (!error.isEmpty())
        throw DbError(
            QStringLiteral("上次轉換舊版資料檔時程式在最後一步中斷，現在仍無法完成（%1）。"
                           "舊資料檔保留為 %2，轉換好的新資料檔是 %3；程式不會另建空白的資料檔。")
                .arg(error, kept, VerifiedName));
    return QStringLiteral("上次轉換舊版資料檔時程式在最後一步中斷，現已完成：轉換並核對過的新資料檔"
                          "已就位，舊資料檔保留為 %1。")
        .arg(kept);
}

} // namespace JetConversion
