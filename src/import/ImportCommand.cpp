/*
 * Runs a file import from the command line against a data directory and returns a process exit
 * status. It checks that the directory holds CDB.dat and takes the instance lock so no windowed
 * run works on the same data. It then finds the ledger, checks its password, and reads the file,
 * settling a statement's column mapping and missing year with guesses and terminal answers. Any
 * unreadable line stops everything; otherwise an ImportPreview with fallback categories writes the
 * new rows, and the rows left out are listed on out. When entries were written, an automatic
 * backup follows; each failure returns 1 with the reason on err.
 */
#include "import/ImportCommand.h"

#include "app/InstanceLock.h"
#include "import/ImportPreview.h"
#include "ledgers/LedgerDirectory.h"
#include "store/AutoBackup.h"
#include "store/Database.h"
#include "store/LedgerOps.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace ImportCommand {

namespace {

// The line number fills %1; the two-argument arg then fills %2 with the date and %3 with the
// description (or （無說明）), and the last arg puts the amount in %4.
QString describe(const PreviewRow &row)
{
    return QStringLiteral("第 %1 行 %2 %3 %4")
        .arg(row.source.line)
        .arg(row.source.date.toString(QStringLiteral("yyyy/MM/dd")),
            row.source.description.isEmpty() ? QStringLiteral("（無說明）")
                                             : row.source.description)
        .arg(row.source.amount);
}

// Returns false only when a password file is named and cannot be opened; the terminal path always
// succeeds.
bool readPassword(const Options &options, QTextStream &in, QTextStream &err, QString &password)
{
    if (!options.passwordFile.isEmpty()) {
        QFile file(options.passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            err << QStringLiteral("無法讀取密碼檔 %1。")
                       .arg(QDir::toNativeSeparators(options.passwordFile))
                << Qt::endl;
            return false;
        }
        // Only the first line of the file counts, with its line-break characters removed, so a
        // file ending in a newline still matches.
        password = QString::fromUtf8(file.readLine())
                       .remove(QLatin1Char('\n'))
                       .remove(QLatin1Char('\r'));
        return true;
    }
    // The question goes to err, as the year question does, and the answer is read from in.
    err << QStringLiteral("請輸入帳本「%1」的密碼：").arg(options.ledger) << Qt::flush;
    password = in.readLine();
    return true;
}

} // namespace

int run(const Options &options, QTextStream &in, QTextStream &out, QTextStream &err)
{
    const QDir data(QDir::cleanPath(options.dataDir));
    const QString shownDir = QDir::toNativeSeparators(data.path());
    // Checked before the lock is taken, so a wrong directory gets this message rather than a lock
    // result.
    if (!QFile::exists(data.filePath(QStringLiteral("CDB.dat")))) {
        err << QStringLiteral("資料目錄 %1 沒有帳本資料（CDB.dat）。").arg(shownDir) << Qt::endl;
        return 1;
    }
    // Held until the end of run; another running program holding it stops the import before
    // anything is read.
    InstanceLock lock(data.path());
    switch (lock.acquire()) {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::HeldByAnother:
        err << QStringLiteral("資料目錄 %1 正由執行中的青禾理財簿使用，請先結束程式再匯入。")
                   .arg(shownDir)
            << Qt::endl;
        return 1;
    case InstanceLock::Result::Failed:
        err << lock.failureText() << Qt::endl;
        return 1;
    }

    LedgerDirectory directory(data.filePath(QStringLiteral("UserInfo")));
    const LedgerLookup found = directory.FindLedger(options.ledger);
    if (!found.found) {
        err << QStringLiteral("沒有名為「%1」的帳本。").arg(options.ledger) << Qt::endl;
        return 1;
    }
    // A ledger with an empty password asks nothing.
    if (!found.passwordEmpty) {
        QString password;
        if (!readPassword(options, in, err, password))
            return 1;
        if (!directory.CheckLedgerPassword(options.ledger, password).matches) {
            err << QStringLiteral("密碼錯誤，沒有匯入。") << Qt::endl;
            return 1;
        }
    }

    Database db(data.filePath(QStringLiteral("CDB.dat")));
    ImportSummary done;
    try {
        // Uses a mapping kept from an earlier windowed import of the same statement header when a
        // complete one exists.
        ImportFileContent content = readWithKeptMapping(db, options.file);
        if (content.kind == SourceKind::Statement && content.needsMapping) {
            // An amount column was found but its sign rule is unknown: a statement that looks like
            // a card statement treats positive amounts as spending.
            ColumnMapping guess = content.layout.proposed;
            if (guess.amount >= 0 && !guess.positiveIsSpending)
                guess.positiveIsSpending = content.layout.looksLikeCard;
            // Without a complete guess nothing is written; only the windowed import makes a
            // mapping that gets kept.
            if (!guess.complete()) {
                err << QStringLiteral("認不出這份對帳單的日期與金額欄位。請先在程式的視窗中匯入一次"
                                      "並指定欄位，之後同一種對帳單即可用命令列匯入。")
                    << Qt::endl;
                return 1;
            }
            out << (*guess.positiveIsSpending
                    ? QStringLiteral("金額欄的正數當作支出（信用卡帳單）。")
                    : QStringLiteral("金額欄的負數當作支出（銀行對帳單）。"))
                << Qt::endl;
            // Reread with the guessed mapping and no year; the guess is not stored, so a later run
            // guesses again.
            content = readWithKeptMapping(db, options.file, { guess, {} });
        }
        if (content.needsYear) {
            err << QStringLiteral("對帳單的日期只有月/日，請輸入最後一筆交易的年份（西元）：")
                << Qt::flush;
            bool ok = false;
            // Anything that is not a whole number from 1912 to 9999 ends the run with nothing
            // written.
            const int year = in.readLine().trimmed().toInt(&ok);
            if (!ok || year < 1912 || year > 9999) {
                err << QStringLiteral("沒有年份，沒有匯入。") << Qt::endl;
                return 1;
            }
            StatementAnswers answers;
            answers.year = year;
            // The reread must carry a mapping again, or a statement that needed one would lose it;
            // the same guess is rebuilt.
            if (content.needsMapping || content.layout.proposed.amount >= 0) {
                ColumnMapping guess = content.layout.proposed;
                if (guess.amount >= 0 && !guess.positiveIsSpending)
                    guess.positiveIsSpending = content.layout.looksLikeCard;
                answers.mapping = guess;
            }
            content = readWithKeptMapping(db, options.file, answers);
        }
        // All or nothing: one bad line means nothing is written.
        if (!content.problems.isEmpty()) {
            for (const LineProblem &p : content.problems)
                err << QStringLiteral("第 %1 行：%2").arg(p.line).arg(p.reason) << Qt::endl;
            err << QStringLiteral("檔案有無法讀取的行，沒有匯入任何資料。") << Qt::endl;
            return 1;
        }

        ImportPreview preview(db, options.ledger, content);
        // Expense fallback first, then income; each call touches only rows of its own kind that
        // have no learned or chosen category.
        preview.setFallbackCategory(mostUsedCategory(db, options.ledger, false));
        preview.setFallbackCategory(mostUsedCategory(db, options.ledger, true));
        // Names the books already carry are booked as they are; the command adds no category.
        done = preview.write(false);
        out << done.text() << Qt::endl;
        // New rows were written and are not listed; every other state tells why a row was left
        // out.
        for (const PreviewRow &row : preview.rows()) {
            switch (row.state) {
            case PreviewState::AlreadyImported:
                out << QStringLiteral("略過已匯入：") << describe(row) << Qt::endl;
                break;
            case PreviewState::PossibleDuplicate:
                out << QStringLiteral("略過可能重複：") << describe(row) << QStringLiteral("（")
                    << row.duplicateNote << QStringLiteral("）") << Qt::endl;
                break;
            case PreviewState::Voided:
                out << QStringLiteral("略過作廢：") << describe(row) << Qt::endl;
                break;
            case PreviewState::VoidedAfterImport:
                out << QStringLiteral("作廢（先前已匯入，帳目未刪除，可在視窗中匯入時刪除）：")
                    << describe(row) << Qt::endl;
                break;
            case PreviewState::RememberedSkip:
                out << QStringLiteral("略過不記帳的項目：") << describe(row) << Qt::endl;
                break;
            case PreviewState::New:
                break;
            }
        }
    } catch (const ImportError &e) {
        err << e.message() << Qt::endl;
        return 1;
    } catch (const DbError &e) {
        err << e.message() << Qt::endl;
        err << QStringLiteral("沒有匯入任何資料。") << Qt::endl;
        return 1;
    }
    db.close();

    // As a windowed run that changed the books does, the run ends with the automatic copy.
    if (done.incomeCount + done.expenseCount > 0) {
        AutoBackup backup(data.path());
        const AutoBackup::Result result = backup.run(QDateTime::currentDateTime());
        // A backup that was not made is reported, but the import still ends with status 0.
        if (result.outcome != AutoBackup::Result::Outcome::Made)
            err << result.message << Qt::endl;
    }
    lock.release();
    return 0;
}

} // namespace ImportCommand
