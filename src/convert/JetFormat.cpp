#include "convert/JetFormat.h"

namespace JetFormat {

using JetConversion::FileKind;

int pageSize(FileKind kind)
{
    switch (kind) {
    case FileKind::Jet3:
        return 2048;
    case FileKind::Jet4:
        return 4096;
    default:
        return 0;
    }
}

FileKind kindOfHeader(const QByteArray &head)
{
    // Page 0 is the database page: type byte 0, then the engine's name at offset 4 and
    // the format version at 0x14.
    constexpr int VersionOffset = 0x14;
    if (head.size() <= VersionOffset || head.at(0) != 0)
        return FileKind::NotJet;
    const QByteArray name = head.mid(4, 15);
    if (name == QByteArrayLiteral("Standard ACE DB"))
        return FileKind::Ace;
    if (name != QByteArrayLiteral("Standard Jet DB"))
        return FileKind::NotJet;
    switch (static_cast<unsigned char>(head.at(VersionOffset))) {
    case 0:
        return FileKind::Jet3;
    case 1:
        return FileKind::Jet4;
    default:
        // Later versions are Access 2007 and after, whatever the name says.
        return FileKind::Ace;
    }
}

} // namespace JetFormat
