#pragma once

#include <QString>

class QTextStream;

// Importing a file without windows: qinghe --import FILE --ledger NAME [--data-dir DIR]
// [--password-file F]. Rows get their learned category, or the ledger's most used one of
// their kind; possible duplicates, earlier imports and 作廢 are skipped and listed.
namespace ImportCommand {

struct Options
{
    QString file;
    QString ledger;
    QString dataDir;
    QString passwordFile; // empty: asked on the terminal when the ledger has a password
};

// Returns the exit status: 0 when the file was imported (or held nothing new), 1 when
// nothing was written (the reason on err). in answers the password and year questions.
int run(const Options &options, QTextStream &in, QTextStream &out, QTextStream &err);

} // namespace ImportCommand
