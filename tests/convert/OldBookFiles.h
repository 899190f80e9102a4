#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Old program's CDB.dat files for the tests, made by the Jet writer in tests/tools
// (oldbooks.write with these keywords: entries, days, categories, settings, period, amount,
// note, codes, kind, version, omit). Returns an error text, empty on success.
QString writeOldBook(const QString &path, const QJsonObject &keywords);

// The categories and setting of a ledger (and of DEFAULT), as the old program's template
// gave them: enough for the calendar and the statistics to find their main categories.
QJsonArray templateCategories(const QString &owner);
QJsonArray row(std::initializer_list<QJsonValue> values);

// A plain old book of one ledger 小店 with its categories, a setting and count entries
// (one a day from 2008-01-01, income and expense by turns), in the old program's layout.
QJsonObject plainBook(int count = 20);
