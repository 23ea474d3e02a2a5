#pragma once

// Pinyin of Chinese names on their GBK (code page 936) bytes: the initial of a
// first-level GB 2312 character by code range, a table-driven conversion of a
// whole text, and the upper-case initials stored beside equipment and spare
// part names (sbpy, pjpy).
//
// The byte forms take GBK bytes as they are, whatever they hold. The text
// forms convert the text to GBK first; characters without a GBK form are
// dropped, as single bytes that are neither letters nor digits would be.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qorvel {

// Flag bits of GbkToPinyin; negative flags give the empty text.
enum PinyinFlag : int {
    PinyinWholeSyllables = 1, // whole syllables instead of initials
    PinyinMarkUnknown = 2,    // "?" for a double-byte character without a reading
    PinyinKeepSigns = 4,      // keep single-byte characters other than letters and digits
};

// Upper-case initial of the character in the first two bytes (a one-byte
// text is read with a zero second byte), by the code ranges of the first
// level of GB 2312; '\0' when the code lies in none of them.
char GbFirstLetter(QByteArrayView gbk);

// Table-driven pinyin of a GBK text: letters and digits kept in upper case,
// each Chinese character giving its initial (or whole syllable), numbered
// signs their numbers, Greek letters their Latin names, full-width ASCII its
// ASCII form; the result is cut to maxLength bytes (nothing when maxLength
// is 0 or less).
QByteArray GbkToPinyin(QByteArrayView gbk, int flags, int maxLength);
QString GbkToPinyin(QStringView text, int flags, int maxLength);

// Upper-case pinyin initials of a name: one letter per character when every
// character is of the first level of GB 2312 (spaces ignored), otherwise the
// table-driven initials of the whole name, at most 20 characters.
QByteArray PinyinInitials(QByteArrayView gbk);
QString PinyinInitials(QStringView text);

} // namespace qorvel
