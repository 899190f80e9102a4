#pragma once

#include "convert/JetConversion.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The rows of an old program's four tables, mapped to today's values, in file order.
struct OldEntry
{
    QString day; // yyyy-MM-dd
    QString ledger;
    int income = 0; // 1 income, 0 expense
    QString mainNumber; // 帳目屬性
    QString name;
    qint64 amount = 0;
    QString note;
    QVariant period; // null where the file has no 定期 column
    QVariant serial; // null when none was stored
};

struct OldDayTotal
{
    QString day; // empty when the stored date could not be read
    QString ledger;
    std::optional<qint64> income; // nothing when empty or unreadable
    std::optional<qint64> expense;
};

struct OldCategory
{
    QString kind; // 帳目類別
    QString mainNumber; // 帳目屬性
    QString name;
    QVariant order; // 帳目順序, null when none was stored
    QString owner;
};

struct OldSetting
{
    QString code;
    QString value;
    QString ledger;
};

// A non-whole amount and what it became.
struct RoundedAmount
{
    QString ledger;
    QString day;
    QString stored; // as the old file held it
    qint64 value = 0;
};

struct OldBooks
{
    JetConversion::FileKind kind = JetConversion::FileKind::Jet4;
    bool hasPeriodColumn = true;
    std::vector<OldEntry> entries;
    std::vector<OldDayTotal> dayTotals;
    std::vector<OldCategory> categories;
    std::vector<OldSetting> settings;
    std::vector<RoundedAmount> roundedAmounts;
    qint64 emptyAmounts = 0; // entries whose amount was empty, read as 0
};

// Told the number of rows read so far, every thousand rows; may throw to stop the reading.
using RowTick = std::function<void(qint64 rows)>;

// Rows the four tables hold, for progress; throws ConversionFailure like readOldBooks.
// Read in a child process (OldBooksProcess.h).
qint64 countOldRows(const QString &path);

// Reads the four tables through libmdb, columns by name, in a child process of the program
// (OldBooksProcess.h): a file that crashes libmdb or sends it round a loop ends in a
// ConversionFailure too. Throws ConversionFailure (with the table, column or row that could
// not be read) on anything that cannot be carried over; tick is also called while the child
// shows no progress, so that it may throw to stop the reading at any time.
OldBooks readOldBooks(const QString &path, const RowTick &tick = {});

class JetReader;

// The same in this process, from a file already opened: what the child runs. The reading may
// run on another thread than the opening (libmdb reads the environment only while it opens a
// file).
qint64 countOldRows(JetReader &file);
OldBooks readOldBooks(JetReader &file, const RowTick &tick = {});
