#pragma once

#include <QString>

// The names a conversion gives its files in the data folder, and the file-system steps that
// make its renames survive a crash or a power cut.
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

// Flushes a file's contents, or a folder's entries, to the disk. Returns false on failure.
bool syncFile(const QString &path);
bool syncFolder(const QString &dir);

// Renames within one folder without ever replacing an existing file (QFile::rename
// refuses an existing target); the folder is synced afterwards. Returns an error text or
// an empty string on success.
QString renameDurably(const QString &dir, const QString &from, const QString &to);

// Removes an SQLite file of ours together with the journal it may have left.
void removeDatabaseFile(const QString &path);

} // namespace FileSteps
