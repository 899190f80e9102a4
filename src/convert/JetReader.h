#pragma once

#include "convert/JetConversion.h"
#include "convert/OldValues.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class JetTable;
class NarrowPath;

// An old program's Jet file opened read-only through libmdb. Checks what can be checked
// before libmdb sees the file (kind, whole pages, a sane size), since libmdb trusts what it
// reads. Every failure throws ConversionFailure with a message for the user.
class JetReader
{
public:
    explicit JetReader(const QString &path);
    ~JetReader();
    JetReader(const JetReader &) = delete;
    JetReader &operator=(const JetReader &) = delete;

    JetConversion::FileKind kind() const { return m_kind; }
    // The table of that name; throws when the file has none.
    std::unique_ptr<JetTable> table(const QString &name);
    // A name or value as libmdb gives it: Big5 bytes from a Jet 3 file, UTF-8 from Jet 4.
    static QString text(JetConversion::FileKind kind, const char *stored);

private:
    QString m_path;
    JetConversion::FileKind m_kind = JetConversion::FileKind::NotJet;
    std::unique_ptr<NarrowPath> m_narrow; // the name libmdb opens; outlives m_mdb
    void *m_mdb = nullptr; // MdbHandle (an unnamed struct in libmdb's header)
};

// One table's rows, read in file order with the chosen columns bound by name.
class JetTable
{
public:
    // Takes over table (an MdbTableDef of mdb).
    JetTable(void *mdb, void *table, const QString &name, JetConversion::FileKind kind);
    ~JetTable();
    JetTable(const JetTable &) = delete;
    JetTable &operator=(const JetTable &) = delete;

    QString name() const { return m_name; }
    // Rows the table says it holds (for progress).
    qint64 rowCount() const;
    // Rows on the data pages libmdb reads the table from, counted from the pages' own row
    // tables: libmdb skips a row it cannot parse without a word. Call between readings.
    qint64 rowsOnDataPages() const;
    // What the named column holds; Missing when the table has no such column.
    OldValues::ColumnKind column(const QString &name) const;
    // Binds the columns read by value(); a missing one reads as empty. Rewinds the table.
    void select(const QStringList &columns);
    // Next row; false at the end.
    bool next();
    // The i-th selected column of the current row. libmdb gives a null and an empty
    // text alike, both as the empty text.
    QString value(int i) const;
    OldValues::ColumnKind kind(int i) const { return m_kinds.at(i); }

private:
    int columnIndex(const QString &name) const;

    void *m_mdb;
    void *m_table;
    QString m_name;
    JetConversion::FileKind m_kind;
    std::vector<std::unique_ptr<char[]>> m_buffers; // one per selected column, or null
    std::vector<int> m_lengths;
    std::vector<OldValues::ColumnKind> m_kinds;
};
