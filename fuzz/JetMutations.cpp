// Robustness run of the conversion of old books: old files from the tests' Jet writer,
// mutated at random (bytes flipped, header fields overwritten, pages wiped or copied), and
// the writer's own damaged files, each converted as a user would. Every conversion must end
// with a verified file or a message, within bounded time, and a failed one must leave every
// file as it was. A file that breaks this is kept in jet-mutation-failures/.
//
//   jet_mutations [SECONDS] [SEED]     (defaults: 60 s, seed 1)

#include "OldBookFiles.h"
#include "convert/JetConversion.h"
#include "convert/OldBooksProcess.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace {

using Snapshot = std::map<QString, QByteArray>;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

Snapshot snapshot(const QString &dir)
{
    Snapshot files;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        files[name] = readAll(QDir(dir).filePath(name));
    return files;
}

struct Base
{
    QString what;
    QByteArray bytes;
    int pageSize;
};

// The books the mutations start from: both formats, memo notes, a few hundred entries.
std::vector<Base> bases(const QString &dir)
{
    std::vector<Base> out;
    auto add = [&](const QString &what, QJsonObject book, int version) {
        book["version"] = version;
        book["note"] = "memo";
        const QString path = QDir(dir).filePath(what + ".mdb");
        const QString error = writeOldBook(path, book);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(what), qPrintable(error));
            std::exit(1);
        }
        out.push_back({ what, readAll(path), version == 4 ? 4096 : 2048 });
    };
    for (const int version : { 4, 3 }) {
        const QString v = QString::number(version);
        QJsonObject book = plainBook(300);
        QJsonArray entries = book["entries"].toArray();
        QJsonArray longNote = entries[7].toArray();
        longNote[6] = QString(3000, QChar(u'長')); // a memo on long-value pages
        entries[7] = longNote;
        book["entries"] = entries;
        add("jet" + v, book, version);
        for (const char *damage : { "empty_usage_map", "unclosed", "unreadable_row" }) {
            QJsonObject damaged = book;
            damaged["damage"] = QJsonObject { { "單日記帳本", QJsonArray { damage } } };
            add("jet" + v + "-" + damage, damaged, version);
        }
        QJsonObject loop = book;
        QJsonArray looped = entries;
        QJsonArray entry = looped[20].toArray();
        entry[6] = QJsonObject { { "loop", true } };
        looped[20] = entry;
        loop["entries"] = looped;
        add("jet" + v + "-memo-loop", loop, version);
    }
    return out;
}

QByteArray mutate(const Base &base, QRandomGenerator &random, QString &how)
{
    QByteArray bytes = base.bytes;
    const int pages = int(bytes.size() / base.pageSize);
    const int page = 1 + int(random.bounded(pages - 1));
    const qsizetype at = qsizetype(page) * base.pageSize;
    switch (random.bounded(4)) {
    case 0: { // a few bytes anywhere after the database page
        const int n = 1 + int(random.bounded(16));
        for (int i = 0; i < n; ++i)
            bytes[base.pageSize + random.bounded(bytes.size() - base.pageSize)]
                = char(random.bounded(256));
        how = QStringLiteral("%1 bytes changed").arg(n);
        break;
    }
    case 1: { // a header field of a page: counts, offsets and pointers live there
        const int offset = int(random.bounded(64)) & ~1;
        const quint16 values[] = { 0, 0xFFFF, 0x4000, 0x8000, quint16(random.bounded(65536)) };
        const quint16 v = values[random.bounded(5)];
        bytes[at + offset] = char(v & 0xFF);
        bytes[at + offset + 1] = char(v >> 8);
        how = QStringLiteral("page %1 offset %2 = %3").arg(page).arg(offset).arg(v);
        break;
    }
    case 2: // a page wiped, as a bad sector reads
        bytes.replace(at, base.pageSize, QByteArray(base.pageSize, '\0'));
        how = QStringLiteral("page %1 wiped").arg(page);
        break;
    default: { // a page written over another
        const int from = 1 + int(random.bounded(pages - 1));
        bytes.replace(
            at, base.pageSize, base.bytes.mid(qsizetype(from) * base.pageSize, base.pageSize));
        how = QStringLiteral("page %1 copied over page %2").arg(from).arg(page);
        break;
    }
    }
    return bytes;
}

// What one conversion of bytes broke, empty when nothing.
QString convertOnce(const QByteArray &bytes, bool inPlace, QString &outcome)
{
    QTemporaryDir source, data;
    const QString old = QDir(inPlace ? data.path() : source.path()).filePath("CDB.dat");
    writeAll(old, bytes);
    const Snapshot before = snapshot(data.path()), sourceBefore = snapshot(source.path());
    QElapsedTimer clock;
    clock.start();
    const JetConversion::Result result = inPlace ? JetConversion::convertInPlace(data.path())
                                                 : JetConversion::convertCopy(old, data.path());
    if (clock.elapsed() > 60000)
        return QStringLiteral("took %1 s").arg(clock.elapsed() / 1000);
    if (snapshot(source.path()) != sourceBefore)
        return QStringLiteral("the old file's folder changed");
    if (!result.verified) {
        QString message = result.message;
        message.replace(QDir::toNativeSeparators(old), QStringLiteral("…"));
        outcome = message.left(24);
        if (!result.message.endsWith(QStringLiteral("所有檔案都保持原樣。")))
            return QStringLiteral("failed without saying every file is as it was: ")
                + result.message;
        if (snapshot(data.path()) != before)
            return QStringLiteral("failed and left a file changed: ") + result.message;
        return {};
    }
    outcome = QStringLiteral("verified");
    if (inPlace && readAll(result.keptAs) != bytes)
        return QStringLiteral("the kept old file is not the old file");
    try {
        Database db(QDir(data.path()).filePath("CDB.dat"));
        if (db.scalar("PRAGMA integrity_check").toString() != QLatin1String("ok"))
            return QStringLiteral("the verified file fails its integrity check");
    } catch (const std::exception &e) {
        return QStringLiteral("the verified file does not open: ")
            + QString::fromLocal8Bit(e.what());
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    if (OldBooksProcess::isChild(argc, argv))
        return OldBooksProcess::runChild(argc, argv);
    QCoreApplication app(argc, argv);
    const qint64 seconds = argc > 1 ? QByteArray(argv[1]).toLongLong() : 60;
    const quint32 seed = argc > 2 ? QByteArray(argv[2]).toUInt() : 1;
    // A hang is found quickly; the books here read in well under a second.
    OldBooksProcess::setStallTimeout(std::chrono::seconds(3));

    QTemporaryDir work;
    const std::vector<Base> originals = bases(work.path());
    QRandomGenerator random(seed);
    std::map<QString, int> outcomes;
    int cases = 0, broken = 0;
    QElapsedTimer clock;
    clock.start();
    // The writer's damaged files once each, unchanged; then mutations until the time is up.
    for (size_t i = 0; i < originals.size() || clock.elapsed() < seconds * 1000; ++i) {
        const bool original = i < originals.size();
        const Base &base
            = original ? originals[i] : originals[random.bounded(quint32(originals.size()))];
        QString how = QStringLiteral("as written");
        const QByteArray bytes = original ? base.bytes : mutate(base, random, how);
        const bool inPlace = i % 3 == 0;
        QString outcome;
        const QString problem = convertOnce(bytes, inPlace, outcome);
        ++cases;
        ++outcomes[outcome];
        if (problem.isEmpty())
            continue;
        ++broken;
        QDir().mkpath("jet-mutation-failures");
        const QString kept
            = QStringLiteral("jet-mutation-failures/%1-%2.mdb").arg(base.what).arg(i);
        writeAll(kept, bytes);
        std::fprintf(stderr, "BROKEN %s (%s, %s): %s; kept as %s\n", qPrintable(base.what),
            qPrintable(how), inPlace ? "in place" : "copy", qPrintable(problem), qPrintable(kept));
    }
    std::printf("jet_mutations: %d conversions in %lld s (seed %u), %d broken\n", cases,
        clock.elapsed() / 1000, seed, broken);
    for (const auto &[outcome, n] : outcomes)
        std::printf("  %5d  %s\n", n, qPrintable(outcome));
    return broken == 0 ? 0 : 1;
}
