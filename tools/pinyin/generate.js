#!/usr/bin/env node
// Generates src/text/PinyinTable.cpp: the pinyin readings of the GB2312 hanzi
// area (first byte 0xB0..0xF7, second byte 0xA1..0xFE; 72 rows of 94 cells).
//
//   cd tools/pinyin && npm ci
//   node generate.js            # write the table
//   node generate.js --check    # verify it is current
//
//   npm install --prefix /tmp/pinyin-refs --legacy-peer-deps pinyin@4.0.0
//   node generate.js --refs /tmp/pinyin-refs [--check]
//                               # also derive FROM_REFERENCES again from the
//                               # two references and report the agreement
//
// The second reference is installed outside this folder: it names word
// segmenters with native builds as peer dependencies, which npm would try to
// build here; only its character dictionary is read.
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
// References for the order of the readings (facts only, read at generation
// time; nothing of them is shipped)
//   1. Unihan kMandarin, "the most customary reading first": the file
//      /usr/share/unicode/Unihan_Readings.txt.bz2 of Debian's unicode-data
//      package 15.0.0-1 (Unicode 15.0.0, file dated 2022-08-01). Unicode, Inc.
//      licence agreement for data files and software (Debian's copyright file
//      of unicode-data): use and redistribution free of charge with the
//      copyright notice kept.
//   2. The character dictionary of the npm package pinyin 4.0.0 (MIT licence,
//      copyright hotoo), read through pinyin(ch, { heteronym: true }), which
//      lists a character's readings in its dictionary's order, most common
//      first.
//   A character's first reading comes from the source unless it differs from
//   the first reading of both references while the two references agree with
//   each other: then their reading goes first and the source's others follow
//   in their order (the fourth, if any, is cut off). Rows in FIXED are never
//   moved this way. The rows so decided are recorded in FROM_REFERENCES, so
//   that the table can be written without the references; a run with --refs
//   derives them again and fails when the record differs.
//
// Form of the table
//   Each cell holds zero to three readings, lower-case ASCII without tone
//   marks, most common first. ü is written u (女 nu, 绿 lu, 略 lue). Every
//   reading is one of the 23 initials followed by one of the 32 finals, or a
//   final alone; readings of any other shape (ng, n, m, hng) are left out.
//   Readings that become equal once tones and the diaeresis are gone are kept
//   once, in the place of their first appearance.
//
// Rows decided by hand
//   - 嗯 = en: the source and both references read it ng or n only, which have
//     no place in the form.
//   - 貉 = he, hao, mo: the source puts mo first, the archaic reading (as 貊);
//     the references differ (Unihan hao, pinyin he). he is the reading of the
//     word most met (一丘之貉) and the first of the second reference.
//   - FIXED: rows whose first reading the program relies on (the telling rows
//     行 xing, 长 chang, 和 he, 了 le, 中 zhong, 国 guo, 文 wen, 第 di, 集 ji, and
//     啊 a, 爱 ai, 二 er, 嗯 en, 女 nu, 绿 lu, 略 lue, 学 xue) keep the source's
//     order whatever the references say (行 reads hang first in the second
//     reference).
//   - The 38 radical forms of the area (RADICALS below) stay empty: they are
//     components, not words, and must count as symbols, not as Chinese text.
//   - The unassigned cells D7FA..D7FE stay empty. Some decoders map them to
//     private-use characters; any cell that decodes to one is left empty.
//
// The run fails unless the table holds 6,725 cells with a reading and exactly
// 43 empty ones, unless the telling rows (TELLING below) read as listed, and
// unless the references are the versions named above.
'use strict';

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { polyphonic } = require('pinyin-pro');

const OUTPUT = path.resolve(__dirname, '../../src/text/PinyinTable.cpp');
const UNIHAN = '/usr/share/unicode/Unihan_Readings.txt.bz2';
const UNIHAN_VERSION = '15.0.0';
const SECOND_REFERENCE = { name: 'pinyin', version: '4.0.0' };

const INITIALS = 'zh ch sh b p m f d t n l g k h j q x r z c s y w'.split(' ');
const FINALS = ('ang eng an ai ao ou er en ei a o e uang iang iong ing ong uai uan iao ian ' +
                'ui iu ie ue in un ia ua uo i u').split(' ');
const RADICALS = [...'丶匚刂冂亻勹亠冫冖讠卩阝廴凵艹廾扌呒彡犭夂饣忄丬氵宀辶彐屮纟攵灬礻肀钅疒衤虍'];
const HAND = new Map([['嗯', ['en']], ['貉', ['he', 'hao', 'mo']]]);
// First readings taken from the references (written by a --refs run, see above).
const FROM_REFERENCES = new Map([
   ['耙', 'ba'], ['簿', 'bu'], ['幢', 'chuang'], ['弹', 'dan'], ['翟', 'di'], ['囤', 'dun'],
   ['镐', 'gao'], ['咀', 'ju'], ['潦', 'lao'], ['牟', 'mou'], ['嚣', 'xiao'], ['栅', 'zha'],
   ['爪', 'zhao'], ['仔', 'zi'], ['乜', 'mie'], ['伧', 'cang'], ['阽', 'dian'], ['郄', 'qie'],
   ['郗', 'xi'], ['圩', 'wei'], ['荠', 'ji'], ['荥', 'xing'], ['莩', 'fu'], ['莞', 'guan'],
   ['尢', 'you'], ['拚', 'pan'], ['吖', 'ya'], ['呗', 'bei'], ['喔', 'o'], ['嗨', 'hai'],
   ['嘞', 'lei'], ['嚓', 'ca'], ['峤', 'jiao'], ['慊', 'qian'], ['沲', 'tuo'], ['缪', 'mou'],
   ['樘', 'tang'], ['胲', 'hai'], ['於', 'yu'], ['焘', 'dao'], ['铫', 'diao'], ['镦', 'dui'],
   ['覃', 'tan'], ['蝤', 'qiu'], ['箐', 'qing'], ['糁', 'san'], ['趵', 'bao'], ['跞', 'li'],
   ['靓', 'jing'], ['鳜', 'gui'], ['鹘', 'gu'],
]);
const FIXED = [...'行长和了中国文第集啊爱二嗯女绿略学'];
const TELLING = [
  ['行', ['xing', 'hang']], ['长', ['chang', 'zhang']], ['和', ['he']], ['了', ['le', 'liao']],
  ['嗯', ['en']], ['女', ['nu']], ['绿', ['lu']], ['略', ['lue']], ['学', ['xue']],
  ['中', ['zhong']], ['国', ['guo']], ['文', ['wen']], ['第', ['di']], ['集', ['ji']],
  ['啊', ['a']], ['爱', ['ai']], ['二', ['er']], ['貉', ['he']],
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

// A reading in the table's spelling: no tone marks, ü (or v) as u.
const plainReading = (r) => r.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase()
  .replace(/v/g, 'u');

function argument(name) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
}

// Reference 1: Unihan kMandarin, character -> readings.
function loadUnihan() {
  const text = execFileSync('bzcat', [UNIHAN], { maxBuffer: 1 << 28 }).toString('utf8');
  const version = /^# Unicode version: (\S+)$/m.exec(text);
  if (!version || version[1] !== UNIHAN_VERSION) fail(`${UNIHAN} is not Unicode ${UNIHAN_VERSION}`);
  const map = new Map();
  for (const m of text.matchAll(/^U\+([0-9A-F]+)\tkMandarin\t(.*)$/gm)) {
    map.set(String.fromCodePoint(parseInt(m[1], 16)), m[2].split(' ').map(plainReading));
  }
  return map;
}

// Reference 2: the pinyin package's character dictionary, installed in dir.
function loadSecondReference(dir) {
  const root = path.resolve(dir, 'node_modules', SECOND_REFERENCE.name);
  const pkg = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
  if (pkg.version !== SECOND_REFERENCE.version) {
    fail(`${SECOND_REFERENCE.name} ${pkg.version} found, ${SECOND_REFERENCE.version} expected`);
  }
  const mod = require(root);
  const pinyin = mod.default || mod;
  return (ch) => (pinyin(ch, { heteronym: true, style: pinyin.STYLE_NORMAL })[0] || [])
    .map(plainReading);
}

const refsDir = argument('--refs');
const unihan = refsDir ? loadUnihan() : null;
const second = refsDir ? loadSecondReference(refsDir) : null;

function sourceReadings(ch) {
  const raw = polyphonic(ch, { toneType: 'none', type: 'array', v: true })[0] || [];
  const out = [];
  for (const r of raw) {
    const plain = plainReading(r);
    if (!valid.has(plain) || out.includes(plain)) continue;
    out.push(plain);
  }
  return out;
}

// The first reading both references give, when they agree and it differs from
// the source's.
const derived = new Map();
function referencesAgreeOn(ch, source) {
  const u = (unihan.get(ch) || [])[0];
  const p = second(ch)[0];
  return source.length > 0 && u && u === p && valid.has(u) && source[0] !== u ? u : undefined;
}

let cutByMove = 0;     // readings pushed beyond the third by FROM_REFERENCES

function readingsOf(ch) {
  if (HAND.has(ch)) return HAND.get(ch);
  if (RADICALS.includes(ch)) return [];
  const source = sourceReadings(ch);
  if (refsDir && !FIXED.includes(ch)) {
    const r = referencesAgreeOn(ch, source);
    if (r) derived.set(ch, r);
  }
  const first = FROM_REFERENCES.get(ch);
  if (!first) return source.slice(0, MAX_READINGS);
  const out = [first, ...source.filter((r) => r !== first)].slice(0, MAX_READINGS);
  cutByMove += source.slice(0, MAX_READINGS).filter((r) => !out.includes(r)).length;
  return out;
}

// Agreement of the first readings with each reference, per GB2312 level.
function agreement(cellsOf) {
  const lines = [];
  for (const [level, lo, hi] of [[1, 0xb0, 0xd7], [2, 0xd8, 0xf7]]) {
    let n = 0, withUnihan = 0, withSecond = 0;
    for (let b1 = lo; b1 <= hi; b1++) {
      for (let b2 = 0xa1; b2 <= 0xfe; b2++) {
        if (b1 === 0xd7 && b2 >= 0xfa) continue;
        const ch = decoder.decode(new Uint8Array([b1, b2]));
        const first = cellsOf[(b1 - 0xb0) * 94 + (b2 - 0xa1)][0] || '';
        n++;
        if (first === ((unihan.get(ch) || [])[0] || '')) withUnihan++;
        if (first === (second(ch)[0] || '')) withSecond++;
      }
    }
    const pc = (x) => (100 * x / n).toFixed(2) + '%';
    lines.push(`level ${level} (${n}): Unihan ${withUnihan} (${pc(withUnihan)}), ` +
               `${SECOND_REFERENCE.name} ${withSecond} (${pc(withSecond)})`);
  }
  return lines;
}

// Walk the area row by row.
const cells = [];      // per cell: array of readings
const sourceCells = [];  // per cell: the source's readings in its own order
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
      if (!HAND.has(ch) && !RADICALS.includes(ch)) {
        dropped += Math.max(0, sourceReadings(ch).length - MAX_READINGS);
      }
    }
    if (readings.length === 0) emptyCells.push(hex(b1) + hex(b2) + ' ' + (privateUse ? '(unassigned)' : ch));
    cells.push(readings);
    sourceCells.push(readings.length ? sourceReadings(ch).slice(0, MAX_READINGS) : []);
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
for (const ch of FROM_REFERENCES.keys()) if (!byChar.has(ch) || FIXED.includes(ch)) fail(`${ch} cannot be moved`);
if (refsDir) {
  const record = (m) => [...m].map(([ch, r]) => `['${ch}', '${r}']`).join(', ');
  if (record(derived) !== record(FROM_REFERENCES)) {
    fail(`FROM_REFERENCES differs from what the references give; it should read:\n${record(derived)}`);
  }
}

// Syllable list: every reading used, sorted; index 0 is the empty reading.
const syllables = [...new Set(cells.flat())].sort();
const indexOf = new Map(syllables.map((s, i) => [s, i + 1]));

let src = '';
src += '// Generated by tools/pinyin/generate.js from the npm package pinyin-pro\n';
src += '// (MIT licence, copyright 2022-present zh-lx), first readings checked against\n';
src += '// Unihan kMandarin and the npm package pinyin. Do not edit: change the\n';
src += '// generator and run it again.\n';
src += '// clang-format off\n';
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
console.log(`first readings taken from the references: ${FROM_REFERENCES.size}`);
console.log(`readings pushed beyond the third by that: ${cutByMove}`);
if (refsDir) {
  console.log('agreement of the first readings with the references, source order:');
  for (const l of agreement(sourceCells)) console.log('  ' + l);
  console.log('agreement of the first readings with the references, table:');
  for (const l of agreement(cells)) console.log('  ' + l);
}
console.log('telling rows: ' + TELLING.map(([ch]) => `${ch} ${byChar.get(ch).join('/')}`).join(', '));

if (process.argv.includes('--check')) {
  const current = fs.existsSync(OUTPUT) ? fs.readFileSync(OUTPUT, 'utf8') : '';
  if (current !== src) fail(`${OUTPUT} is not what the generator writes; run it again`);
  console.log('table is current');
} else {
  fs.writeFileSync(OUTPUT, src);
  console.log(`wrote ${OUTPUT}`);
}
