#include "convert/OldBooksProcess.h"

#include "convert/ConversionFailure.h"
#include "convert/JetReader.h"
#include "convert/OldBooks.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// A whole reading of the biggest books makes progress many times a second; half a minute
// without any is a reader that is stuck, not a slow disk.
std::atomic<qint64> stallMs { 30000 };

// The child writes one line per message, "<tag> <base64>": lines survive a stdout in text
// mode (Windows turns \n into \r\n there), and a crash in the middle of a line is told from an
// answer.
constexpr char CountTag = 'T';
constexpr char ProgressTag = 'P';
constexpr char BooksTag = 'B';
constexpr char FailureTag = 'F';

QDataStream &operator<<(QDataStream &s, const std::optional<qint64> &v)
{
    return s << bool(v) << v.value_or(0);
}

QDataStream &operator>>(QDataStream &s, std::optional<qint64> &v)
{
    bool has = false;
    qint64 value = 0;
    s >> has >> value;
    v = has ? std::optional<qint64>(value) : std::nullopt;
    return s;
}

template<typename T, typename Write>
void writeAll(QDataStream &s, const std::vector<T> &items, Write write)
{
    s << quint64(items.size());
    for (const T &item : items)
        write(item);
}

template<typename T, typename Read> void readAll(QDataStream &s, std::vector<T> &items, Read read)
{
    quint64 n = 0;
    s >> n;
    items.clear();
    for (quint64 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        T item;
        read(item);
        items.push_back(std::move(item));
    }
}

QByteArray serialize(const OldBooks &b)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << int(b.kind) << b.hasPeriodColumn << b.emptyAmounts;
    writeAll(s, b.entries, [&](const OldEntry &e) {
        s << e.day << e.ledger << e.income << e.mainNumber << e.name << e.amount << e.note
          << e.period << e.serial;
    });
    writeAll(s, b.dayTotals,
        [&](const OldDayTotal &t) { s << t.day << t.ledger << t.income << t.expense; });
    writeAll(s, b.categories,
        [&](const OldCategory &c) { s << c.kind << c.mainNumber << c.name << c.order << c.owner; });
    writeAll(s, b.settings, [&](const OldSetting &t) { s << t.code << t.value << t.ledger; });
    writeAll(s, b.roundedAmounts,
        [&](const RoundedAmount &r) { s << r.ledger << r.day << r.stored << r.value; });
    return bytes;
}

std::optional<OldBooks> deserialize(const QByteArray &bytes)
{
    OldBooks b;
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    int kind = 0;
    s >> kind >> b.hasPeriodColumn >> b.emptyAmounts;
    b.kind = JetConversion::FileKind(kind);
    readAll(s, b.entries, [&](OldEntry &e) {
        s >> e.day >> e.ledger >> e.income >> e.mainNumber >> e.name >> e.amount >> e.note
            >> e.period >> e.serial;
    });
    readAll(
        s, b.dayTotals, [&](OldDayTotal &t) { s >> t.day >> t.ledger >> t.income >> t.expense; });
    readAll(s, b.categories,
        [&](OldCategory &c) { s >> c.kind >> c.mainNumber >> c.name >> c.order >> c.owner; });
    readAll(s, b.settings, [&](OldSetting &t) { s >> t.code >> t.value >> t.ledger; });
    readAll(s, b.roundedAmounts,
        [&](RoundedAmount &r) { s >> r.ledger >> r.day >> r.stored >> r.value; });
    if (s.status() != QDataStream::Ok || !s.atEnd())
        return std::nullopt;
    return b;
}

// Where the child's lines for the parent go: its original stdout.
FILE *answers = stdout;

// libmdb prints a few things on stdout, which would land among the lines for the parent:
// stdout becomes stderr, and the lines go through a copy of the original.
void keepStdoutForAnswers()
{
    std::fflush(stdout);
    const int copy = dup(fileno(stdout));
    if (copy < 0)
        return;
    FILE *channel = fdopen(copy, "w");
    if (channel && dup2(fileno(stderr), fileno(stdout)) >= 0)
        answers = channel;
}

void send(char tag, const QByteArray &payload)
{
    const QByteArray line = QByteArray(1, tag) + ' ' + payload.toBase64() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), answers);
    std::fflush(answers);
}

QByteArray number(qint64 n)
{
    return QByteArray::number(n);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// One reading by a child: started at construction, killed when this goes out of scope
// before it answered.
class Child
{
public:
    Child(const char *mode, const QString &path)
        : m_path(path)
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({ QString::fromLatin1(OldBooksProcess::ChildOption),
            QString::fromLatin1(mode), QString::fromLatin1(path.toUtf8().toBase64()) });
        // libmdb's warnings go where ours go.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QIODevice::ReadOnly);
        if (!m_process.waitForStarted(30000))
            throw ConversionFailure(QStringLiteral("無法啟動讀取舊版資料檔的程序（%1），無法轉換。")
                                        .arg(m_process.errorString()));
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // Waits for the answer, a line of tag; hands each progress to tick (and calls it now and
    // then while nothing comes, so that it may throw to stop).
    QByteArray answer(char tag, const RowTick &tick)
    {
        QElapsedTimer quiet;
        quiet.start();
        qint64 rows = 0;
        for (;;) {
            // Any output is progress: the rows of big books take a while to come across.
            const QByteArray more = m_process.readAll();
            if (!more.isEmpty()) {
                m_buffer += more;
                quiet.restart();
            }
            // Searched from where the last search stopped: the rows come as one long line.
            for (qsizetype end; (end = m_buffer.indexOf('\n', m_searched)) >= 0;) {
                const QByteArray line = m_buffer.left(end).trimmed();
                m_buffer.remove(0, end + 1);
                m_searched = 0;
                const QByteArray payload = QByteArray::fromBase64(line.mid(2));
                if (line.startsWith(ProgressTag)) {
                    rows = payload.toLongLong();
                } else if (line.startsWith(FailureTag)) {
                    throw ConversionFailure(QString::fromUtf8(payload));
                } else if (line.startsWith(tag)) {
                    return payload;
                }
            }
            m_searched = m_buffer.size();
            if (m_process.state() == QProcess::NotRunning) {
                if (m_process.bytesAvailable() > 0)
                    continue;
                throw ConversionFailure(QStringLiteral(
                    "讀取舊版資料檔 %1 時讀取程序意外結束，檔案可能已損壞，無法轉換。")
                                            .arg(shown(m_path)));
            }
            if (quiet.elapsed() > OldBooksProcess::stallTimeout().count()) {
                m_process.kill();
                throw ConversionFailure(
                    QStringLiteral("讀取舊版資料檔 %1 時超過 %2 秒沒有進展，檔案可能已損壞，"
                                   "已停止讀取，無法轉換。")
                        .arg(shown(m_path))
                        .arg((OldBooksProcess::stallTimeout().count() + 999) / 1000));
            }
            if (tick)
                tick(rows);
            if (!m_process.waitForReadyRead(100) && m_process.state() == QProcess::NotRunning)
                m_process.waitForFinished(0); // takes in what it wrote last
        }
    }

private:
    QString m_path;
    QProcess m_process;
    QByteArray m_buffer; // output not yet taken, up to an unfinished line
    qsizetype m_searched = 0; // how much of m_buffer holds no line break
};

} // namespace

qint64 countOldRows(const QString &path)
{
    Child child("count", path);
    return child.answer(CountTag, {}).toLongLong();
}

OldBooks readOldBooks(const QString &path, const RowTick &tick)
{
    Child child("rows", path);
    const std::optional<OldBooks> books = deserialize(child.answer(BooksTag, tick));
    if (!books)
        throw ConversionFailure(
            QStringLiteral("讀取舊版資料檔 %1 時讀取程序傳回的資料不完整，無法轉換。")
                .arg(shown(path)));
    return *books;
}

namespace OldBooksProcess {

bool isChild(int argc, char **argv)
{
    return argc >= 2 && std::strcmp(argv[1], ChildOption) == 0;
}

int runChild(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QString mode = QString::fromLocal8Bit(argv[2]);
    // The path travels as Base64 of its UTF-8, which every platform's command line keeps.
    const QString path = QString::fromUtf8(QByteArray::fromBase64(argv[3]));
    keepStdoutForAnswers();
    try {
        JetReader file(path);
        if (mode == QLatin1String("count")) {
            send(CountTag, number(countOldRows(file)));
            return 0;
        }
        send(ProgressTag, number(0));
        const OldBooks books
            = readOldBooks(file, [](qint64 rows) { send(ProgressTag, number(rows)); });
        send(BooksTag, serialize(books));
    } catch (const ConversionFailure &e) {
        send(FailureTag, e.message().toUtf8());
    } catch (const std::bad_alloc &) {
        // libmdb sizes what it reads from the file: a damaged length asks for the impossible.
        send(FailureTag,
            QStringLiteral("舊版資料檔 %1 已損壞（讀取時要求的記憶體大得不合理），無法轉換。")
                .arg(shown(path))
                .toUtf8());
    } catch (const std::exception &e) {
        send(FailureTag,
            QStringLiteral("讀取舊版資料檔時發生錯誤（%1），無法轉換。")
                .arg(QString::fromLocal8Bit(e.what()))
                .toUtf8());
    }
    return 0;
}

std::chrono::milliseconds stallTimeout()
{
    return std::chrono::milliseconds(stallMs.load());
}

void setStallTimeout(std::chrono::milliseconds timeout)
{
    stallMs.store(timeout.count());
}

} // namespace OldBooksProcess
