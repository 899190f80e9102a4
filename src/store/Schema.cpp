#include "store/Schema.h"

#include "store/Database.h"

#include <QSqlRecord>

#include <algorithm>

namespace {
const QString EntriesTable = QStringLiteral(
    "CREATE TABLE 單日記帳本 (日期 TEXT NOT NULL, 使用者 TEXT NOT NULL, 帳目類型 INTEGER NOT NULL, "
    "帳目屬性 TEXT, 帳目名稱 TEXT, 金額 INTEGER, 說明 TEXT, 定期 VARCHAR(1) NULL, 序列號 INTEGER, "
    "編號 INTEGER PRIMARY KEY AUTOINCREMENT)");

const QString DayTotalsTable
    = QStringLiteral("CREATE TABLE 記帳本 (日期 TEXT NOT NULL, 使用者 TEXT NOT NULL, "
                     "收入小計 INTEGER, 支出小計 INTEGER, 編號 INTEGER PRIMARY KEY AUTOINCREMENT)");
const QString CategoriesTable
    = QStringLiteral("CREATE TABLE 帳目分類 (帳目類別 TEXT, 帳目屬性 TEXT, 帳目名稱 TEXT, "
                     "帳目順序 INTEGER, 帳目擁有者 TEXT, 編號 INTEGER PRIMARY KEY AUTOINCREMENT)");
const QString SettingsTable
    = QStringLiteral("CREATE TABLE 參數設定 (代碼 TEXT, 設定值 TEXT, 使用者 TEXT, "
                     "編號 INTEGER PRIMARY KEY AUTOINCREMENT)");

const QString HistoryTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS 歷程 (編號 INTEGER PRIMARY KEY AUTOINCREMENT, "
    "使用者 TEXT NOT NULL, 時間 TEXT NOT NULL, 說明 TEXT NOT NULL, 復原提問 TEXT NOT NULL, "
    "已復原 INTEGER NOT NULL, 大小 INTEGER NOT NULL, 變更 BLOB NOT NULL)");

QStringList columnsOf(Database &db, const QString &table)
{
    QStringList columns;
    // Table names are our own fixed identifiers, never user input.
    QSqlQuery info = db.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.next())
        columns << info.value(1).toString();
    info.finish();
    return columns;
}

QStringList indexStatements()
{
    return {
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS 單日記帳本_使用者_日期 ON 單日記帳本 (使用者, 日期)"),
        QStringLiteral(
            "CREATE UNIQUE INDEX IF NOT EXISTS 記帳本_使用者_日期 ON 記帳本 (使用者, 日期)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 帳目分類_擁有者 ON 帳目分類 "
                       "(帳目擁有者, 帳目類別, 帳目順序)"),
        QStringLiteral(
            "CREATE UNIQUE INDEX IF NOT EXISTS 參數設定_使用者_代碼 ON 參數設定 (使用者, 代碼)"),
        // An entry's main category is looked up among the category rows of its number, so
        // the day's list does not read every ledger's categories for each entry.
        QStringLiteral("CREATE INDEX IF NOT EXISTS 帳目分類_屬性 ON 帳目分類 (帳目屬性)"),
        // The fixed-items list reads only the recurring entries; without this it would read
        // every entry the ledger ever had.
        QStringLiteral("CREATE INDEX IF NOT EXISTS 單日記帳本_使用者_定期 ON 單日記帳本 "
                       "(使用者, 定期) WHERE 定期 <> ''"),
        // The next step to undo or redo of a ledger is its newest or oldest of one state.
        QStringLiteral("CREATE INDEX IF NOT EXISTS 歷程_使用者 ON 歷程 (使用者, 已復原, 編號)"),
    };
}

struct MainCategory
{
    const char *name;
    QStringList subcategories;
};

void insertKind(Database &db, const QString &kind, const QList<MainCategory> &mains)
{
    const QString sql = QStringLiteral("INSERT INTO 帳目分類 (帳目類別, 帳目屬性, 帳目名稱, "
                                       "帳目順序, 帳目擁有者) VALUES (?, ?, ?, ?, ?)");
    for (int i = 0; i < mains.size(); ++i) {
        const int n = i + 1;
        db.exec(sql,
            { kind, QString::number(n), QString::fromUtf8(mains[i].name), n * 100,
                Schema::TemplateOwner });
        for (int p = 0; p < mains[i].subcategories.size(); ++p)
            db.exec(sql,
                { kind, QString::number(n), mains[i].subcategories[p], n * 100 + p + 1,
                    Schema::TemplateOwner });
    }
}
} // namespace

namespace Schema {

QString mainCategoryCondition(const QString &alias)
{
    const QString t = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return t + QStringLiteral("帳目順序 % 100 = 0 AND ") + t + QStringLiteral("帳目屬性 = substr(")
        + t + QStringLiteral("帳目順序, 1, 1)");
}

QStringList tableNames()
{
    return { QStringLiteral("單日記帳本"), QStringLiteral("記帳本"), QStringLiteral("帳目分類"),
        QStringLiteral("參數設定") };
}

QStringList createStatements()
{
    QStringList statements {
        EntriesTable,
        DayTotalsTable,
        CategoriesTable,
        SettingsTable,
        HistoryTable,
    };
    statements << indexStatements() << importTableStatements();
    return statements;
}

void insertTemplate(Database &db)
{
    insertKind(db, QStringLiteral("1"),
        { { "商品銷售", { "門市銷售", "網路銷售", "批發銷售" } }, { "投資", {} }, { "其他", {} },
            { "個人收入", {} } });
    insertKind(db, QStringLiteral("0"),
        { { "個人花費",
              { "餐飲", "交通", "服飾", "居家", "娛樂", "醫療", "教育", "保險", "通訊" } },
            { "進貨", { "商品進貨", "原料", "包材" } },
            { "管銷",
                { "租金", "薪資", "水電瓦斯", "電話網路", "廣告", "運費", "文具用品", "維修" } },
            { "稅捐規費", {} }, { "其他支出", {} }, { "無花費", {} } });
    db.exec(QStringLiteral("INSERT INTO 參數設定 (代碼, 設定值, 使用者) VALUES (?, ?, ?)"),
        { DefaultPageCode, QStringLiteral("0"), TemplateOwner });
}

void ensureRecurringColumn(Database &db)
{
    const QStringList columns = columnsOf(db, QStringLiteral("單日記帳本"));
    if (columns.contains(QStringLiteral("定期")))
        return;
    // SQLite can only append a column; the table is rebuilt so that 定期 stands eighth.
    db.exec(QStringLiteral("ALTER TABLE 單日記帳本 RENAME TO 單日記帳本_舊"));
    db.exec(EntriesTable);
    db.exec(QStringLiteral("INSERT INTO 單日記帳本 (日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, "
                           "金額, 說明, 定期, 序列號, 編號) "
                           "SELECT 日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, NULL, "
                           "序列號, rowid FROM 單日記帳本_舊 ORDER BY rowid"));
    db.exec(QStringLiteral("DROP TABLE 單日記帳本_舊"));
}

QStringList importTableStatements()
{
    return {
        // The invoice number or the statement row of an imported entry, its store (統一編號
        // or name) and the entry as it was written, to tell later whether the user changed it.
        // Like the books' rows, each row has a key of its own, so that changes to it can be
        // recorded and taken back row by row.
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS 匯入來源 (使用者 TEXT NOT NULL, 來源鍵 TEXT NOT NULL, "
            "商店 TEXT, 帳目編號 INTEGER, 日期 TEXT, 帳目類型 INTEGER, 帳目屬性 TEXT, "
            "帳目名稱 TEXT, 金額 INTEGER, 編號 INTEGER PRIMARY KEY AUTOINCREMENT)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS 匯入來源_使用者_來源鍵 ON 匯入來源 (使用者, 來源鍵)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS 匯入來源_帳目編號 ON 匯入來源 (帳目編號)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS 匯入略過說明 (使用者 TEXT NOT NULL, 說明 TEXT NOT NULL, "
            "PRIMARY KEY (使用者, 說明))"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS 匯入欄位對應 (表頭 TEXT PRIMARY KEY, 對應 TEXT)"),
    };
}

QStringList ledgerTableNames()
{
    return tableNames() << QStringLiteral("匯入來源") << QStringLiteral("匯入略過說明");
}

void ensureImportTables(Database &db)
{
    for (const QString &statement : importTableStatements())
        db.exec(statement);
}

void ensureRowIds(Database &db, const std::function<void(qint64 done, qint64 total)> &progress)
{
    const struct
    {
        QString name;
        QString create;
    } tables[] = {
        { QStringLiteral("單日記帳本"), EntriesTable },
        { QStringLiteral("記帳本"), DayTotalsTable },
        { QStringLiteral("帳目分類"), CategoriesTable },
        { QStringLiteral("參數設定"), SettingsTable },
    };
    qint64 total = 0;
    for (const auto &table : tables) {
        if (!columnsOf(db, table.name).contains(RowIdColumn))
            total += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.name))
                         .toLongLong();
    }
    qint64 done = 0;
    if (progress)
        progress(done, total);
    // Rows go over in slices, so that a window can show how far a large file has come.
    constexpr qint64 Slice = 100000;
    for (const auto &table : tables) {
        const QStringList columns = columnsOf(db, table.name);
        if (columns.contains(RowIdColumn))
            continue;
        // SQLite cannot add a primary key to a table; the table is built anew with every row
        // copied under its old rowid, so rows keep their order and their number.
        const QString old = table.name + QStringLiteral("_舊");
        const QString list = columns.join(QStringLiteral(", "));
        db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table.name, old));
        db.exec(table.create);
        const qint64 last
            = db.scalar(QStringLiteral("SELECT COALESCE(MAX(rowid), 0) FROM %1").arg(old))
                  .toLongLong();
        QSqlQuery copy
            = db.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT rowid, %3 FROM "
                                        "%4 WHERE rowid > ? AND rowid <= ? ORDER BY rowid")
                             .arg(table.name, RowIdColumn, list, old));
        for (qint64 from = 0; from < last; from += Slice) {
            db.run(copy, { from, from + Slice });
            done += std::max(0, copy.numRowsAffected());
            if (progress)
                progress(done, total);
        }
        copy.finish();
        db.exec(QStringLiteral("DROP TABLE %1").arg(old));
    }
}

void ensureHistoryTable(Database &db)
{
    db.exec(HistoryTable);
}

void ensureIndexes(Database &db)
{
    for (const QString &statement : indexStatements()) {
        try {
            db.exec(statement);
        } catch (const DbError &) {
            // An old file may hold duplicate rows that a unique index refuses; it still
            // gets a plain index so that it reads fast, and keeps every row as it was.
            QString plain = statement;
            db.exec(plain.replace(QStringLiteral("UNIQUE INDEX"), QStringLiteral("INDEX")));
        }
    }
}

} // namespace Schema
