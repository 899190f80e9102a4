#pragma once

#include "analysis/DetailQuery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class Database;

// Folds a text the way the find compares texts: compatibility forms to their plain ones
// (full-width letters and digits, ideographic space) and case folded.
QString foldForSearch(const QString &text);

// What the user asks for: words that must all be found, and optional filters.
struct SearchQuery
{
    QString text; // words separated by blanks
    std::optional<bool> income; // unset: both kinds
    std::optional<int> mainNumber; // 帳目屬性 of a main category of that kind
    std::optional<qint64> minAmount; // inclusive
    std::optional<qint64> maxAmount; // inclusive
    std::optional<QDate> from; // inclusive
    std::optional<QDate> until; // inclusive

    // The folded words, in the order typed, without repeats.
    QStringList words() const;
    // No word and no filter: nothing is listed.
    bool isEmpty() const;
};

// One found entry as the list, the print and the export show it.
struct FoundEntry
{
    DetailRow row;
    QString dateText() const; // 2012/3/15(四)
    QString amountText() const; // expense with a minus sign
};

// The matches of a query: positions in the search's own order (newest first) and their sums.
struct SearchResult
{
    std::vector<quint32> entries;
    qint64 incomeSum = 0;
    qint64 expenseSum = 0;
    int count() const { return int(entries.size()); }
};

// Finds entries of one ledger across all its years. The ledger's texts are kept in memory,
// folded once, so that each keystroke scans memory instead of the file; they are read again
// only after the books changed.
class EntrySearch
{
public:
    explicit EntrySearch(Database &db);
    ~EntrySearch();
    EntrySearch(const EntrySearch &) = delete;
    EntrySearch &operator=(const EntrySearch &) = delete;

    // Reads the ledger's entries when they are not held yet or the books changed since.
    // Returns true when it read them.
    bool refresh(const QString &ledger);
    // Forgets what was read (a restore may have replaced the whole file).
    void clear();
    int entryCount() const { return int(m_date.size()); }
    QString ledger() const { return m_ledger; }

    SearchResult find(const SearchQuery &query) const;
    // The entries at positions [from, from + count) of a result, read from the books with
    // their texts as stored.
    QList<FoundEntry> rows(const SearchResult &result, int from, int count) const;

private:
    struct Category
    {
        bool income = true;
        QString mainNumberText; // 帳目屬性 as stored
        QString name; // the main category's name ("" when it has no row)
        std::string folded;
    };
    struct Word
    {
        std::string folded;
        std::optional<qint64> amount;
        std::vector<char> names; // per distinct entry name: contains the word
        std::vector<char> categories; // per category: its name contains the word
    };

    void load(const QString &ledger);
    Word prepare(const QString &word) const;

    Database &m_db;
    QString m_ledger;
    qint64 m_changeCount = -1;
    QString m_filePath;

    // One element per entry, newest first.
    std::vector<qint32> m_date; // yyyymmdd
    std::vector<qint64> m_amount;
    std::vector<qint64> m_rowid;
    std::vector<quint32> m_name; // index into m_names
    std::vector<quint16> m_category; // index into m_categories
    std::vector<quint32> m_noteStart; // folded note in m_notes: [start, next start - 1)
    std::string m_notes; // folded notes, UTF-8, each followed by a NUL
    std::vector<std::string> m_names; // distinct entry names, folded
    std::vector<Category> m_categories;
};
