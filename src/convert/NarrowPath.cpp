/*
 * Gives libmdb an 8-bit name that opens the same file. It tries the path's own encoded name first,
 * then its Windows short name, then a copy named CDB.dat in a new temporary folder. The
 * QTemporaryDir for that copy is kept in the object, so the copy lasts while the name is in use.
 */
#include "convert/NarrowPath.h"

#include "convert/ConversionFailure.h"

#include <QDir>
#include <QFile>
#include <optional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// The 8-bit name of path when it names the same file, else nothing.
std::optional<QByteArray> exactName(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // A name that does not decode back to path would open another file or none, so it is refused.
    if (QFile::decodeName(bytes) != path)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> shortName(const QString &path)
{
#ifdef Q_OS_WIN
    const std::wstring wide = QDir::toNativeSeparators(path).toStdWString();
    const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring result(size, L'\0');
    const DWORD written = GetShortPathNameW(wide.c_str(), result.data(), size);
    // A result as long as the buffer means the name was not written whole.
    if (written == 0 || written >= size)
        return std::nullopt;
    result.resize(written);
    // A short name may still hold characters the 8-bit encoding cannot spell, so it passes the
    // same check.
    return exactName(QDir::fromNativeSeparators(QString::fromStdWString(result)));
#else
    Q_UNUSED(path);
    return std::nullopt;
#endif
}

} // namespace

NarrowPath::NarrowPath(const QString &path)
{
    if (const auto exact = exactName(path)) {
        m_bytes = *exact;
        return;
    }
    if (const auto shortened = shortName(path)) {
        m_bytes = *shortened;
        return;
    }
    auto dir
        = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qinghe-old-XXXXXX"));
    if (dir->isValid()) {
        const QString copy = dir->filePath(QStringLiteral("CDB.dat"));
        std::optional<QByteArray> name = exactName(copy);
        // When even the temporary folder's name cannot be spelled, its short name is tried with
        // the plain file name appended.
        if (!name) {
            if (const auto folder = shortName(dir->path()))
                name = *folder + QByteArrayLiteral("/CDB.dat");
        }
        if (name && QFile::copy(path, copy)) {
            m_bytes = *name;
            m_copyDir = std::move(dir);
            return;
        }
    }
    throw ConversionFailure(QStringLiteral(
        "無法讀取舊版資料檔 %1：這個路徑的名稱無法交給讀取舊檔的程式庫，"
        "複製到暫存資料夾也失敗。請把 CDB.dat 複製到名稱只有英文字母與數字的資料夾後再轉換。")
                                .arg(QDir::toNativeSeparators(path)));
}
