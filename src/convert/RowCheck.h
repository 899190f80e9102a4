#pragma once

#include "convert/ConversionPlan.h"
#include "convert/OldBooks.h"

#include <QString>
#include <optional>

// The new file compared with the old one row by row: every row the plan says must be written
// (roll-back copies dropped, one setting per code, day totals rebuilt from the entries, the
// program's template where the old file had none), made again from a reading of the old file
// of its own, against every row of the new file, all columns. Rows are compared as multisets,
// so two identical rows count twice and no order of writing matters.
struct RowDifference
{
    QString table;
    QString missing; // a row the new file should hold and does not, as the user reads it
    QString extra; // a row the new file holds that nothing in the old file gives
};

// The first difference of the first table that differs; nothing when every row matches.
// Throws ConversionFailure when the new file cannot be read.
std::optional<RowDifference> compareRows(
    const QString &written, const OldBooks &books, const ConversionPlan &plan);

// The difference in the program's words, for the failure message.
QString describeRowDifference(const RowDifference &difference);
