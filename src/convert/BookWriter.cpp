/*
 * Writes a converted ledger file and reads its figures back per owner. createTables uses a private
 * read-write connection to create only the tables and set the schema version. writeBooks reopens
 * the file through Database and, in one transaction, adds the template when the plan asks for it,
 * copies the rows, rebuilds the day totals from the entries and builds the indexes. checkNewFile
 * reopens the file read-only and gathers counts and sums into the same Figures shape that
 * expectedFigures predicts, so the two can be compared.
 */
#include "convert/BookWriter.h"

#include "convert/ConversionFailure.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Shared by every Connection so each one gets its own connection name; the atomic fetch-and-add
// hands out distinct numbers.
QAtomicInt connectionCounter;
// tick fires at rows 1000, 2000 and so on; a write of 999 rows never calls it.
constexpr qint64 TickEvery = 1000;

// A connection of its own to the new file, for creating its tables and for checking it.
class Connection
{
public:
    Connection(const QString &path, bool readOnly)
        : m_name(QStringLiteral("qinghe-convert-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            fail(db.lastError());
    }
    // database(m_name, false) fetches the handle without reopening it, so the connection can be
    // closed before it is unregistered.
    ~Connection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlQuery exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.setForwardOnly(true);
        if (!query.exec(sql))
            fail(query.lastError());
        return query;
    }

private:
    [[noreturn]] static void fail(const QSqlError &error)
    {
        const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        // Masking to the low byte turns an extended SQLite result code into its primary code, so a
        // full disk is recognised in any of its extended forms.
        if ((error.nativeErrorCode().toInt() & 0xff) == 13) // SQLITE_FULL
            throw ConversionFailure(QStringLiteral("磁碟空間不足，無法寫入新的資料檔。"));
        throw ConversionFailure(QStringLiteral("無法寫入新的資料檔：%1").arg(text));
    }
    QString m_name;
};

// The tables alone, version set: the indexes are built after the rows are in (faster, and
// the same indexes as every other file of ours).
void createTables(const QString &path)
{
    // BEGIN and COMMIT make the table creations and the version stamp one write. The connection is
    // gone before writeBooks opens the file again through Database.
    Connection db(path, false);
    db.exec(QStringLiteral("BEGIN"));
    for (const QString &statement : Schema::createStatements()) {
        if (statement.startsWith(QLatin1String("CREATE TABLE")))
            db.exec(statement);
    }
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(Database::SchemaVersion));
    db.exec(QStringLiteral("COMMIT"));
}

// Runs inside writeBooks's transaction. It deletes every template setting whose code the old file
// also sets for the template owner, so the old row inserted later from plan.settings takes that
// code without a clash. settingCodes lists the codes left afterwards.
WrittenTemplate insertTemplate(Database &db, const OldBooks &books)
{
    WrittenTemplate t;
    t.inserted = true;
    Schema::insertTemplate(db);
    t.categories = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 帳目分類 WHERE 帳目擁有者 = ?"),
                         { Schema::TemplateOwner })
                       .toLongLong();
    // The old file's own DEFAULT settings stand over the template's.
    for (const OldSetting &s : books.settings) {
        if (s.ledger == Schema::TemplateOwner)
            db.exec(QStringLiteral("DELETE FROM 參數設定 WHERE 使用者 = ? AND 代碼 = ?"),
                { s.ledger, s.code });
    }
    QSqlQuery codes = db.exec(
        QStringLiteral("SELECT 代碼 FROM 參數設定 WHERE 使用者 = ?"), { Schema::TemplateOwner });
    while (codes.next())
        t.settingCodes << codes.value(0).toString();
    return t;
}

} // namespace

WrittenTemplate writeBooks(
    const QString &path, const OldBooks &books, const ConversionPlan &plan, const RowTick &tick)
{
    createTables(path);
    Database db(path);
    WrittenTemplate written;
    qint64 rows = 0;
    // One counter covers entries, categories and settings, so the ticks count across all three
    // tables; the day totals and indexes are not counted.
    auto counted = [&] {
        if (++rows % TickEvery == 0 && tick)
            tick(rows);
    };
    {
        Transaction tx(db);
        // The template goes in before the old settings are inserted, because insertTemplate clears
        // the template codes those settings reuse.
        if (plan.templateMissing)
            written = insertTemplate(db, books);

        QSqlQuery entry
            = db.prepare(QStringLiteral("INSERT INTO 單日記帳本 (日期, 使用者, 帳目類型, 帳目屬性, "
                                        "帳目名稱, 金額, 說明, 定期, 序列號) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const OldEntry &e : books.entries) {
            db.run(entry,
                { e.day, e.ledger, e.income, e.mainNumber, e.name, e.amount, e.note, e.period,
                    e.serial });
            counted();
        }
        QSqlQuery category
            = db.prepare(QStringLiteral("INSERT INTO 帳目分類 (帳目類別, 帳目屬性, "
                                        "帳目名稱, 帳目順序, 帳目擁有者) VALUES (?, ?, ?, ?, ?)"));
        for (const OldCategory &c : books.categories) {
            // Dropped roll-back copies are skipped here, and expectedFigures skips the same
            // owners, so the figures still agree.
            if (plan.droppedOwners.contains(c.owner))
                continue;
            db.run(category, { c.kind, c.mainNumber, c.name, c.order, c.owner });
            counted();
        }
        QSqlQuery setting = db.prepare(
            QStringLiteral("INSERT INTO 參數設定 (代碼, 設定值, 使用者) VALUES (?, ?, ?)"));
        for (const OldSetting &s : plan.settings) {
            db.run(setting, { s.code, s.value, s.ledger });
            counted();
        }
        // The day totals by the program's rule: one row per ledger and day with entries
        // (a day of 0-amount entries included), holding the day's income and expense sums.
        db.exec(QStringLiteral(
            "INSERT INTO 記帳本 (日期, 使用者, 收入小計, 支出小計) "
            "SELECT 日期, 使用者, COALESCE(SUM(CASE WHEN 帳目類型 = 1 THEN 金額 END), 0), "
            "COALESCE(SUM(CASE WHEN 帳目類型 = 0 THEN 金額 END), 0) "
            "FROM 單日記帳本 GROUP BY 日期, 使用者 ORDER BY 使用者, 日期"));
        // Indexes are built after every row is in, inside the same transaction.
        Schema::ensureIndexes(db);
        tx.commit();
    }
    db.close();
    return written;
}

NewFileCheck checkNewFile(const QString &path)
{
    NewFileCheck check;
    Connection db(path, true);
    QSqlQuery integrity = db.exec(QStringLiteral("PRAGMA integrity_check"));
    // An empty result leaves integrity empty, and that fails the "ok" test as well; on any failed
    // check no figures are gathered.
    check.integrity = integrity.next() ? integrity.value(0).toString() : QString();
    if (check.integrity != QLatin1String("ok"))
        return check;

    QSqlQuery entries = db.exec(QStringLiteral(
        "SELECT 使用者, COUNT(*), COALESCE(SUM(CASE WHEN 帳目類型 = 1 THEN 金額 END), 0), "
        "COALESCE(SUM(CASE WHEN 帳目類型 = 0 THEN 金額 END), 0), MIN(日期), MAX(日期) "
        "FROM 單日記帳本 GROUP BY 使用者"));
    while (entries.next()) {
        // operator[] creates an owner on first sight. An owner that has only day totals,
        // categories or settings still appears, with zero in the fields no query filled.
        LedgerFigures &f = check.figures[entries.value(0).toString()];
        f.entries = entries.value(1).toLongLong();
        f.income = entries.value(2).toLongLong();
        f.expense = entries.value(3).toLongLong();
        f.firstDay = entries.value(4).toString();
        f.lastDay = entries.value(5).toString();
    }
    QSqlQuery days
        = db.exec(QStringLiteral("SELECT 使用者, COUNT(*), COALESCE(SUM(收入小計), 0), "
                                 "COALESCE(SUM(支出小計), 0) FROM 記帳本 GROUP BY 使用者"));
    while (days.next()) {
        LedgerFigures &f = check.figures[days.value(0).toString()];
        f.days = days.value(1).toLongLong();
        f.dayIncome = days.value(2).toLongLong();
        f.dayExpense = days.value(3).toLongLong();
    }
    QSqlQuery categories
        = db.exec(QStringLiteral("SELECT 帳目擁有者, COUNT(*) FROM 帳目分類 GROUP BY 帳目擁有者"));
    while (categories.next())
        check.figures[categories.value(0).toString()].categories = categories.value(1).toLongLong();
    QSqlQuery settings
        = db.exec(QStringLiteral("SELECT 使用者, COUNT(*) FROM 參數設定 GROUP BY 使用者"));
    while (settings.next())
        check.figures[settings.value(0).toString()].settings = settings.value(1).toLongLong();
    return check;
}
