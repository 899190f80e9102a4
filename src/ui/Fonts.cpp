#include "ui/Fonts.h"

#include <QStringList>

QFont namedFont(const QString &family, int pixelSize, bool bold)
{
    QFont font;
    // 標楷體 is a brush script; the serif face is its closest stand-in.
    const QString fallback = family == QStringLiteral("標楷體")
        ? QStringLiteral("Noto Serif CJK TC")
        : QStringLiteral("Noto Sans CJK TC");
    // Windows lists its Traditional Chinese faces by their English names outside a Chinese
    // system language: 新細明體 is PMingLiU there, 標楷體 DFKai-SB.
    QStringList families { family };
    if (family == QStringLiteral("新細明體"))
        families << QStringLiteral("PMingLiU");
    else if (family == QStringLiteral("標楷體"))
        families << QStringLiteral("DFKai-SB");
    else if (family == QStringLiteral("細明體"))
        families << QStringLiteral("MingLiU");
    families << fallback << QStringLiteral("Noto Sans CJK TC");
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
