#pragma once

#include "convert/ConversionPlan.h"
#include "convert/OldBooks.h"

#include <QString>

// What the writer added beyond the old rows.
struct WrittenTemplate
{
    bool inserted = false;
    qint64 categories = 0; // template rows added to DEFAULT
    QStringList settingCodes; // codes DEFAULT holds after the template went in
};

// Writes a new database file of ours at path (which must not exist) from the old rows and
// the plan: the program's schema, every row in one transaction through prepared statements,
// the day totals rebuilt from the entries. tick(rows) is called every thousand rows and may
// throw to stop. Throws DbError or ConversionFailure; the caller removes the file then.
WrittenTemplate writeBooks(
    const QString &path, const OldBooks &books, const ConversionPlan &plan, const RowTick &tick);

// The figures of a written file, per owner, and whether its integrity check says "ok".
struct NewFileCheck
{
    Figures figures;
    QString integrity; // "ok" when sound
};
NewFileCheck checkNewFile(const QString &path);
