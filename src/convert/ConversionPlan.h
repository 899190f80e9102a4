#pragma once

#include "convert/OldBooks.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

// What one ledger (or template or roll-back owner) holds; compared between the old file and
// the new one before anything is renamed.
struct LedgerFigures
{
    qint64 entries = 0;
    qint64 income = 0; // sum of the income amounts (rounded as converted)
    qint64 expense = 0;
    qint64 days = 0; // days with entries = 記帳本 rows
    qint64 dayIncome = 0; // sums over the 記帳本 rows
    qint64 dayExpense = 0;
    qint64 categories = 0;
    qint64 settings = 0; // one per code
    QString firstDay;
    QString lastDay;
    bool operator==(const LedgerFigures &) const = default;
};
using Figures = std::map<QString, LedgerFigures>;

// A day whose old 記帳本 row disagreed with its entries.
struct DayTotalDifference
{
    QString ledger;
    QString day;
    int oldRows = 0; // 0: missing; more than 1: repeated
    std::optional<qint64> oldIncome, oldExpense; // of the last old row
    qint64 income = 0, expense = 0; // from the entries
    bool hasEntries = false;
};

struct DuplicateSetting
{
    QString ledger;
    QString code;
    int rows = 0;
    QString keptValue;
};

struct RollBackCopy
{
    QString owner; // ledger name + "_BAK"
    qint64 rows = 0;
    bool dropped = false; // the ledger without the suffix has its own categories
};

// The decisions taken on the old rows before they are written: which roll-back copies go,
// which settings stand, what the report must point out.
struct ConversionPlan
{
    std::vector<OldSetting> settings; // one per ledger and code: the last row of the file
    std::vector<DuplicateSetting> duplicateSettings;
    std::vector<RollBackCopy> rollBackCopies;
    QSet<QString> droppedOwners;
    std::vector<DayTotalDifference> dayTotalDifferences;
    QStringList
        ledgers; // every ledger with rows, in name order (not DEFAULT, not roll-back copies)
    QStringList notInDirectory; // of ledgers, those the ledger list does not name
    bool directoryFound = true;
    bool templateMissing = false; // no DEFAULT categories: the program's own template goes in
};

inline const QString RollBackSuffix = QStringLiteral("_BAK");

// directoryNames: the ledgers UserInfo lists (directoryFound false when there is none).
ConversionPlan planConversion(
    const OldBooks &books, const QStringList &directoryNames, bool directoryFound);

// What the new file must hold per owner, from the old rows and the plan (the template, if
// inserted, is added by the writer and is not part of these figures).
Figures expectedFigures(const OldBooks &books, const ConversionPlan &plan);

// The report, in the program's words. keptAs: where the old file now is (empty for a copy).
QString conversionReport(const QString &source, const OldBooks &books, const ConversionPlan &plan,
    const Figures &figures, const QString &keptAs);
