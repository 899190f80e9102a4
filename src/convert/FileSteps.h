#pragma once

#include "store/FileSteps.h"

#include <QString>

// The names a conversion gives its files in the data folder; the durable steps on them are
// the store's (store/FileSteps.h).
namespace FileSteps {

inline const QString DataFileName = QStringLiteral("CDB.dat");
// Being written or checked; never trusted, removed by the next start.
inline const QString WritingName = QStringLiteral("CDB.dat.converting");
// Written and checked against the old file; only renames are left to do.
inline const QString VerifiedName = QStringLiteral("CDB.dat.converted");
inline const QString KeptName = QStringLiteral("CDB.dat.jet");
inline const QString ReportName = QStringLiteral("轉換報告.txt");

// The first free name for keeping the old file: CDB.dat.jet, then CDB.dat.jet.1, .2 …
QString freeKeptName(const QString &dataDir);
// The kept old file with the highest number (the latest conversion's), or empty.
QString latestKeptName(const QString &dataDir);

} // namespace FileSteps
