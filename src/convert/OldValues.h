#pragma once

#include <QString>
#include <optional>

// How the old program's values read, as text from libmdb, become today's values. Kept apart
// from the reading so that every rule is tested without a Jet file.
namespace OldValues {

// What a column of the old file holds, as far as reading it is concerned.
enum class ColumnKind {
    Missing, // the file has no such column
    Boolean, // Yes/No: libmdb gives "1" or "0"
    Integer, // Byte, Integer, Long
    Currency, // four decimal places
    Real, // Single, Double, Decimal
    DateTime,
    Text, // Text and Memo
    Other, // OLE, binary, GUID …: nothing we can use
};

// libmdb's column type numbers (mdbtools.h), mapped to kinds.
ColumnKind kindOfMdbType(int mdbType);

// A whole amount, rounded half up from the stored value when it was not whole.
struct Amount
{
    qint64 value = 0;
    bool rounded = false; // the stored value had a fraction
    bool empty = false; // no value stored (read as 0)
};
// Digits with an optional sign, decimal point (or comma) and exponent, as libmdb prints
// numbers; nothing for any other text.
std::optional<Amount> amount(const QString &text);

// A whole number (serials, order codes): like amount(), rounded; nothing when unreadable,
// and an empty text gives nothing too.
std::optional<qint64> wholeNumber(const QString &text);

// Income/expense flag: 1 or 0. Yes/No columns, numbers (-1 or any non-zero is yes) and the
// words True/False or Yes/No as text are read; nothing for anything else.
std::optional<int> flag(ColumnKind kind, const QString &text);

// A day as yyyy-MM-dd. Date/Time columns (libmdb set to print yyyy-MM-dd) and text holding
// yyyy-MM-dd or yyyy/M/d (with or without a time after it); nothing for anything else.
std::optional<QString> day(ColumnKind kind, const QString &text);

// A text column's value; a number stored where the old program kept text (帳目屬性,
// 帳目類別, 定期) is given as its plain decimal text ("1", not "1.0000"), a Yes/No as "1" or "0".
QString text(ColumnKind kind, const QString &value);

} // namespace OldValues
