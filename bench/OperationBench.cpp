// Every operation a screen refresh or a user action runs, timed through the program's own
// logic classes and, beside it, as the bare SQL of the same operation on the same connection.
// Each benchmark is one operation; its counters ours_ms and sql_ms hold the two times.
//
//   qinghe_bench --size=146k|1m [--cache=DIR] [google benchmark options]

#include "BareSql.h"
#include "BenchRun.h"
#include "LedgerGenerator.h"

#include "analysis/DetailQuery.h"
#include "analysis/YearAnalysis.h"
#include "calendar/MonthCalendar.h"
#include "dayentry/DayBook.h"
#include "history/History.h"
#include "recurring/RecurringPlan.h"
#include "search/EntrySearch.h"
#include "statistics/CategorySummary.h"
#include "store/AutoBackup.h"
#include "store/Backup.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace LedgerGenerator;
using BareSql::text;

namespace {

// State shared by all benchmarks, filled once in main before registerAll. raw is the handle of
// db's connection, so the program's classes and the bare SQL read and write through one connection
// and see each other's changes.
struct Env
{
    QString dir; // a working copy of the generated program directory
    QString dbPath;
    QString backupFile; // a backup of the working copy, for the restore
    std::unique_ptr<Database> db;
    sqlite3 *raw = nullptr;
    QString ledger;
    // The ledger name is kept as UTF-8 once, for binding as text in the bare queries.
    QByteArray ledgerUtf8;
};

Env &env()
{
    static Env e;
    return e;
}

Database &db()
{
    // Valid only after main has created and opened env().db.
    return *env().db;
}

// These helpers give the bounds of the benchmark month and year as stored date text. The
// Start/nextStart pairs feed half-open ranges (>= and <), and the Start/End pairs feed closed ones
// (<= or BETWEEN).
QString monthStart()
{
    return dbDate(QDate(benchYear(), benchMonth(), 1));
}

QString monthEnd()
{
    // addMonths(1).addDays(-1) gives the month's last day whatever its length: for June it is the
    // 30th.
    return dbDate(QDate(benchYear(), benchMonth(), 1).addMonths(1).addDays(-1));
}

QString nextMonthStart()
{
    return dbDate(QDate(benchYear(), benchMonth(), 1).addMonths(1));
}

QString yearStart()
{
    return dbDate(QDate(benchYear(), 1, 1));
}

QString nextYearStart()
{
    return dbDate(QDate(benchYear() + 1, 1, 1));
}

QString yearEnd()
{
    return dbDate(QDate(benchYear(), 12, 31));
}

// One measured run of one side of an operation. It reads like a benchmark loop of a single
// iteration, so that each side keeps its own untimed preparation (before the loop) and its
// untimed steps (between PauseTiming and ResumeTiming).
class Once
{
public:
    // Makes Once usable in a range-for. begin starts the clock and returns an iterator on this
    // object. The body runs once, then operator++ stops the clock and turns the iterator into end,
    // so the loop makes exactly one pass.
    class iterator
    {
    public:
        explicit iterator(Once *once)
            : m_once(once)
        { }
        // Like the benchmark library's own loop value: never used, so never warned about.
        struct Value
        {
            ~Value() { }
        };
        Value operator*() const { return {}; }
        iterator &operator++()
        {
            m_once->stop();
            m_once = nullptr;
            return *this;
        }
        // Only the pointer is compared, so a live iterator differs from end until ++ clears it.
        bool operator!=(const iterator &other) const { return m_once != other.m_once; }

    private:
        Once *m_once;
    };

    iterator begin()
    {
        start();
        return iterator(this);
    }
    iterator end() { return iterator(nullptr); }
    void PauseTiming() { stop(); }
    void ResumeTiming() { start(); }
    // Unlike the library's version, this one does not return: the throw leaves the side's function
    // at once.
    void SkipWithError(const char *message) { throw std::runtime_error(message); }
    // m_total is in seconds (duration<double>). Each start/stop pair adds its span, so paused
    // stretches are left out.
    double milliseconds() const { return m_total.count() * 1e3; }
    std::map<std::string, double> counters;

private:
    using Clock = std::chrono::steady_clock;
    void start() { m_started = Clock::now(); }
    // Each stop adds the time since the latest start.
    void stop() { m_total += Clock::now() - m_started; }

    Clock::time_point m_started;
    std::chrono::duration<double> m_total {};
};

// Chooses how add runs a benchmark: Fast until a minimum time per repetition, Write a fixed four
// iterations, and Slow one iteration per repetition.
enum class Cost { Fast, Write, Slow };

// Our side and the bare SQL run by turns within one benchmark, so that both meet the same
// load of a shared machine; their times are reported as the counters ours_ms and sql_ms.
void add(const std::string &op, Cost cost, std::function<void(Once &)> ours,
    std::function<void(Once &)> bare)
{
    // The lambda copies both side functions by value, so it stays valid after add returns.
    auto *b = benchmark::RegisterBenchmark(op.c_str(), [=](benchmark::State &state) {
        double oursMs = 0, bareMs = 0;
        bool oursFirst = true;
        for (auto _ : state) {
            // Fresh clocks are made for each iteration, so each side's figure is its own measured
            // span, not the library's iteration time.
            Once a, c;
            if (oursFirst) {
                ours(a);
                bare(c);
            } else {
                bare(c);
                ours(a);
            }
            // The order swaps every iteration, so neither side is always the one to run first
            // after the other has warmed the cache or written the file.
            oursFirst = !oursFirst;
            oursMs += a.milliseconds();
            bareMs += c.milliseconds();
        }
        // kAvgIterations divides the sums by the iteration count, giving milliseconds per run:
        // four iterations summing 40 ms report 10.
        state.counters["ours_ms"] = benchmark::Counter(oursMs, benchmark::Counter::kAvgIterations);
        state.counters["sql_ms"] = benchmark::Counter(bareMs, benchmark::Counter::kAvgIterations);
    });
    // Wall time is reported, so time spent waiting on the disk is included.
    b->Unit(benchmark::kMillisecond)->UseRealTime()->ReportAggregatesOnly(true);
    switch (cost) {
    case Cost::Fast:
        // MinTime runs each repetition for at least 0.2 s, and seven repetitions are aggregated.
        b->MinTime(0.2)->Repetitions(7);
        break;
    case Cost::Write:
        b->Iterations(4)->Repetitions(5);
        break;
    case Cost::Slow:
        b->Iterations(1)->Repetitions(3);
        break;
    }
}

// ---- calendar -------------------------------------------------------------------------

const char CalendarDaysSql[] = "SELECT 日期, 收入小計, 支出小計 FROM 記帳本 "
                               "WHERE 使用者 = ? AND 日期 >= ? AND 日期 <= ? ORDER BY 日期";
const char CalendarTotalsSql[] = "SELECT SUM(收入小計), SUM(支出小計) FROM 記帳本 "
                                 "WHERE 使用者 = ? AND 日期 >= ? AND 日期 <= ?";

long long bareCalendar(sqlite3 *h)
{
    const std::vector<BareSql::Value> p { env().ledgerUtf8, text(monthStart()), text(monthEnd()) };
    // Both queries take the same three parameters. The sum of the two run results only feeds
    // DoNotOptimize.
    return BareSql::run(h, CalendarDaysSql, p) + BareSql::run(h, CalendarTotalsSql, p);
}

void calendarOurs(Once &state)
{
    // The calendar is built before the loop, so only the two loads are timed.
    MonthCalendar calendar(db());
    for (auto _ : state) {
        auto cells = calendar.loadDays(env().ledger, benchYear(), benchMonth());
        auto totals = calendar.loadTotals(env().ledger, benchYear(), benchMonth());
        benchmark::DoNotOptimize(cells);
        benchmark::DoNotOptimize(totals);
    }
}

void calendarBare(Once &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareCalendar(env().raw));
}

void openOurs(Once &state)
{
    for (auto _ : state) {
        // A new Database on the file inside the timed span puts connection setup into the
        // measurement, together with the month loads.
        Database fresh(env().dbPath);
        MonthCalendar calendar(fresh);
        auto cells = calendar.loadDays(env().ledger, benchYear(), benchMonth());
        auto totals = calendar.loadTotals(env().ledger, benchYear(), benchMonth());
        benchmark::DoNotOptimize(cells);
        benchmark::DoNotOptimize(totals);
    }
}

void openBare(Once &state)
{
    const QByteArray path = QFile::encodeName(env().dbPath);
    for (auto _ : state) {
        sqlite3 *h = nullptr;
        // A failed open throws through Once::SkipWithError, so the calls below run only on an
        // opened handle.
        if (sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            state.SkipWithError("open failed");
        // A busy timeout of 3000 ms is set; without one, SQLite fails at once on a locked file
        // instead of waiting.
        sqlite3_busy_timeout(h, 3000);
        benchmark::DoNotOptimize(bareCalendar(h));
        sqlite3_close(h);
    }
}

// ---- day screen -----------------------------------------------------------------------

const char DayLoadSql[]
    = "SELECT e.帳目類型, m.帳目名稱, e.帳目名稱, e.金額, e.帳目屬性, e.說明, e.定期, "
      "e.序列號 "
      "FROM 單日記帳本 e LEFT JOIN 帳目分類 m ON m.rowid = ("
      "  SELECT c.rowid FROM 帳目分類 c "
      "  WHERE c.帳目屬性 = e.帳目屬性 AND CAST(c.帳目類別 AS INTEGER) = e.帳目類型 "
      "  AND c.帳目順序 % 100 = 0 AND c.帳目屬性 = substr(c.帳目順序, 1, 1) "
      "  ORDER BY c.帳目擁有者 = ? DESC LIMIT 1) "
      "WHERE e.日期 = ? AND e.使用者 = ? "
      "ORDER BY e.帳目類型, m.帳目順序, e.帳目屬性, m.帳目名稱, e.帳目名稱, e.金額, e.說明, "
      "e.序列號";
const char DayTotalsSql[] = "SELECT 收入小計, 支出小計 FROM 記帳本 WHERE 日期 = ? AND 使用者 = ?";

void dayLoadOurs(Once &state)
{
    DayBook book(db(), env().ledger);
    for (auto _ : state) {
        auto entries = book.load(benchDay());
        auto totals = book.totals(benchDay());
        benchmark::DoNotOptimize(entries);
        benchmark::DoNotOptimize(totals);
    }
}

void dayLoadBare(Once &state)
{
    // The date text is converted once, outside the timed loop.
    const QByteArray day = dbDate(benchDay()).toUtf8();
    for (auto _ : state) {
        // The ledger is bound twice: first as the preferred category owner in the subquery's ORDER
        // BY, then as the entries' ledger after the date.
        benchmark::DoNotOptimize(
            BareSql::run(env().raw, DayLoadSql, { env().ledgerUtf8, day, env().ledgerUtf8 })
            + BareSql::run(env().raw, DayTotalsSql, { day, env().ledgerUtf8 }));
    }
}

// The day as stored and the same day with one amount changed, saved by turns: a save that
// changes nothing writes nothing, so every timed save must change the day.
QList<DayEntry> changedDay(const QList<DayEntry> &rows, int turn)
{
    // Even turns add 1 to the first amount and odd turns return the stored rows, so consecutive
    // saves always differ. Turn 0 writes amount + 1 and turn 1 restores it. An empty day comes
    // back unchanged.
    QList<DayEntry> changed = rows;
    if (!changed.isEmpty() && turn % 2 == 0)
        changed.first().amount += 1;
    return changed;
}

void daySaveOurs(Once &state)
{
    DayBook book(db(), env().ledger);
    const QList<DayEntry> rows = book.load(benchDay());
    int turn = 0;
    // turn counts from 0. The save after the loop puts the loaded rows back whichever turn was
    // last.
    for (auto _ : state)
        benchmark::DoNotOptimize(book.save(benchDay(), changedDay(rows, turn++)));
    state.PauseTiming();
    book.save(benchDay(), rows);
    state.ResumeTiming();
}

// The same saves with and without keeping the history of changes.
void daySaveHistory(Once &state, bool keep)
{
    DayBook book(db(), env().ledger);
    const QList<DayEntry> rows = book.load(benchDay());
    // Recording is a process-wide switch set before the loop. It is turned back on after, so the
    // benchmarks that follow run with recording.
    History::setRecording(keep);
    int turn = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(book.save(benchDay(), changedDay(rows, turn++)));
    state.PauseTiming();
    book.save(benchDay(), rows);
    History::setRecording(true);
    state.ResumeTiming();
}

// The bare form of a day save. Inside one transaction, it deletes the day's entries and its totals
// row, inserts the loaded rows with incomes first, and writes a totals row summed on the way. It
// writes the same rows every time and does not alternate like changedDay.
void daySaveBare(Once &state)
{
    DayBook book(db(), env().ledger);
    const QList<DayEntry> rows = book.load(benchDay());
    const QByteArray day = dbDate(benchDay()).toUtf8();
    sqlite3 *h = env().raw;
    for (auto _ : state) {
        // BEGIN IMMEDIATE takes the write lock at the start rather than at the first write.
        BareSql::run(h, "BEGIN IMMEDIATE");
        BareSql::run(
            h, "DELETE FROM 單日記帳本 WHERE 日期 = ? AND 使用者 = ?", { day, env().ledgerUtf8 });
        BareSql::run(
            h, "DELETE FROM 記帳本 WHERE 日期 = ? AND 使用者 = ?", { day, env().ledgerUtf8 });
        long long sums[2] = { 0, 0 };
        {
            BareSql::Statement insert(h,
                "INSERT INTO 單日記帳本 (日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, "
                "定期, 序列號) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (const bool income : { true, false }) {
                for (const DayEntry &row : rows) {
                    if (row.income != income)
                        continue;
                    insert.run({ day, env().ledgerUtf8, income ? 1LL : 0LL,
                        text(QString::number(row.mainNumber)), text(row.name), row.amount,
                        text(row.note), text(row.period.toString()), row.serial });
                    sums[income ? 1 : 0] += row.amount;
                }
            }
        }
        // sums[1] holds income and sums[0] expense, in the column order 收入小計, 支出小計.
        BareSql::run(h, "INSERT INTO 記帳本 (日期, 使用者, 收入小計, 支出小計) VALUES (?, ?, ?, ?)",
            { day, env().ledgerUtf8, sums[1], sums[0] });
        BareSql::run(h, "COMMIT");
    }
}

// ---- recurring items ------------------------------------------------------------------

const char FixedListSql[]
    = "SELECT g.起日, g.迄日, g.定期, c.帳目名稱, g.帳目名稱, g.帳目類型, g.帳目屬性, "
      "g.金額, g.說明 "
      "FROM (SELECT MIN(日期) AS 起日, MAX(日期) AS 迄日, 定期, 帳目名稱, 帳目類型, "
      "  帳目屬性, 金額, COALESCE(說明, '') AS 說明 FROM 單日記帳本 "
      "  WHERE 使用者 = ? AND 定期 <> '' "
      "  GROUP BY 定期, 帳目名稱, 帳目類型, 帳目屬性, 金額, COALESCE(說明, '')) g "
      "JOIN (SELECT DISTINCT 帳目類別, 帳目屬性, 帳目名稱 FROM 帳目分類 "
      "  WHERE 帳目順序 % 100 = 0 AND 帳目屬性 = substr(帳目順序, 1, 1)) c "
      "ON c.帳目屬性 = g.帳目屬性 AND CAST(c.帳目類別 AS INTEGER) = g.帳目類型 "
      "ORDER BY g.定期, c.帳目名稱, g.帳目名稱, g.帳目類型, g.帳目屬性, g.金額, g.說明";

void fixedListOurs(Once &state)
{
    RecurringPlan plan(db(), env().ledger);
    for (auto _ : state)
        benchmark::DoNotOptimize(plan.items());
}

void fixedListBare(Once &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BareSql::run(env().raw, FixedListSql, { env().ledgerUtf8 }));
}

// A twenty-year monthly item: 240 dates.
RecurringPosting twentyYearItem()
{
    RecurringPosting p;
    p.income = false;
    p.mainNumber = 3;
    p.entryName = QStringLiteral("廣告");
    p.amountText = QStringLiteral("4500");
    p.note = QStringLiteral("社區看板月租");
    p.period = 1;
    // The span runs from January 8 of benchYear() − 19 to December 8 of benchYear(): twenty years
    // of months.
    p.start = QDate(benchYear() - 19, 1, 8);
    p.end = QDate(benchYear(), 12, 8);
    return p;
}

// Describes an item that has already been posted, for change and remove. last is the final date
// the period actually reaches, not p.end. amount is passed in so the item can follow a changed
// amount. dates() must yield at least one date.
RecurringItem itemOf(const RecurringPosting &p, qint64 amount)
{
    RecurringItem item;
    item.first = p.start;
    item.last = RecurringPlan::dates(p.start, p.end, p.period).last();
    item.period = p.period;
    item.entryName = p.entryName;
    item.income = p.income;
    item.mainNumber = p.mainNumber;
    item.amount = amount;
    item.note = p.note;
    return item;
}

// Rebuilds one day's totals row from its entries. The row is deleted, then written again only if
// the day still has entries, so a day emptied by a delete loses its totals row.
void bareSyncDay(sqlite3 *h, const QByteArray &day)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(h,
        "SELECT COUNT(*), COALESCE(SUM(CASE WHEN 帳目類型 = 1 THEN 金額 END), 0), "
        "COALESCE(SUM(CASE WHEN 帳目類型 = 0 THEN 金額 END), 0) "
        "FROM 單日記帳本 WHERE 使用者 = ? AND 日期 = ?",
        -1, &stmt, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the buffers need not outlive the statement.
    sqlite3_bind_text(stmt, 1, env().ledgerUtf8.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, day.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_step(stmt);
    const long long count = sqlite3_column_int64(stmt, 0);
    const long long income = sqlite3_column_int64(stmt, 1);
    const long long expense = sqlite3_column_int64(stmt, 2);
    sqlite3_finalize(stmt);
    BareSql::run(h, "DELETE FROM 記帳本 WHERE 使用者 = ? AND 日期 = ?", { env().ledgerUtf8, day });
    if (count > 0)
        BareSql::run(h, "INSERT INTO 記帳本 (日期, 使用者, 收入小計, 支出小計) VALUES (?, ?, ?, ?)",
            { day, env().ledgerUtf8, income, expense });
}

void barePost(const RecurringPosting &p)
{
    sqlite3 *h = env().raw;
    // All dates go into one transaction. Each date gets one entry followed by a resync of that
    // day's totals.
    BareSql::run(h, "BEGIN IMMEDIATE");
    for (const QDate &date : RecurringPlan::dates(p.start, p.end, p.period)) {
        const QByteArray day = dbDate(date).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(h,
            "SELECT MAX(序列號) FROM 單日記帳本 WHERE 使用者 = ? AND 日期 = ? AND 帳目類型 = ?", -1,
            &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, env().ledgerUtf8.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, day.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, p.income ? 1 : 0);
        sqlite3_step(stmt);
        // The serial follows the day's highest serial of the same kind. On a day with none, it is
        // the date times 100 plus 1: 2025-06-08 gives 2025060801.
        const long long serial = sqlite3_column_type(stmt, 0) == SQLITE_NULL
            ? date.toString(QStringLiteral("yyyyMMdd")).toLongLong() * 100 + 1
            : sqlite3_column_int64(stmt, 0) + 1;
        sqlite3_finalize(stmt);
        BareSql::run(h,
            "INSERT INTO 單日記帳本 (日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, 定期, "
            "序列號) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { day, env().ledgerUtf8, p.income ? 1LL : 0LL, text(QString::number(p.mainNumber)),
                text(p.entryName), p.amountText.toLongLong(), text(p.note),
                text(QString::number(p.period)), serial });
        bareSyncDay(h, day);
    }
    BareSql::run(h, "COMMIT");
}

// Matches a posted item's entries on one date by every stored field, with a missing note counting
// as empty. The eight placeholders take date, ledger, kind, main, name, period, amount and note,
// in the order bareRewrite appends them.
const char MatchItem[] = " WHERE 日期 = ? AND 使用者 = ? AND 帳目類型 = ? AND 帳目屬性 = ? "
                         "AND 帳目名稱 = ? AND 定期 = ? AND 金額 = ? AND COALESCE(說明, '') = ?";

// Runs sql once for each date of the item and then resyncs that day, all in one transaction.
// leading holds the parameters of the statement's own SET part, which come before the eight
// MatchItem values; for a delete it is empty.
void bareRewrite(
    const RecurringItem &item, const std::string &sql, const std::vector<BareSql::Value> &leading)
{
    sqlite3 *h = env().raw;
    BareSql::run(h, "BEGIN IMMEDIATE");
    for (const QDate &date : RecurringPlan::dates(item.first, item.last, item.period)) {
        const QByteArray day = dbDate(date).toUtf8();
        // A new parameter list is made for each date, because the date value differs each time.
        std::vector<BareSql::Value> params = leading;
        for (const BareSql::Value &v :
            std::vector<BareSql::Value> { day, env().ledgerUtf8, item.income ? 1LL : 0LL,
                text(QString::number(item.mainNumber)), text(item.entryName),
                text(QString::number(item.period)), item.amount, text(item.note) })
            params.push_back(v);
        BareSql::run(h, sql.c_str(), params);
        bareSyncDay(h, day);
    }
    BareSql::run(h, "COMMIT");
}

void postOurs(Once &state)
{
    RecurringPlan plan(db(), env().ledger);
    const RecurringPosting p = twentyYearItem();
    for (auto _ : state) {
        // Each timed post is removed untimed, so every iteration posts into the same books.
        benchmark::DoNotOptimize(plan.post(p));
        state.PauseTiming();
        plan.remove(itemOf(p, p.amountText.toLongLong()));
        state.ResumeTiming();
    }
}

void postBare(Once &state)
{
    RecurringPlan plan(db(), env().ledger);
    const RecurringPosting p = twentyYearItem();
    for (auto _ : state) {
        barePost(p);
        state.PauseTiming();
        // Cleanup uses the program's remove, as postOurs does, so both sides leave the books in
        // the same state.
        plan.remove(itemOf(p, p.amountText.toLongLong()));
        state.ResumeTiming();
    }
}

void changeOurs(Once &state)
{
    RecurringPlan plan(db(), env().ledger);
    const RecurringPosting p = twentyYearItem();
    // The item is posted once before the loop, untimed. Each iteration raises the amount by one
    // and tracks it in amount, so the next itemOf matches the entries as they now stand. The item
    // is removed after the loop with the final amount.
    plan.post(p);
    qint64 amount = p.amountText.toLongLong();
    for (auto _ : state) {
        plan.change(itemOf(p, amount), QString::number(amount + 1), p.note);
        ++amount;
    }
    plan.remove(itemOf(p, amount));
}

void changeBare(Once &state)
{
    RecurringPlan plan(db(), env().ledger);
    const RecurringPosting p = twentyYearItem();
    plan.post(p);
    qint64 amount = p.amountText.toLongLong();
    const std::string sql = std::string("UPDATE 單日記帳本 SET 金額 = ?, 說明 = ?") + MatchItem;
    for (auto _ : state) {
        // leading binds the new amount and the unchanged note, in the order of the SET clause.
        bareRewrite(itemOf(p, amount), sql, { amount + 1, text(p.note) });
        ++amount;
    }
    plan.remove(itemOf(p, amount));
}

void removeOurs(Once &state)
{
    RecurringPlan plan(db(), env().ledger);
    const RecurringPosting p = twentyYearItem();
    for (auto _ : state) {
        state.PauseTiming();
        // The item is posted untimed each iteration, so only the removal is measured.
        plan.post(p);
        state.ResumeTiming();
        benchmark::DoNotOptimize(plan.remove(itemOf(p, p.amountText.toLongLong())));
    }
}

// Undoing a twenty-year monthly item: 240 entries and their day totals go.
void undoOurs(Once &state)
{
    RecurringPlan plan(db(), env().ledger);
    const RecurringPosting p = twentyYearItem();
    History history(db(), env().ledger);
    for (auto _ : state) {
        state.PauseTiming();
        plan.post(p);
        state.ResumeTiming();
        // The post just made is the step being undone; only the undo is timed.
        history.undo();
    }
}

// 500 steps of a busy day (each saves the day with one amount changed) and what they add to
// the file, as a share of the file without them: the counter growth_pct.
void historySize(benchmark::State &state)
{
    DayBook book(db(), env().ledger);
    const QList<DayEntry> rows = book.load(benchDay());
    // History is cleared first, so the SUM afterwards counts only the steps saved here.
    History::clear(db(), env().ledger);
    for (auto _ : state) {
        for (int turn = 0; turn < History::MaxSteps; ++turn)
            book.save(benchDay(), changedDay(rows, turn));
    }
    const qint64 history
        = db().scalar(
                  QStringLiteral("SELECT SUM(大小) FROM 歷程 WHERE 使用者 = ?"), { env().ledger })
              .toLongLong();
    const qint64 file = QFileInfo(env().dbPath).size();
    // file − history stands for the file without these steps: 5 MB of history in a 105 MB file
    // gives 100 × 5 / 100 = 5 %.
    state.counters["growth_pct"] = 100.0 * double(history) / double(file - history);
    // The day and its history are put back, so the benchmarks that follow meet the generated
    // books.
    book.save(benchDay(), rows);
    History::clear(db(), env().ledger);
}

void removeBare(Once &state)
{
    RecurringPlan plan(db(), env().ledger);
    const RecurringPosting p = twentyYearItem();
    // This is the delete form of the match, so bareRewrite gets no leading values.
    const std::string sql = std::string("DELETE FROM 單日記帳本") + MatchItem;
    for (auto _ : state) {
        state.PauseTiming();
        plan.post(p);
        state.ResumeTiming();
        bareRewrite(itemOf(p, p.amountText.toLongLong()), sql, {});
    }
}

// ---- statistics -----------------------------------------------------------------------

const char ByMainSql[]
    = "WITH 主分類 AS (SELECT 帳目類別, 帳目屬性, 帳目名稱, 帳目順序, "
      "ROW_NUMBER() OVER (PARTITION BY 帳目類別, 帳目屬性 ORDER BY 帳目擁有者 = ? DESC, "
      "帳目擁有者 = 'DEFAULT' DESC, rowid) AS 順位 FROM 帳目分類 "
      "WHERE 帳目順序 % 100 = 0 AND 帳目屬性 = substr(帳目順序, 1, 1)), "
      "分組 AS (SELECT 帳目類型, 帳目屬性, 帳目名稱, SUM(金額) AS 金額 FROM 單日記帳本 "
      "WHERE 使用者 = ? AND 日期 >= ? AND 日期 < ? AND IFNULL(帳目名稱, '') <> ? "
      "GROUP BY 帳目類型, 帳目屬性, 帳目名稱) "
      "SELECT e.帳目類型, COALESCE(m.帳目名稱, e.帳目名稱) AS 名稱, SUM(e.金額), "
      "e.帳目屬性 "
      "FROM 分組 e LEFT JOIN 主分類 m ON m.順位 = 1 "
      "AND m.帳目類別 = (CASE WHEN e.帳目類型 = 1 THEN '1' ELSE '0' END) "
      "AND m.帳目屬性 = e.帳目屬性 "
      "GROUP BY e.帳目類型, m.帳目順序, e.帳目屬性, 名稱 "
      "ORDER BY e.帳目類型 DESC, m.帳目順序 IS NULL, m.帳目順序, e.帳目屬性, 名稱";
// After the ledger and the date range, two attributes are bound: income under the first and
// expense under the second. summaryBare passes "1" and "2".
const char SalesSql[]
    = "SELECT 帳目類型, 帳目名稱, SUM(金額), 帳目屬性 FROM 單日記帳本 "
      "WHERE 使用者 = ? AND 日期 >= ? AND 日期 < ? "
      "AND ((帳目屬性 = ? AND 帳目類型 = 1) OR (帳目屬性 = ? AND 帳目類型 = 0)) "
      "AND IFNULL(帳目名稱, '') <> ? "
      "GROUP BY 帳目類型, 帳目屬性, 帳目名稱 ORDER BY 帳目類型 DESC, 帳目屬性, 帳目名稱";
// Selects all income plus the expense of one bound attribute.
const char IncomeAndOneSql[]
    = "SELECT 帳目類型, 帳目名稱, SUM(金額), 帳目屬性 FROM 單日記帳本 "
      "WHERE 使用者 = ? AND 日期 >= ? AND 日期 < ? "
      "AND (帳目類型 = 1 OR (帳目屬性 = ? AND 帳目類型 = 0)) "
      "AND IFNULL(帳目名稱, '') <> ? "
      "GROUP BY 帳目類型, 帳目屬性, 帳目名稱 ORDER BY 帳目類型 DESC, 帳目屬性, 帳目名稱";
const char MainCategoriesSql[]
    = "SELECT 帳目類別, 帳目屬性, 帳目名稱 FROM 帳目分類 WHERE 帳目擁有者 = ? "
      "AND 帳目順序 % 100 = 0 AND 帳目屬性 = substr(帳目順序, 1, 1) "
      "ORDER BY 帳目順序, 帳目類別 DESC";
const char SalesCategoriesSql[] = "SELECT 帳目類別, 帳目屬性, 帳目名稱 FROM 帳目分類 "
                                  "WHERE 帳目擁有者 = ? AND 帳目順序 <> 100 "
                                  "AND ((帳目屬性 = '1' AND 帳目類別 = '1') OR 帳目類別 = '0') "
                                  "ORDER BY 帳目類別, 帳目順序";
const char ExpenseSubSql[]
    = "SELECT 帳目類別, 帳目屬性, 帳目名稱 FROM 帳目分類 WHERE 帳目擁有者 = ? "
      "AND 帳目順序 % 100 <> 0 AND 帳目屬性 = substr(帳目順序, 1, 1) "
      "AND 帳目類別 = '0' ORDER BY 帳目類別, 帳目順序";

// mode indexes groups, so it must be 0 to 5, the range registerAll uses. in.month is set only for
// monthly runs.
SummaryInput summaryInput(int mode, bool monthly)
{
    static const char *const groups[]
        = { "公司/個人比較", "商品銷售", "公司/個人比較", "進貨", "管銷", "個人花費" };
    SummaryInput in;
    in.year = benchYear();
    if (monthly)
        in.month = benchMonth();
    in.ledger = env().ledger;
    in.viewMode = mode;
    in.attrFilter = CategorySummary::attrFilterFor(mode);
    in.groupText = QString::fromUtf8(groups[mode]);
    return in;
}

void summaryOurs(Once &state, int mode, bool monthly)
{
    CategorySummary summary(db());
    const SummaryInput in = summaryInput(mode, monthly);
    for (auto _ : state)
        benchmark::DoNotOptimize(summary.run(in));
}

// Picks queries by mode. Modes 0 and 2 group by main category. Modes 1 and 3 read attributes 1 and
// 2. The others read all income plus expense attribute 3 (mode 4) or 1 (mode 5). Each mode then
// reads the category list it needs.
void summaryBare(Once &state, int mode, bool monthly)
{
    const QByteArray from = (monthly ? monthStart() : yearStart()).toUtf8();
    const QByteArray until = (monthly ? nextMonthStart() : nextYearStart()).toUtf8();
    // Entries with this name are left out by the IFNULL(帳目名稱, '') <> ? test in each query.
    const QByteArray none = QStringLiteral("無花費").toUtf8();
    const QByteArray &l = env().ledgerUtf8;
    sqlite3 *h = env().raw;
    for (auto _ : state) {
        long long sum = 0;
        switch (mode) {
        case 0:
        case 2:
            // The ledger goes in twice: once as the owner preferred in 主分類's ranking, and once as
            // the entries' ledger.
            sum += BareSql::run(h, ByMainSql, { l, l, from, until, none });
            sum += BareSql::run(h, MainCategoriesSql, { l });
            break;
        case 1:
        case 3:
            sum += BareSql::run(
                h, SalesSql, { l, from, until, QByteArray("1"), QByteArray("2"), none });
            sum += BareSql::run(h, SalesCategoriesSql, { l });
            break;
        default:
            sum += BareSql::run(
                h, IncomeAndOneSql, { l, from, until, QByteArray(mode == 4 ? "3" : "1"), none });
            sum += BareSql::run(h, ExpenseSubSql, { l });
            break;
        }
        benchmark::DoNotOptimize(sum);
    }
}

// ---- detail list ----------------------------------------------------------------------

DetailFilter detailFilter(bool monthly)
{
    DetailFilter f;
    f.ledger = env().ledger;
    f.year = benchYear();
    // Both filters select expense only.
    f.income = false;
    if (monthly) {
        // One subcategory of personal spending in a month.
        f.month = benchMonth();
        f.mainNumber = 1;
        f.entryName = QStringLiteral("餐飲");
    } else {
        // All operating costs of a year.
        f.mainNumber = 3;
    }
    return f;
}

void detailOurs(Once &state, bool monthly)
{
    DetailQuery query(db());
    const DetailFilter f = detailFilter(monthly);
    for (auto _ : state) {
        benchmark::DoNotOptimize(query.count(f));
        benchmark::DoNotOptimize(query.total(f));
        benchmark::DoNotOptimize(query.page(f, 1));
    }
}

// Builds the filter as SQL: a half-open date range, kind 0, the main number as text, and the entry
// name only when the filter has one. The page query puts the ledger and '0' for its category join
// before these parameters.
void detailBare(Once &state, bool monthly)
{
    const DetailFilter f = detailFilter(monthly);
    std::string where = "e.使用者 = ? AND e.日期 >= ? AND e.日期 < ? AND e.帳目類型 = ? "
                        "AND e.帳目屬性 = ?";
    std::vector<BareSql::Value> params { env().ledgerUtf8,
        text(monthly ? monthStart() : yearStart()),
        text(monthly ? nextMonthStart() : nextYearStart()), 0LL,
        text(QString::number(*f.mainNumber)) };
    if (f.entryName) {
        where += " AND e.帳目名稱 = ?";
        params.push_back(text(*f.entryName));
    }
    const std::string count = "SELECT COUNT(*) FROM 單日記帳本 e WHERE " + where;
    const std::string total
        = "SELECT IFNULL(SUM(IFNULL(e.金額, 0)), 0) FROM 單日記帳本 e WHERE " + where;
    const std::string page
        = "WITH 主分類 AS (SELECT 帳目類別, 帳目屬性, 帳目名稱, "
          "ROW_NUMBER() OVER (PARTITION BY 帳目類別, 帳目屬性 ORDER BY 帳目擁有者 = ? DESC, "
          "帳目擁有者 = 'DEFAULT' DESC, rowid) AS 順位 FROM 帳目分類 "
          "WHERE 帳目順序 % 100 = 0 AND 帳目屬性 = substr(帳目順序, 1, 1)) "
          "SELECT e.日期, e.帳目屬性, m.帳目名稱, e.帳目名稱, e.金額, e.說明, e.序列號 "
          "FROM 單日記帳本 e LEFT JOIN 主分類 m ON m.順位 = 1 AND m.帳目類別 = ? "
          "AND m.帳目屬性 = e.帳目屬性 WHERE "
        + where + " ORDER BY e.序列號, e.日期, e.rowid LIMIT ? OFFSET ?";
    std::vector<BareSql::Value> pageParams { env().ledgerUtf8, QByteArray("0") };
    pageParams.insert(pageParams.end(), params.begin(), params.end());
    // LIMIT 100 OFFSET 0: the first 100 rows.
    pageParams.push_back(100LL);
    pageParams.push_back(0LL);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BareSql::run(env().raw, count.c_str(), params)
            + BareSql::run(env().raw, total.c_str(), params)
            + BareSql::run(env().raw, page.c_str(), pageParams));
    }
}

// ---- year analysis --------------------------------------------------------------------

void analysisOurs(Once &state, bool comparison)
{
    YearAnalysis analysis(db());
    for (auto _ : state) {
        if (comparison) {
            benchmark::DoNotOptimize(analysis.comparison(env().ledger, benchYear()));
        } else {
            benchmark::DoNotOptimize(analysis.mainCategories(env().ledger, false));
            benchmark::DoNotOptimize(analysis.category(env().ledger, benchYear(), false, 1));
        }
    }
}

void analysisBare(Once &state, bool comparison)
{
    const QByteArray from = yearStart().toUtf8();
    // BETWEEN with yearEnd makes the range include December 31.
    const QByteArray until = yearEnd().toUtf8();
    for (auto _ : state) {
        // The comparison side sums the day totals per month. The category side lists the expense
        // main categories, then sums main 1 per month.
        if (comparison) {
            benchmark::DoNotOptimize(BareSql::run(env().raw,
                "SELECT CAST(substr(日期, 6, 2) AS INTEGER) AS 月, "
                "IFNULL(SUM(收入小計), 0), IFNULL(SUM(支出小計), 0) FROM 記帳本 "
                "WHERE 使用者 = ? AND 日期 BETWEEN ? AND ? GROUP BY 月",
                { env().ledgerUtf8, from, until }));
        } else {
            benchmark::DoNotOptimize(BareSql::run(env().raw,
                "SELECT 帳目名稱, 帳目屬性 FROM 帳目分類 WHERE 帳目擁有者 = ? "
                "AND 帳目類別 = ? AND 帳目順序 % 100 = 0 "
                "AND 帳目屬性 = substr(帳目順序, 1, 1) ORDER BY 帳目順序",
                { env().ledgerUtf8, QByteArray("0") }));
            benchmark::DoNotOptimize(BareSql::run(env().raw,
                "SELECT CAST(substr(日期, 6, 2) AS INTEGER) AS 月, 0, IFNULL(SUM(金額), 0) "
                "FROM 單日記帳本 WHERE 使用者 = ? AND 日期 BETWEEN ? AND ? "
                "AND 帳目類型 = ? AND CAST(帳目屬性 AS INTEGER) = ? GROUP BY 月",
                { env().ledgerUtf8, from, until, 0LL, 1LL }));
        }
    }
}

// ---- backup and restore ---------------------------------------------------------------

QString scratch(const char *name)
{
    // Paths for scratch files inside the working copy, which main removes along with the copy at
    // the end.
    return QDir(env().dir).filePath(QString::fromUtf8(name));
}

void backupOurs(Once &state)
{
    Backup backup(db(), env().dir);
    const QString target = scratch("bench-backup.BAK");
    for (auto _ : state)
        backup.backupTo(target);
    QFile::remove(target);
}

// VACUUM INTO writes a compacted copy under a temporary name. The copy is opened read-only and
// checked for integrity before it is renamed onto target.
void bareBackup(const QString &target)
{
    const QString temp = target + QStringLiteral(".tmp");
    // VACUUM INTO fails when its target file already exists, which is why the temporary file is
    // removed first.
    QFile::remove(temp);
    BareSql::run(env().raw, "VACUUM INTO ?", { text(temp) });
    sqlite3 *copy = nullptr;
    sqlite3_open_v2(QFile::encodeName(temp).constData(), &copy, SQLITE_OPEN_READONLY, nullptr);
    benchmark::DoNotOptimize(BareSql::run(copy, "PRAGMA integrity_check"));
    sqlite3_close(copy);
    std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData());
}

void backupBare(Once &state)
{
    const QString target = scratch("bench-backup.BAK");
    for (auto _ : state)
        bareBackup(target);
    QFile::remove(target);
}

// The copy made as a run that changed the books ends: its own connection, the checked copy,
// the ledger list beside it and the rotation of the folder.
void autoBackupOurs(Once &state)
{
    AutoBackup backup(env().dir);
    for (auto _ : state) {
        const AutoBackup::Result result = backup.run(QDateTime::currentDateTime());
        // Any outcome other than Made throws and ends this side.
        if (result.outcome != AutoBackup::Result::Outcome::Made)
            throw DbError(result.message);
    }
    QDir(backup.folder()).removeRecursively();
}

void autoBackupBare(Once &state)
{
    // The bare side keeps its copies in a scratch folder that is removed after the loop.
    const QString folder = scratch("bench-auto");
    const QString target = QDir(folder).filePath(QStringLiteral("copy.BAK"));
    const QString userInfo = QDir(env().dir).filePath(QStringLiteral("UserInfo"));
    for (auto _ : state) {
        QDir().mkpath(folder);
        bareBackup(target);
        QFile::copy(userInfo, target + QStringLiteral(".UserInfo"));
    }
    QDir(folder).removeRecursively();
}

void restoreOurs(Once &state)
{
    Backup backup(db(), env().dir);
    for (auto _ : state) {
        const Backup::RestoreResult result = backup.restoreLedger(env().backupFile, env().ledger);
        state.PauseTiming();
        // The safety copy the restore leaves behind is deleted untimed.
        QFile::remove(result.safetyCopy);
        state.ResumeTiming();
    }
}

// The restore as plain SQL. It attaches and quick-checks the backup, and takes a safety copy. In
// one transaction it replaces the ledger's rows in the four tables with the backup's, then
// detaches and runs VACUUM.
void restoreBare(Once &state)
{
    sqlite3 *h = env().raw;
    const QByteArray &l = env().ledgerUtf8;
    const QString safety = scratch("bench-safety.BAK");
    for (auto _ : state) {
        BareSql::run(h, "ATTACH DATABASE ? AS bak", { text(env().backupFile) });
        BareSql::run(h, "PRAGMA bak.quick_check");
        bareBackup(safety);
        BareSql::run(h, "BEGIN IMMEDIATE");
        BareSql::run(h, "DELETE FROM 單日記帳本 WHERE 使用者 = ?", { l });
        BareSql::run(h, "DELETE FROM 記帳本 WHERE 使用者 = ?", { l });
        BareSql::run(h, "DELETE FROM 帳目分類 WHERE 帳目擁有者 = ?", { l });
        BareSql::run(h, "DELETE FROM 參數設定 WHERE 使用者 = ?", { l });
        BareSql::run(h,
            "INSERT INTO 單日記帳本 (日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, "
            "定期, 序列號) SELECT 日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, "
            "說明, 定期, 序列號 FROM bak.單日記帳本 WHERE 使用者 = ? ORDER BY rowid",
            { l });
        // Day totals and settings use INSERT OR REPLACE; entries and categories use plain INSERT.
        BareSql::run(h,
            "INSERT OR REPLACE INTO 記帳本 (日期, 使用者, 收入小計, 支出小計) SELECT 日期, 使用者, "
            "收入小計, 支出小計 "
            "FROM bak.記帳本 WHERE 使用者 = ? ORDER BY rowid",
            { l });
        BareSql::run(h,
            "INSERT INTO 帳目分類 (帳目類別, 帳目屬性, 帳目名稱, 帳目順序, 帳目擁有者) SELECT "
            "帳目類別, 帳目屬性, 帳目名稱, 帳目順序, 帳目擁有者 "
            "FROM bak.帳目分類 WHERE 帳目擁有者 = ? ORDER BY rowid",
            { l });
        BareSql::run(h,
            "INSERT OR REPLACE INTO 參數設定 (代碼, 設定值, 使用者) SELECT 代碼, 設定值, 使用者 "
            "FROM bak.參數設定 "
            "WHERE 使用者 = ? ORDER BY rowid",
            { l });
        BareSql::run(h, "COMMIT");
        // DETACH and VACUUM come after COMMIT, since SQLite allows neither inside an open
        // transaction.
        BareSql::run(h, "DETACH DATABASE bak");
        BareSql::run(h, "VACUUM");
        state.PauseTiming();
        QFile::remove(safety);
        state.ResumeTiming();
    }
}

// Opening a file of the version before the row numbers and the history (the whole file as an
// older program left it): every table is rebuilt with its rows' numbers.
void migration(benchmark::State &state)
{
    const QString path = scratch("bench-upgrade.dat");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        // VACUUM INTO on the program's connection gives a consistent copy of the current file.
        db().exec(QStringLiteral("VACUUM INTO ?"), { path });
        sqlite3 *h = nullptr;
        sqlite3_open(path.toUtf8().constData(), &h);
        BareSql::run(h, "BEGIN");
        const char *tables[][2] = {
            { "單日記帳本",
                "日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, 定期, 序列號" },
            { "記帳本", "日期, 使用者, 收入小計, 支出小計" },
            { "帳目分類", "帳目類別, 帳目屬性, 帳目名稱, 帳目順序, 帳目擁有者" },
            { "參數設定", "代碼, 設定值, 使用者" },
        };
        for (const auto &t : tables) {
            const std::string name = t[0], columns = t[1];
            // CREATE TABLE AS SELECT copies only the listed columns, without keys or constraints.
            // The drop and rename then put the copy under the old name.
            BareSql::run(h, ("CREATE TABLE old AS SELECT " + columns + " FROM " + name).c_str());
            BareSql::run(h, ("DROP TABLE " + name).c_str());
            BareSql::run(h, ("ALTER TABLE old RENAME TO " + name).c_str());
        }
        // The history table is dropped and user_version is set, in the same transaction as the
        // rebuilt tables.
        BareSql::run(h, "DROP TABLE 歷程");
        BareSql::run(h, "PRAGMA user_version = 4");
        BareSql::run(h, "COMMIT");
        sqlite3_close(h);
        // Construction is untimed; the timed step is open() on the older file.
        Database upgraded(path);
        state.ResumeTiming();
        upgraded.open();
    }
    QFile::remove(path);
}

// ---- find -------------------------------------------------------------------------------

// The find works on a copy in which the main ledger holds every entry of the file.
struct FindEnv
{
    std::unique_ptr<Database> db;
    sqlite3 *raw = nullptr;
    std::unique_ptr<EntrySearch> search; // read once, as the find window keeps it
};

FindEnv &findEnv()
{
    static FindEnv e;
    return e;
}

const char FindReadSql[] = "SELECT rowid, 日期, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明 "
                           "FROM 單日記帳本 WHERE 使用者 = ? "
                           "ORDER BY 日期 DESC, 序列號 DESC, rowid DESC";

void findReadOurs(Once &state)
{
    for (auto _ : state) {
        // A new EntrySearch is built on each run, so refresh's full read of the ledger is what
        // gets timed. The one made in prepareFind stays for the keystroke benchmarks.
        EntrySearch search(*findEnv().db);
        search.refresh(env().ledger);
        benchmark::DoNotOptimize(search.entryCount());
    }
}

void findReadBare(Once &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BareSql::run(findEnv().raw, FindReadSql, { env().ledgerUtf8 }));
}

// A keystroke: every match counted and summed, the first 500 rows read for the list.
void findOurs(Once &state, const QString &word)
{
    // Uses the search that prepareFind has already read, so only find and rows are timed.
    EntrySearch &search = *findEnv().search;
    SearchQuery query;
    query.text = word;
    for (auto _ : state) {
        const SearchResult result = search.find(query);
        benchmark::DoNotOptimize(search.rows(result, 0, 500));
    }
}

// The same question as plain SQL: a LIKE scan of the notes and names.
void findBare(Once &state, const QString &word)
{
    const std::string where
        = " FROM 單日記帳本 WHERE 使用者 = ? AND (說明 LIKE ? OR 帳目名稱 LIKE ?)";
    // The word is wrapped for LIKE: 加油 becomes %加油%.
    const QByteArray pattern = (QStringLiteral("%") + word + QStringLiteral("%")).toUtf8();
    const std::vector<BareSql::Value> params { env().ledgerUtf8, pattern, pattern };
    const std::string sums = "SELECT COUNT(*), SUM(CASE WHEN 帳目類型 = 1 THEN 金額 END), "
                             "SUM(CASE WHEN 帳目類型 = 0 THEN 金額 END)"
        + where;
    const std::string rows = "SELECT rowid, 日期, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, 序列號"
        + where + " ORDER BY 日期 DESC, 序列號 DESC LIMIT 500";
    for (auto _ : state) {
        benchmark::DoNotOptimize(BareSql::run(findEnv().raw, sums.c_str(), params));
        benchmark::DoNotOptimize(BareSql::run(findEnv().raw, rows.c_str(), params));
    }
}

// Needs env().ledger to be set first, as main does before calling it. It opens the one-ledger
// copy, which is made on the first run, and records that copy's entry count as find_entries.
void prepareFind(const QString &source, const QString &cache, Size size)
{
    FindEnv &f = findEnv();
    f.db = std::make_unique<Database>(
        QDir(BenchRun::oneLedgerCopy(source, cache, size)).filePath(QStringLiteral("CDB.dat")));
    f.db->open();
    f.raw = BareSql::handle(*f.db);
    f.search = std::make_unique<EntrySearch>(*f.db);
    f.search->refresh(env().ledger);
    benchmark::AddCustomContext("find_entries", std::to_string(f.search->entryCount()));
}

void registerAll()
{
    // The benchmarks that only read are registered before those that write, and backup and restore
    // come last.
    add("open_and_calendar", Cost::Fast, openOurs, openBare);
    add("calendar_month", Cost::Fast, calendarOurs, calendarBare);
    add("day_load", Cost::Fast, dayLoadOurs, dayLoadBare);
    add("fixed_list", Cost::Fast, fixedListOurs, fixedListBare);
    for (const bool monthly : { true, false }) {
        // This makes twelve summaries: modes 0 to 5, each for the month and for the year.
        for (int mode = 0; mode < 6; ++mode) {
            add(
                std::string(monthly ? "summary_month_mode" : "summary_year_mode")
                    + std::to_string(mode),
                Cost::Fast, [=](Once &s) { summaryOurs(s, mode, monthly); },
                [=](Once &s) { summaryBare(s, mode, monthly); });
        }
    }
    for (const bool monthly : { true, false }) {
        add(
            monthly ? "detail_month" : "detail_year", Cost::Fast,
            [=](Once &s) { detailOurs(s, monthly); }, [=](Once &s) { detailBare(s, monthly); });
    }
    for (const bool comparison : { true, false }) {
        add(
            comparison ? "analysis_comparison" : "analysis_category", Cost::Fast,
            [=](Once &s) { analysisOurs(s, comparison); },
            [=](Once &s) { analysisBare(s, comparison); });
    }
    add("find_read", Cost::Slow, findReadOurs, findReadBare);
    for (const char *word : { "電", "加油", "停車費" }) {
        const QString w = QString::fromUtf8(word);
        // The names follow the word's length in UTF-16 units: find_1_chars, find_2_chars and
        // find_3_chars.
        add(
            "find_" + std::to_string(w.size()) + "_chars", Cost::Fast,
            [=](Once &s) { findOurs(s, w); }, [=](Once &s) { findBare(s, w); });
    }
    add("day_save", Cost::Write, daySaveOurs, daySaveBare);
    add("recurring_post", Cost::Write, postOurs, postBare);
    add("recurring_change", Cost::Write, changeOurs, changeBare);
    add("recurring_delete", Cost::Write, removeOurs, removeBare);
    // Both sides are the program's own save, with history kept on the ours_ms side and off on the
    // sql_ms side.
    add(
        "day_save_history", Cost::Write, [](Once &s) { daySaveHistory(s, true); },
        [](Once &s) { daySaveHistory(s, false); });
    // Paired with removeBare, which deletes the same posted entries as plain SQL.
    add("undo_recurring_post", Cost::Write, undoOurs, removeBare);
    // A single run, because each iteration copies and rebuilds the whole file.
    benchmark::RegisterBenchmark("upgrade_older_file", migration)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(1);
    // A single run of History::MaxSteps saves, reported through growth_pct.
    benchmark::RegisterBenchmark("history_500_steps", historySize)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(1);
    add("backup", Cost::Slow, backupOurs, backupBare);
    add("restore", Cost::Slow, restoreOurs, restoreBare);
    add("auto_backup", Cost::Slow, autoBackupOurs, autoBackupBare);
}

} // namespace

// Sets things up in order: the cached dataset, a working copy, the shared connection, a backup for
// the restore runs, and then the find copy, which needs the ledger name set here. Any setup
// failure exits with 1 before anything is registered.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchRun::Options options = BenchRun::parse(argc, argv);
    const Size size = options.size;
    const QString cache = options.cache;

    try {
        QDir().mkpath(cache);
        const QString source = ensureDataset(cache, size);
        // The benchmarks write (day save, postings, restore): they work on a copy, so the
        // cached ledgers stay as generated.
        Env &e = env();
        e.dir = QDir(cache).filePath(QStringLiteral("work-") + sizeName(size));
        BenchRun::copyLedgers(source, e.dir);
        e.dbPath = QDir(e.dir).filePath(QStringLiteral("CDB.dat"));
        e.ledger = mainLedger();
        e.ledgerUtf8 = e.ledger.toUtf8();
        e.db = std::make_unique<Database>(e.dbPath);
        e.db->open();
        // raw is the handle of e.db's connection, so the bare side shares it.
        e.raw = BareSql::handle(*e.db);
        e.backupFile = QDir(e.dir).filePath(QStringLiteral("bench-source.BAK"));
        // A backup of the untouched working copy, used as the source of every restore run.
        Backup(*e.db, e.dir).backupTo(e.backupFile);
#ifdef Q_OS_UNIX
        // The fresh copies are written out now; otherwise the first commits that wait for
        // the disk would also wait for them.
        ::sync();
#endif
        BenchRun::describe(*e.db, size);
        prepareFind(source, cache, size);
        std::fprintf(stderr, "%s\n", qPrintable(e.dbPath));
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "Cannot prepare the ledgers: %s\n", ex.what());
        return 1;
    }

    registerAll();
    // When run reports a failure, the program exits without removing the working copy.
    if (BenchRun::run(options.rest) != 0)
        return 1;
    // The connection is closed before the directory holding its file is removed.
    env().db.reset();
    QDir(env().dir).removeRecursively();
    return 0;
}
