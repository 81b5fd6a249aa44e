#!/usr/bin/env node
// Generates src/text/PinyinTable.cpp: the pinyin readings of the GB2312 hanzi
// area (first byte 0xB0..0xF7, second byte 0xA1..0xFE; 72 rows of 94 cells).
//
//   cd tools/pinyin && npm ci && node generate.js          # write the table
//                                  node generate.js --check  # verify it is current
//
// Source of the readings
//   The character dictionary of the npm package pinyin-pro (version pinned in
//   package.json / package-lock.json), read through its polyphonic() call,
//   which lists a character's readings most common first. Only facts (which
//   readings a character has, in which order) are taken; no code is copied
//   into the program.
//
//   pinyin-pro licence notice:
//     MIT License
//     Copyright (c) 2022-present zh-lx
//     Permission is hereby granted, free of charge, to any person obtaining a
//     copy of this software and associated documentation files (the
//     "Software"), to deal in the Software without restriction, including
//     without limitation the rights to use, copy, modify, merge, publish,
//     distribute, sublicense, and/or sell copies of the Software, and to
//     permit persons to whom the Software is furnished to do so, subject to
//     the following conditions:
//     The above copyright notice and this permission notice shall be included
//     in all copies or substantial portions of the Software.
//     THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS
//     OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
//     MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
//     IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY
//     CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
//     TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
//     SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
//
// Form of the table
//   Each cell holds zero to three readings, lower-case ASCII without tone
//   marks, most common first. ü is written u (女 nu, 绿 lu, 略 lue). Every
//   reading is one of the 23 initials followed by one of the 32 finals, or a
//   final alone; readings of any other shape (ng, n, m, hng) are left out.
//   Readings that become equal once tones and the diaeresis are gone are kept
//   once, in the place of their first appearance.
//
// Overrides
//   - 嗯 = en: the source reads it ng only, which has no place in the form.
//   - The 38 radical forms of the area (RADICALS below) stay empty: they are
//     components, not words, and must count as symbols, not as Chinese text.
//   - The unassigned cells D7FA..D7FE stay empty. Some decoders map them to
//     private-use characters; any cell that decodes to one is left empty.
//
// The run fails unless the table holds 6,725 cells with a reading and exactly
// 43 empty ones, and unless the telling rows (TELLING below) read as listed.
'use strict';

const fs = require('fs');
const path = require('path');
const { polyphonic } = require('pinyin-pro');

const OUTPUT = path.resolve(__dirname, '../../src/text/PinyinTable.cpp');

const INITIALS = 'zh ch sh b p m f d t n l g k h j q x r z c s y w'.split(' ');
const FINALS = ('ang eng an ai ao ou er en ei a o e uang iang iong ing ong uai uan iao ian ' +
                'ui iu ie ue in un ia ua uo i u').split(' ');
const RADICALS = [...'丶匚刂冂亻勹亠冫冖讠卩阝廴凵艹廾扌呒彡犭夂饣忄丬氵宀辶彐屮纟攵灬礻肀钅疒衤虍'];
const OVERRIDES = new Map([['嗯', ['en']]]);
const TELLING = [
  ['行', ['xing', 'hang']], ['长', ['chang', 'zhang']], ['和', ['he']], ['了', ['le', 'liao']],
  ['嗯', ['en']], ['女', ['nu']], ['绿', ['lu']], ['略', ['lue']], ['学', ['xue']],
  ['中', ['zhong']], ['国', ['guo']], ['文', ['wen']], ['第', ['di']], ['集', ['ji']],
];
const EXPECT_WITH_READING = 6725;
const EXPECT_EMPTY = 43;
const MAX_READINGS = 3;

const valid = new Set(FINALS);
for (const i of INITIALS) for (const f of FINALS) valid.add(i + f);

const decoder = new TextDecoder('gb18030', { fatal: false });
const hex = (n) => n.toString(16).toUpperCase().padStart(2, '0');

function fail(msg) {
  console.error('pinyin table: ' + msg);
  process.exit(1);
}

function readingsOf(ch) {
  if (OVERRIDES.has(ch)) return OVERRIDES.get(ch);
  if (RADICALS.includes(ch)) return [];
  const raw = polyphonic(ch, { toneType: 'none', type: 'array', v: true })[0] || [];
  const out = [];
  for (const r of raw) {
    const plain = r.toLowerCase().replace(/[vü]/g, 'u');
    if (!valid.has(plain) || out.includes(plain)) continue;
    out.push(plain);
  }
  return out.slice(0, MAX_READINGS);
}

// Walk the area row by row.
const cells = [];      // per cell: array of readings
const byChar = new Map();
const emptyCells = [];
let dropped = 0;       // readings cut off beyond the third
for (let b1 = 0xb0; b1 <= 0xf7; b1++) {
  for (let b2 = 0xa1; b2 <= 0xfe; b2++) {
    const ch = decoder.decode(new Uint8Array([b1, b2]));
    const cp = ch.codePointAt(0);
    const privateUse = cp >= 0xe000 && cp <= 0xf8ff;
    let readings = [];
    if ([...ch].length !== 1 || cp === 0xfffd || privateUse) {
      readings = [];
    } else {
      readings = readingsOf(ch);
      byChar.set(ch, readings);
      if (!OVERRIDES.has(ch) && !RADICALS.includes(ch)) {
        const all = new Set((polyphonic(ch, { toneType: 'none', type: 'array', v: true })[0] || [])
          .map((r) => r.replace(/[vü]/g, 'u')).filter((r) => valid.has(r)));
        dropped += Math.max(0, all.size - MAX_READINGS);
      }
    }
    if (readings.length === 0) emptyCells.push(hex(b1) + hex(b2) + ' ' + (privateUse ? '(unassigned)' : ch));
    cells.push(readings);
  }
}

// Checks.
for (const r of RADICALS) if (!byChar.has(r)) fail(`radical form ${r} is not in the area`);
const withReading = cells.filter((c) => c.length > 0).length;
const polyphones = cells.filter((c) => c.length > 1).length;
if (cells.length !== 72 * 94) fail(`${cells.length} cells`);
if (withReading !== EXPECT_WITH_READING) fail(`${withReading} cells with a reading, expected ${EXPECT_WITH_READING}`);
if (emptyCells.length !== EXPECT_EMPTY) fail(`${emptyCells.length} empty cells, expected ${EXPECT_EMPTY}:\n${emptyCells.join('\n')}`);
for (const [ch, want] of TELLING) {
  const got = byChar.get(ch) || [];
  if (want.some((w, i) => got[i] !== w)) fail(`${ch} reads ${got.join(',')}, expected ${want.join(',')} first`);
}
for (const c of cells) for (const r of c) if (!valid.has(r)) fail(`invalid reading ${r}`);

// Syllable list: every reading used, sorted; index 0 is the empty reading.
const syllables = [...new Set(cells.flat())].sort();
const indexOf = new Map(syllables.map((s, i) => [s, i + 1]));

let src = '';
src += '// Generated by tools/pinyin/generate.js from the npm package pinyin-pro\n';
src += '// (MIT licence, copyright 2022-present zh-lx). Do not edit: change the\n';
src += '// generator and run it again.\n';
src += '//\n';
src += `// ${withReading} cells with a reading, ${emptyCells.length} empty, ${polyphones} with more than one.\n`;
src += '#include "text/PinyinTable.h"\n\n';
src += 'namespace kelmora::pinyin {\n\n';
src += `const char* const kSyllables[${syllables.length + 1}] = {\n    "",`;
let line = '    "",';
for (const s of syllables) {
  const item = ` "${s}",`;
  if (line.length + item.length > 96) { src += '\n    ' + item.trim(); line = '    ' + item.trim(); }
  else { src += item; line += item; }
}
src += '\n};\n\n';
src += `const std::uint16_t kCells[kRows * kColumns][3] = {\n`;
for (let row = 0; row < 72; row++) {
  src += `    // ${hex(0xb0 + row)}A1..${hex(0xb0 + row)}FE\n`;
  let l = '   ';
  for (let col = 0; col < 94; col++) {
    const c = cells[row * 94 + col];
    const ids = [0, 1, 2].map((i) => (c[i] ? indexOf.get(c[i]) : 0));
    const item = ` {${ids.join(',')}},`;
    if (l.length + item.length > 96) { src += l + '\n'; l = '   '; }
    l += item;
  }
  src += l + '\n';
}
src += '};\n\n';
src += '}  // namespace kelmora::pinyin\n';

console.log(`cells with a reading: ${withReading}`);
console.log(`empty cells: ${emptyCells.length} (${emptyCells.join(', ')})`);
console.log(`cells with more than one reading: ${polyphones}`);
console.log(`readings beyond the third left out: ${dropped}`);
console.log(`distinct syllables: ${syllables.length}`);
console.log('telling rows: ' + TELLING.map(([ch]) => `${ch} ${byChar.get(ch).join('/')}`).join(', '));

if (process.argv.includes('--check')) {
  const current = fs.existsSync(OUTPUT) ? fs.readFileSync(OUTPUT, 'utf8') : '';
  if (current !== src) fail(`${OUTPUT} is not what the generator writes; run it again`);
  console.log('table is current');
} else {
  fs.writeFileSync(OUTPUT, src);
  console.log(`wrote ${OUTPUT}`);
}
