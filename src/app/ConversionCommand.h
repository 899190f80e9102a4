#pragma once

#include "convert/JetConversion.h"

#include <QString>

class QTextStream;

// Converting the old program's books without windows: qinghe --convert OLD --data-dir DIR.
namespace ConversionCommand {

// Why the file at path cannot be converted, in words for the user; empty for a Jet file.
// The windows at start-up say the same.
QString refusal(JetConversion::FileKind kind, const QString &path);

// Converts source into dataDir (created when missing) while holding dataDir's lock: a progress
// line now and then on err, the report on out. Returns the exit status: 0 only when the new
// books were verified, 1 otherwise (the reason on err). source is only read; a dataDir that
// already holding books (a CDB.dat, a converted file waiting for its last rename, a kept old
// file) is refused. A UserInfo beside source comes along when dataDir has none,
// so the ledgers open with their passwords.
int run(const QString &source, const QString &dataDir, QTextStream &out, QTextStream &err);

} // namespace ConversionCommand
