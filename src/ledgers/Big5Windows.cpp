#include "ledgers/Big5Platform.h"

#include <windows.h>

namespace {

constexpr UINT Big5CodePage = 950;

} // namespace

std::optional<QString> Big5Platform::decode(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    // MB_ERR_INVALID_CHARS: a pair that is not a CP950 character fails the whole call instead
    // of quietly becoming a default character.
    const int size = MultiByteToWideChar(
        Big5CodePage, MB_ERR_INVALID_CHARS, bytes.constData(), int(bytes.size()), nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    QString text(size, Qt::Uninitialized);
    if (MultiByteToWideChar(Big5CodePage, MB_ERR_INVALID_CHARS, bytes.constData(),
            int(bytes.size()), reinterpret_cast<wchar_t *>(text.data()), size)
        != size)
        return std::nullopt;
    return text;
}

std::optional<QByteArray> Big5Platform::encode(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    // WC_NO_BEST_FIT_CHARS: a character without a CP950 code must not turn into a look-alike
    // (or "?"); usedDefault then tells that one had no code. A lone surrogate has none either.
    BOOL usedDefault = FALSE;
    const int size = WideCharToMultiByte(Big5CodePage, WC_NO_BEST_FIT_CHARS, wide, int(text.size()),
        nullptr, 0, nullptr, &usedDefault);
    if (size <= 0 || usedDefault)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    usedDefault = FALSE;
    if (WideCharToMultiByte(Big5CodePage, WC_NO_BEST_FIT_CHARS, wide, int(text.size()),
            bytes.data(), size, nullptr, &usedDefault)
            != size
        || usedDefault)
        return std::nullopt;
    // A round trip must give the same text back.
    const std::optional<QString> back = decode(bytes);
    if (!back || *back != text)
        return std::nullopt;
    return bytes;
}
