/*
 * Checks Database against real SQLite files in a temporary folder: creating a missing file with
 * its template rows and schema version, refusing foreign or broken files without changing a byte,
 * upgrading older layouts, nested transactions, engine error messages, bound parameters and
 * reopening. Each test makes its own TempDataDir, so no file carries over between cases. Older or
 * foreign files are written first through raw QSqlDatabase connections under their own names, and
 * each connection is removed before a Database opens the file. Several tests query without calling
 * open() first; the last test shows a query opening a closed Database again.
 */
#include "store/Database.h"
#include "store/Schema.h"
#include "support/TestProgram.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// SHA-256 of the whole file, taken before and after a refused open, so that equal hashes show the
// file kept every byte.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}
} // namespace

TEST(Database, MissingFileIsCreatedWithTablesInTheirColumnOrder)
{
    TempDataDir dir;
    Database db(dir.file("CDB.dat"));
    db.open();
    EXPECT_EQ(column(db, "SELECT name FROM pragma_table_info('單日記帳本')"),
        QStringList({ "日期", "使用者", "帳目類型", "帳目屬性", "帳目名稱", "金額", "說明", "定期",
            "序列號", "編號" }));
    EXPECT_EQ(column(db, "SELECT name FROM pragma_table_info('記帳本')"),
        QStringList({ "日期", "使用者", "收入小計", "支出小計", "編號" }));
    EXPECT_EQ(column(db, "SELECT name FROM pragma_table_info('帳目分類')"),
        QStringList({ "帳目類別", "帳目屬性", "帳目名稱", "帳目順序", "帳目擁有者", "編號" }));
    EXPECT_EQ(column(db, "SELECT name FROM pragma_table_info('參數設定')"),
        QStringList({ "代碼", "設定值", "使用者", "編號" }));
    EXPECT_EQ(db.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
}

// Rows owned by DEFAULT are the template, and a 帳目順序 that is a multiple of 100 marks a main
// category. Income mains carry 帳目屬性 1 to 4 with orders 100 to 400, and the expense main 進貨 at 200
// heads its subcategories 201 to 203 under the same 帳目屬性 '2'.
TEST(Database, TemplateHoldsTheFixedMainCategoriesWithTheirCodes)
{
    TempDataDir dir;
    Database db(dir.file("CDB.dat"));
    EXPECT_EQ(column(db,
                  "SELECT 帳目名稱 || ':' || 帳目屬性 || ':' || 帳目順序 FROM 帳目分類 "
                  "WHERE 帳目擁有者='DEFAULT' AND 帳目類別='1' AND 帳目順序 % 100 = 0 "
                  "ORDER BY 帳目順序"),
        QStringList({ "商品銷售:1:100", "投資:2:200", "其他:3:300", "個人收入:4:400" }));
    EXPECT_EQ(column(db,
                  "SELECT 帳目名稱 FROM 帳目分類 WHERE 帳目擁有者='DEFAULT' AND 帳目類別='0' "
                  "AND 帳目順序 % 100 = 0 ORDER BY 帳目順序"),
        QStringList({ "個人花費", "進貨", "管銷", "稅捐規費", "其他支出", "無花費" }));
    EXPECT_EQ(column(db,
                  "SELECT 帳目名稱 || ':' || 帳目順序 FROM 帳目分類 WHERE 帳目擁有者='DEFAULT' "
                  "AND 帳目類別='0' AND 帳目屬性='2' ORDER BY 帳目順序"),
        QStringList({ "進貨:200", "商品進貨:201", "原料:202", "包材:203" }));
    // Only income 1 and expense 1-3 have subcategories.
    EXPECT_EQ(column(db,
                  "SELECT DISTINCT 帳目類別 || 帳目屬性 FROM 帳目分類 WHERE 帳目擁有者='DEFAULT' "
                  "AND 帳目順序 % 100 <> 0 ORDER BY 1"),
        QStringList({ "01", "02", "03", "11" }));
    EXPECT_EQ(column(db,
                  "SELECT 設定值 FROM 參數設定 WHERE 代碼='預設單日記帳畫面' AND 使用者='DEFAULT'"),
        QStringList({ "0" }));
}

// Three inputs that open() must refuse: plain text, a zero-byte file, and a file holding only the
// 16-byte SQLite magic plus 84 filler bytes, a 100-byte header with no pages after it. A zero-byte
// file is refused rather than treated as missing.
TEST(Database, FilesThatAreNotOursAreRefusedAndLeftUntouched)
{
    struct Case
    {
        const char *what;
        QByteArray content;
    };
    // The length is needed because the magic ends in a NUL byte; without it the array would stop
    // before that byte and hold 15 bytes.
    QByteArray sqliteHeaderOnly("SQLite format 3\0", 16);
    sqliteHeaderOnly += QByteArray(84, '\x01');
    const Case cases[] = {
        { "text", QByteArray("這不是資料庫\nhello") },
        { "empty", QByteArray() },
        { "truncated", sqliteHeaderOnly },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDataDir dir;
        const QString path = dir.file("CDB.dat");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        const QByteArray before = fileHash(path);
        Database db(path);
        // Reaching FAIL() means the file was accepted. The error message must name the path so
        // that the user can tell which file was refused.
        try {
            db.open();
            FAIL() << "opened";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
        EXPECT_EQ(fileHash(path), before);
    }
}

// A first creation that fails part-way (a full disk) leaves no file behind that would be
// refused at every later start; the next start creates it whole.
TEST(Database, AFailedFirstCreationLeavesNoFileAndTheNextStartCreatesIt)
{
    TempDataDir dir;
    const QString path = dir.file("CDB.dat");
    {
        Database db(path);
        // Throwing from the hook when the template INSERT comes up makes creation fail after the
        // tables exist. The test then shows that the half-made file is not kept.
        db.setStatementHook([](const QString &sql) {
            if (sql.contains("INSERT INTO 帳目分類"))
                throw DbError("database or disk is full");
        });
        EXPECT_THROW(db.open(), DbError);
        EXPECT_FALSE(db.isOpen());
    }
    // After db is destroyed, the folder must hold no file at all, so a later start does not meet a
    // file it would refuse.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    Database db(path);
    db.open();
    EXPECT_GT(db.scalar("SELECT COUNT(*) FROM 帳目分類 WHERE 帳目擁有者 = 'DEFAULT'").toInt(), 0);
    // Only CDB.dat remains after a successful creation, with no side file next to it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({ "CDB.dat" }));
}

TEST(Database, DatabaseWithoutOurTablesIsRefusedAndLeftUntouched)
{
    TempDataDir dir;
    const QString path = dir.file("CDB.dat");
    {
        Database other(dir.file("seed.dat"));
        other.open();
    }
    {
        // Another program's SQLite file: valid, but none of our tables.
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "raw");
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        QSqlQuery(raw).exec("CREATE TABLE notes (x TEXT)");
        raw.close();
    }
    // removeDatabase needs the named connection closed and its QSqlDatabase copies gone, which is
    // why the block above ends first.
    QSqlDatabase::removeDatabase("raw");
    const QByteArray before = fileHash(path);
    Database db(path);
    EXPECT_THROW(db.open(), DbError);
    EXPECT_EQ(fileHash(path), before);
}

// The old 單日記帳本 has no 定期. The upgrade must insert it as the eighth column, before 序列號. Existing
// rows then read NULL there, and the serial moves from index 7 to index 8 while earlier columns
// keep their places.
TEST(Database, OldFileWithoutRecurringColumnGetsItInEighthPlace)
{
    TempDataDir dir;
    const QString path = dir.file("CDB.dat");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "old");
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        q.exec("CREATE TABLE 單日記帳本 (日期 TEXT, 使用者 TEXT, 帳目類型 INTEGER, 帳目屬性 TEXT, "
               "帳目名稱 TEXT, 金額 INTEGER, 說明 TEXT, 序列號 INTEGER)");
        q.exec("CREATE TABLE 記帳本 (日期 TEXT, 使用者 TEXT, 收入小計 INTEGER, 支出小計 INTEGER)");
        q.exec(
            "CREATE TABLE 帳目分類 (帳目類別 TEXT, 帳目屬性 TEXT, 帳目名稱 TEXT, 帳目順序 INTEGER, "
            "帳目擁有者 TEXT)");
        q.exec("CREATE TABLE 參數設定 (代碼 TEXT, 設定值 TEXT, 使用者 TEXT)");
        q.exec("INSERT INTO 單日記帳本 VALUES ('2008-03-05', 'A', 0, '1', '餐飲', 120, 'x', "
               "2008030501)");
        raw.close();
    }
    QSqlDatabase::removeDatabase("old");
    Database db(path);
    db.open();
    // at(7) is zero-based, so this is the eighth name.
    EXPECT_EQ(column(db, "SELECT name FROM pragma_table_info('單日記帳本')").at(7), "定期");
    QSqlQuery row = db.exec("SELECT * FROM 單日記帳本");
    ASSERT_TRUE(row.next());
    EXPECT_TRUE(row.value(7).isNull());
    EXPECT_EQ(row.value(8).toLongLong(), 2008030501);
    EXPECT_EQ(row.value(4).toString(), "餐飲");
}

// A version-4 file has no 編號 columns, and the upgrade must give each existing row its rowid as 編號.
// Deleting the 2008-03-06 row leaves rowid 2 unused, so the remaining rows come out as 1 and 3.
// quote(說明) shows that 'x' and the empty string survive as text.
TEST(Database, AnOlderFileGivesEveryRowItsRowidAsANumberNeverGivenAgain)
{
    TempDataDir dir;
    const QString path = dir.file("CDB.dat");
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "v4");
        raw.setDatabaseName(path);
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        for (const char *sql :
            { "CREATE TABLE 單日記帳本 (日期 TEXT NOT NULL, 使用者 TEXT NOT NULL, 帳目類型 "
              "INTEGER NOT NULL, 帳目屬性 TEXT, 帳目名稱 TEXT, 金額 INTEGER, 說明 TEXT, 定期 "
              "VARCHAR(1) NULL, 序列號 INTEGER)",
                "CREATE TABLE 記帳本 (日期 TEXT NOT NULL, 使用者 TEXT NOT NULL, 收入小計 INTEGER, "
                "支出小計 INTEGER)",
                "CREATE TABLE 帳目分類 (帳目類別 TEXT, 帳目屬性 TEXT, 帳目名稱 TEXT, 帳目順序 "
                "INTEGER, 帳目擁有者 TEXT)",
                "CREATE TABLE 參數設定 (代碼 TEXT, 設定值 TEXT, 使用者 TEXT)",
                "CREATE UNIQUE INDEX 記帳本_使用者_日期 ON 記帳本 (使用者, 日期)",
                "INSERT INTO 單日記帳本 VALUES ('2008-03-05', 'A', 0, '1', '餐飲', 120, 'x', '', "
                "2008030501)",
                "INSERT INTO 單日記帳本 VALUES ('2008-03-06', 'A', 1, '2', '投資', 5, NULL, '1', "
                "2008030601)",
                "INSERT INTO 單日記帳本 VALUES ('2008-03-07', 'A', 0, '1', '交通', 9, '', '', "
                "2008030701)",
                // A removed row leaves a gap that the numbers keep.
                "DELETE FROM 單日記帳本 WHERE 日期 = '2008-03-06'",
                "INSERT INTO 記帳本 VALUES ('2008-03-05', 'A', 0, 120)",
                "INSERT INTO 帳目分類 VALUES ('0', '1', '個人花費', 100, 'A')",
                "INSERT INTO 參數設定 VALUES ('預設單日記帳畫面', '1', 'A')",
                "PRAGMA user_version = 4" })
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
        raw.close();
    }
    QSqlDatabase::removeDatabase("v4");

    Database db(path);
    QList<std::pair<qint64, qint64>> steps;
    // Collects each (done, total) report; only the last is checked, and it must be 5 of 5.
    db.setUpgradeProgress([&](qint64 done, qint64 total) { steps << std::pair { done, total }; });
    db.open();
    EXPECT_EQ(db.scalar("PRAGMA user_version").toInt(), Database::SchemaVersion);
    EXPECT_EQ(steps.last(), std::pair(qint64(5), qint64(5)));
    EXPECT_EQ(
        column(db,
            "SELECT 編號 || '|' || 日期 || '|' || 帳目名稱 || '|' || quote(說明) FROM 單日記帳本"),
        QStringList({ "1|2008-03-05|餐飲|'x'", "3|2008-03-07|交通|''" }));
    EXPECT_EQ(column(db, "SELECT 編號 || '|' || 支出小計 FROM 記帳本"), QStringList({ "1|120" }));
    EXPECT_EQ(
        column(db, "SELECT 編號 || '|' || 帳目名稱 FROM 帳目分類"), QStringList({ "1|個人花費" }));
    EXPECT_EQ(column(db, "SELECT 編號 || '|' || 設定值 FROM 參數設定"), QStringList({ "1|1" }));
    // The indexes are back, the unique one of the day totals too.
    EXPECT_THROW(db.exec("INSERT INTO 記帳本 (日期, 使用者, 收入小計, 支出小計) VALUES "
                         "('2008-03-05', 'A', 0, 0)"),
        DbError);
    const QStringList indexes = column(db, "SELECT name FROM sqlite_master WHERE type = 'index'");
    for (const char *name : { "單日記帳本_使用者_日期", "記帳本_使用者_日期", "帳目分類_擁有者",
             "參數設定_使用者_代碼", "帳目分類_屬性", "單日記帳本_使用者_定期", "歷程_使用者" })
        EXPECT_TRUE(indexes.contains(QString::fromUtf8(name))) << name;
    // A number once given is not given again, also after the newest row went.
    db.exec("DELETE FROM 單日記帳本 WHERE 編號 = 3");
    db.exec("INSERT INTO 單日記帳本 (日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, 定期, "
            "序列號) VALUES ('2008-03-08', 'A', 0, '1', '餐飲', 1, '', '', 2008030801)");
    // The rows were 1 and 3; after 3 is deleted MAX is 1, yet the new row gets 4.
    EXPECT_EQ(db.scalar("SELECT MAX(編號) FROM 單日記帳本").toInt(), 4);
}

// Transactions nest. The inner commit only ends the inner level, and the exception that leaves the
// outer scope undoes both inserts. transactionDepth must be back at 0 afterwards.
TEST(Database, TransactionRollsBackWhenLeftByAnException)
{
    TempDataDir dir;
    Database db(dir.file("CDB.dat"));
    const auto count = [&] { return db.scalar("SELECT COUNT(*) FROM 參數設定").toInt(); };
    const int before = count();
    try {
        Transaction tx(db);
        db.exec("INSERT INTO 參數設定 (代碼, 設定值, 使用者) VALUES ('a', 'b', 'c')");
        {
            Transaction inner(db);
            db.exec("INSERT INTO 參數設定 (代碼, 設定值, 使用者) VALUES ('d', 'e', 'f')");
            inner.commit();
        }
        throw DbError("boom");
    } catch (const DbError &) { }
    EXPECT_EQ(count(), before);
    EXPECT_EQ(db.transactionDepth(), 0);

    // An inner failure that the outer action survives undoes only the inner part.
    {
        Transaction tx(db);
        db.exec("INSERT INTO 參數設定 (代碼, 設定值, 使用者) VALUES ('a', 'b', 'c')");
        try {
            // This Transaction is destroyed uncommitted while the exception unwinds, undoing only
            // the 'd' row. The outer commit then keeps 'a', so the count rises by exactly one.
            Transaction inner(db);
            db.exec("INSERT INTO 參數設定 (代碼, 設定值, 使用者) VALUES ('d', 'e', 'f')");
            throw DbError("inner");
        } catch (const DbError &) { }
        tx.commit();
    }
    EXPECT_EQ(count(), before + 1);
}

// The DbError must carry SQLite's own text, checked here by its "no such table" phrase.
TEST(Database, FailingStatementCarriesTheEngineMessage)
{
    TempDataDir dir;
    Database db(dir.file("CDB.dat"));
    try {
        db.exec("SELECT * FROM 沒有這個表");
        FAIL();
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains("no such table")) << e.message().toStdString();
    }
}

// The string holds quotes, a statement separator and a comment marker. Bound through '?', it is
// stored verbatim and read back equal, and 記帳本 must still exist afterwards.
TEST(Database, ValuesAreBoundNeverPasted)
{
    TempDataDir dir;
    Database db(dir.file("CDB.dat"));
    const QString hostile = "O'Brien'; DROP TABLE 記帳本; --";
    db.exec("INSERT INTO 參數設定 (代碼, 設定值, 使用者) VALUES (?, ?, ?)",
        { "code", hostile, hostile });
    EXPECT_EQ(
        db.scalar("SELECT 設定值 FROM 參數設定 WHERE 使用者 = ?", { hostile }).toString(), hostile);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='記帳本'").toInt(), 1);
}

// After close(), the next query opens the file again and finds the row written earlier, so
// isOpen() becomes true.
TEST(Database, ClosesAndReopens)
{
    TempDataDir dir;
    Database db(dir.file("CDB.dat"));
    db.exec("INSERT INTO 參數設定 (代碼, 設定值, 使用者) VALUES ('k', 'v', 'u')");
    db.close();
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(db.scalar("SELECT 設定值 FROM 參數設定 WHERE 代碼='k'").toString(), "v");
    EXPECT_TRUE(db.isOpen());
}
