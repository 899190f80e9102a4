/*
 * Shared setup for the benchmark programs. parse pulls the size and cache options out of the
 * command line and keeps every other argument, the program name included, for run, which hands
 * them to the benchmark library. copyLedgers and oneLedgerCopy make working copies of a generated
 * dataset, and describe writes its entry count and size into the results context.
 */
#include "BenchRun.h"

#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstring>
#include <stdexcept>
#include <string>

namespace BenchRun {

Options parse(int argc, char **argv)
{
    Options options;
    options.cache = QDir::current().filePath(QStringLiteral("bench-data"));
    // The loop starts at argv[0] so the program name stays first in rest, where the library's
    // Initialize expects it. An unknown --size value also lands in rest, and run then reports it.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size=1m") == 0)
            options.size = LedgerGenerator::Size::Stress1M;
        else if (std::strcmp(argv[i], "--size=146k") == 0)
            options.size = LedgerGenerator::Size::Main146k;
        else if (std::strncmp(argv[i], "--cache=", 8) == 0)
            options.cache = QString::fromLocal8Bit(argv[i] + 8);
        else
            options.rest.push_back(argv[i]);
    }
    return options;
}

void copyLedgers(const QString &from, const QString &to)
{
    // The target is cleared first because QFile::copy does not overwrite an existing file, and
    // files left by an earlier run would otherwise stay in the copy.
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString &name : { QStringLiteral("CDB.dat"), QStringLiteral("UserInfo") }) {
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            throw std::runtime_error("cannot copy the generated ledgers");
    }
}

QString oneLedgerCopy(const QString &source, const QString &cacheDir, LedgerGenerator::Size size)
{
    const QString dir
        = QDir(cacheDir).filePath(QStringLiteral("one-ledger-v%1-").arg(LedgerGenerator::Version)
            + LedgerGenerator::sizeName(size));
    // The ready marker is written only after the update has finished, so a copy left half-made by
    // a failed run is rebuilt rather than reused. The directory name carries both the generator
    // version and the size.
    if (QFile::exists(QDir(dir).filePath(QStringLiteral("ready"))))
        return dir;
    copyLedgers(source, dir);
    {
        Database db(QDir(dir).filePath(QStringLiteral("CDB.dat")));
        db.open();
        // Only the entries move: a find reads nothing else of them.
        db.exec(
            QStringLiteral("UPDATE 單日記帳本 SET 使用者 = ?"), { LedgerGenerator::mainLedger() });
    }
    QFile ready(QDir(dir).filePath(QStringLiteral("ready")));
    if (!ready.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot mark the one-ledger copy");
    return dir;
}

void describe(Database &db, LedgerGenerator::Size size)
{
    const qint64 entries
        = db.scalar(QStringLiteral("SELECT COUNT(*) FROM 單日記帳本")).toLongLong();
    benchmark::AddCustomContext("entries", std::to_string(entries));
    benchmark::AddCustomContext("size", LedgerGenerator::sizeName(size).toStdString());
}

int run(std::vector<char *> &rest)
{
    int count = int(rest.size());
    // Initialize removes the flags it knows and lowers count, so only the leftovers are checked
    // below.
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchRun
