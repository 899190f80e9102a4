#include "convert/JetConversion.h"

#include "convert/BookWriter.h"
#include "convert/ConversionFailure.h"
#include "convert/ConversionPlan.h"
#include "convert/FileSteps.h"
#include "convert/JetFormat.h"
#include "convert/OldBooks.h"
#include "convert/RowCheck.h"
#include "ledgers/LedgerDirectory.h"
#include "ledgers/LedgerError.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>

namespace JetConversion {

namespace {

using namespace FileSteps;

const QString Unchanged = QStringLiteral("所有檔案都保持原樣。");

WrittenHook writtenHook;

// The user pressed 取消: the conversion stops like a failure, with its own words.
struct Cancelled
{
};

// Counts the work in rows: the old rows are read (phase 0), then written while they are read
// again for the check (phase 1, twice the rows).
class Steps
{
public:
    Steps(const Progress &progress)
        : m_progress(progress)
    { }
    void setRows(qint64 rows) { m_total = 3 * rows + 1; }
    void phase(int n) { m_base = qint64(n) * (m_total - 1) / 3; }
    void at(qint64 rows) { report(m_base + rows); }
    void finish() { report(m_total); }

private:
    void report(qint64 done)
    {
        if (m_progress && !m_progress(std::min(done, m_total), m_total))
            throw Cancelled();
    }
    Progress m_progress;
    qint64 m_total = 1;
    qint64 m_base = 0;
};

struct Directory
{
    QStringList names;
    bool found = false;
};

// The ledgers the user's ledger list names: the data folder's UserInfo, else one beside the
// old file. Only read; a missing one is never created here.
Directory readDirectory(const QString &dataDir, const QString &source)
{
    const QStringList candidates { QDir(dataDir).filePath(QStringLiteral("UserInfo")),
        QFileInfo(source).absoluteDir().filePath(QStringLiteral("UserInfo")) };
    for (const QString &path : candidates) {
        if (!QFileInfo(path).isFile())
            continue;
        try {
            return { LedgerDirectory(path).ListLedgerNames(), true };
        } catch (const LedgerError &) {
            return { {}, false }; // unreadable: every ledger is named as not listed
        }
    }
    return {};
}

QString describeDifference(const QString &owner, const LedgerFigures &old, const LedgerFigures &now)
{
    QStringList parts;
    auto compare = [&](const QString &what, qint64 a, qint64 b) {
        if (a != b)
            parts << QStringLiteral("%1：舊檔 %2，新檔 %3").arg(what).arg(a).arg(b);
    };
    compare(QStringLiteral("記帳筆數"), old.entries, now.entries);
    compare(QStringLiteral("收入合計"), old.income, now.income);
    compare(QStringLiteral("支出合計"), old.expense, now.expense);
    compare(QStringLiteral("記帳天數"), old.days, now.days);
    compare(QStringLiteral("每日小計的收入合計"), old.dayIncome, now.dayIncome);
    compare(QStringLiteral("每日小計的支出合計"), old.dayExpense, now.dayExpense);
    compare(QStringLiteral("帳目分類筆數"), old.categories, now.categories);
    compare(QStringLiteral("參數設定筆數"), old.settings, now.settings);
    if (old.firstDay != now.firstDay || old.lastDay != now.lastDay)
        parts << QStringLiteral("記帳期間：舊檔 %1 至 %2，新檔 %3 至 %4")
                     .arg(old.firstDay, old.lastDay, now.firstDay, now.lastDay);
    return QStringLiteral("「%1」%2").arg(owner, parts.join(QStringLiteral("；")));
}

// The old file read once more for the check, by a child of its own (OldBooksProcess.h) waited
// for on a thread of its own while the new file is written on this one: the two share no data,
// and each keeps a core busy.
class SecondReading
{
public:
    explicit SecondReading(const QString &source)
    {
        m_books = std::async(std::launch::async, [this, source] {
            return readOldBooks(source, [this](qint64 rows) {
                m_rows.store(rows);
                if (m_stop.load())
                    throw Cancelled();
            });
        });
    }
    // A conversion that stops early stops the reading too, and waits for it.
    ~SecondReading()
    {
        m_stop.store(true);
        if (m_books.valid())
            m_books.wait();
    }
    SecondReading(const SecondReading &) = delete;
    SecondReading &operator=(const SecondReading &) = delete;

    qint64 rowsRead() const { return m_rows.load(); }

    // Waits for the rows, calling progress now and then; throws what stopped the reading.
    OldBooks take(const std::function<void()> &progress)
    {
        while (m_books.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            progress();
        return m_books.get();
    }

private:
    std::atomic<qint64> m_rows { 0 };
    std::atomic<bool> m_stop { false };
    std::future<OldBooks> m_books;
};

// Compares the old file's second reading, owner by owner, with the new file, whose figures it
// returns.
Figures verify(const OldBooks &again, const QString &written, const Directory &directory,
    const WrittenTemplate &added)
{
    const ConversionPlan plan = planConversion(again, directory.names, directory.found);
    Figures expected = expectedFigures(again, plan);
    if (added.inserted) {
        LedgerFigures &t = expected[Schema::TemplateOwner];
        t.categories += added.categories;
        t.settings += added.settingCodes.size();
    }
    const NewFileCheck check = checkNewFile(written);
    if (check.integrity != QLatin1String("ok"))
        throw ConversionFailure(
            QStringLiteral("新的資料檔寫入後檢查不通過（%1），已刪除。").arg(check.integrity));
    QStringList differences;
    for (const auto &[owner, figures] : expected) {
        const auto found = check.figures.find(owner);
        const LedgerFigures now = found == check.figures.end() ? LedgerFigures() : found->second;
        if (!(now == figures))
            differences << describeDifference(owner, figures, now);
    }
    for (const auto &[owner, figures] : check.figures) {
        if (!expected.count(owner))
            differences << describeDifference(owner, LedgerFigures(), figures);
    }
    if (!differences.isEmpty())
        throw ConversionFailure(QStringLiteral("轉換後核對不符，新的資料檔已刪除：%1。")
                                    .arg(differences.mid(0, 5).join(QStringLiteral("。"))));
    // Equal figures can still hide two amounts, or a name and a note, changed places.
    if (const auto difference = compareRows(written, again, plan))
        throw ConversionFailure(QStringLiteral("轉換後逐筆核對不符，新的資料檔已刪除：%1。")
                                    .arg(describeRowDifference(*difference)));
    return check.figures;
}

// Written once the new books are in place, under a name no earlier report has, so that no
// failure can take an earlier report away. Returns the path, or empty when it could not be
// written: the books are converted all the same, and the report is shown to the user anyway.
QString writeReport(const QString &dataDir, const QString &text)
{
    const QDir dir(dataDir);
    const QString stem = QFileInfo(ReportName).completeBaseName();
    const QString suffix = QFileInfo(ReportName).suffix();
    QString path = dir.filePath(ReportName);
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1_%2.%3").arg(stem).arg(n).arg(suffix));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return {};
    return path;
}

enum class Mode { InPlace, Copy };

class Conversion
{
public:
    Conversion(Mode mode, const QString &source, const QString &dataDir, const Progress &progress)
        : m_mode(mode)
        , m_source(QFileInfo(source).absoluteFilePath())
        , m_dir(QDir(dataDir).absolutePath())
        , m_steps(progress)
    { }

    Result run()
    {
        Result result;
        try {
            prepare();
            result = convert();
        } catch (const Cancelled &) {
            cleanUp();
            result.message = QStringLiteral("轉換已取消。") + Unchanged;
        } catch (const ConversionFailure &e) {
            cleanUp();
            result.message = e.message() + Unchanged;
        } catch (const DbError &e) {
            cleanUp();
            result.message = (e.message().startsWith(QStringLiteral("磁碟空間不足"))
                                     ? QStringLiteral("磁碟空間不足，無法寫入新的資料檔。")
                                     : QStringLiteral("無法寫入新的資料檔：%1。").arg(e.message()))
                + Unchanged;
        } catch (const std::exception &e) {
            cleanUp();
            result.message
                = QStringLiteral("轉換時發生錯誤（%1）。").arg(QString::fromLocal8Bit(e.what()))
                + Unchanged;
        }
        return result;
    }

private:
    QString path(const QString &name) const { return QDir(m_dir).filePath(name); }

    void prepare()
    {
        if (m_mode == Mode::Copy) {
            const QString refusal = copyTargetRefusal(m_dir);
            if (!refusal.isEmpty())
                throw ConversionFailure(refusal);
            if (!QDir().mkpath(m_dir))
                throw ConversionFailure(
                    QStringLiteral("無法建立資料夾 %1。").arg(QDir::toNativeSeparators(m_dir)));
        }
        // Left by a conversion that stopped before it was done: ours, and never trusted.
        removeDatabaseFile(path(WritingName));
        if (m_mode == Mode::InPlace && QFileInfo::exists(path(DataFileName)))
            removeDatabaseFile(path(VerifiedName));
    }

    Result convert()
    {
        m_steps.setRows(countOldRows(m_source));
        m_steps.phase(0);
        OldBooks books = readOldBooks(m_source, [&](qint64 rows) { m_steps.at(rows); });
        const Directory directory = readDirectory(m_dir, m_source);
        const ConversionPlan plan = planConversion(books, directory.names, directory.found);

        m_steps.phase(1);
        m_madeTemp = true;
        SecondReading again(m_source);
        qint64 written = 0;
        const WrittenTemplate added = writeBooks(path(WritingName), books, plan, [&](qint64 rows) {
            written = rows;
            m_steps.at(written + again.rowsRead());
        });
        books.entries = {}; // the check has rows of its own; these are not needed any more
        const OldBooks reread = again.take([&] { m_steps.at(written + again.rowsRead()); });
        if (writtenHook)
            writtenHook(path(WritingName));

        const Figures figures = verify(reread, path(WritingName), directory, added);
        if (!syncFile(path(WritingName)))
            throw ConversionFailure(QStringLiteral("無法把新的資料檔寫入磁碟。"));

        Result result;
        const QString kept = m_mode == Mode::InPlace ? freeKeptName(m_dir) : QString();
        result.report = conversionReport(m_source, books, plan, figures, kept);
        // The last moment to cancel: once the renames begin, the conversion is done.
        m_steps.finish();
        if (m_mode == Mode::InPlace)
            putInPlace(kept);
        else
            putCopy();
        result.reportPath = writeReport(m_dir, result.report);
        result.verified = true;
        result.keptAs = kept.isEmpty() ? QString() : path(kept);
        return result;
    }

    // The verified file first takes a name that says so: from then on a crash between the
    // two renames leaves a state the next start finishes (finishInterrupted).
    void putInPlace(const QString &kept)
    {
        QString error = renameDurably(m_dir, WritingName, VerifiedName);
        if (!error.isEmpty())
            throw ConversionFailure(QStringLiteral("無法更名新的資料檔（%1）。").arg(error));
        m_madeVerified = true;
        error = renameDurably(m_dir, DataFileName, kept);
        if (!error.isEmpty())
            throw ConversionFailure(
                QStringLiteral("無法把舊版資料檔更名為 %1（%2）。").arg(kept, error));
        error = renameDurably(m_dir, VerifiedName, DataFileName);
        if (error.isEmpty())
            return;
        // Put the old file back rather than leave the folder without a CDB.dat.
        if (renameDurably(m_dir, kept, DataFileName).isEmpty())
            throw ConversionFailure(
                QStringLiteral("無法把新的資料檔更名為 CDB.dat（%1）。").arg(error));
        m_madeVerified = false; // the next start finishes this
        throw ConversionFailure(
            QStringLiteral("無法把新的資料檔更名為 CDB.dat（%1）。舊版資料檔保留為 "
                           "%2，下次啟動時會完成這一步。")
                .arg(error, kept));
    }

    void putCopy()
    {
        const QString error = renameDurably(m_dir, WritingName, DataFileName);
        if (!error.isEmpty())
            throw ConversionFailure(
                QStringLiteral("無法把新的資料檔更名為 CDB.dat（%1）。").arg(error));
    }

    // Removes what this run made; the old file and anything else are never touched.
    void cleanUp()
    {
        if (m_madeTemp)
            removeDatabaseFile(path(WritingName));
        if (m_madeVerified)
            removeDatabaseFile(path(VerifiedName));
    }

    Mode m_mode;
    QString m_source;
    QString m_dir;
    Steps m_steps;
    bool m_madeTemp = false;
    bool m_madeVerified = false;
};

} // namespace

void setWrittenHook(WrittenHook hook)
{
    writtenHook = std::move(hook);
}

QString copyTargetRefusal(const QString &dataDir)
{
    const QDir dir(dataDir);
    const QString shown = QDir::toNativeSeparators(dir.path());
    if (QFileInfo::exists(dir.filePath(DataFileName)))
        return QStringLiteral("資料夾 %1 已有資料檔 CDB.dat，轉換不會覆寫它；"
                              "請指定一個沒有帳本的資料夾。")
            .arg(shown);
    if (QFileInfo::exists(dir.filePath(VerifiedName)))
        return QStringLiteral("資料夾 %1 有上次轉換好、還沒改名為 CDB.dat 的帳本 %2，"
                              "轉換不會覆寫它；本程式下次用這個資料夾啟動時會把它改名完成。"
                              "請指定一個沒有帳本的資料夾。")
            .arg(shown, VerifiedName);
    const QString kept = latestKeptName(dataDir);
    if (!kept.isEmpty())
        return QStringLiteral("資料夾 %1 有上次轉換保留的舊版資料檔 %2，這裡的帳本已轉換過；"
                              "請指定一個沒有帳本的資料夾。")
            .arg(shown, kept);
    return {};
}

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

Result convertInPlace(const QString &dataDir, const Progress &progress)
{
    return Conversion(Mode::InPlace, QDir(dataDir).filePath(DataFileName), dataDir, progress).run();
}

Result convertCopy(const QString &sourcePath, const QString &dataDir, const Progress &progress)
{
    return Conversion(Mode::Copy, sourcePath, dataDir, progress).run();
}

QString finishInterrupted(const QString &dataDir)
{
    const QDir dir(dataDir);
    // A file still being written was never checked: whatever it holds, the old file is whole.
    if (QFileInfo::exists(dir.filePath(WritingName)))
        removeDatabaseFile(dir.filePath(WritingName));

    if (QFileInfo::exists(dir.filePath(DataFileName))
        || !QFileInfo::exists(dir.filePath(VerifiedName)))
        return {};
    // The name is given only after the check passed, so the file is sound whether or not the
    // old file is still beside it (it may have been moved away by hand).
    const QString kept = latestKeptName(dataDir);
    const QString keptNote
        = kept.isEmpty() ? QString() : QStringLiteral("舊版資料檔保留為 %1，").arg(kept);
    const QString error = renameDurably(dataDir, VerifiedName, DataFileName);
    if (!error.isEmpty())
        throw DbError(
            QStringLiteral("上次轉換舊版資料檔時程式在最後一步中斷，現在仍無法完成（%1）。"
                           "%2轉換好的新資料檔是 %3；程式不會另建空白的資料檔。")
                .arg(error, keptNote, VerifiedName));
    QString note = QStringLiteral("上次轉換舊版資料檔時程式在最後一步中斷，現已完成：轉換並核對過的"
                                  "新資料檔已就位");
    if (!kept.isEmpty())
        note += QStringLiteral("，舊版資料檔保留為 %1").arg(kept);
    return note + QStringLiteral("。");
}

} // namespace JetConversion
