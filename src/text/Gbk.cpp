#include "text/Gbk.h"

#include <QList>
#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace qorvel {

namespace {
// Converts with iconv, dropping input that has no form in the target code
// page one character (or byte) at a time.
QByteArray convert(const char *to, const char *from, const QByteArray &in, int unitSize)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QByteArray();
    QByteArray out;
    out.resize(in.size() * 2 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char *dst = out.data();
    size_t dstLeft = static_cast<size_t>(out.size());
    while (srcLeft > 0) {
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        if (r != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = static_cast<size_t>(out.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: skip the unconvertible unit and go on.
        const size_t skip = std::min<size_t>(static_cast<size_t>(unitSize), srcLeft);
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(dst - out.data());
    iconv_close(cd);
    return out;
}
} // namespace

QByteArray toGbk(const QString &text)
{
    return toGbk(QStringView(text));
}

QByteArray toGbk(QStringView text)
{
    // UTF-32 input lets a failing character be skipped as one 4-byte unit.
    QByteArray utf32;
    utf32.reserve(text.size() * 4);
    for (const char32_t c : text.toUcs4()) {
        const char b[4] = {char(c & 0xff), char((c >> 8) & 0xff), char((c >> 16) & 0xff), char((c >> 24) & 0xff)};
        utf32.append(b, 4);
    }
    return convert("GBK", "UTF-32LE", utf32, 4);
}

QString fromGbk(const QByteArray &bytes)
{
    const QByteArray utf8 = convert("UTF-8", "GBK", bytes, 1);
    return QString::fromUtf8(utf8);
}

} // namespace qorvel
