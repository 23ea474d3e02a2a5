#include "office/QrCode.h"

#include <qrencode.h>

#include <array>

namespace qorvel::office {

namespace {

constexpr int kQuietZone = 4;

quint32 crc32(const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putBigEndian(QByteArray &out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void chunk(QByteArray &png, const char *type, const QByteArray &data)
{
    putBigEndian(png, quint32(data.size()));
    QByteArray typed(type, 4);
    typed += data;
    png += typed;
    putBigEndian(png, crc32(typed));
}

} // namespace

QrMatrix qrEncode(const QString &text)
{
    QrMatrix m;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty())
        return m;
    QRcode *code = QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M);
    if (!code)
        return m;
    m.size = code->width;
    m.modules.reserve(m.size * m.size);
    for (int i = 0; i < m.size * m.size; ++i)
        m.modules << bool(code->data[i] & 1);
    QRcode_free(code);
    return m;
}

QByteArray qrPng(const QString &text, int scale)
{
    const QrMatrix m = qrEncode(text);
    if (m.size == 0 || scale < 1)
        return QByteArray();
    const int side = (m.size + 2 * kQuietZone) * scale;
    const int rowBytes = (side + 7) / 8;
    // Grey scale, one bit per pixel: 1 is white.
    QByteArray raw;
    raw.reserve((rowBytes + 1) * side);
    for (int y = 0; y < side; ++y) {
        raw.append(char(0)); // filter: none
        const int my = y / scale - kQuietZone;
        QByteArray row(rowBytes, char(0));
        for (int x = 0; x < side; ++x) {
            const int mx = x / scale - kQuietZone;
            const bool dark = mx >= 0 && my >= 0 && mx < m.size && my < m.size && m.dark(mx, my);
            if (!dark)
                row[x / 8] = char(quint8(row[x / 8]) | (0x80 >> (x % 8)));
        }
        raw += row;
    }
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    putBigEndian(header, quint32(side));
    putBigEndian(header, quint32(side));
    header.append(char(1)).append(char(0)).append(char(0)).append(char(0)).append(char(0)); // 1 bit, grey
    chunk(png, "IHDR", header);
    // qCompress gives a zlib stream behind a four-byte length of its own.
    chunk(png, "IDAT", qCompress(raw).mid(4));
    chunk(png, "IEND", QByteArray());
    return png;
}

} // namespace qorvel::office
