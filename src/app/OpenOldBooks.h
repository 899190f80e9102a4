#pragma once

#include "convert/JetConversion.h"

#include <QString>
#include <QStringList>

class Program;

// 開啟舊版帳本… on the ledger selection screen: the old program kept CDB.dat and UserInfo in
// its own program folder. On a new installation (no ledger yet) the picked old file is
// converted as a copy into the data folder with its UserInfo; the old folder is only read.
// Books that already hold ledgers are left alone, with directions for converting into a new
// folder instead.
class OpenOldBooks
{
public:
    explicit OpenOldBooks(Program &program);

    // True when the books were converted (the ledger list then holds the old ledgers).
    bool run();

    // Where Windows put the writes of old programs that could not write to Program Files
    // (%LOCALAPPDATA%\VirtualStore), and the Program Files folders it stands for. Taken from
    // the environment; tests put in their own.
    QString virtualStore;
    QStringList programFilesDirs;
    // The conversion's progress; null shows the progress dialog.
    JetConversion::Progress progress;

private:
    bool holdsLedgers();
    // The newer of path and its VirtualStore copy; note says which was taken and why.
    QString newestCopy(const QString &path, QString &note) const;
    bool convert(const QString &oldFile, const QString &note);

    Program &m_program;
};
