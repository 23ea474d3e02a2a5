// Time of PinyinInitials over many 20-character names, in nanoseconds per
// character: names of first-level characters (code ranges), names with a
// second-level character or Latin part (tables), and the byte form alone
// (without the conversion to GBK).
#include "text/Gbk.h"
#include "text/Pinyin.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>

using namespace qorvel;

namespace {

QString randomName(QRandomGenerator &rng, bool mixed)
{
    QByteArray gbk;
    for (int i = 0; i < 20; ++i) {
        if (mixed && i == 3) {
            gbk.append("\xD8\xA1");  // a second-level character
        } else if (mixed && i == 10) {
            gbk.append(char('A' + rng.bounded(26)));
        } else {
            const int lead = 0xB0 + int(rng.bounded(0xD7 - 0xB0));
            const int trail = 0xA1 + int(rng.bounded(0xFE - 0xA1 + 1));
            gbk.append(char(lead));
            gbk.append(char(trail));
        }
    }
    return fromGbk(gbk);
}

template <typename F>
double nsPerCharacter(const QStringList &names, int rounds, F &&f)
{
    qint64 characters = 0;
    for (const QString &n : names)
        characters += n.size();
    size_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (const QString &n : names)
            sink += f(n);
    const auto ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (sink == 42)
        std::puts("");
    return ns / double(characters * rounds);
}

} // namespace

int main()
{
    QRandomGenerator rng(7);
    QStringList plain, mixed;
    for (int i = 0; i < 10000; ++i) {
        plain << randomName(rng, false);
        mixed << randomName(rng, true);
    }
    QList<QByteArray> plainGbk;
    for (const QString &n : plain)
        plainGbk << toGbk(n);

    const int rounds = 20;
    const double first = nsPerCharacter(plain, rounds, [](const QString &n) { return size_t(PinyinInitials(n).size()); });
    const double tables = nsPerCharacter(mixed, rounds, [](const QString &n) { return size_t(PinyinInitials(n).size()); });
    const double conversion = nsPerCharacter(plain, rounds, [](const QString &n) { return size_t(toGbk(n).size()); });
    qint64 bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    size_t sink = 0;
    for (int r = 0; r < rounds; ++r)
        for (const QByteArray &b : plainGbk) {
            sink += size_t(PinyinInitials(QByteArrayView(b)).size());
            bytes += b.size();
        }
    const double byteForm = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count()
                            / double(bytes / 2);

    std::printf("PinyinInitials, 20 first-level characters:   %7.1f ns per character\n", first);
    std::printf("PinyinInitials, with second-level/Latin:     %7.1f ns per character\n", tables);
    std::printf("  of which conversion to GBK (toGbk):        %7.1f ns per character\n", conversion);
    std::printf("PinyinInitials on GBK bytes (no conversion): %7.1f ns per character\n", byteForm);
    return sink == 1 ? 1 : 0;
}
