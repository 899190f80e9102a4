#include "convert/JetConversion.h"

// Placeholder until the converter lands: recognises nothing, converts nothing.
namespace JetConversion {
FileKind detect(const QString &)
{
    return FileKind::NotJet;
}
Result convertInPlace(const QString &, const Progress &)
{
    return { false, QStringLiteral("尚未提供轉換功能。"), {}, {}, {} };
}
Result convertCopy(const QString &, const QString &, const Progress &)
{
    return { false, QStringLiteral("尚未提供轉換功能。"), {}, {}, {} };
}
QString finishInterrupted(const QString &)
{
    return {};
}
} // namespace JetConversion
