#include "text/Pinyin.h"

#include "text/Gbk.h"
#include "text/PinyinTables.h"

#include <algorithm>
#include <array>

namespace qorvel {

namespace {

// First-level GB 2312 characters are ordered by reading, so the initial of
// one is found by the range its code falls in. Each range starts where the
// previous one ends; the letters I, U and V have none.
struct LetterRange {
    unsigned first;
    unsigned last;
    char letter;
};
constexpr std::array<LetterRange, 23> kLetterRanges{{
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
}};

// The ranges cover the codes B0A1..D7F9 without gaps; one letter per code of
// that span, computed at compile time, makes the lookup a single load.
constexpr unsigned kLettersFirst = 0xB0A1;
constexpr unsigned kLettersLast = 0xD7F9;
constexpr auto kLetterOfCode = [] {
    std::array<char, kLettersLast - kLettersFirst + 1> letters{};
    for (const LetterRange &r : kLetterRanges)
        for (unsigned c = r.first; c <= r.last; ++c)
            letters[c - kLettersFirst] = r.letter;
    return letters;
}();

char letterOfCode(unsigned code)
{
    return (code >= kLettersFirst && code <= kLettersLast) ? kLetterOfCode[code - kLettersFirst] : '\0';
}

// Row 0xA2, numbered signs: the number of trail byte t, or nullptr for the
// trail bytes that carry none.
const char *numberedSign(unsigned t)
{
    static const char *const numbers[] = {"",   "1",  "2",  "3",  "4",  "5",  "6",
                                          "7",  "8",  "9",  "10", "11", "12", "13",
                                          "14", "15", "16", "17", "18", "19", "20"};
    struct Block {
        unsigned first, last;
    };
    static constexpr Block blocks[] = {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8},
                                       {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}};
    for (const Block &b : blocks) {
        if (t >= b.first && t <= b.last)
            return numbers[t - b.first + 1];
    }
    return nullptr;
}

// Row 0xA6, Greek letters: capitals at A1..B8 and small letters at C1..D8
// both give the same Latin names.
const char *greekLetter(unsigned t)
{
    static const char *const names[24] = {"A", "B", "G", "D",  "E", "Z", "E", "TH",
                                          "I", "K", "L", "M",  "N", "X", "O", "P",
                                          "R", "S", "T", "U", "PH", "KH", "PS", "O"};
    if (t >= 0xA1 && t <= 0xB8)
        return names[t - 0xA1];
    if (t >= 0xC1 && t <= 0xD8)
        return names[t - 0xC1];
    return nullptr;
}

bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char asciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Syllable number of a double-byte code; 0 outside the table.
unsigned syllableOf(unsigned lead, unsigned trail)
{
    if (lead < unsigned(pinyin::kLeadFirst) || trail < unsigned(pinyin::kTrailFirst))
        return 0;
    const unsigned row = lead - pinyin::kLeadFirst;
    const unsigned column = trail - pinyin::kTrailFirst;
    if (row >= unsigned(pinyin::kLeadCount) || column >= unsigned(pinyin::kTrailCount))
        return 0;
    const unsigned s = pinyin::kCharacters[row * pinyin::kTrailCount + column];
    return s <= unsigned(pinyin::kSyllableCount) ? s : 0;
}

// The result of a text form as text. It is ASCII except for a kept euro sign,
// the one single byte above 0x7F that GBK has (0x80).
QString resultText(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return fromGbk(bytes);
    }
    return QString::fromLatin1(bytes);
}

} // namespace

char GbFirstLetter(QByteArrayView gbk)
{
    if (gbk.isEmpty())
        return letterOfCode(0);
    const unsigned lead = static_cast<unsigned char>(gbk[0]);
    const unsigned trail = gbk.size() > 1 ? static_cast<unsigned char>(gbk[1]) : 0u;
    return letterOfCode(lead * 256 + trail);
}

QByteArray GbkToPinyin(QByteArrayView gbk, int flags, int maxLength)
{
    QByteArray out;
    if (flags < 0 || maxLength <= 0)
        return out;
    const bool whole = flags & PinyinWholeSyllables;
    const bool mark = flags & PinyinMarkUnknown;
    const bool keep = flags & PinyinKeepSigns;
    out.reserve(std::min<qsizetype>(gbk.size() * (whole ? 3 : 1) + 8, qsizetype(maxLength) + 8));

    const auto *p = reinterpret_cast<const unsigned char *>(gbk.data());
    const qsizetype n = gbk.size();
    qsizetype i = 0;
    while (i < n && out.size() < maxLength) {
        const unsigned char b = p[i];
        if (b < 0x81 || i + 1 >= n || p[i + 1] < 0x40) {
            if (keep || isAsciiAlnum(b))
                out.append(asciiUpper(char(b)));
            ++i;
            continue;
        }
        const unsigned lead = b;
        const unsigned trail = p[i + 1];
        i += 2;
        if (lead == 0xA2) {
            const char *number = trail > 0xA0 ? numberedSign(trail) : nullptr;
            if (number)
                out.append(number);
            else if (trail <= 0xA0 && mark)
                out.append('?');
        } else if (lead == 0xA3) {
            // Full-width ASCII: the character T - 0x80, kept as it is (no case
            // change). Trail bytes below 0x81 have no such character.
            if (trail > 0x80) {
                const unsigned char c = static_cast<unsigned char>(trail - 0x80);
                if (isAsciiAlnum(c) || keep)
                    out.append(char(c));
            }
        } else if (lead == 0xA6) {
            if (const char *name = greekLetter(trail))
                out.append(name);
            else if (mark)
                out.append('?');
        } else if (const unsigned s = syllableOf(lead, trail)) {
            const char *syllable = pinyin::kSyllables[s];
            if (whole) {
                for (const char *c = syllable; *c; ++c)
                    out.append(asciiUpper(*c));
            } else if (*syllable) {
                out.append(asciiUpper(*syllable));
            }
        } else if (mark) {
            out.append('?');
        }
    }
    if (out.size() > maxLength)
        out.truncate(maxLength);
    return out;
}

QString GbkToPinyin(QStringView text, int flags, int maxLength)
{
    if (flags < 0 || maxLength <= 0)
        return QString();
    return resultText(GbkToPinyin(QByteArrayView(toGbk(text)), flags, maxLength));
}

QByteArray PinyinInitials(QByteArrayView gbk)
{
    // At most one letter per two bytes (plus one for a lone last byte).
    QByteArray out(gbk.size() / 2 + 1, Qt::Uninitialized);
    char *dst = out.data();
    const auto *p = reinterpret_cast<const unsigned char *>(gbk.data());
    const qsizetype n = gbk.size();
    qsizetype i = 0;
    for (;;) {
        // Spaces are removed before the text is read two bytes at a time.
        while (i < n && p[i] == ' ')
            ++i;
        if (i >= n)
            break;
        const unsigned lead = p[i++];
        while (i < n && p[i] == ' ')
            ++i;
        const unsigned trail = i < n ? p[i++] : 0u;
        const char letter = letterOfCode(lead * 256 + trail);
        if (!letter) {
            out = GbkToPinyin(gbk, 0, 20);
            dst = out.data() + out.size();
            break;
        }
        *dst++ = letter;
    }
    out.truncate(dst - out.data());
    for (char &c : out)
        c = asciiUpper(c);
    return out;
}

QString PinyinInitials(QStringView text)
{
    return resultText(PinyinInitials(QByteArrayView(toGbk(text))));
}

} // namespace qorvel
