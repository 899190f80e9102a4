#pragma once

#include <QStringList>

#include <functional>

class Database;

// The four tables every ledger shares, the template owned by DEFAULT, and the upgrades of
// files written by older versions.
namespace Schema {
inline const QString TemplateOwner = QStringLiteral("DEFAULT");
inline const QString DefaultPageCode = QStringLiteral("預設單日記帳畫面");
// The expense entry of amount 0 that marks a day as recorded without spending; statistics
// and analysis leave it out.
inline const QString NoSpendingName = QStringLiteral("無花費");

// The code scheme holds 99 subcategories per main category: the 100th would get the code of
// the next main category.
inline constexpr int MaxSubcategories = 99;

// The condition that picks main category rows out of 帳目分類: a code ending in 00 whose
// first digit is the row's number. A subcategory numbered past 99 (code n+1 00, number n)
// is therefore never taken for a main category. alias names the table in the statement.
QString mainCategoryCondition(const QString &alias = {});

// The row number column of every table.
inline const QString RowIdColumn = QStringLiteral("編號");

QStringList tableNames();
QStringList createStatements();
void insertTemplate(Database &db);
// Adds 定期 in eighth place (before 序列號) when an older file lacks it; old rows read as null.
void ensureRecurringColumn(Database &db);
// Gives each of the four tables its own never-reused row number (編號), kept by every row for
// its life: the history of changes names rows by it, and VACUUM may renumber plain rowids.
// The indexes go with the old tables; ensureIndexes() must run afterwards.
// progress is told the rows copied of all to copy.
void ensureRowIds(
    Database &db, const std::function<void(qint64 done, qint64 total)> &progress = {});
// The history of changes of every ledger, for undo and redo.
void ensureHistoryTable(Database &db);
void ensureIndexes(Database &db);

// Tables of the import: the keys of imported rows (per ledger, pointing at their entries),
// the descriptions a ledger's user unticked, and the statement column mappings (for every
// ledger). Only adds what is missing.
QStringList importTableStatements();
void ensureImportTables(Database &db);
// The tables whose rows belong to one ledger's books and are taken back by 復原: the four
// tables and what imports remember of them (the mappings serve every ledger, so they stay).
QStringList ledgerTableNames();
} // namespace Schema
