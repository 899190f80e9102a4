/*
 * Shared ledger operations on the store: new entry serials, category name lists, weekday names,
 * text padding and splitting, display names, and the per-day totals in 記帳本. `SyncDayTotals` sums a
 * day's 單日記帳本 entries inside one transaction. It then either deletes the day's total row or hands
 * the sums to `writeDayTotals`. That function updates the row in place when exactly one exists,
 * and otherwise replaces whatever rows are there with a single new one.
 */
#include "store/LedgerOps.h"
#include "store/Schema.h"

#include "store/Database.h"

qint64 GetNewSingleDayRecordNo(Database &db, const QString &ledger, const QDate &date, bool income)
{
    const QVariant highest = db.scalar(
        QStringLiteral(
            "SELECT MAX(序列號) FROM 單日記帳本 WHERE 使用者 = ? AND 日期 = ? AND 帳目類型 = ?"),
        { ledger, dbDate(date), income ? 1 : 0 });
    // `MAX` over no rows yields NULL. For 2024-03-05 the first serial is 20240305 × 100 + 1 =
    // 2024030501; the next one is 2024030502.
    if (highest.isNull() || !highest.isValid())
        return date.toString(QStringLiteral("yyyyMMdd")).toLongLong() * 100 + 1;
    return highest.toLongLong() + 1;
}

QStringList GetCategoryNameList(
    Database &db, const QString &ledger, const QString &kind, std::optional<int> mainNumber)
{
    // With a main number, 帳目屬性 is matched as its text form, and the row whose 帳目順序 is `mainNumber`
    // × 100 (200 for main 2) is left out.
    QSqlQuery query = mainNumber
        ? db.exec(
            QStringLiteral("SELECT 帳目名稱 FROM 帳目分類 WHERE 帳目擁有者 = ? AND 帳目類別 = ? "
                           "AND 帳目屬性 = ? AND 帳目順序 <> ? ORDER BY 帳目順序"),
            { ledger, kind, QString::number(*mainNumber), *mainNumber * 100 })
        : db.exec(
            QStringLiteral("SELECT 帳目名稱 FROM 帳目分類 WHERE 帳目擁有者 = ? AND 帳目類別 = ? "
                           "AND ")
                + Schema::mainCategoryCondition() + QStringLiteral(" ORDER BY 帳目順序"),
            { ledger, kind });
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}

QString GetWeekDayName(int weekday)
{
    static const QStringList names { QStringLiteral("日"), QStringLiteral("一"),
        QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
        QStringLiteral("六") };
    // Any number outside 1 to 7 gives an empty name.
    if (weekday < 1 || weekday > 7)
        return {};
    return names.at(weekday - 1);
}

QString weekDayNameOf(const QDate &date)
{
    // Qt numbers Monday 1 to Sunday 7; `% 7 + 1` turns Sunday 7 into 1, Monday 1 into 2 and
    // Saturday 6 into 7.
    return GetWeekDayName(date.dayOfWeek() % 7 + 1);
}

QString fourstr(const QString &text)
{
    QString padded = text;
    // Texts of four or more characters come back unchanged, not cut.
    while (padded.size() < 4)
        padded += QChar(0x3000);
    return padded;
}

QStringList MultiSpilt(const QString &text, const QString &separator)
{
    // An empty separator would make `QString::split` break between every character, so the text is
    // returned whole instead.
    if (separator.isEmpty())
        return { text };
    return text.split(separator);
}

void SyncDayTotals(Database &db, const QString &ledger, const QDate &date)
{
    Transaction tx(db);
    const QString day = dbDate(date);
    QSqlQuery sums = db.exec(
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(CASE WHEN 帳目類型 = 1 THEN 金額 END), 0), "
                       "COALESCE(SUM(CASE WHEN 帳目類型 = 0 THEN 金額 END), 0) "
                       "FROM 單日記帳本 WHERE 使用者 = ? AND 日期 = ?"),
        { ledger, day });
    // An aggregate without GROUP BY always yields one row, so `next()` needs no check. `COALESCE`
    // turns a kind with no entries into 0.
    sums.next();
    const qint64 count = sums.value(0).toLongLong();
    const qint64 income = sums.value(1).toLongLong();
    const qint64 expense = sums.value(2).toLongLong();
    // Releases the read statement before the writes that follow on the same connection.
    sums.finish();
    // `count` includes zero-amount entries, so a day holding only such entries still keeps its
    // row.
    if (count > 0)
        writeDayTotals(db, ledger, date, income, expense);
    else
        db.exec(
            QStringLiteral("DELETE FROM 記帳本 WHERE 使用者 = ? AND 日期 = ?"), { ledger, day });
    tx.commit();
}

void writeDayTotals(
    Database &db, const QString &ledger, const QDate &date, qint64 income, qint64 expense)
{
    const QString day = dbDate(date);
    // The day's row keeps its number when it is there already (once), so the history of
    // changes does not see it removed and added again.
    QSqlQuery update = db.exec(
        QStringLiteral("UPDATE 記帳本 SET 收入小計 = ?, 支出小計 = ? WHERE 使用者 = ? AND 日期 = ? "
                       "AND (SELECT COUNT(*) FROM 記帳本 WHERE 使用者 = ? AND 日期 = ?) = 1"),
        { income, expense, ledger, day, ledger, day });
    if (update.numRowsAffected() == 1)
        return;
    update.finish();
    db.exec(QStringLiteral("DELETE FROM 記帳本 WHERE 使用者 = ? AND 日期 = ?"), { ledger, day });
    db.exec(
        QStringLiteral("INSERT INTO 記帳本 (日期, 使用者, 收入小計, 支出小計) VALUES (?, ?, ?, ?)"),
        { day, ledger, income, expense });
}

bool mainHasSubcategories(bool income, int mainNumber)
{
    // Income main 1, and expense mains 1, 2 and 3; every other main number gives false.
    return income ? mainNumber == 1 : (mainNumber >= 1 && mainNumber <= 3);
}

QString entryDisplayName(const QString &mainName, const QString &entryName,
    bool mainHasSubcategories, const QString &separator)
{
    if (!mainHasSubcategories)
        return entryName;
    // A two-character main name gets two U+3000 spaces, then the separator, then the entry name,
    // so names line up in lists.
    return fourstr(mainName) + separator + entryName;
}
