#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The platform's own CP950 tables, for everything outside the user-defined ranges (which
// Big5.cpp maps itself, so every platform agrees on them). One implementation per platform.
namespace Big5Platform {

// Text of bytes that hold only whole characters (single bytes below 0x80 and lead/trail
// pairs); nothing when one of the pairs is not a CP950 character.
std::optional<QString> decode(const QByteArray &bytes);

// CP950 bytes of text, which holds no user-defined character; nothing when a character has
// no CP950 code.
std::optional<QByteArray> encode(const QString &text);

} // namespace Big5Platform
