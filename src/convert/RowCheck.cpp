/*
 * Checks a converted data file against the old books row by row. expectedRows builds every row the
 * new file should hold from the old file's reading and the conversion plan, including rows copied
 * from the program's template when the plan says the template is missing. rowsOf reads the rows of
 * each table through a read-only SQLite connection. Both sides are written the same way: each
 * value in SQLite's quote() literal form, joined by the 0x1f character. compare sorts the two
 * lists and walks them together as multisets, so duplicate rows count separately and the order
 * rows were written in does not matter. Each connection gets a unique name and is removed again,
 * on failure too.
 */
#include "convert/RowCheck.h"

#include "convert/ConversionFailure.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QAtomicInt>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Gives each QSqlDatabase connection its own name. addDatabase with a name already in use would
// replace that connection, so templateRows and compareRows both draw their names from this one
// counter.
QAtomicInt connectionCounter;

// Values and rows are kept in SQLite's own literal form (quote()): the file is read that way,
// and the expected rows are written that way, so a text "100" and a number 100, or an empty
// text and a null, never pass for each other.
const QChar Separator(0x1f);

// Writes a value the way SQLite's quote() would, so the expected rows match what rowsOf reads.
// Integer and Bool values are printed as bare digits, with true giving 1. Every other value is
// wrapped in single quotes with inner quotes doubled, so O'Neil becomes 'O''Neil'.
QString literal(const QVariant &value)
{
    // A null text is bound as a null, as the writer's statements bind it.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull()))
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QString::number(value.toLongLong());
    default: {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

// Joins the literals with Separator, so {5, "a", null} gives 5␟'a'␟NULL. The values must come in
// the order of the matching Table's columns, because keys are compared as whole strings.
QString rowKey(const QVariantList &values)
{
    QString key;
    for (const QVariant &value : values) {
        if (!key.isEmpty())
            key += Separator;
        key += literal(value);
    }
    return key;
}

// A row as the user reads it: the values one after the other, a null said as such.
QString readable(const QString &key)
{
    // Splits a key back into its values on Separator, for the failure message.
    QStringList shown;
    for (QString value : key.split(Separator)) {
        if (value == QLatin1String("NULL"))
            shown << QStringLiteral("（空值）");
        else if (value.startsWith(QLatin1Char('\''))) {
            // Strips the outer quotes and turns each doubled quote back into one, so 'O''Neil' is
            // shown as 「O'Neil」.
            value
                = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            shown << QStringLiteral("「%1」").arg(value);
        } else
            shown << value;
    }
    return shown.join(QStringLiteral("、"));
}

// A table's name and the columns read from it, in a fixed order. expectedRows must pass values to
// rowKey in this same order.
struct Table
{
    QString name;
    QStringList columns;
};

// Column order here matches the rowKey call for entries in expectedRows: day, ledger, income flag,
// main number, name, amount, note, period, serial.
const Table Entries { QStringLiteral("單日記帳本"),
    { QStringLiteral("日期"), QStringLiteral("使用者"), QStringLiteral("帳目類型"),
        QStringLiteral("帳目屬性"), QStringLiteral("帳目名稱"), QStringLiteral("金額"),
        QStringLiteral("說明"), QStringLiteral("定期"), QStringLiteral("序列號") } };
const Table DayTotals { QStringLiteral("記帳本"),
    { QStringLiteral("日期"), QStringLiteral("使用者"), QStringLiteral("收入小計"),
        QStringLiteral("支出小計") } };
const Table Categories { QStringLiteral("帳目分類"),
    { QStringLiteral("帳目類別"), QStringLiteral("帳目屬性"), QStringLiteral("帳目名稱"),
        QStringLiteral("帳目順序"), QStringLiteral("帳目擁有者") } };
const Table Settings { QStringLiteral("參數設定"),
    { QStringLiteral("代碼"), QStringLiteral("設定值"), QStringLiteral("使用者") } };

// Every row of a table of a file, in literal form; in SQLite's own words, so the engine decides
// what each stored value is.
QStringList rowsOf(QSqlDatabase db, const Table &table, const QString &where = {})
{
    // quote() is applied to each column, so SQLite itself decides how every stored value is
    // written.
    QStringList quoted;
    for (const QString &column : table.columns)
        quoted << QStringLiteral("quote(\"%1\")").arg(column);
    // Table and column names are our own fixed identifiers.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The where text is inserted as it is. Only the fixed DEFAULT clauses in templateRows pass
    // one.
    if (!query.exec(QStringLiteral("SELECT %1 FROM \"%2\" %3")
                        .arg(quoted.join(QLatin1Char(',')), table.name, where)))
        throw ConversionFailure(
            QStringLiteral("無法讀取新的資料檔以核對：%1").arg(query.lastError().text()));
    QStringList rows;
    const int n = int(table.columns.size());
    while (query.next()) {
        QString key;
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                key += Separator;
            // Each value is already a quote() literal, so toString keeps its quotes or NULL
            // exactly as SQLite wrote it.
            key += query.value(i).toString();
        }
        rows << key;
    }
    return rows;
}

// The program's template rows (DEFAULT categories, then settings) as a new data file of ours
// gets them; made once, in a scratch file, by the store itself.
const std::pair<QStringList, QStringList> &templateRows()
{
    // Filled once for the whole process through call_once. If the lambda throws, the flag stays
    // unset and a later call tries again.
    static std::pair<QStringList, QStringList> rows;
    static std::once_flag made;
    std::call_once(made, [] {
        QTemporaryDir scratch;
        if (!scratch.isValid())
            throw ConversionFailure(QStringLiteral("無法建立核對用的暫存檔。"));
        const QString path = QDir(scratch.path()).filePath(QStringLiteral("template.dat"));
        {
            // The store creates the file in its own scope, so its handle is gone before a separate
            // SQLite connection opens the same path.
            Database db(path);
            db.open();
            db.close();
        }
        const QString name
            = QStringLiteral("qinghe-template-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
        {
            // Kept in an inner scope so the QSqlDatabase handle is destroyed before
            // removeDatabase. Qt warns if a connection is removed while a handle to it is still
            // alive.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (!db.open())
                throw ConversionFailure(QStringLiteral("無法建立核對用的暫存檔。"));
            const QString owner = QStringLiteral("WHERE 帳目擁有者 = 'DEFAULT'");
            rows.first = rowsOf(db, Categories, owner);
            rows.second = rowsOf(db, Settings, QStringLiteral("WHERE 使用者 = 'DEFAULT'"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    return rows;
}

struct Expected
{
    QStringList entries, dayTotals, categories, settings;
};

Expected expectedRows(const OldBooks &books, const ConversionPlan &plan)
{
    Expected expected;
    expected.entries.reserve(qsizetype(books.entries.size()));
    // Keyed by (ledger, day), and each value is the pair (income sum, expense sum). For example,
    // entries of 100 income and 30 expense for one ledger on one day give a single totals row of
    // 100 and 30. A day with income only gets an expense of 0.
    std::map<std::pair<QString, QString>, std::pair<qint64, qint64>> days;
    for (const OldEntry &e : books.entries) {
        expected.entries << rowKey({ e.day, e.ledger, qint64(e.income), e.mainNumber, e.name,
            e.amount, e.note, e.period, e.serial });
        auto &sums = days[{ e.ledger, e.day }];
        (e.income ? sums.first : sums.second) += e.amount;
    }
    for (const auto &[key, sums] : days)
        expected.dayTotals << rowKey({ key.second, key.first, sums.first, sums.second });
    for (const OldCategory &c : books.categories) {
        // Categories of owners the plan drops are not expected in the new file.
        if (!plan.droppedOwners.contains(c.owner))
            expected.categories << rowKey({ c.kind, c.mainNumber, c.name, c.order, c.owner });
    }
    QSet<QString> templateCodes; // the old file's own DEFAULT settings stand over the template's
    for (const OldSetting &s : plan.settings) {
        expected.settings << rowKey({ s.code, s.value, s.ledger });
        if (s.ledger == Schema::TemplateOwner)
            templateCodes.insert(s.code);
    }
    // Template rows are added only when the plan marks the template as missing. Categories are
    // taken as they are, while a template setting is skipped if the old file's own DEFAULT rows
    // already give its code.
    if (plan.templateMissing) {
        const auto &[categories, settings] = templateRows();
        expected.categories << categories;
        for (const QString &row : settings) {
            // The first field of a template settings key is the code, still quoted. It is unquoted
            // here so it can be compared with the plain codes, so 'A''B' becomes A'B.
            const QString code = row.section(Separator, 0, 0);
            if (!templateCodes.contains(code.mid(1, code.size() - 2)
                                            .replace(QStringLiteral("''"), QStringLiteral("'"))))
                expected.settings << row;
        }
    }
    return expected;
}

// Both sorted; the first row of either side the other lacks (as many times as it occurs).
std::optional<RowDifference> compare(const QString &table, QStringList expected, QStringList found)
{
    // Sorting puts equal rows side by side, so a single merge walk can pair them off.
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    RowDifference difference { table, {}, {} };
    qsizetype i = 0, j = 0;
    // The walk stops once both a missing row and an extra row have been found, or when both lists
    // run out.
    while ((i < expected.size() || j < found.size())
        && (difference.missing.isNull() || difference.extra.isNull())) {
        // An expected row that sorts before the current found row has no partner. For example,
        // expected [a, a, b] against found [a, b] pairs the first a, then finds a < b, so a is
        // reported as missing.
        if (j == found.size() || (i < expected.size() && expected.at(i) < found.at(j))) {
            if (difference.missing.isNull())
                difference.missing = readable(expected.at(i));
            ++i;
        } else if (i == expected.size() || found.at(j) < expected.at(i)) {
            if (difference.extra.isNull())
                difference.extra = readable(found.at(j));
            ++j;
        } else {
            // Equal rows are used up one pair at a time, which is what makes a repeated row count
            // once for each time it occurs.
            ++i;
            ++j;
        }
    }
    if (difference.missing.isNull() && difference.extra.isNull())
        return std::nullopt;
    return difference;
}

} // namespace

std::optional<RowDifference> compareRows(
    const QString &written, const OldBooks &books, const ConversionPlan &plan)
{
    // The expected rows are built before the connection opens, so a failure in templateRows throws
    // before any connection needs removing.
    Expected expected = expectedRows(books, plan);
    const QString name
        = QStringLiteral("qinghe-rowcheck-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    std::optional<RowDifference> difference;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(written);
        // The new file is opened read-only so the check cannot change it.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            const QString error = db.lastError().text();
            // The handle is released first so removeDatabase does not find the connection still in
            // use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw ConversionFailure(QStringLiteral("無法讀取新的資料檔以核對：%1").arg(error));
        }
        try {
            // The order of this array decides which table's difference is reported when several
            // tables differ.
            const std::pair<const Table *, QStringList *> tables[] = {
                { &Entries, &expected.entries },
                { &DayTotals, &expected.dayTotals },
                { &Categories, &expected.categories },
                { &Settings, &expected.settings },
            };
            for (const auto &[table, rows] : tables) {
                // Each expected list is used only once, so it is moved in rather than copied.
                difference = compare(table->name, std::move(*rows), rowsOf(db, *table));
                if (difference)
                    break;
            }
        } catch (...) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return difference;
}

// Builds the failure text from whichever of the missing and extra rows are set, separated by ；,
// after the table's name.
QString describeRowDifference(const RowDifference &difference)
{
    QStringList parts;
    if (!difference.missing.isNull())
        parts << QStringLiteral("舊檔的 %1 在新檔中沒有相同的一筆").arg(difference.missing);
    if (!difference.extra.isNull())
        parts << QStringLiteral("新檔的 %1 在舊檔中沒有").arg(difference.extra);
    return QStringLiteral("%1：%2").arg(difference.table, parts.join(QStringLiteral("；")));
}
