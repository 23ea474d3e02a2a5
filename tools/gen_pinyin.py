#!/usr/bin/env python3
"""Generates src/text/PinyinTables.cpp, the reading tables of the pinyin
routines, from the Unihan database (Unihan_Readings.txt.bz2 of Debian's
unicode-data package).

    python3 tools/gen_pinyin.py [--unihan FILE] [--output FILE|-]

The output is deterministic: a test regenerates it and compares it with the
committed file, so run this again after changing it or the source data.

What it builds:
- The syllable table (405 entries, numbered from 1): entries 1-393 are the
  distinct toneless readings of the 6,763 GB 2312 characters (first kMandarin
  value, "v" for u-umlaut, "lue"/"nue" for the u-umlaut-e finals), without the
  eleven syllables that follow the empty entry 394 and without "pou" and
  "shei", in alphabetical order; 395-405 are the eleven later additions.
- The character table: for every GBK double-byte code (lead 0x81-0xFE, trail
  0x40-0xFE) the number of the character's reading, 0 when the code is not a
  Han character or none of its readings is in the syllable table. The reading
  is the first of kMandarin, kHanyuPinlu, kXHC1983 and kHanyuPinyin (in that
  order, values in file order) whose toneless form is a syllable of the table.
- One deliberate override, 0x8140 -> "yu" (Unihan lists kao first).

Only the Python 3 standard library is used.
"""

import argparse
import bz2
import os
import re
import sys
import unicodedata

DEFAULT_UNIHAN = '/usr/share/unicode/Unihan_Readings.txt.bz2'
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(REPO, 'src', 'text', 'PinyinTables.cpp')

READING_FIELDS = ('kMandarin', 'kHanyuPinlu', 'kXHC1983', 'kHanyuPinyin')

# Syllables numbered after the empty entry 394, in this order.
LATER_SYLLABLES = ['ei', 'm', 'n', 'dia', 'cen', 'nou', 'jv', 'qv', 'xv', 'lv', 'nv']
# Readings of GB 2312 characters that the alphabetical part leaves out.
LEFT_OUT = {'pou', 'shei'}
ALPHABETICAL_COUNT = 393
SYLLABLE_COUNT = 405

LEAD_FIRST, LEAD_LAST = 0x81, 0xFE
TRAIL_FIRST, TRAIL_LAST = 0x40, 0xFE
ROWS = LEAD_LAST - LEAD_FIRST + 1      # 126
COLUMNS = TRAIL_LAST - TRAIL_FIRST + 1  # 191

# Codes whose reading is set here instead of taken from Unihan.
OVERRIDES = {0x8140: 'yu'}  # U+4E02: the table reads it as yu, Unihan as kao first

# Facts the output must satisfy; the generator stops when the data disagree.
EXPECTED_SYLLABLES = {1: 'a', 2: 'ai', 3: 'an', 4: 'ang', 5: 'ao', 6: 'ba', 40: 'chu',
                      104: 'guo', 354: 'yu', 376: 'zhong', 393: 'zuo', 394: ''}
EXPECTED_ROWS = {0xB0A1: 'a', 0xB0A2: 'a', 0xB9FA: 'guo', 0xD6D0: 'zhong',
                 0xD8A1: 'chu', 0x8140: 'yu'}


def fail(message):
    sys.stderr.write('gen_pinyin: ' + message + '\n')
    sys.exit(1)


def read_unihan(path):
    """Returns {code point: {field: value}} for the reading fields."""
    readings = {}
    with bz2.open(path, 'rt', encoding='utf-8') as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            parts = line.rstrip('\n').split('\t', 2)
            if len(parts) != 3 or parts[1] not in READING_FIELDS:
                continue
            readings.setdefault(int(parts[0][2:], 16), {})[parts[1]] = parts[2]
    return readings


def header_facts(path):
    """The Unicode version and the copyright line of the data file's header."""
    version, copyright_line = 'unknown', 'Copyright Unicode, Inc.'
    with bz2.open(path, 'rt', encoding='utf-8') as f:
        for line in f:
            if not line.startswith('#'):
                break
            m = re.match(r'#\s*Unicode version:\s*(\S+)', line)
            if m:
                version = m.group(1)
            m = re.match(r'#\s*(\u00a9.*Unicode.*Inc\.)\s*$', line)
            if m:
                copyright_line = m.group(1)
    return version, copyright_line


def toneless(reading):
    """A reading without tone marks, lower case, "v" for u-umlaut."""
    s = unicodedata.normalize('NFD', reading.strip().lower())
    s = s.replace('u\u0308', 'v')
    s = ''.join(c for c in s if not unicodedata.combining(c))
    if s in ('lve', 'nve'):
        s = s[0] + 'ue'
    return s


def candidates(fields):
    """All readings of a character in the order they are tried."""
    out = []
    out += fields.get('kMandarin', '').split()
    out += [re.sub(r'\(.*\)$', '', v) for v in fields.get('kHanyuPinlu', '').split()]
    out += [v.rsplit(':', 1)[-1] for v in fields.get('kXHC1983', '').split()]
    for entry in fields.get('kHanyuPinyin', '').split():
        out += entry.rsplit(':', 1)[-1].split(',')
    return [toneless(v) for v in out if v]


def gb2312_characters():
    chars = []
    for lead in range(0xB0, 0xF8):
        for trail in range(0xA1, 0xFF):
            if lead == 0xD7 and trail >= 0xFA:
                continue  # the five empty slots at the end of row 0xD7
            chars.append(bytes([lead, trail]).decode('gb2312'))
    return chars


def build(unihan):
    readings = read_unihan(unihan)
    gb = gb2312_characters()
    if len(gb) != 6763:
        fail('expected 6763 GB 2312 characters, found %d' % len(gb))
    first = set()
    for c in gb:
        mandarin = readings.get(ord(c), {}).get('kMandarin')
        if not mandarin:
            fail('no kMandarin reading for U+%04X' % ord(c))
        first.add(toneless(mandarin.split()[0]))
    alphabetical = sorted(first - set(LATER_SYLLABLES) - LEFT_OUT)
    if len(alphabetical) != ALPHABETICAL_COUNT:
        fail('expected %d syllables, found %d' % (ALPHABETICAL_COUNT, len(alphabetical)))
    syllables = [''] + alphabetical + [''] + LATER_SYLLABLES  # index 0 unused
    if len(syllables) != SYLLABLE_COUNT + 1:
        fail('syllable table has %d entries' % (len(syllables) - 1))
    for n, s in EXPECTED_SYLLABLES.items():
        if syllables[n] != s:
            fail('syllable %d is "%s", expected "%s"' % (n, syllables[n], s))
    for s in syllables:
        if len(s) > 6 or not re.fullmatch(r'[a-z]*', s):
            fail('bad syllable "%s"' % s)

    number = {s: i for i, s in enumerate(syllables) if s}
    table = [0] * (ROWS * COLUMNS)
    for lead in range(LEAD_FIRST, LEAD_LAST + 1):
        for trail in range(TRAIL_FIRST, TRAIL_LAST + 1):
            code = lead * 256 + trail
            index = (lead - LEAD_FIRST) * COLUMNS + (trail - TRAIL_FIRST)
            if code in OVERRIDES:
                table[index] = number[OVERRIDES[code]]
                continue
            try:
                c = bytes([lead, trail]).decode('gbk')
            except UnicodeDecodeError:
                continue
            if len(c) != 1 or ord(c) not in readings:
                continue
            for r in candidates(readings[ord(c)]):
                if r in number:
                    table[index] = number[r]
                    break
    for code, s in EXPECTED_ROWS.items():
        lead, trail = code >> 8, code & 0xFF
        got = syllables[table[(lead - LEAD_FIRST) * COLUMNS + (trail - TRAIL_FIRST)]]
        if got != s:
            fail('code %04X reads "%s", expected "%s"' % (code, got, s))
    if any(v == 394 for v in table):
        fail('a character refers to the empty syllable 394')
    return syllables, table


def render(syllables, table, version, copyright_line):
    out = []
    w = out.append
    w('// Reading tables of the pinyin routines (text/Pinyin.cpp).')
    w('//')
    w('// GENERATED FILE, do not edit: produced by tools/gen_pinyin.py from')
    w('// Unihan_Readings.txt of the Unicode Character Database, Unicode %s.' % version)
    w('//')
    w('// MODIFIED DATA: this file is derived from the Unicode data file above and has')
    w('// been modified: readings are reduced to toneless syllables, characters are')
    w('// re-keyed by their GBK code, one reading is chosen per character, and the')
    w('// reading of code 0x8140 is overridden.')
    w('// Source data: %s Distributed under the Unicode license' % copyright_line)
    w('// (notice: runtime/licenses/Unicode-License.txt, shipped beside the program).')
    w('')
    w('#include "text/PinyinTables.h"')
    w('')
    w('namespace qorvel::pinyin {')
    w('')
    w('// Entry 0 is unused; 1-393 in alphabetical order, 394 empty, 395-405 added later.')
    w('const char *const kSyllables[kSyllableCount + 1] = {')
    for i in range(0, len(syllables), 8):
        w('    ' + ' '.join('"%s",' % s for s in syllables[i:i + 8]))
    w('};')
    w('')
    w('// Index (lead - 0x81) * 191 + (trail - 0x40); 0 = no reading.')
    w('const std::uint16_t kCharacters[kLeadCount * kTrailCount] = {')
    for row in range(ROWS):
        w('    // lead 0x%02X' % (LEAD_FIRST + row))
        values = table[row * COLUMNS:(row + 1) * COLUMNS]
        for i in range(0, COLUMNS, 16):
            w('    ' + ' '.join('%d,' % v for v in values[i:i + 16]))
    w('};')
    w('')
    w('} // namespace qorvel::pinyin')
    return '\n'.join(out) + '\n'


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--unihan', default=DEFAULT_UNIHAN)
    ap.add_argument('--output', default=DEFAULT_OUTPUT, help='output file, "-" for standard output')
    args = ap.parse_args()
    if not os.path.exists(args.unihan):
        fail('%s not found (Debian package unicode-data)' % args.unihan)
    syllables, table = build(args.unihan)
    text = render(syllables, table, *header_facts(args.unihan))
    if args.output == '-':
        sys.stdout.buffer.write(text.encode('utf-8'))
    else:
        with open(args.output, 'w', encoding='utf-8', newline='\n') as f:
            f.write(text)


if __name__ == '__main__':
    main()
