#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What an import file holds, read but not yet matched against the books.

enum class SourceKind {
    InvoiceMonthly, // 消費發票彙整: M and D records separated by "|"
    InvoiceDetails, // 雲端發票明細: one CSV row per item
    Statement, // a bank or card statement CSV
};

struct SourceItem
{
    QString name;
    qint64 cents = 0; // may be negative (折抵)
};

// One invoice or one statement row.
struct SourceRow
{
    int line = 0; // where it starts in the file, for messages
    QDate date;
    bool income = false;
    qint64 amount = 0; // whole NT$, not negative
    QString description; // the store's name or the statement's description
    QString storeId; // the store's 統一編號 (invoices)
    QString invoiceNumber;
    QString remark; // a statement's 備註
    QList<SourceItem> items;
    bool voided = false; // 作廢
    QString key; // what tells this row apart in later files

    bool isInvoice() const { return !invoiceNumber.isEmpty(); }
};

// A line that could not be read, named for the user.
struct LineProblem
{
    int line = 0;
    QString reason;
};

// Column roles of a statement.
struct ColumnMapping
{
    int date = -1;
    int description = -1;
    int out = -1; // money out: 支出, 提出
    int in = -1; // money in: 收入, 存入
    int amount = -1; // one signed column
    int remark = -1;
    // For a signed column: whether a positive amount is spending (a card statement) rather
    // than money in (a bank statement, where spending is negative).
    std::optional<bool> positiveIsSpending;

    bool complete() const
    {
        return date >= 0 && (amount >= 0 ? positiveIsSpending.has_value() : (out >= 0 || in >= 0));
    }
    QString toText() const;
    static std::optional<ColumnMapping> fromText(const QString &text);
    bool operator==(const ColumnMapping &) const = default;
};

// What a statement's header tells before its rows are read.
struct StatementLayout
{
    int headerLine = 0; // 0 when the file has no header the reader recognised
    QStringList header; // the header's names, or the first row's cells
    QString headerKey; // the header's names as the key of its kept mapping
    ColumnMapping proposed; // from the usual names; may be incomplete
    bool looksLikeCard = false; // the file speaks of a card
    bool needsYear = false; // mm/dd dates and no year in the heading
    std::optional<QDate> headingEnd; // the last day the heading names
    std::optional<int> headingYear;
    QList<QStringList> sampleRows; // a few rows, for the mapping step
};
