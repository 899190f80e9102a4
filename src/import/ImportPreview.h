#pragma once

#include "import/ImportReader.h"
#include "import/ImportSource.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class Database;

// A category as the day screen books it: kind, main category number (帳目屬性) and the entry
// name (the subcategory, or the main category's own name where it has none).
struct CategoryChoice
{
    bool income = false;
    int mainNumber = 0;
    QString name;
    bool isSet() const { return mainNumber > 0 && !name.isEmpty(); }
    bool operator==(const CategoryChoice &) const = default;
};

enum class PreviewState {
    New,
    AlreadyImported, // its key is in the books from an earlier import
    PossibleDuplicate, // the same date and amount typed by hand, or seen from the other file
    Voided, // 作廢 and never imported
    VoidedAfterImport, // imported earlier, 作廢 now: its entry may be deleted
    RememberedSkip, // a description the user unticked before
};

// One entry the import will write.
struct PlannedEntry
{
    QDate date;
    CategoryChoice category;
    qint64 amount = 0;
    QString note;
};

struct PreviewRow
{
    SourceRow source;
    PreviewState state = PreviewState::New;
    bool ticked = true;
    CategoryChoice category;
    bool learned = false; // the category came from the books
    bool chosen = false; // the user picked it for this row or its store
    QString duplicateNote; // what it may duplicate, for the user
    // VoidedAfterImport: the entries of the earlier import that are still as imported and
    // may be deleted; deleteVoided is the user's choice.
    QList<qint64> voidedEntryIds;
    bool deleteVoided = false;
};

struct ImportSummary
{
    int incomeCount = 0;
    qint64 incomeSum = 0;
    int expenseCount = 0;
    qint64 expenseSum = 0;
    int alreadyImported = 0;
    int voided = 0;
    int deletedVoided = 0;
    QString text() const;
};

// Longest note an entry takes from an import.
inline constexpr int ImportNoteLength = 255;

// Amounts of an invoice's items that add up to its whole total: negative lines (折抵) are
// taken off the largest items, then the largest remainders get the rounding.
QList<qint64> splitInvoiceAmounts(qint64 total, const QList<SourceItem> &items);

// The preview of one file for one ledger: what each row becomes, what was imported before,
// what may be a duplicate, and the categories learned from the books. Nothing is written
// until write().
class ImportPreview
{
public:
    ImportPreview(Database &db, const QString &ledger, const ImportFileContent &content);

    SourceKind kind() const { return m_kind; }
    const QList<PreviewRow> &rows() const { return m_rows; }
    const QList<LineProblem> &problems() const { return m_problems; }

    void setTicked(int row, bool ticked);
    void setDeleteVoided(int row, bool remove);
    void setCategory(int row, const CategoryChoice &category);
    // The same category for every row of this row's store or description.
    void setCategoryForSameSource(int row, const CategoryChoice &category);
    // The category of every row the books proposed none for (one per kind).
    void setFallbackCategory(const CategoryChoice &category);
    // One entry per item instead of one per invoice.
    void setSplitInvoices(bool split) { m_split = split; }
    bool splitInvoices() const { return m_split; }

    QList<PlannedEntry> plannedEntries(int row) const;
    ImportSummary summary() const;

    // Categories the import would book that the ledger does not have yet (subcategories
    // typed for a main category that keeps them).
    QList<CategoryChoice> missingCategories() const;

    // Writes every ticked row in one transaction (new categories first when createMissing,
    // else rows that need one stop the write), deletes the chosen voided entries, keeps the
    // keys and the unticked descriptions, rebuilds the day totals. Throws DbError (nothing
    // written) on failure. Returns what was done.
    ImportSummary write(bool createMissing = true);

    // A row's store or description, as the learned categories know it.
    static QString sourceName(const SourceRow &row);

private:
    void markImported();
    void markDuplicates();
    void proposeCategories();
    QString noteOf(const SourceRow &row, const QString &itemName = {}) const;

    Database &m_db;
    QString m_ledger;
    SourceKind m_kind;
    QList<PreviewRow> m_rows;
    QList<LineProblem> m_problems;
    bool m_split = false;
};

// The ledger's most used category of a kind (the category of rows nothing was learned for
// when there is nobody to ask); for a ledger without entries the first its tree offers.
CategoryChoice mostUsedCategory(Database &db, const QString &ledger, bool income);

// Column mappings of statements, kept for every ledger by the header they belong to.
std::optional<ColumnMapping> keptMapping(Database &db, const QString &headerKey);
void keepMapping(Database &db, const QString &headerKey, const ColumnMapping &mapping);

// Reads a file and completes a statement's questions from the kept mapping when there is
// one. A statement that still needs answers comes back with needsMapping / needsYear.
ImportFileContent readWithKeptMapping(
    Database &db, const QString &path, const StatementAnswers &answers = {});
