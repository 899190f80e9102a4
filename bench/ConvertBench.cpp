// Bringing the old program's books over, as a user who moves waits for it: the old Jet
// CDB.dat read, the new file written, read back and checked against a second reading of the
// old file, the report written and the new file put in place.
//
//   qinghe_convert_bench [--cache=DIR] [google benchmark options]
//
// The old file is made once from the generated main-size ledgers (the same books the other
// benchmarks time) by the Jet test-file writer, and kept in DIR/old-146k.

#include "BenchRun.h"
#include "LedgerGenerator.h"
#include "convert/OldBooksProcess.h"

#include "OldBookFiles.h"
#include "convert/JetConversion.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <stdexcept>

namespace {

struct Env
{
    QString oldFile; // the old program's CDB.dat
    QString userInfo; // its ledger list
    QString scratch; // where each run's data folder is made
    qint64 entries = 0;
};

Env &env()
{
    static Env e;
    return e;
}

// The rows of one table as the writer takes them; null stays null.
QJsonArray rowsOf(Database &db, const QString &sql, int columns)
{
    QJsonArray rows;
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        QJsonArray row;
        for (int i = 0; i < columns; ++i)
            row.append(QJsonValue::fromVariant(q.value(i)));
        rows.append(row);
    }
    return rows;
}

// The generated books in the old program's layout: 定期 eighth, amounts as Currency,
// notes as Memo, the kind as Yes/No.
QJsonObject oldLayoutOf(Database &db)
{
    QJsonArray entries = rowsOf(db,
        QStringLiteral("SELECT 日期, 使用者, 帳目類型, 帳目屬性, 帳目名稱, 金額, 說明, 定期, "
                       "序列號 FROM 單日記帳本 ORDER BY 使用者, 日期, 序列號"),
        9);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QJsonArray row = entries.at(i).toArray();
        row[2] = row.at(2).toInt() != 0; // Yes/No in the old file
        entries[i] = row;
    }
    return {
        { "entries", entries },
        { "days",
            rowsOf(db,
                QStringLiteral("SELECT 日期, 使用者, 收入小計, 支出小計 FROM 記帳本 "
                               "ORDER BY 使用者, 日期"),
                4) },
        { "categories",
            rowsOf(db,
                QStringLiteral("SELECT 帳目類別, 帳目屬性, 帳目名稱, 帳目順序, 帳目擁有者 "
                               "FROM 帳目分類 ORDER BY rowid"),
                5) },
        { "settings",
            rowsOf(db, QStringLiteral("SELECT 代碼, 設定值, 使用者 FROM 參數設定 ORDER BY rowid"),
                3) },
        { "amount", "currency" },
        { "note", "memo" },
    };
}

// The old program's folder made from the generated ledgers, the first time only.
void prepareOldFolder(const QString &cache)
{
    const QString generated
        = LedgerGenerator::ensureDataset(cache, LedgerGenerator::Size::Main146k);
    const QString folder = QDir(cache).filePath(QStringLiteral("old-146k"));
    Env &e = env();
    e.oldFile = QDir(folder).filePath(QStringLiteral("CDB.dat"));
    e.userInfo = QDir(folder).filePath(QStringLiteral("UserInfo"));
    e.scratch = QDir(cache).filePath(QStringLiteral("convert-work"));
    {
        Database db(QDir(generated).filePath(QStringLiteral("CDB.dat")));
        e.entries = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 單日記帳本")).toLongLong();
        if (!QFile::exists(e.oldFile)) {
            std::fprintf(stderr, "Writing the old program's file of %lld entries...\n",
                static_cast<long long>(e.entries));
            QDir().mkpath(folder);
            const QString partial = e.oldFile + QStringLiteral(".part");
            const QString error = writeOldBook(partial, oldLayoutOf(db));
            if (!error.isEmpty() || !QFile::rename(partial, e.oldFile))
                throw std::runtime_error("cannot write the old file: " + error.toStdString());
        }
    }
    QFile::remove(e.userInfo);
    if (!QFile::copy(QDir(generated).filePath(QStringLiteral("UserInfo")), e.userInfo))
        throw std::runtime_error("cannot copy the ledger list");
    benchmark::AddCustomContext("entries", std::to_string(e.entries));
}

void convertOldFile(benchmark::State &state)
{
    const Env &e = env();
    for (auto _ : state) {
        state.PauseTiming();
        QDir().mkpath(e.scratch);
        QTemporaryDir dir(QDir(e.scratch).filePath(QStringLiteral("run-XXXXXX")));
        QFile::copy(e.userInfo, dir.filePath(QStringLiteral("UserInfo")));
        state.ResumeTiming();

        const JetConversion::Result result = JetConversion::convertCopy(e.oldFile, dir.path());

        state.PauseTiming();
        if (!result.verified) {
            state.SkipWithError(qPrintable(result.message));
            break;
        }
        Database converted(dir.filePath(QStringLiteral("CDB.dat")));
        if (converted.scalar(QStringLiteral("SELECT COUNT(*) FROM 單日記帳本")).toLongLong()
            != e.entries) {
            state.SkipWithError("the converted file does not hold every entry");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["entries"] = double(e.entries);
}

} // namespace

int main(int argc, char **argv)
{
    // The conversion reads the old file through a child of the running program: this one.
    if (OldBooksProcess::isChild(argc, argv))
        return OldBooksProcess::runChild(argc, argv);
    QCoreApplication app(argc, argv);
    BenchRun::Options options = BenchRun::parse(argc, argv);
    try {
        QDir().mkpath(options.cache);
        prepareOldFolder(options.cache);
    } catch (const std::exception &ex) {
        std::fprintf(stderr, "Cannot prepare the old file: %s\n", ex.what());
        return 1;
    }
    benchmark::RegisterBenchmark("convert_old_file", convertOldFile)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    const int status = BenchRun::run(options.rest);
    QDir(env().scratch).removeRecursively();
    return status;
}
