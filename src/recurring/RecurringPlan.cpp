/*
 * Keeps the recurring entries of one ledger in the day book table 單日記帳本. A recurring item is a run
 * of ordinary day rows with a non-empty 定期 and the same kind, main category, name, amount and
 * trimmed note. post checks the user's input, writes one row per date from dates() with a fresh
 * serial, and refreshes each day's totals. change and remove go through rewrite, which finds the
 * item's rows by the values of its list row. Each write happens between creating a StepRecorder
 * and committing it with a description from describe. items rebuilds the list from the table, and
 * monthlyShare and monthlySums turn the items into monthly figures.
 */
#include "recurring/RecurringPlan.h"

#include "history/History.h"
#include "store/Amount.h"
#include "store/Database.h"
#include "store/LedgerOps.h"
#include "store/Schema.h"

#include <QSqlQuery>
#include <algorithm>

namespace {
// An empty note is stored as the empty text, never as null.
QString nonNull(const QString &text)
{
    // isNull separates a null QString from an empty one; both are turned into the empty literal
    // here.
    return text.isNull() ? QStringLiteral("") : text;
}
QString kindText(bool income)
{
    return income ? QStringLiteral("固定收入") : QStringLiteral("固定支出");
}

// "固定支出 輸入 管銷－租金 12,000（240 筆）", and for more than one day the question asked
// before undoing it ("復原將刪除 240 筆固定支出，確定要復原嗎？").
StepInfo describe(bool income, const QString &action, const QString &what, int entries, int days,
    const QString &undoVerb)
{
    StepInfo info;
    info.text
        = QStringLiteral("%1 %2 %3（%4 筆）").arg(kindText(income), action, what).arg(entries);
    // A single day needs no question. For example, 240 entries on 240 days get the question, while
    // 1 entry on 1 day does not.
    if (days > 1)
        info.undoQuestion = QStringLiteral("復原將%1 %2 筆%3，確定要復原嗎？")
                                .arg(undoVerb)
                                .arg(entries)
                                .arg(kindText(income));
    return info;
}

QString itemText(
    const QString &mainName, int mainNumber, bool income, const QString &name, qint64 amount)
{
    // The main and entry names are joined with "－" by entryDisplayName, depending on whether the
    // main category has subcategories, and then followed by a space and the formatted amount.
    return entryDisplayName(mainName.trimmed(), name, mainHasSubcategories(income, mainNumber),
               QStringLiteral("－"))
        + QLatin1Char(' ') + formatAmount(amount);
}
} // namespace

RecurringInputError::RecurringInputError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{ }

RecurringPlan::RecurringPlan(Database &db, QString ledger)
    : m_db(db)
    , m_ledger(std::move(ledger))
{ }

QList<QDate> RecurringPlan::dates(const QDate &start, const QDate &end, int period)
{
    QList<QDate> result;
    // Invalid dates, a period below 1 or a reversed range all give an empty list.
    if (!start.isValid() || !end.isValid() || period < 1 || start > end)
        return result;
    const int day = start.day();
    for (int step = 0;; step += period) {
        // Counted from the start month each time, so a short month does not pull the later
        // dates back (1/31 → 2/28 → 3/31).
        const QDate month = QDate(start.year(), start.month(), 1).addMonths(step);
        // The day is clamped to the month's length. For example, period 3 from 2024-11-30 gives
        // 11/30, 2025-02-28 and 2025-05-30.
        const QDate date(month.year(), month.month(), std::min(day, month.daysInMonth()));
        // Dates only grow with step, so the first date past end stops the loop.
        if (date > end)
            break;
        result << date;
    }
    return result;
}

qint64 RecurringPlan::checkedAmount(const QString &text)
{
    const std::optional<qint64> amount = parseAmount(text);
    if (!amount)
        throw RecurringInputError(QStringLiteral("金額必須是不超過9位數的整數！"));
    return *amount;
}

QList<QDate> RecurringPlan::post(const RecurringPosting &posting)
{
    // Only periods 1 to 3 are accepted, the same ones periodText can name.
    if (posting.period < 1 || posting.period > 3)
        throw RecurringInputError(QStringLiteral("請選擇定期的週期！"));
    const QString name = posting.entryName.trimmed();
    // The placeholder 請選擇 counts as no entry chosen.
    if (posting.mainNumber < 1 || name.isEmpty() || name == QStringLiteral("請選擇"))
        throw RecurringInputError(QStringLiteral("請選擇帳目！"));
    const qint64 amount = checkedAmount(posting.amountText);
    // The range is checked after the amount, so a bad amount is reported first.
    if (posting.start > posting.end)
        throw RecurringInputError(QStringLiteral("起始日期不可晚於結束日期！"));

    const QList<QDate> days = dates(posting.start, posting.end, posting.period);
    // The names of the main categories for this kind, where "1" is income and "0" is expense.
    const QStringList mains = GetCategoryNameList(
        m_db, m_ledger, posting.income ? QStringLiteral("1") : QStringLiteral("0"));
    // mainNumber counts from 1. A number past the end of the list leaves only the description
    // without a name; the rows themselves store the number.
    const QString mainName
        = posting.mainNumber <= mains.size() ? mains.at(posting.mainNumber - 1) : QString();
    // Created before the first insert and committed after the last day's totals, so every row of
    // this posting belongs to one step.
    StepRecorder step(m_db, m_ledger);
    for (const QDate &day : days) {
        // The serial is fetched for each day right before that day's insert.
        const qint64 serial = GetNewSingleDayRecordNo(m_db, m_ledger, day, posting.income);
        m_db.exec(QStringLiteral("INSERT INTO 單日記帳本 (日期, 使用者, 帳目類型, 帳目屬性, "
                                 "帳目名稱, 金額, 說明, 定期, 序列號) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { dbDate(day), m_ledger, posting.income ? 1 : 0, QString::number(posting.mainNumber),
                name, amount, nonNull(posting.note), QString::number(posting.period), serial });
        SyncDayTotals(m_db, m_ledger, day);
    }
    // Here the entry count and the day count are the same, since one entry is posted per date.
    step.commit(describe(posting.income, QStringLiteral("輸入"),
        itemText(mainName, posting.mainNumber, posting.income, name, amount), int(days.size()),
        int(days.size()), QStringLiteral("刪除")));
    return days;
}

// An item's own entries: the values of its list row, between its first and last date. The
// note matches with trailing blanks left out, as the list groups it: older day saves stored
// notes without them, which split an item in two.
static const char MatchItem[] = " WHERE 使用者 = ? AND 日期 >= ? AND 日期 <= ? AND 帳目類型 = ? "
                                "AND 帳目屬性 = ? AND 帳目名稱 = ? AND 定期 = ? AND 金額 = ? "
                                "AND rtrim(COALESCE(說明, '')) = rtrim(?)";

int RecurringPlan::rewrite(const RecurringItem &item, const QString &sql,
    const QVariantList &leading, const QString &action, const QString &undoVerb)
{
    // The values are bound in the order of MatchItem's placeholders. The leading values, such as
    // the SET part of an UPDATE, are bound before them.
    const QVariantList match { m_ledger, dbDate(item.first), dbDate(item.last), item.income ? 1 : 0,
        QString::number(item.mainNumber), item.entryName, QString::number(item.period), item.amount,
        nonNull(item.note) };
    StepRecorder step(m_db, m_ledger);
    QList<QDate> days;
    {
        // The dates are collected before the statement runs, because after a DELETE there are no
        // rows left to find them by. Their totals are recomputed afterwards.
        QSqlQuery query = m_db.exec(
            QStringLiteral("SELECT DISTINCT 日期 FROM 單日記帳本") + QString::fromUtf8(MatchItem),
            match);
        while (query.next())
            days << fromDbDate(query.value(0).toString());
    }
    QSqlQuery query = m_db.exec(sql + QString::fromUtf8(MatchItem), leading + match);
    // numRowsAffected gives -1 when the count is unknown, which is clamped to 0.
    const int touched = std::max(0, query.numRowsAffected());
    // The statement is released before the day totals are recomputed on the same database.
    query.finish();
    for (const QDate &day : days)
        SyncDayTotals(m_db, m_ledger, day);
    // The shown count is the number of rows touched, while the undo question depends on the number
    // of distinct days.
    step.commit(describe(item.income, action,
        itemText(item.mainName, item.mainNumber, item.income, item.entryName, item.amount), touched,
        int(days.size()), undoVerb));
    return touched;
}

int RecurringPlan::change(const RecurringItem &item, const QString &amountText, const QString &note)
{
    const qint64 amount = checkedAmount(amountText);
    return rewrite(item, QStringLiteral("UPDATE 單日記帳本 SET 金額 = ?, 說明 = ?"),
        { amount, nonNull(note) }, QStringLiteral("修正"), QStringLiteral("改回"));
}

int RecurringPlan::remove(const RecurringItem &item)
{
    return rewrite(item, QStringLiteral("DELETE FROM 單日記帳本"), {}, QStringLiteral("刪除"),
        QStringLiteral("加回"));
}

QList<RecurringItem> RecurringPlan::items() const
{
    // The ledger's recurring entries are grouped first (the index holds only them), then
    // named by their main category. The main category rows are the same for every owner;
    // DISTINCT folds their copies, so the cost does not grow with the number of ledgers.
    QSqlQuery query = m_db.exec(
        QStringLiteral(
            "SELECT g.起日, g.迄日, g.定期, c.帳目名稱, g.帳目名稱, g.帳目類型, g.帳目屬性, "
            "g.金額, g.說明 "
            "FROM (SELECT MIN(日期) AS 起日, MAX(日期) AS 迄日, 定期, 帳目名稱, 帳目類型, "
            "  帳目屬性, 金額, rtrim(COALESCE(說明, '')) AS 說明 FROM 單日記帳本 "
            "  WHERE 使用者 = ? AND 定期 <> '' "
            "  GROUP BY 定期, 帳目名稱, 帳目類型, 帳目屬性, 金額, rtrim(COALESCE(說明, ''))) g "
            "JOIN (SELECT DISTINCT 帳目類別, 帳目屬性, 帳目名稱 FROM 帳目分類 WHERE ")
            + Schema::mainCategoryCondition()
            + QStringLiteral(
                ") c "
                "ON c.帳目屬性 = g.帳目屬性 AND CAST(c.帳目類別 AS INTEGER) = g.帳目類型 "
                "ORDER BY g.定期, c.帳目名稱, g.帳目名稱, g.帳目類型, g.帳目屬性, g.金額, g.說明"),
        { m_ledger });
    QList<RecurringItem> result;
    while (query.next()) {
        RecurringItem item;
        item.first = fromDbDate(query.value(0).toString());
        item.last = fromDbDate(query.value(1).toString());
        // 定期 is stored as text; text that is not a number gives 0 here.
        item.period = query.value(2).toString().toInt();
        item.mainName = query.value(3).toString();
        item.entryName = query.value(4).toString();
        item.income = query.value(5).toInt() != 0;
        item.mainNumber = query.value(6).toString().toInt();
        item.amount = query.value(7).toLongLong();
        item.note = query.value(8).toString();
        result << item;
    }
    return result;
}

qint64 RecurringPlan::monthlyShare(qint64 amount, int period)
{
    // A period of 1 or less returns the amount unchanged.
    if (period <= 1)
        return amount;
    // Rounding uses twice the remainder against the period. For example, 7 over 2 gives whole 3
    // with an exact half; 3 is odd, so the result is 4. 5 over 2 stays at 2, 11 over 3 gives 4,
    // and 10 over 3 gives 3.
    const qint64 whole = amount / period;
    const qint64 twiceRest = 2 * (amount % period);
    if (twiceRest > period || (twiceRest == period && whole % 2 != 0))
        return whole + 1;
    return whole;
}

MonthlySums RecurringPlan::monthlySums(const QList<RecurringItem> &items)
{
    MonthlySums sums;
    for (const RecurringItem &item : items)
        (item.income ? sums.income : sums.expense) += monthlyShare(item.amount, item.period);
    return sums;
}

QString RecurringPlan::periodText(int period)
{
    switch (period) {
    case 1:
        return QStringLiteral("每月");
    case 2:
        return QStringLiteral("2個月");
    case 3:
        return QStringLiteral("每季");
    }
    // Any other period gives an empty text.
    return {};
}
