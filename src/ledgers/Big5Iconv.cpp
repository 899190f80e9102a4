#include "ledgers/Big5Platform.h"

#include <cerrno>
#include <iconv.h>

namespace {

// One conversion descriptor per direction and thread, opened at first use: opening one
// loads glibc's table, which costs more than converting a name.
class Converter
{
public:
    Converter(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    { }
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // All of in converted, or nothing at the first sequence that cannot be.
    std::optional<QByteArray> convert(const QByteArray &in)
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // initial state after a failed call
        QByteArray out;
        char buffer[1024];
        char *src = const_cast<char *>(in.constData());
        size_t srcLeft = size_t(in.size());
        while (srcLeft > 0) {
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            const int err = errno;
            out.append(buffer, qsizetype(dst - buffer));
            if (rc == size_t(-1) && err != E2BIG)
                return std::nullopt; // EILSEQ, or EINVAL for a sequence cut off
        }
        return out;
    }

private:
    iconv_t m_cd;
};

} // namespace

std::optional<QString> Big5Platform::decode(const QByteArray &bytes)
{
    thread_local Converter conv("UTF-8", "CP950");
    const std::optional<QByteArray> utf8 = conv.convert(bytes);
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

std::optional<QByteArray> Big5Platform::encode(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // A lone surrogate has no UTF-8 form; toUtf8 would quietly replace it.
    if (QString::fromUtf8(utf8) != text)
        return std::nullopt;
    thread_local Converter conv("CP950", "UTF-8");
    return conv.convert(utf8);
}
