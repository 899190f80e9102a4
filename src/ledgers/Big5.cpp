#include "ledgers/Big5.h"

#include "ledgers/Big5Platform.h"

namespace {

// Trail bytes 0x40–0x7E and 0xA1–0xFE: 157 per lead byte.
constexpr int TrailsPerLead = 157;
constexpr int LowTrails = 0x7E - 0x40 + 1;

bool isLead(uchar b)
{
    return b >= 0x81 && b <= 0xFE;
}

bool isTrail(uchar b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

int trailIndex(uchar b)
{
    return b <= 0x7E ? b - 0x40 : LowTrails + (b - 0xA1);
}

uchar trailByte(int index)
{
    return uchar(index < LowTrails ? 0x40 + index : 0xA1 + index - LowTrails);
}

// Big5's user-defined ranges, which Windows maps in order onto the private use area. Mapped
// here by arithmetic rather than through the platform's tables: glibc knows only the last of
// them, and a name must read the same on every platform.
struct UserRange
{
    uchar firstLead;
    int firstTrail; // index of the first trail byte on the first lead byte
    uchar lastLead; // through trail 0xFE
    char16_t firstCode;

    int size() const { return (lastLead - firstLead + 1) * TrailsPerLead - firstTrail; }
};

constexpr UserRange UserRanges[] = {
    { 0xFA, 0, 0xFE, 0xE000 }, // U+E000–U+E310
    { 0x8E, 0, 0xA0, 0xE311 }, // U+E311–U+EEB7
    { 0x81, 0, 0x8D, 0xEEB8 }, // U+EEB8–U+F6B0
    { 0xC6, LowTrails, 0xC8, 0xF6B1 }, // 0xC6A1–0xC8FE: U+F6B1–U+F848
};

// The private use character of a lead/trail pair, or 0 when the pair is not user-defined.
char16_t userDefinedChar(uchar lead, uchar trail)
{
    for (const UserRange &r : UserRanges) {
        if (lead < r.firstLead || lead > r.lastLead)
            continue;
        const int index = (lead - r.firstLead) * TrailsPerLead + trailIndex(trail) - r.firstTrail;
        if (index >= 0)
            return char16_t(r.firstCode + index);
    }
    return 0;
}

// The pair of a private use character, or nothing when it lies outside the ranges.
std::optional<std::pair<uchar, uchar>> userDefinedBytes(char16_t c)
{
    for (const UserRange &r : UserRanges) {
        if (c < r.firstCode || c >= r.firstCode + r.size())
            continue;
        const int index = c - r.firstCode + r.firstTrail;
        return std::pair(
            uchar(r.firstLead + index / TrailsPerLead), trailByte(index % TrailsPerLead));
    }
    return std::nullopt;
}

bool isAscii(const QByteArray &bytes)
{
    for (const char b : bytes) {
        if (uchar(b) >= 0x80)
            return false;
    }
    return true;
}

// Text of a run of whole characters; a pair the platform cannot read becomes U+FFFD per byte.
void appendRun(QString &out, const QByteArray &run)
{
    if (run.isEmpty())
        return;
    if (const std::optional<QString> text = Big5Platform::decode(run)) {
        out += *text;
        return;
    }
    // Rare (damaged input): find the pairs that fail one character at a time.
    for (qsizetype i = 0; i < run.size();) {
        const qsizetype length = uchar(run[i]) < 0x80 ? 1 : 2;
        const std::optional<QString> one = Big5Platform::decode(run.mid(i, length));
        out += one ? *one : QString(length, QChar(0xFFFD));
        i += length;
    }
}

} // namespace

QString fromBig5(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QString out;
    out.reserve(bytes.size());
    QByteArray run; // whole characters the platform reads
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = uchar(bytes[i]);
        if (b < 0x80) {
            run += char(b);
            ++i;
            continue;
        }
        if (isLead(b) && i + 1 < n && isTrail(uchar(bytes[i + 1]))) {
            const uchar trail = uchar(bytes[i + 1]);
            if (const char16_t c = userDefinedChar(b, trail)) {
                appendRun(out, run);
                run.clear();
                out += QChar(c);
            } else {
                run += char(b);
                run += char(trail);
            }
            i += 2;
            continue;
        }
        // 0x80, 0xFF, or a lead byte without its trail: the next byte reads on its own.
        appendRun(out, run);
        run.clear();
        out += QChar(0xFFFD);
        ++i;
    }
    appendRun(out, run);
    return out;
}

std::optional<QByteArray> toBig5(const QString &text)
{
    QByteArray out;
    QString run; // characters for the platform's table
    auto flush = [&]() {
        if (run.isEmpty())
            return true;
        const std::optional<QByteArray> bytes = Big5Platform::encode(run);
        if (!bytes)
            return false;
        out += *bytes;
        run.clear();
        return true;
    };
    for (const QChar c : text) {
        if (const auto pair = userDefinedBytes(c.unicode())) {
            if (!flush())
                return std::nullopt;
            out += char(pair->first);
            out += char(pair->second);
        } else {
            run += c;
        }
    }
    if (!flush())
        return std::nullopt;
    // Big5 has a few characters that map to the same code; refuse anything that would not
    // come back unchanged.
    if (fromBig5(out) != text)
        return std::nullopt;
    return out;
}
