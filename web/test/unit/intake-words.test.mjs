// What the page says it was given: MIDI files found, other files chosen
// (taken as given, not counted as MIDI files), files skipped, and whether
// the browser may have hidden some.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cancelledWords, dotWords, givenBeforeWords, hiddenWords, intakeWords, linkWords,
  noFileWords } from '../../src/intake-words.js';
import { engineOf } from '../../src/engine.js';
import { fromFiles } from '../../src/intake.js';
import { agents } from './user-agents.mjs';

const file = (name) => new File([new Uint8Array([1])], name);

test('chosen files not named as MIDI files are not counted among the MIDI files found', () => {
  const cases = [
    [['a.mid', 'b.KAR'], '2 MIDI files found.'],
    [['a.mid', 'notes.txt', 'cover.jpg'], '1 MIDI file found, 2 other files chosen, copied as given.'],
    [['notes.txt'], '0 MIDI files found, 1 other file chosen, copied as given.'],
  ];
  for (const [names, words] of cases) assert.equal(intakeWords(fromFiles(names.map(file)), null), words);
  assert.equal(intakeWords({ items: [{}], skipped: 2, others: 0, hidden: false }, 'F'),
    `1 MIDI file found, 2 other files skipped. ${linkWords()}`);
  assert.equal(intakeWords({ items: [], skipped: 0, others: 0, hidden: false }, 'F'),
    `No MIDI file in “F”: it is empty. ${linkWords()}`);
  assert.equal(intakeWords({ items: [{}], skipped: 0, others: 0, hidden: true }, 'F'),
    `1 MIDI file found. ${hiddenWords} ${linkWords()}`);
});

// Chromium's handle of a folder dropped on a page opened from disk leaves
// out every name it finds unusual, other scripts' and emoji among them;
// nothing tells the page whether it did.
test('a folder read through its handle says the browser may leave out unusual names, emoji and other scripts among them', () => {
  assert.match(hiddenWords, /^Opened from disk, this browser may leave out of a dropped folder, without telling the page,/);
  assert.match(hiddenWords, /" \* : < > \? \\ \| or a tab/);
  for (const example of ['\u{1F469}\u200D\u{1F4BB}.mid', '\u0646\u0627\u0645\u0647\u200C\u0647\u0627.mid',
    '\u0915\u094D\u200D\u092F\u093E.mid', '“...”', 'CON.mid']) {
    assert.ok(hiddenWords.includes(example), example);
  }
  assert.match(hiddenWords, /emoji .* Persian and Hindi names/);
  assert.match(hiddenWords, /The page cannot tell whether it left any out\. To take every file, choose the folder with “Choose a folder”, or open this page from a web server\.$/);
});

// No browser lists a symbolic link inside a folder: every folder given,
// chosen or dropped, in every engine, says so; files given by themselves
// do not.
test('every folder given says that the browser does not follow the links inside it', () => {
  const said = 'The browser does not follow symbolic links inside a folder, nor tell the page of them:'
    + ' to take the files a link leads to, give them, or the folder they are in, by themselves.';
  assert.equal(linkWords(), said);
  const folder = { items: [{}], skipped: 0, others: 0, hidden: false, folders: [] };
  for (const engine of ['blink', 'gecko', 'webkit']) {
    for (const [given, name] of [[folder, 'F'], [{ ...folder, folders: ['A', 'B'] }, null]]) {
      assert.ok(intakeWords(given, name, { engine }).endsWith(` ${said}`), engine);
    }
    assert.equal(intakeWords(fromFiles([file('a.mid')]), null, { engine }), '1 MIDI file found.');
  }
  // Blink's folder button may leave out a folder a link leads to, too.
  const chosen = { ...folder, chosen: true };
  assert.equal(intakeWords(chosen, 'F', { engine: 'blink' }), '1 MIDI file found. The browser does not follow'
    + ' symbolic links inside a folder, nor tell the page of them, and may leave out with them a folder inside'
    + ' that a link leads to: to take the files a link leads to, give them, or the folder they are in, by themselves.');
  for (const engine of ['gecko', 'webkit']) assert.ok(intakeWords(chosen, 'F', { engine }).endsWith(` ${said}`), engine);
});

test('a folder whose reading was cancelled says so, and that the rest can be read', () => {
  assert.equal(cancelledWords('Reading “F”', 3), 'Reading “F” was cancelled before its end:'
    + ' only the 3 files found before were taken. “Read the rest” takes the files not yet found.');
  assert.equal(cancelledWords('Reading what was dropped', 1), 'Reading what was dropped was cancelled before its end:'
    + ' only the 1 file found before was taken. “Read the rest” takes the files not yet found.');
  assert.equal(cancelledWords('Reading “F”', 0), 'Reading “F” was cancelled before its end:'
    + ' none of its files were taken. “Read the rest” takes the files not yet found.');
  // The rest, once read, is said to be the rest.
  const rest = { items: [{}, {}], skipped: 1, others: 0, hidden: false, folders: ['F'] };
  const more = { engine: 'gecko', more: true };
  assert.equal(intakeWords(rest, 'F', more),
    `The rest of “F” was read: 2 more MIDI files found, 1 other file skipped. ${linkWords()}`);
  assert.equal(intakeWords({ ...rest, items: [], skipped: 0 }, 'F', more),
    `The rest of “F” was read: 0 more MIDI files found. ${linkWords()}`);
  assert.equal(intakeWords({ ...rest, items: [{}] }, null, more),
    `The rest of what was dropped was read: 1 more MIDI file found, 1 other file skipped. ${linkWords()}`);
});

test('a folder given again is named, with what taking it again does', () => {
  assert.equal(givenBeforeWords(['Songs']), 'A folder named “Songs” was given before:'
    + ' taking it again gives each of its files a second row, its output name numbered “(2)”.');
  assert.equal(givenBeforeWords(['A', 'B']), 'Folders named “A”, “B” were given before:'
    + ' taking them again gives each of their files a second row, its output name numbered “(2)”.');
  // A right-to-left name keeps to itself, its control shown.
  assert.ok(givenBeforeWords(['ترانه\u202e']).startsWith('A folder named “\u2066ترانه<U+202E>\u2069” was given before:'));
  assert.match(intakeWords({ items: [] }, 'ترانه', { engine: 'blink' }), /^No MIDI file in “\u2066ترانه\u2069”: it is empty\./);
});

// WebKit (Safari, WebKitGTK, every browser on iOS) leaves names beginning
// with "." out of a folder; Chromium's browsers (their "AppleWebKit/"
// beside "Chrome/") and Firefox list them.
test('only WebKit is taken to leave names beginning with a dot out of a folder', () => {
  const folder = { items: [{}], skipped: 0, others: 0, hidden: false, folders: [] };
  for (const [agent, engine] of agents) {
    assert.equal(intakeWords(folder, 'F', { engine: engineOf(agent) }).includes(dotWords), engine === 'webkit', agent);
  }
  assert.equal(intakeWords(folder, 'F', { engine: engineOf(undefined) }).includes(dotWords), false);
});

test('in WebKit, every folder given is said to hide names beginning with a dot, and how to give them', () => {
  const folder = { items: [{}], skipped: 1, others: 0, hidden: false, folders: [] };
  const said = intakeWords(folder, 'F', { engine: 'webkit' });
  assert.equal(said, `1 MIDI file found, 1 other file skipped. ${dotWords} ${linkWords()}`);
  assert.match(dotWords, /^This browser leaves out .* begins with a dot .* there may be more\. .*“Choose MIDI files”.*“Choose a folder”/);
  // A drop of folders names no one folder, and is said so too.
  assert.equal(intakeWords({ ...folder, folders: ['A', 'B'] }, null, { engine: 'webkit' }), said);
  // Files chosen or dropped by themselves are given whatever their names.
  assert.equal(intakeWords(fromFiles([file('.a.mid')]), null, { engine: 'webkit' }), '1 MIDI file found.');
  // An empty folder is not said to be empty: it may not be.
  assert.equal(intakeWords({ ...folder, items: [], skipped: 0 }, 'F', { engine: 'webkit' }),
    `No MIDI file in “F”: the browser listed nothing in it. ${dotWords} ${linkWords()}`);
  // Nor where Chromium's handles may have hidden names.
  assert.match(intakeWords({ ...folder, items: [], skipped: 0, hidden: true }, 'F', { engine: 'blink' }),
    /^No MIDI file in “F”: the browser listed nothing in it\. Opened from disk, this browser may leave out/);
  // Elsewhere, nothing of it.
  assert.equal(intakeWords(folder, 'F', { engine: 'gecko' }), `1 MIDI file found, 1 other file skipped. ${linkWords()}`);
  assert.equal(intakeWords(folder, 'F'), `1 MIDI file found, 1 other file skipped. ${linkWords()}`);
});

test('a drop that gives the page no file is said so, with the buttons that take files', () => {
  const transfer = (types, items = [], files = []) => ({ types, items, files });
  const cases = [
    // WebKitGTK: a drag of files from outside, as links alone.
    [transfer(['text/uri-list', 'text/html'], [{ kind: 'string', type: 'text/uri-list' }]), ', only links'],
    [transfer(['text/plain'], [{ kind: 'string', type: 'text/plain' }]), ', only text'],
    [transfer([]), ''],
    [null, ''],
    [transfer(['Files']), ''],
  ];
  for (const [given, what] of cases) {
    assert.equal(noFileWords(given), `The browser gave the page no file of this drop${what}.`
      + ' To give files, use “Choose MIDI files” or “Choose a folder”.', JSON.stringify(given));
  }
  // A drop that gives a file or a folder is read as it is.
  assert.equal(noFileWords(transfer(['Files', 'text/uri-list'], [{ kind: 'file' }])), null);
  assert.equal(noFileWords(transfer(['Files'], [], [file('a.mid')])), null);
});
