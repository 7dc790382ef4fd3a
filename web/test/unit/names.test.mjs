// Output names: safe on every file system, unique, and the file's own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  downloadName, namedInWords, outputName, reportedName, savedName, shownName, shownParts, zipName,
} from '../../src/names.js';

const utf8 = (text) => Buffer.byteLength(text);

test('every output name is safe and unique, in the order given', () => {
  const cases = [
    ['scale.mid', 'scale-expanded.mid'],
    ['Scale.MID', 'Scale (2)-expanded.MID'],
    ['scale.mid', 'scale (3)-expanded.mid'],
    ['song.kar', 'song-expanded.kar'],
    ['song.midi', 'song-expanded.midi'],
    ['song.midi.txt', 'song.midi.txt-expanded.mid'],
    ['..\\..\\zipslip.mid', '.._.._zipslip-expanded.mid'],
    ['<\\script>.mid', '__script_-expanded.mid'],
    ['a:b|c?d*e"f.mid', 'a_b_c_d_e_f-expanded.mid'],
    ['evil\u202Edim.exe.mid', 'evildim.exe-expanded.mid'],
    ['iso\u2066la\u2067te\u2068d\u2069.mid', 'isolated-expanded.mid'],
    ['mark\u200Fed\u200E\u061C.mid', 'marked-expanded.mid'],
    ['tab\there\u0007.mid', 'tabhere-expanded.mid'],
    ['con.mid', 'con-expanded.mid'],
    ['con.x.mid', '_con.x-expanded.mid'],
    ['con/tune.mid', '_con/tune-expanded.mid'],
    ['LPT1.mid/aux.txt/x.mid', '_LPT1.mid/_aux.txt/x-expanded.mid'],
    ['folder/sub/tune.mid', 'folder/sub/tune-expanded.mid'],
    ['../up/tune.mid', '_/up/tune-expanded.mid'],
    ['dots. /tune.mid', 'dots/tune-expanded.mid'],
    // White space at either end of a part goes (Chromium refuses it in a
    // folder on disk), the name's own spaces stay.
    [' leading space.mid', 'leading space-expanded.mid'],
    ['  two /  lead . /in.mid', 'two/lead/in-expanded.mid'],
    ['\u3000ideographic\u00a0.mid', 'ideographic-expanded.mid'],
    ['\u00a0nbsp\u00a0/\u2003em.mid', 'nbsp/em-expanded.mid'],
    [' /   .mid', '_/-expanded.mid'],
    ['zero\u200bwidth\u2060\ufeff.mid', 'zerowidth-expanded.mid'],
    ['CONIN$.mid', 'CONIN$-expanded.mid'],
    ['conout$.x.mid', '_conout$.x-expanded.mid'],
    ['CONIN$/tune.mid', '_CONIN$/tune-expanded.mid'],
    ['Conout$.log/tune.mid', '_Conout$.log/tune-expanded.mid'],
    ['coninx.mid', 'coninx-expanded.mid'],
    // No folder of a file's name: a ZIP holds one or the other.
    ['z.mid', 'z-expanded.mid'],
    ['z-expanded.mid/in.mid', 'z-expanded.mid_/in-expanded.mid'],
    ['Z-Expanded.KAR/in.mid', 'Z-Expanded.KAR_/in-expanded.mid'],
    ['z-expanded.mid_/in.mid', 'z-expanded.mid_/in (2)-expanded.mid'],
  ];
  const taken = new Set();
  assert.deepEqual(cases.map(([path]) => outputName(path, taken)), cases.map(([, name]) => name));
});

test('one name spelt composed and decomposed is one name, numbered', () => {
  const taken = new Set();
  const composed = outputName('Caf\u00e9/M\u00fasica.mid', taken);
  const decomposed = outputName('Cafe\u0301/Mu\u0301sica.mid', taken);
  assert.equal(composed, 'Caf\u00e9/M\u00fasica-expanded.mid');
  assert.equal(decomposed, 'Cafe\u0301/Mu\u0301sica (2)-expanded.mid');
});

// A browser adds a suffix while it writes a file: Chromium's ".crdownload"
// is the longest, 11 bytes, so a file's own name is at most 244.
const longestFile = 255 - Buffer.byteLength('.crdownload');

test('no folder is over 255 UTF-8 bytes, no file over 244, and none is cut inside a character', () => {
  const taken = new Set();
  for (const [stem, unit] of [['a', 1], ['é', 2], ['日', 3], ['🎹', 4], ['e\u0301', 3]]) {
    for (const length of [240, 248, 255, 300]) {
      const long = stem.repeat(Math.ceil(length / unit));
      for (const path of [`${long}.mid`, `${long}/${long}.kar`]) {
        const name = outputName(path, taken);
        for (const part of name.split('/')) {
          assert.ok(utf8(part) <= 255, `${utf8(part)} bytes: ${part}`);
          assert.ok(!part.includes('\ufffd'));
        }
        const last = name.split('/').pop();
        assert.ok(utf8(last) <= longestFile, `${utf8(last)} bytes: ${last}`);
        assert.ok(utf8(last) > longestFile - 4, `cut more than it must: ${utf8(last)} bytes`);
        assert.match(last, /-expanded\.(mid|kar)$/);
        // Cut between whole characters: only whole stems remain.
        const kept = last.replace(/( \(\d+\))?-expanded\.(mid|kar)$/, '');
        assert.equal(kept, stem.repeat(kept.length / stem.length));
        assert.ok(kept.length > 0);
      }
    }
  }
  // A 248-byte name, numbered, still fits.
  const name = outputName(`${'b'.repeat(248)}.mid`, new Set([`${'b'.repeat(242)}-expanded.mid`]));
  assert.ok(utf8(name) <= longestFile, `${utf8(name)}`);
});

test('a single download carries the file\'s own name, without its folders', () => {
  assert.equal(downloadName('My MIDI/Folk/Ballads/theme-expanded.mid'), 'theme-expanded.mid');
  assert.equal(downloadName('theme-expanded.mid'), 'theme-expanded.mid');
});

test('the ZIP of a folder is named after it, cut to leave room for its ending', () => {
  assert.equal(zipName('My MIDI'), 'My MIDI-expanded.zip');
  assert.equal(zipName('a:b'), 'a_b-expanded.zip');
  assert.equal(zipName(' My MIDI '), 'My MIDI-expanded.zip');
  assert.equal(zipName('\u200dMy\u200dMIDI\u200d'), 'My\u200dMIDI-expanded.zip');
  for (const stem of ['a', 'é', '日', '🎹']) {
    const name = zipName(stem.repeat(300));
    assert.ok(utf8(name) <= longestFile, `${utf8(name)} bytes`);
    assert.ok(utf8(name) > longestFile - 4, `cut more than it must: ${utf8(name)} bytes`);
    assert.match(name, /-expanded\.zip$/);
    assert.equal(name.replace(/-expanded\.zip$/, ''), stem.repeat(name.replace(/-expanded\.zip$/, '').length / stem.length));
  }
});

test('a name\'s bidirectional and invisible controls are shown, as <U+XXXX>', () => {
  const cases = [
    ['RTL \u202egnp.mid', 'RTL <U+202E>gnp.mid', 'RTL <U+202E>gnp.mid'],
    ['zero\u200bwidth.mid', 'zero<U+200B>width.mid', 'zero<U+200B>width.mid'],
    ['iso\u2066late\u2069 \u200e\u200f\u061c\u2060\ufeff.mid', 'iso<U+2066>late<U+2069> <U+200E><U+200F><U+061C><U+2060><U+FEFF>.mid',
      'iso<U+2066>late<U+2069> <U+200E><U+200F><U+061C><U+2060><U+FEFF>.mid'],
    ['tab\there\nnew.mid', 'tab<U+0009>here<U+000A>new.mid', 'tab\there\nnew.mid'],
    ['Música/日本 🎹.mid', 'Música/日本 🎹.mid', 'Música/日本 🎹.mid'],
    [' leading space.mid', ' leading space.mid', ' leading space.mid'],
    ['ctl\u0007\u200dx\n.mid', 'ctl<U+0007><U+200D>x<U+000A>.mid', 'ctl\u0007<U+200D>x\n.mid'],
  ];
  for (const [name, shown, reported] of cases) {
    assert.equal(shownName(name), shown);
    assert.equal(reportedName(name), reported);
  }
});

// U+200C (zero width non-joiner) and U+200D (zero width joiner) are part of
// how Persian, the Indic scripts and emoji sequences are written: between
// two characters that are seen they are kept, shown as they are; anywhere
// else (alone, at either end of a part, beside a space, a slash or another
// hidden character) they hide as U+200B does. [given, shown, output name].
const joinerCases = [
  // Emoji: a family, a rainbow flag (after its variation selector), a
  // coder of a skin tone, a heart on fire.
  ['\u{1F468}\u200d\u{1F469}\u200d\u{1F467} family.mid', '\u{1F468}\u200d\u{1F469}\u200d\u{1F467} family.mid',
    '\u{1F468}\u200d\u{1F469}\u200d\u{1F467} family-expanded.mid'],
  ['\u{1F3F3}\ufe0f\u200d\u{1F308}.mid', '\u{1F3F3}\ufe0f\u200d\u{1F308}.mid', '\u{1F3F3}\ufe0f\u200d\u{1F308}-expanded.mid'],
  ['\u{1F9D1}\u{1F3FD}\u200d\u{1F4BB}/\u2764\ufe0f\u200d\u{1F525}.kar', '\u{1F9D1}\u{1F3FD}\u200d\u{1F4BB}/\u2764\ufe0f\u200d\u{1F525}.kar',
    '\u{1F9D1}\u{1F3FD}\u200d\u{1F4BB}/\u2764\ufe0f\u200d\u{1F525}-expanded.kar'],
  // Persian: "I want", in a folder "letters".
  ['نامه\u200cها/می\u200cخواهم.mid', 'نامه\u200cها/می\u200cخواهم.mid', 'نامه\u200cها/می\u200cخواهم-expanded.mid'],
  // Hindi: Lakshmi with a half KA, and KSSA as two letters.
  ['लक्\u200dष्मी भजन.mid', 'लक्\u200dष्मी भजन.mid', 'लक्\u200dष्मी भजन-expanded.mid'],
  ['क्\u200dष.midi', 'क्\u200dष.midi', 'क्\u200dष-expanded.midi'],
  // Malayalam: "my song" (its chillu NA spelt with a joiner), "software"
  // (a virama kept visible), and "he" whose chillu ends the name.
  ['എന്\u200dറെ പാട്ട്.mid', 'എന്\u200dറെ പാട്ട്.mid', 'എന്\u200dറെ പാട്ട്-expanded.mid'],
  ['സോഫ്റ്റ്\u200cവെയർ.mid', 'സോഫ്റ്റ്\u200cവെയർ.mid', 'സോഫ്റ്റ്\u200cവെയർ-expanded.mid'],
  ['അവന്\u200d.mid', 'അവന്\u200d.mid', 'അവന്\u200d-expanded.mid'],
  // Between two letters of any script, kept: it joins nothing there, and
  // changes nothing seen.
  ['a\u200db.mid', 'a\u200db.mid', 'a\u200db-expanded.mid'],
  // Hidden: a name of joiners alone, at an end, beside a space, a slash,
  // another joiner or another hidden character.
  ['\u200d\u200c\u200d.mid', '<U+200D><U+200C><U+200D>.mid', '-expanded.mid'],
  ['\u200dstart.mid', '<U+200D>start.mid', 'start-expanded.mid'],
  ['tail\u200c', 'tail<U+200C>', 'tail-expanded.mid'],
  ['two \u200d words.mid', 'two <U+200D> words.mid', 'two  words-expanded.mid'],
  ['word\u200c .mid', 'word<U+200C> .mid', 'word-expanded.mid'],
  ['dou\u200d\u200dble.mid', 'dou<U+200D><U+200D>ble.mid', 'double-expanded.mid'],
  ['zw\u200b\u200dsp\u200d\u202ex.mid', 'zw<U+200B><U+200D>sp<U+200D><U+202E>x.mid', 'zwspx-expanded.mid'],
  ['folder\u200d/\u200cin.mid', 'folder<U+200D>/<U+200C>in.mid', 'folder/in-expanded.mid'],
  ['\u200c/in.mid', '<U+200C>/in.mid', '_/in-expanded.mid'],
  // Kept where given, but left at the end of a folder's name once its
  // dots and spaces go: there it joins nothing.
  ['a\u200d./b.\u200d./in.mid', 'a\u200d./b.\u200d./in.mid', 'a/b/in-expanded.mid'],
  // A device name or a file's name with a joiner in it is still one.
  ['co\u200dn/z-expanded.m\u200did/in.mid', 'co\u200dn/z-expanded.m\u200did/in.mid', '_co\u200dn/z-expanded.m\u200did_/in-expanded.mid'],
];

test('U+200C and U+200D are kept and shown between two characters seen, hidden elsewhere', () => {
  const taken = new Set();
  for (const [given, shown, output] of joinerCases) {
    assert.equal(shownName(given), shown, given);
    assert.equal(reportedName(given), shown, given);
    assert.equal(outputName(given, taken), output, given);
  }
});

test('names that differ only in their joiners are numbered, and saved into a folder without them', () => {
  const taken = new Set();
  const names = ['ab.mid', 'a\u200db.mid', 'a\u200cb.mid', 'x\u200dy/in.mid', 'xy/in.mid']
    .map((path) => outputName(path, taken));
  assert.deepEqual(names, ['ab-expanded.mid', 'a\u200db (2)-expanded.mid', 'a\u200cb (3)-expanded.mid',
    'x\u200dy/in-expanded.mid', 'xy/in (2)-expanded.mid']);
  // Chromium refuses a name holding either in a folder on disk: there
  // each is written without them, and no two names become one.
  const saved = names.map(savedName);
  assert.deepEqual(saved, ['ab-expanded.mid', 'ab (2)-expanded.mid', 'ab (3)-expanded.mid',
    'xy/in-expanded.mid', 'xy/in (2)-expanded.mid']);
  for (const [given, , output] of joinerCases) {
    assert.equal(savedName(output), output.replace(/[\u200c\u200d]/g, ''), given);
  }
});

// What Chromium refuses, part by part, in a folder on disk ("Name is not
// allowed"), and the name saved there instead.
test('a name saved into a folder leaves out or changes what Chromium refuses there', () => {
  const cases = [
    ['~lead-expanded.mid', '_lead-expanded.mid'],
    ['end~/mid~dle-expanded.mid', 'end_/mid~dle-expanded.mid'],
    ['soft\u00adhyphen-expanded.mid', 'softhyphen-expanded.mid'],
    ['\u{1F3F4}\u{E0067}\u{E0062}\u{E0065}\u{E006E}\u{E0067}\u{E007F} eng-expanded.mid', '\u{1F3F4} eng-expanded.mid'],
    ['a\u2061b\u0600-expanded.mid', 'ab-expanded.mid'],
    ['non\ufffechar-expanded.mid', 'nonchar-expanded.mid'],
    ['link.lnk/x-expanded.mid', 'link.lnk_/x-expanded.mid'],
    ['A.URL/Desktop.INI/thumbs.db/x-expanded.mid', 'A.URL_/Desktop.INI_/thumbs.db_/x-expanded.mid'],
    ['a \u00ad/\u00ad/co\u00adn/x-expanded.mid', 'a/_/_con/x-expanded.mid'],
    ['x.local/x.lnk_/vs\ufe0f-expanded.mid', 'x.local/x.lnk_/vs\ufe0f-expanded.mid'],
  ];
  for (const [output, saved] of cases) assert.equal(savedName(output), saved, output);
  // Names that one folder would hold as one are numbered, folders too.
  const taken = new Set();
  assert.deepEqual(['ab.mid', 'a\u00adb.mid', 'x\u00ady/in.mid', 'xy/in.mid', 'z.mid', 'z\u00ad-expanded.mid/q.mid']
    .map((path) => savedName(outputName(path, taken))),
  ['ab-expanded.mid', 'ab (2)-expanded.mid', 'xy/in-expanded.mid', 'xy/in (2)-expanded.mid', 'z-expanded.mid',
    'z-expanded.mid_/q-expanded.mid']);
});

test('no output name is both a file and a folder, however the files are given', () => {
  const paths = ['z.mid', 'z-expanded.mid/a.mid', 'Z-EXPANDED.MID/b.kar', 'top/y.midi', 'top/y-expanded.midi/c.mid',
    'deep/z-expanded.mid/z.mid', 'deep/z-expanded.mid/z-expanded.mid/q.mid'];
  for (const order of [paths, [...paths].reverse()]) {
    const taken = new Set();
    const names = order.map((path) => outputName(path, taken));
    const key = (name) => name.normalize('NFC').toLowerCase();
    const files = new Set(names.map(key));
    const folders = new Set(names.flatMap((name) => name.split('/').slice(0, -1)
      .map((_, i, parts) => key(parts.slice(0, i + 1).join('/')))));
    assert.deepEqual([...files].filter((name) => folders.has(name)), [], names.join('\n'));
    assert.equal(files.size, names.length);
  }
});

// U+2066 and U+2069: a left-to-right isolate and its end.
const ltr = (part) => `\u2066${part}\u2069`;

test('a name that holds a right-to-left letter is laid out a part of its path at a time', () => {
  const cases = [
    // [name, its parts as shown, as a sentence holds it]
    ['Songs/a b/scale.mid', ['Songs/a b/scale.mid'], 'Songs/a b/scale.mid'],
    ['P/فارسی/می\u200cخواهم.mid', ['P', 'فارسی', 'می\u200cخواهم.mid'], `P/${ltr('فارسی')}/${ltr('می\u200cخواهم.mid')}`],
    ['می\u200cخواهم-expanded.mid', ['می\u200cخواهم-expanded.mid'], ltr('می\u200cخواهم-expanded.mid')],
    ['שירים/song.mid', ['שירים', 'song.mid'], `${ltr('שירים')}/song.mid`],
    // Its controls are shown, never obeyed, isolates among them.
    ['ع\u202e/x\u2069.mid', ['ع<U+202E>', 'x<U+2069>.mid'], `${ltr('ع<U+202E>')}/x<U+2069>.mid`],
    ['evil\u202Edim.exe.mid', ['evil<U+202E>dim.exe.mid'], 'evil<U+202E>dim.exe.mid'],
  ];
  for (const [name, parts, words] of cases) {
    assert.deepEqual(shownParts(name), parts, name);
    assert.equal(parts.join('/'), shownName(name), name);
    assert.equal(namedInWords(name), words, name);
  }
});
