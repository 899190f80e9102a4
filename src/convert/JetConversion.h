#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Books kept by the old Windows program live in a Jet (Access) CDB.dat. These functions
// carry them into a new SQLite CDB.dat, check the copy against the old file to the last
// entry, and only then put the new file in place; the old file is never written to.
namespace JetConversion {

enum class FileKind {
    Missing, // no such file
    Unreadable, // cannot be opened, or a Jet signature on less than one page (cut short)
    NotJet, // anything else (our own SQLite file and an empty file among them)
    Jet3, // "Standard Jet DB", version 0 (Access 97, Big5 text)
    Jet4, // "Standard Jet DB", version 1 (Access 2000)
    Ace, // "Standard ACE DB" (Access 2007 and later): refused
};

// Reads only the first page's signature; never opens the file for writing.
FileKind detect(const QString &path);

// Called now and then while converting: done of total steps. Returning false asks the
// conversion to stop; it then cleans up as after a failure.
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct Result
{
    bool verified = false; // the new CDB.dat is in place and equal to the old file
    QString message; // on failure: what went wrong, in words for the user
    QString report; // the report text (also written to reportPath on success)
    QString keptAs; // where the old file now is (CDB.dat.jet, .jet.1, ...), if moved
    // 轉換報告.txt, or 轉換報告_2.txt … when an earlier report has the name; empty if it could
    // not be written (the books are converted all the same)
    QString reportPath;
};

// Converts dataDir/CDB.dat (a Jet file) in place: writes and verifies the new file under a
// temporary name, then renames the old file to CDB.dat.jet (or .jet.1, .jet.2, ...) and the
// new one to CDB.dat. The caller holds the data folder's lock (fss.lock); these functions do
// not take it. On failure every file is as it was and no half-made file is left.
Result convertInPlace(const QString &dataDir, const Progress &progress = {});

// Why dataDir cannot take converted books, in words for the user: it holds a CDB.dat, a
// verified CDB.dat.converted waiting for its last rename, or an old file a conversion kept.
// Empty when it can.
QString copyTargetRefusal(const QString &dataDir);

// Converts sourcePath (never renamed or written) into dataDir/CDB.dat; refuses a dataDir that
// copyTargetRefusal refuses. The caller holds dataDir's lock.
Result convertCopy(
    const QString &sourcePath, const QString &dataDir, const Progress &progress = {});

// Run at every start before the database is opened or created: a conversion stopped between
// its renames (a verified new file present, no CDB.dat) is finished; an
// unverified temporary file left by a stopped conversion is removed. Returns a note for the
// user when it finished one (empty otherwise). Never touches a file it did not write.
// Throws DbError (store/Database.h) when the last rename is due but cannot be done: CDB.dat is
// then still missing and the caller must end instead of letting a new, empty one be created.
QString finishInterrupted(const QString &dataDir);

// Test seam: called with the new file's path once it is written and closed, before it is
// checked, so that a test can stand in for a faulty writer. Empty to stop.
using WrittenHook = std::function<void(const QString &writtenPath)>;
void setWrittenHook(WrittenHook hook);

} // namespace JetConversion
