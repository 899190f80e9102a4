#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Reading the values of statement and invoice files: dates in the forms Taiwanese banks and
// the invoice platform write them, and money with the decorations banks add.

// yyyy/mm/dd, yyyy-mm-dd, yyyy.mm.dd, yyyymmdd, ROC yyy/mm/dd and yyymmdd (114/04/18 is
// 2025-04-18), each optionally followed by a time. Nothing for anything else, for mm/dd
// (which needs a year, see ShortDate) and for dates that do not exist.
std::optional<QDate> parseFullDate(const QString &text);

// mm/dd (or m/d) without a year.
struct ShortDate
{
    int month = 0;
    int day = 0;
};
std::optional<ShortDate> parseShortDate(const QString &text);

// Money in hundredths: "1,234", "NT$1,234.50", "-120", "−120" (U+2212), "(120)", "$ 42.00",
// "1,234元". An empty cell or a lone dash placeholder gives 0 with isBlank set; text that is
// no amount gives nothing.
struct Money
{
    qint64 cents = 0;
    bool blank = false;
};
std::optional<Money> parseMoney(const QString &text);

// Whole NT$ of hundredths, halves rounded away from zero (half up for the amounts read).
qint64 roundToWhole(qint64 cents);
