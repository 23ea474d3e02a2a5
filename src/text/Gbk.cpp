#include "text/Gbk.h"

#include <QtEndian>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace qorvel {

namespace {

// One iconv descriptor per direction and thread, opened on first use: opening
// one costs more than converting a short name, and names are converted one by
// one (pinyin initials of every saved record, password hashes).
class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts, dropping input that has no form in the target code page one
    // unit (character or byte) at a time.
    QByteArray convert(const char *data, qsizetype size, int unitSize)
    {
        QByteArray out;
        if (!valid() || size == 0)
            return out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // initial state
        out.resize(size * 2 + 16);
        char *src = const_cast<char *>(data);
        size_t srcLeft = static_cast<size_t>(size);
        char *dst = out.data();
        size_t dstLeft = static_cast<size_t>(out.size());
        while (srcLeft > 0) {
            const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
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
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(dst - out.data());
        return out;
    }

private:
    iconv_t cd_;
};

} // namespace

QByteArray toGbk(const QString &text)
{
    return toGbk(QStringView(text));
}

QByteArray toGbk(QStringView text)
{
    // UTF-32 input lets a failing character be skipped as one 4-byte unit. A
    // lone surrogate becomes U+FFFD, which GBK cannot carry, so it is dropped.
    constexpr int stackUnits = 64;
    char32_t stackBuffer[stackUnits];
    std::unique_ptr<char32_t[]> heapBuffer;
    char32_t *units = stackBuffer;
    if (text.size() > stackUnits) {
        heapBuffer.reset(new char32_t[size_t(text.size())]);
        units = heapBuffer.get();
    }
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            cp = QChar::surrogateToUcs4(c, text[++i].unicode());
        else if (QChar::isSurrogate(c))
            cp = 0xFFFD;
        units[count++] = qToLittleEndian(cp);
    }
    thread_local Converter converter("GBK", "UTF-32LE");
    return converter.convert(reinterpret_cast<const char *>(units), count * 4, 4);
}

QString fromGbk(const QByteArray &bytes)
{
    thread_local Converter converter("UTF-8", "GBK");
    return QString::fromUtf8(converter.convert(bytes.constData(), bytes.size(), 1));
}

} // namespace qorvel
