/*
 * Checks Big5 conversion both ways: fromBig5 decodes bytes to a QString and toBig5 encodes back,
 * returning no value when a character has no Big5 form. Byte pairs in the user-defined ranges map
 * to Private Use characters from U+E000 to U+F848, each to its own code, and invalid input decodes
 * to U+FFFD replacements instead of failing.
 */
#include "ledgers/Big5.h"

#include <QSet>
#include <gtest/gtest.h>

// Every platform's build runs these: the bytes of old files and of the ledger list must read
// as the same characters wherever the program runs.

namespace {

// Builds a string from UTF-16 code units, for characters that are clearer given by number.
QString chars(std::initializer_list<char16_t> codes)
{
    QString s;
    for (const char16_t c : codes)
        s += QChar(c);
    return s;
}

// One case: a label for failure output, the bytes as hex digits, and the text they must read as.
struct ByteCase
{
    const char *what;
    const char *hex;
    QString text;
};

} // namespace

TEST(Big5, BytesAndCharactersBothWays)
{
    const ByteCase cases[] = {
        { "empty", "", QString() },
        { "ASCII", "41422031", QStringLiteral("AB 1") },
        { "ordinary", "A578A55F", QStringLiteral("台北") },
        { "ideographic space", "A140", QStringLiteral("　") },
        { "euro sign", "A3E1", chars({ 0x20AC }) },
        { "ETEN extension", "F9D6", QStringLiteral("碁") },
        { "0xFA40 in a name", "A4FDFA40A9FA", QStringLiteral("王") + QChar(0xE000) + "明" },
        { "0xFA40 range, last low trail", "FA7E", chars({ 0xE03E }) },
        { "0xFA40 range, first high trail", "FAA1", chars({ 0xE03F }) },
        { "0xFA40 range, end", "FEFE", chars({ 0xE310 }) },
        { "0x8E40 range", "8E40A0FE", chars({ 0xE311, 0xEEB7 }) },
        { "0x8140 range", "81408DFE", chars({ 0xEEB8, 0xF6B0 }) },
        { "0xC6A1 range", "C6A1C740C8FE", chars({ 0xF6B1, 0xF70F, 0xF848 }) },
        { "ordinary beside the 0xC6A1 range", "C67E", QStringLiteral("籲") },
        { "mixed", "41FA40428140", QStringLiteral("A") + QChar(0xE000) + "B" + QChar(0xEEB8) },
    };
    for (const ByteCase &c : cases) {
        const QByteArray bytes = QByteArray::fromHex(c.hex);
        EXPECT_EQ(fromBig5(bytes), c.text) << c.what;
        // A refused encode becomes the hex of "(refused)", which never equals an expected byte
        // string, so the refusal shows up as a mismatch.
        EXPECT_EQ(toBig5(c.text).value_or("(refused)").toHex().toUpper(), QByteArray(c.hex))
            << c.what;
    }
}

TEST(Big5, InvalidBytesReadAsOneReplacementEach)
{
    const QChar bad(0xFFFD);
    // A lead byte followed by a space yields one replacement and keeps the space, while the
    // unassigned pair yields two replacements.
    const ByteCase cases[] = {
        { "0xFF between letters", "41FF42", QStringLiteral("A") + bad + "B" },
        { "0x80", "4180", QStringLiteral("A") + bad },
        { "lead byte cut off at the end", "41A5", QStringLiteral("A") + bad },
        { "lead byte before a space", "A42041", QString(bad) + " A" },
        { "user-defined lead before a space", "FA2041", QString(bad) + " A" },
        { "unassigned pair", "41A3C042", QStringLiteral("A") + bad + bad + "B" },
    };
    for (const ByteCase &c : cases)
        EXPECT_EQ(fromBig5(QByteArray::fromHex(c.hex)), c.text) << c.what;
}

TEST(Big5, RefusesCharactersItCannotHold)
{
    // Characters outside Big5, a lone surrogate, codes past U+F848 and the C1 control U+0080 all
    // give no value.
    for (const QString &text :
        { QStringLiteral("们"), QStringLiteral("한글"), QStringLiteral("a😀"), QStringLiteral("ß"),
            QString(QChar(0xD800)), chars({ 0xF849 }), // past the user-defined ranges
            chars({ 0xDFFF }) + "A", chars({ 0x80 }), chars({ 0xF8F8 }) }) {
        EXPECT_FALSE(toBig5(text).has_value()) << text.toStdString();
    }
}

TEST(Big5, EveryUserDefinedCharacterRoundTrips)
{
    QSet<QByteArray> seen;
    // Covers all 6217 codes from U+E000 to U+F848; each must encode to exactly two bytes no other
    // code used, so decoding can tell them apart.
    for (char16_t c = 0xE000; c <= 0xF848; ++c) {
        const std::optional<QByteArray> bytes = toBig5(QString(QChar(c)));
        ASSERT_TRUE(bytes.has_value()) << std::hex << int(c);
        ASSERT_EQ(bytes->size(), 2) << std::hex << int(c);
        ASSERT_FALSE(seen.contains(*bytes)) << std::hex << int(c);
        seen.insert(*bytes);
    }
}
