#include "text/Gbk.h"
#include "text/Pinyin.h"
#include "text/PinyinTables.h"

#include "support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace qorvel;

namespace {

QByteArray bytes(std::initializer_list<unsigned> values)
{
    QByteArray b;
    for (unsigned v : values)
        b.append(char(v));
    return b;
}

unsigned tableEntry(unsigned code)
{
    const unsigned lead = code >> 8, trail = code & 0xFF;
    return pinyin::kCharacters[(lead - 0x81) * 191 + (trail - 0x40)];
}

} // namespace

TEST(PinyinInitials, NamesOfFirstLevelCharactersGiveOneLetterEach)
{
    struct Case {
        const char *name;
        const char *expected;
    } cases[] = {
        {"中国", "ZG"},
        {"设备 编号", "SBBH"},          // spaces are removed first
        {" 中  国 ", "ZG"},
        {"", ""},
        {"   ", ""},
        // One letter per character and no length limit on this path.
        {"锅炉给水泵电动机冷却水循环系统阀门控制柜", "GLGSBDDJLQSXHXTFMKZG"},
        {"锅炉给水泵电动机冷却水循环系统阀门控制柜备用", "GLGSBDDJLQSXHXTFMKZGBY"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.name)), QString::fromLatin1(c.expected)) << c.name;
}

TEST(PinyinInitials, OtherNamesGoThroughTheTablesCutTo20)
{
    struct Case {
        const char *name;
        const char *expected;
    } cases[] = {
        {"A1型水泵", "A1XSB"},
        {"a1型 水泵-2#", "A1XSB2"},          // lower case raised, signs and spaces dropped
        {"亍", "C"},                           // second-level character: table reading chu
        {"丂", "Y"},                           // outside GB 2312
        {"女绿", "NL"},                        // first level, but read through the code ranges
        {"水泵女", "SBN"},
        {"仏", ""},                            // GBK character without a reading
        {"亍锅炉给水泵电动机冷却水循环系统阀门控制柜", "CGLGSBDDJLQSXHXTFMKZ"},
        {"ａｂＣ１", "ABC1"},                  // the result is upper case
        {"Ⅱ型", "2X"},                         // numbered sign of row A2
        {"⒈号泵", "1HB"},
        {"α泵", "AB"},
        {"水\xF0\x9F\x98\x80泵", "SB"},        // no GBK form: dropped
        {"€泵", "B"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.name)), QString::fromLatin1(c.expected)) << c.name;
}

TEST(PinyinInitials, ByteFormReadsRawGbk)
{
    EXPECT_EQ(PinyinInitials(bytes({0xD6, 0xD0, 0x20, 0xB9, 0xFA})), QByteArray("ZG"));
    // A space between the two bytes of a character is removed as well.
    EXPECT_EQ(PinyinInitials(bytes({0xD6, 0x20, 0xD0})), QByteArray("Z"));
    // A lone last byte is read with a zero second byte: B900 lies in the
    // range of G, D800 in none (so the tables decide).
    EXPECT_EQ(PinyinInitials(bytes({0xD6, 0xD0, 0xB9})), QByteArray("ZG"));
    EXPECT_EQ(PinyinInitials(bytes({0xB9, 0xFA, 0xD8})), QByteArray("G"));
    EXPECT_EQ(PinyinInitials(QByteArray()), QByteArray());
}

TEST(GbFirstLetter, CodeRanges)
{
    struct Case {
        QByteArray text;
        char expected;
    } cases[] = {
        {bytes({0xB0, 0xA1}), 'A'}, {bytes({0xB0, 0xC4}), 'A'}, {bytes({0xB0, 0xC5}), 'B'},
        {bytes({0xC5, 0xB6}), 'O'}, {bytes({0xC5, 0xBD}), 'O'}, {bytes({0xC5, 0xBE}), 'P'},
        {bytes({0xCD, 0xD9}), 'T'}, {bytes({0xCD, 0xDA}), 'W'},  // no U or V
        {bytes({0xBB, 0xF6}), 'H'}, {bytes({0xBB, 0xF7}), 'J'},  // no I
        {bytes({0xD7, 0xF9}), 'Z'}, {bytes({0xD7, 0xFA}), '\0'}, {bytes({0xB0, 0xA0}), '\0'},
        {bytes({0xD8, 0xA1}), '\0'}, {bytes({0x81, 0x40}), '\0'}, {bytes({0xA3, 0xC1}), '\0'},
        {bytes({0xD6, 0xD0, 0xB9, 0xFA}), 'Z'},  // only the first two bytes count
        {bytes({0xB0}), '\0'},                    // read as B000
        {QByteArray("AB"), '\0'}, {QByteArray(), '\0'},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GbFirstLetter(c.text), c.expected) << c.text.toHex().constData();
}

TEST(GbkToPinyin, TextCases)
{
    struct Case {
        const char *text;
        int flags;
        int max;
        const char *expected;
    } cases[] = {
        {"中国", 0, 20, "ZG"},
        {"中国", 1, 20, "ZHONGGUO"},
        {"中国", 1, 3, "ZHO"},
        {"中国", 1, 0, ""},
        {"中国", 1, -5, ""},
        {"中国", -1, 20, ""},
        {"中国", -4, 20, ""},
        {"女绿嗯", 1, 20, "NVLVN"},
        {"ａｂＣ１", 0, 20, "abC1"},       // full-width row keeps its case
        {"ａ－ｂ", 0, 20, "ab"},
        {"ａ－ｂ", 4, 20, "a-b"},
        {"a-b c.", 0, 20, "ABC"},
        {"a-b c.", 4, 20, "A-B C."},
        {"€5", 4, 20, "€5"},               // the one single byte above 0x7F
        {"€5", 0, 20, "5"},
        {"仏水", 0, 20, "S"},              // no reading: nothing
        {"仏水", 2, 20, "?S"},             // or "?"
        {"、水", 2, 20, "?S"},             // sign of row A1
        {"", 7, 20, ""},
        {"⑴⒇①⑩㈠㈩Ⅻ", 0, 20, "12011011012"},  // numbered signs of row A2
        {"ΑΘΨΩαθψω", 0, 20, "ATHPSOATHPSO"},  // Greek letters of row A6
    };
    for (const Case &c : cases)
        EXPECT_EQ(GbkToPinyin(QString::fromUtf8(c.text), c.flags, c.max), QString::fromUtf8(c.expected))
            << c.text << " flags " << c.flags << " max " << c.max;
}

TEST(GbkToPinyin, ByteCases)
{
    struct Case {
        QByteArray text;
        int flags;
        const char *expected;
    } cases[] = {
        {bytes({0xA6, 0xA1}), 0, "A"},
        {bytes({0xA6, 0xC1}), 0, "A"},
        {bytes({0xA6, 0xA8}), 0, "TH"},
        {bytes({0xA6, 0xB9}), 0, ""},
        {bytes({0xA6, 0xB9}), 2, "?"},
        {bytes({0xA6, 0x40}), 2, "?"},
        {bytes({0xA2, 0xB1}), 0, "1"},
        {bytes({0xA2, 0xAA}), 0, "10"},
        {bytes({0xA2, 0xC4}), 0, "20"},
        {bytes({0xA2, 0xC5}), 0, "1"},
        {bytes({0xA2, 0xE2}), 0, "10"},
        {bytes({0xA2, 0xE5}), 0, "1"},
        {bytes({0xA2, 0xFC}), 0, "12"},
        {bytes({0xA2, 0xAB}), 2, ""},     // inside the row but no number: empty, no "?"
        {bytes({0xA2, 0xFE}), 2, ""},
        {bytes({0xA2, 0xA0}), 0, ""},
        {bytes({0xA2, 0xA0}), 2, "?"},
        {bytes({0xA3, 0xE1}), 0, "a"},
        {bytes({0xA3, 0xA1}), 0, ""},     // full-width "!" is no letter or digit
        {bytes({0xA3, 0xA1}), 4, "!"},
        {bytes({0xA3, 0x41}), 6, ""},     // no character below 0x81
        {bytes({0xAA, 0xA1}), 2, "?"},    // user-defined area
        {bytes({0xFF, 0xFF}), 2, "?"},    // outside the table
        {bytes({0xFE, 0x7F}), 2, "?"},
        {bytes({0x80}), 0, ""},
        {bytes({0x80}), 4, "\x80"},
        {bytes({0xD6}), 4, "\xD6"},       // a lead byte at the end is a single byte
        {bytes({0xB0, 0x31}), 0, "1"},    // followed by a byte below 0x40: single
        {bytes({0xB0, 0x31}), 4, "\xB0" "1"},
        {QByteArray("ab\x01z"), 4, "AB\x01Z"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GbkToPinyin(c.text, c.flags, 100), QByteArray(c.expected))
            << c.text.toHex().constData() << " flags " << c.flags;
}

TEST(PinyinTables, TellingRows)
{
    struct Case {
        unsigned code;
        unsigned number;
        const char *syllable;
    } cases[] = {
        {0xB0A1, 1, "a"}, {0xB0A2, 1, "a"}, {0xB9FA, 104, "guo"},
        {0xD6D0, 376, "zhong"}, {0xD8A1, 40, "chu"}, {0x8140, 354, "yu"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tableEntry(c.code), c.number) << std::hex << c.code;
        EXPECT_STREQ(pinyin::kSyllables[c.number], c.syllable);
        const QByteArray code = bytes({c.code >> 8, c.code & 0xFF});
        EXPECT_EQ(GbkToPinyin(code, 1, 10), QByteArray(c.syllable).toUpper());
    }
}

TEST(PinyinTables, SyllableTableStructure)
{
    const char *later[] = {"ei", "m", "n", "dia", "cen", "nou", "jv", "qv", "xv", "lv", "nv"};
    for (int i = 0; i < 11; ++i)
        EXPECT_STREQ(pinyin::kSyllables[395 + i], later[i]);
    EXPECT_STREQ(pinyin::kSyllables[394], "");
    EXPECT_STREQ(pinyin::kSyllables[6], "ba");
    EXPECT_STREQ(pinyin::kSyllables[393], "zuo");
    for (int i = 1; i <= 393; ++i) {
        const QByteArray s(pinyin::kSyllables[i]);
        EXPECT_FALSE(s.isEmpty()) << i;
        EXPECT_LE(s.size(), 6) << i;
        EXPECT_EQ(s, s.toLower()) << i;
        if (i > 1)
            EXPECT_LT(QByteArray(pinyin::kSyllables[i - 1]), s) << i;
    }
    for (int i = 0; i < pinyin::kLeadCount * pinyin::kTrailCount; ++i) {
        ASSERT_LE(pinyin::kCharacters[i], 405) << i;
        ASSERT_NE(pinyin::kCharacters[i], 394) << i;
    }
}

// Random bytes and random text: nothing crashes, the length limit holds and
// the result holds only what the flags allow.
TEST(GbkToPinyin, RandomInputStaysWithinItsAlphabet)
{
    QRandomGenerator rng(20261212);
    auto allowed = [](const QByteArray &out, const QByteArray &in, int flags) {
        for (const char ch : out) {
            const unsigned char c = static_cast<unsigned char>(ch);
            const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            if (alnum || (c == '?' && (flags & PinyinMarkUnknown)))
                continue;
            if (!(flags & PinyinKeepSigns))
                return false;
            // Kept signs are bytes of the input or full-width ASCII.
            if (!in.contains(ch) && !in.contains(char(c + 0x80)))
                return false;
        }
        return true;
    };
    for (int round = 0; round < 20000; ++round) {
        QByteArray in(int(rng.bounded(12)), '\0');
        for (char &c : in)
            c = char(rng.bounded(4) == 0 ? rng.bounded(0x80) : 0x80 + rng.bounded(0x80));
        const int flags = int(rng.bounded(8));
        const int max = int(rng.bounded(30));
        const QByteArray out = GbkToPinyin(in, flags, max);
        ASSERT_LE(out.size(), max) << in.toHex().constData();
        ASSERT_TRUE(allowed(out, in, flags)) << in.toHex().constData() << " -> " << out.toHex().constData();
        const QByteArray initials = PinyinInitials(in);
        for (const char c : initials)
            ASSERT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << in.toHex().constData();
        GbFirstLetter(in);
    }

    // Random text mixing ASCII, CJK, full-width forms, Greek, numbered signs,
    // characters beyond the BMP and lone surrogates.
    const std::pair<char32_t, char32_t> ranges[] = {
        {0x20, 0x7E}, {0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0xFF01, 0xFF5E}, {0x0391, 0x03C9},
        {0x2460, 0x24FF}, {0x2160, 0x217F}, {0x1F600, 0x1F64F}, {0x20000, 0x2A6DF}, {0xD800, 0xDFFF},
        {0x80, 0x2FF}, {0x3000, 0x30FF}};
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int len = int(rng.bounded(25));
        for (int i = 0; i < len; ++i) {
            const auto &r = ranges[rng.bounded(int(std::size(ranges)))];
            const char32_t cp = r.first + rng.bounded(quint32(r.second - r.first + 1));
            if (cp >= 0xD800 && cp <= 0xDFFF)
                text.append(QChar(char16_t(cp)));
            else
                text.append(QString::fromUcs4(&cp, 1));
        }
        const QString initials = PinyinInitials(text);
        for (const QChar c : initials)
            ASSERT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) << text.toStdString();
        const int flags = int(rng.bounded(8));
        const QString out = GbkToPinyin(text, flags, 40);
        ASSERT_LE(out.size(), 40);
        for (const QChar c : out) {
            ASSERT_TRUE(c.unicode() < 0x80 || c == u'€') << text.toStdString();
            if (!(flags & PinyinKeepSigns))
                ASSERT_TRUE(c.isLetterOrNumber() || (c == u'?' && (flags & PinyinMarkUnknown)))
                    << text.toStdString();
        }
    }
}

// The committed tables are exactly what the generator makes of the Unihan
// data shipped by the unicode-data package.
TEST(PinyinTables, GeneratorReproducesCommittedTables)
{
    const QString unihan = QStringLiteral("/usr/share/unicode/Unihan_Readings.txt.bz2");
    if (!QFile::exists(unihan))
        GTEST_SKIP() << "unicode-data is not installed";
    const QString source = QStringLiteral(QORVEL_SOURCE_DIR);
    QProcess gen;
    gen.start(QStringLiteral("python3"), {source + QStringLiteral("tools/gen_pinyin.py"),
                                          QStringLiteral("--unihan"), unihan, QStringLiteral("--output"),
                                          QStringLiteral("-")});
    ASSERT_TRUE(gen.waitForFinished(120000)) << gen.errorString().toStdString();
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    QFile committed(source + QStringLiteral("src/text/PinyinTables.cpp"));
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(gen.readAllStandardOutput() == committed.readAll())
        << "src/text/PinyinTables.cpp differs from the generator's output; run python3 tools/gen_pinyin.py";
}

TEST(PinyinCli, PrintsInitialsOrConversion)
{
    struct Case {
        QStringList args;
        int code;
        const char *out;
    } cases[] = {
        {{"pinyin", "中国", "设备 编号", "A1型水泵"}, 0, "ZG\nSBBH\nA1XSB\n"},
        {{"pinyin", "--full", "中国"}, 0, "ZHONGGUO\n"},
        {{"pinyin", "--flags", "1", "--max", "3", "中国"}, 0, "ZHO\n"},
        {{"pinyin", "--max", "1", "中国"}, 0, "Z\n"},
        {{"pinyin", "--flags", "2", "仏水"}, 0, "?S\n"},
        {{"pinyin", "--flags", "0", "ａｂＣ１"}, 0, "abC1\n"},
        {{"pinyin", "--flags", "-1", "中国"}, 0, "\n"},
        {{"pinyin", ""}, 0, "\n"},
        {{"pinyin"}, 2, ""},
        {{"pinyin", "--flags", "x", "中国"}, 2, ""},
        {{"pinyin", "--max", "中国"}, 2, ""},
        {{"pinyin", "--bogus", "中国"}, 2, ""},
    };
    for (const Case &c : cases) {
        QString out, err;
        EXPECT_EQ(test::runCli(c.args, &out, &err), c.code) << c.args.join(' ').toStdString();
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.args.join(' ').toStdString();
    }
}
