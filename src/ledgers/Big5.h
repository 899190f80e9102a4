#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The ledger directory file, the enciphered texts and the old program's Access 97 books hold
// Big5 bytes as Windows' code page 950 writes them, user-defined characters included (rare name
// characters that Windows keeps in the private use area), so files written by older versions
// and by the old program read with every character they hold.

// The CP950 bytes of text, or nothing when text holds a character CP950 cannot store
// (or one that would not read back as the same character).
std::optional<QByteArray> toBig5(const QString &text);

// Text of CP950 bytes. A byte sequence that is not valid CP950 becomes U+FFFD, one per
// byte, so damaged input never stops the reader.
QString fromBig5(const QByteArray &bytes);
