/*
 * Reads an old program's four tables in a fixed order (entries, day totals, categories, settings)
 * into one OldBooks. Each table's columns are bound by name, and a table that lacks a required
 * column is refused. Each row read calls counted(), which tells the tick every thousand rows and
 * once more with the total at the end. After each table, the rows read are checked against the
 * larger of its stored row count and the rows its data pages hold, so a table libmdb partly
 * skipped fails instead of converting short. Values that entries need are parsed strictly and stop
 * the reading, while day totals keep what they can.
 */
#include "convert/OldBooks.h"

#include "convert/ConversionFailure.h"
#include "convert/JetReader.h"
#include "convert/OldValues.h"

#include <algorithm>

using OldValues::ColumnKind;

namespace {

// Rows between two calls of the tick.
constexpr qint64 TickEvery = 1000;

const QString EntriesTable = QStringLiteral("單日記帳本");
const QString DayTotalsTable = QStringLiteral("記帳本");
const QString CategoriesTable = QStringLiteral("帳目分類");
const QString SettingsTable = QStringLiteral("參數設定");

// Texts are stored as the empty text, never as null: a note or name left empty reads the
// same in every statement of ours, and libmdb cannot tell the two apart anyway.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Binds the columns by name, refusing a table that lacks one the program needs.
void selectColumns(JetTable &table, const QStringList &required, const QStringList &optional = {})
{
    for (const QString &column : required) {
        // Only required columns are checked. An optional one that is absent is still passed to
        // select, where it binds to nothing and reads as empty.
        if (table.column(column) == ColumnKind::Missing)
            throw ConversionFailure(QStringLiteral(
                "舊版資料檔的資料表「%1」缺少欄位「%2」，不是舊版程式的帳本資料，無法轉換。")
                                        .arg(table.name(), column));
    }
    // The bound order is required then optional, so value(i) follows the lists as written: in
    // readEntries, index 8 is 定期.
    table.select(required + optional);
}

[[noreturn]] void unreadable(const JetTable &table, qint64 row, const QString &column,
    const QString &ledger, const QString &value)
{
    // An empty stored value is shown as 空白, so the message never has a blank where the value goes.
    throw ConversionFailure(
        QStringLiteral(
            "舊版資料檔的資料表「%1」第 %2 筆（帳本「%3」）的「%4」無法讀取（%5），無法轉換。")
            .arg(table.name())
            .arg(row)
            .arg(ledger, column, value.isEmpty() ? QStringLiteral("空白") : value));
}

// A damaged page or row is skipped by libmdb with no more than a warning on stderr: a table
// that gives fewer rows than its definition counts, or than its data pages hold, has lost
// some, and is not converted. Both counts are needed: the old engine leaves the stored one at
// 0 when it was not closed properly.
void requireAllRows(const JetTable &table, qint64 rowsRead)
{
    // For example, a stored count of 0 left by an unclosed file and 120 rows on the data pages
    // expect 120; reading 118 throws.
    const qint64 expected = std::max(table.rowCount(), table.rowsOnDataPages());
    if (rowsRead < expected)
        throw ConversionFailure(QStringLiteral(
            "舊版資料檔已損壞：資料表「%1」應有 %2 筆資料，只讀得到 %3 筆，無法轉換。")
                                    .arg(table.name())
                                    .arg(expected)
                                    .arg(rowsRead));
}

class Reader
{
public:
    Reader(JetReader &file, const RowTick &tick)
        : m_file(file)
        , m_tick(tick)
    { }

    OldBooks read()
    {
        OldBooks books;
        books.kind = m_file.kind();
        readEntries(books);
        readDayTotals(books);
        readCategories(books);
        readSettings(books);
        // A final call gives the full total, which the every-thousand calls miss unless the total
        // is a multiple of 1000.
        if (m_tick)
            m_tick(m_rows);
        return books;
    }

private:
    void counted()
    {
        // The count runs across all four tables, not per table: with TickEvery at 1000, the tick
        // is called at rows 1000, 2000 and so on.
        if (++m_rows % TickEvery == 0 && m_tick)
            m_tick(m_rows);
    }

    void readEntries(OldBooks &books)
    {
        const auto table = m_file.table(EntriesTable);
        // Checked before select, since files without 定期 are still read; hasPeriodColumn then
        // decides whether period is set at all.
        books.hasPeriodColumn = table->column(QStringLiteral("定期")) != ColumnKind::Missing;
        selectColumns(*table,
            { QStringLiteral("日期"), QStringLiteral("使用者"), QStringLiteral("帳目類型"),
                QStringLiteral("帳目屬性"), QStringLiteral("帳目名稱"), QStringLiteral("金額"),
                QStringLiteral("說明"), QStringLiteral("序列號") },
            { QStringLiteral("定期") });
        // rowCount is the stored count and may be 0, so this only reserves room and never limits
        // the rows read.
        books.entries.reserve(size_t(table->rowCount()));
        for (qint64 row = 1; table->next(); ++row) {
            OldEntry e;
            e.ledger = nonNull(table->value(1));
            const std::optional<QString> day = OldValues::day(table->kind(0), table->value(0));
            if (!day)
                unreadable(*table, row, QStringLiteral("日期"), e.ledger, table->value(0));
            e.day = *day;
            const std::optional<int> income = OldValues::flag(table->kind(2), table->value(2));
            if (!income)
                unreadable(*table, row, QStringLiteral("帳目類型"), e.ledger, table->value(2));
            e.income = *income;
            e.mainNumber = nonNull(OldValues::text(table->kind(3), table->value(3)));
            e.name = nonNull(table->value(4));
            const std::optional<OldValues::Amount> amount = OldValues::amount(table->value(5));
            if (!amount)
                unreadable(*table, row, QStringLiteral("金額"), e.ledger, table->value(5));
            e.amount = amount->value;
            // A non-whole amount keeps its converted value and is also listed with the text
            // stored, so it can be reported.
            if (amount->rounded)
                books.roundedAmounts.push_back({ e.ledger, e.day, table->value(5), e.amount });
            // An empty amount is not refused: it keeps the value the parser gave and is counted in
            // emptyAmounts.
            if (amount->empty)
                ++books.emptyAmounts;
            e.note = nonNull(table->value(6));
            // An empty serial leaves e.serial null instead of failing the parse.
            if (!table->value(7).isEmpty()) {
                const std::optional<qint64> serial = OldValues::wholeNumber(table->value(7));
                if (!serial)
                    unreadable(*table, row, QStringLiteral("序列號"), e.ledger, table->value(7));
                e.serial = *serial;
            }
            // Without the column, period stays a null QVariant, which differs from the empty text
            // stored here for an empty value.
            if (books.hasPeriodColumn)
                e.period = nonNull(OldValues::text(table->kind(8), table->value(8)));
            books.entries.push_back(std::move(e));
            counted();
        }
        requireAllRows(*table, qint64(books.entries.size()));
    }

    void readDayTotals(OldBooks &books)
    {
        const auto table = m_file.table(DayTotalsTable);
        selectColumns(*table,
            { QStringLiteral("日期"), QStringLiteral("使用者"), QStringLiteral("收入小計"),
                QStringLiteral("支出小計") });
        // An empty subtotal and an unreadable one both become nothing, unlike entries, where an
        // empty amount is counted and kept.
        auto sum = [](const QString &text) -> std::optional<qint64> {
            const std::optional<OldValues::Amount> a = OldValues::amount(text);
            if (!a || a->empty)
                return std::nullopt;
            return a->value;
        };
        qint64 rows = 0;
        for (; table->next(); ++rows) {
            // Old day totals are only compared with the entries (the new ones are rebuilt
            // from them), so a row that cannot be read is reported, not refused.
            OldDayTotal t;
            // The day falls back to the empty text, which OldDayTotal uses to mark an unreadable
            // date.
            t.day = OldValues::day(table->kind(0), table->value(0)).value_or(QString());
            t.ledger = nonNull(table->value(1));
            t.income = sum(table->value(2));
            t.expense = sum(table->value(3));
            books.dayTotals.push_back(std::move(t));
            counted();
        }
        requireAllRows(*table, rows);
    }

    void readCategories(OldBooks &books)
    {
        const auto table = m_file.table(CategoriesTable);
        selectColumns(*table,
            { QStringLiteral("帳目類別"), QStringLiteral("帳目屬性"), QStringLiteral("帳目名稱"),
                QStringLiteral("帳目順序"), QStringLiteral("帳目擁有者") });
        qint64 row = 1;
        for (; table->next(); ++row) {
            OldCategory c;
            c.kind = nonNull(OldValues::text(table->kind(0), table->value(0)));
            c.mainNumber = nonNull(OldValues::text(table->kind(1), table->value(1)));
            c.name = nonNull(table->value(2));
            c.owner = nonNull(table->value(4));
            if (!table->value(3).isEmpty()) {
                const std::optional<qint64> order = OldValues::wholeNumber(table->value(3));
                // The owner is shown in the message where other tables show the ledger.
                if (!order)
                    unreadable(*table, row, QStringLiteral("帳目順序"), c.owner, table->value(3));
                c.order = *order;
            }
            books.categories.push_back(std::move(c));
            counted();
        }
        // The loop leaves row one past the last row read, so row - 1 is the count.
        requireAllRows(*table, row - 1);
    }

    void readSettings(OldBooks &books)
    {
        const auto table = m_file.table(SettingsTable);
        selectColumns(
            *table, { QStringLiteral("代碼"), QStringLiteral("設定值"), QStringLiteral("使用者") });
        qint64 rows = 0;
        for (; table->next(); ++rows) {
            books.settings.push_back({ nonNull(table->value(0)),
                nonNull(OldValues::text(table->kind(1), table->value(1))),
                nonNull(table->value(2)) });
            counted();
        }
        requireAllRows(*table, rows);
    }

    JetReader &m_file;
    RowTick m_tick;
    qint64 m_rows = 0;
};

} // namespace

// Opens each table only for its stored row count, which may be 0 for a file not closed properly,
// so the total serves progress only.
qint64 countOldRows(JetReader &file)
{
    qint64 rows = 0;
    for (const QString &name : { EntriesTable, DayTotalsTable, CategoriesTable, SettingsTable })
        rows += file.table(name)->rowCount();
    return rows;
}

OldBooks readOldBooks(JetReader &file, const RowTick &tick)
{
    // Reader holds the running row count, so a new one per call starts counting at zero.
    return Reader(file, tick).read();
}
