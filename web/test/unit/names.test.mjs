// Output names: safe on every file system, unique, and the file's own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { downloadName, outputName, reportedName, shownName, zipName } from '../../src/names.js';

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
  ];
  for (const [name, shown, reported] of cases) {
    assert.equal(shownName(name), shown);
    assert.equal(reportedName(name), reported);
  }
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
