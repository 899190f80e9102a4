/*
 * Converts an old program's CDB.dat, chosen by the user, as a copy into this program's data
 * folder, and only while that folder holds no ledgers yet. run checks holdsLedgers, asks for a
 * file starting in the first Program Files folder found, and lets newestCopy swap in a newer
 * VirtualStore copy. convert then checks the file's kind, closes the database, sets the folder's
 * own CDB.dat (and UserInfo, when the old folder has one) aside, copies the old UserInfo in and
 * converts. On failure the set-aside files are put back; on success they are deleted and the
 * report is shown.
 */
#include "app/OpenOldBooks.h"

#include "app/ConversionCommand.h"
#include "app/ConversionProgressDialog.h"
#include "app/Program.h"
#include "ledgers/LedgerDirectory.h"
#include "store/Database.h"
#include "ui/Prompts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

namespace {

const QString DataFile = QStringLiteral("CDB.dat");
const QString LedgerList = QStringLiteral("UserInfo");

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// A free name beside path for setting a file aside while the conversion runs.
QString asideName(const QString &path)
{
    // Tries the plain suffix first, then numbers from 1 up: when CDB.dat.before-old-books exists,
    // CDB.dat.before-old-books1 is returned; the loop has no upper bound.
    for (int i = 0;; ++i) {
        const QString name
            = path + QStringLiteral(".before-old-books") + (i ? QString::number(i) : QString());
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Files set aside for the conversion: put back on failure, removed on success.
class SetAside
{
public:
    // A missing file needs nothing undone and counts as success; false only when the rename fails,
    // and the files already moved stay listed so putBack can restore them.
    bool add(const QString &path)
    {
        if (!QFileInfo::exists(path))
            return true;
        const QString aside = asideName(path);
        if (!QFile::rename(path, aside))
            return false;
        m_moved.append({ path, aside });
        return true;
    }
    void putBack()
    {
        // Whatever now stands at path (a copied UserInfo, a partial CDB.dat) is removed first,
        // because QFile::rename does not replace an existing file.
        for (const auto &[path, aside] : m_moved) {
            QFile::remove(path);
            QFile::rename(aside, path);
        }
        m_moved.clear();
    }
    void drop()
    {
        // Only after a verified conversion: the set-aside originals are deleted for good.
        for (const auto &[path, aside] : m_moved)
            QFile::remove(aside);
        m_moved.clear();
    }

private:
    QList<std::pair<QString, QString>> m_moved;
};

} // namespace

OpenOldBooks::OpenOldBooks(Program &program)
    : m_program(program)
{
    // Without LOCALAPPDATA, virtualStore stays empty and newestCopy returns the picked path
    // unchanged.
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty())
        virtualStore = QDir::fromNativeSeparators(local) + QStringLiteral("/VirtualStore");
    // Unset variables give an empty path and are skipped; a folder named by two variables,
    // compared without case, is kept once.
    for (const char *name : { "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432" }) {
        const QString dir = QDir::fromNativeSeparators(qEnvironmentVariable(name));
        if (!dir.isEmpty() && !programFilesDirs.contains(dir, Qt::CaseInsensitive))
            programFilesDirs << dir;
    }
}

bool OpenOldBooks::holdsLedgers()
{
    bool holds = false;
    m_program.guarded([&] {
        // True when UserInfo lists any ledger name or either table of the database has a row.
        holds = !m_program.directory().ListLedgerNames().isEmpty()
            || m_program.db()
                   .scalar(QStringLiteral(
                       "SELECT EXISTS(SELECT 1 FROM 單日記帳本) OR EXISTS(SELECT 1 FROM 記帳本)"))
                   .toBool();
    });
    return holds;
}

bool OpenOldBooks::run()
{
    Prompts &prompts = m_program.prompts();
    // Books that already hold ledgers are never merged into: the message gives the command line
    // for converting into another folder, with the Windows console program's name and backslashes
    // there.
    if (holdsLedgers()) {
#ifdef Q_OS_WIN
        const QString cli = QStringLiteral("qinghe-cli");
        const QString oldPath = QStringLiteral("舊程式資料夾\\CDB.dat");
#else
        const QString cli = QStringLiteral("qinghe");
        const QString oldPath = QStringLiteral("舊程式資料夾/CDB.dat");
#endif
        prompts.message(
            QStringLiteral("目前的資料目錄已經有帳本：舊版帳本不會併入，這裡沒有任何變更。\n\n"
                           "要轉換舊版帳本，請把它轉換到另一個資料目錄，在命令列執行：\n"
                           "  %1 --convert \"%2\" --data-dir \"新資料目錄\"\n"
                           "然後以 qinghe --data-dir \"新資料目錄\" 開啟轉換後的帳本。")
                .arg(cli, oldPath));
        return false;
    }
    const QString start
        = programFilesDirs.isEmpty() ? QDir::homePath() : programFilesDirs.constFirst();
    const QString picked = prompts.openFileName(QStringLiteral("開啟舊版帳本"), start,
        QStringLiteral("舊版帳本 (CDB.dat *.dat);;所有檔案 (*)"));
    // Empty when the user closed the file dialog without choosing.
    if (picked.isEmpty())
        return false;
    QString note;
    const QString oldFile = newestCopy(QDir::fromNativeSeparators(picked), note);
    return convert(oldFile, note);
}

QString OpenOldBooks::newestCopy(const QString &path, QString &note) const
{
    if (virtualStore.isEmpty())
        return path;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const QString &dir : programFilesDirs) {
        const QString prefix = QDir::cleanPath(dir) + QLatin1Char('/');
        // Only the first Program Files folder that prefixes the path is tried, since every branch
        // below returns.
        if (!absolute.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        // Program Files\X\CDB.dat is redirected to VirtualStore\Program Files\X\CDB.dat.
        const QString copy = QDir::cleanPath(virtualStore) + QLatin1Char('/')
            + QFileInfo(QDir::cleanPath(dir)).fileName() + QLatin1Char('/')
            + absolute.mid(prefix.size());
        const QFileInfo stored(copy);
        if (!stored.isFile())
            return path;
        // The copy is taken only when strictly newer; equal times keep the picked file.
        if (stored.lastModified() > QFileInfo(absolute).lastModified()) {
            note = QStringLiteral(
                "Windows 把舊程式較新的資料另存在 %1，轉換的是這一份（比 %2 新）。")
                       .arg(shown(copy), shown(absolute));
            return copy;
        }
        note = QStringLiteral("%1 另有一份 Windows 保存的舊資料，比所選的檔案舊，沒有使用。")
                   .arg(shown(copy));
        return path;
    }
    return path;
}

bool OpenOldBooks::convert(const QString &oldFile, const QString &note)
{
    Prompts &prompts = m_program.prompts();
    // Refused before anything is touched, so the open database and the data folder stay as they
    // were.
    const QString problem = ConversionCommand::refusal(JetConversion::detect(oldFile), oldFile);
    if (!problem.isEmpty()) {
        prompts.error(problem + QStringLiteral("\n\n帳本沒有任何變更。"));
        return false;
    }
    const QDir data(m_program.ProgramDir);
    const QString dataFile = data.filePath(DataFile);
    const QString listFile = data.filePath(LedgerList);
    const QString oldList = QFileInfo(oldFile).dir().filePath(LedgerList);

    // The new installation's own empty books make room for the converted ones; they come
    // back when the conversion fails.
    m_program.db().close();
    SetAside aside;
    // UserInfo is set aside only when the old folder brings one to replace it; when the second add
    // fails, putBack restores the CDB.dat already moved.
    if (!aside.add(dataFile) || (QFileInfo::exists(oldList) && !aside.add(listFile))) {
        aside.putBack();
        prompts.error(
            QStringLiteral("無法暫時移開資料目錄 %1 中的檔案，舊版帳本沒有轉換，帳本沒有任何變更。")
                .arg(shown(data.path())));
        return false;
    }
    // QFile::copy does not overwrite, so this copy works only because listFile was moved aside
    // just above.
    if (QFileInfo::exists(oldList) && !QFile::copy(oldList, listFile)) {
        aside.putBack();
        prompts.error(
            QStringLiteral("無法把帳本清單 %1 複製到 %2，舊版帳本沒有轉換，帳本沒有任何變更。")
                .arg(shown(oldList), shown(listFile)));
        return false;
    }

    bool cancelled = false;
    JetConversion::Result result;
    {
        std::unique_ptr<ConversionProgressDialog> dialog;
        // A progress set from outside is used as is; otherwise the dialog lives only in this block
        // and is gone before any message appears.
        JetConversion::Progress shownProgress = progress;
        if (!shownProgress) {
            dialog = std::make_unique<ConversionProgressDialog>();
            shownProgress
                = [&dialog](qint64 done, qint64 total) { return dialog->step(done, total); };
        }
        result = JetConversion::convertCopy(oldFile, data.path(), [&](qint64 done, qint64 total) {
            // cancelled keeps the last answer of the progress callback, so a conversion stopped by
            // 取消 is reported as cancelled, not as an error.
            cancelled = !shownProgress(done, total);
            return !cancelled;
        });
    }
    if (!result.verified) {
        // The copied UserInfo is removed before putBack moves the originals back into place.
        QFile::remove(listFile);
        aside.putBack();
        const QString unchanged = QStringLiteral("舊版帳本沒有轉換，帳本沒有任何變更。");
        if (cancelled)
            prompts.message(QStringLiteral("轉換已取消。") + unchanged);
        else
            prompts.error(result.message + QStringLiteral("\n\n") + unchanged);
        return false;
    }
    aside.drop();
    QString text
        = QStringLiteral("舊版帳本已轉換到 %1，並逐筆核對無誤；舊程式的資料夾沒有任何變更。\n")
              .arg(shown(dataFile));
    if (!note.isEmpty())
        text += note + QLatin1Char('\n');
    if (!result.reportPath.isEmpty())
        text += QStringLiteral("這份報告也存成：%1\n").arg(shown(result.reportPath));
    prompts.showText(QStringLiteral("轉換完成"), text + QStringLiteral("\n") + result.report);
    return true;
}
