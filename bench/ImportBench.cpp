// Importing a bank statement of 10,000 rows into the main ledger: the preview (file read,
// earlier imports, possible duplicates and categories learned from the books) and the write
// (entries, keys and day totals in one transaction). Each benchmark reports ours_ms.
//
//   qinghe_import_bench --size=146k|1m [--cache=DIR] [google benchmark options]

#include "BenchRun.h"
#include "LedgerGenerator.h"

#include "import/ImportPreview.h"
#include "store/Database.h"
#include "store/LedgerOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace LedgerGenerator;

namespace {

constexpr int StatementRows = 10'000;

struct Env
{
    QString dir;
    QString statement;
    std::unique_ptr<Database> db;
    QString ledger;
};

Env &env()
{
    static Env e;
    return e;
}

// A year of a busy account up to the benchmark's day: 300 payees, some of them paid the same
// amount twice on a day, a salary each month.
QByteArray statementFile()
{
    QByteArray text = "查詢期間：一年\n幣別：TWD\n交易日期,摘要,支出,存入,餘額,備註\n";
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    const QDate last = benchDay();
    for (int i = 0; i < StatementRows; ++i) {
        const QDate day = last.addDays(-(i * 365 / StatementRows));
        const bool salary = i % 800 == 0;
        const QString payee
            = salary ? QStringLiteral("薪資轉入") : QStringLiteral("商店%1").arg(next() % 300);
        const int amount = salary ? 52000 : 20 + int(next() % 3000);
        text += QStringLiteral("%1,%2,%3,%4,,\n")
                    .arg(day.toString(QStringLiteral("yyyy/MM/dd")), payee,
                        salary ? QString() : QString::number(amount),
                        salary ? QString::number(amount) : QString())
                    .toUtf8();
    }
    return text;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

std::unique_ptr<ImportPreview> makePreview()
{
    Env &e = env();
    const ImportFileContent content = readWithKeptMapping(*e.db, e.statement);
    auto preview = std::make_unique<ImportPreview>(*e.db, e.ledger, content);
    preview->setFallbackCategory(mostUsedCategory(*e.db, e.ledger, false));
    preview->setFallbackCategory(mostUsedCategory(*e.db, e.ledger, true));
    return preview;
}

// Takes an import back out, so that every write meets the same books.
void undoImport()
{
    Env &e = env();
    Database &db = *e.db;
    QSet<QString> days;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT DISTINCT 日期 FROM 匯入來源 WHERE 使用者 = ?"), { e.ledger });
    while (q.next())
        days.insert(q.value(0).toString());
    q.finish();
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM 單日記帳本 WHERE rowid IN (SELECT 帳目編號 FROM 匯入來源 "
                           "WHERE 使用者 = ?)"),
        { e.ledger });
    db.exec(QStringLiteral("DELETE FROM 匯入來源 WHERE 使用者 = ?"), { e.ledger });
    for (const QString &day : days)
        SyncDayTotals(db, e.ledger, fromDbDate(day));
    tx.commit();
}

void previewBench(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto preview = makePreview();
        benchmark::DoNotOptimize(preview->rows().size());
        total += msSince(start);
    }
    state.counters["ours_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

void writeBench(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto preview = makePreview();
        // Rows the preview leaves for the user (a possible duplicate of a generated entry)
        // are written too: the figure is for the whole statement.
        for (int i = 0; i < preview->rows().size(); ++i)
            preview->setTicked(i, true);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const ImportSummary done = preview->write();
        total += msSince(start);
        state.PauseTiming();
        undoImport();
        if (done.expenseCount + done.incomeCount != StatementRows) {
            state.SkipWithError("the statement was not imported whole");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["ours_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchRun::Options options = BenchRun::parse(argc, argv);
    try {
        QDir().mkpath(options.cache);
        const QString source = ensureDataset(options.cache, options.size);
        Env &e = env();
        e.dir = QDir(options.cache).filePath(QStringLiteral("import-") + sizeName(options.size));
        BenchRun::copyLedgers(source, e.dir);
        e.ledger = mainLedger();
        e.db = std::make_unique<Database>(QDir(e.dir).filePath(QStringLiteral("CDB.dat")));
        e.db->open();
        e.statement = QDir(e.dir).filePath(QStringLiteral("statement.csv"));
        QFile file(e.statement);
        if (!file.open(QIODevice::WriteOnly) || file.write(statementFile()) < 0)
            throw std::runtime_error("cannot write the statement");
        file.close();
        BenchRun::describe(*e.db, options.size);
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "Cannot prepare the ledgers: %s\n", ex.what());
        return 1;
    }
    benchmark::RegisterBenchmark("import_preview", previewBench)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("import_write", writeBench)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    const int status = BenchRun::run(options.rest);
    env().db.reset();
    QDir(env().dir).removeRecursively();
    return status;
}
