// What the page says it was given: MIDI files found, other files chosen
// (taken as given, not counted as MIDI files), files skipped, and whether
// the browser may have hidden some.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dotWords, hidesDotNames, intakeWords, noFileWords } from '../../src/intake-view.js';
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
  assert.equal(intakeWords({ items: [{}], skipped: 2, others: 0, hidden: false }, 'F'), '1 MIDI file found, 2 other files skipped.');
  assert.equal(intakeWords({ items: [], skipped: 0, others: 0, hidden: false }, 'F'), 'No MIDI file in “F”: it is empty.');
  assert.match(intakeWords({ items: [{}], skipped: 0, others: 0, hidden: true }, 'F'),
    /^1 MIDI file found\. This browser leaves out .* there may be more\. To take every file, choose the folder with “Choose a folder”/);
});

// WebKit (Safari, WebKitGTK, every browser on iOS) leaves names beginning
// with "." out of a folder; Chromium's browsers (their "AppleWebKit/"
// beside "Chrome/") and Firefox list them.
test('only WebKit is taken to leave names beginning with a dot out of a folder', () => {
  for (const [agent, engine] of agents) assert.equal(hidesDotNames(agent), engine === 'webkit', agent);
  assert.equal(hidesDotNames(undefined), false);
});

test('in WebKit, every folder given is said to hide names beginning with a dot, and how to give them', () => {
  const folder = { items: [{}], skipped: 1, others: 0, hidden: false, folders: [] };
  const said = intakeWords(folder, 'F', true);
  assert.equal(said, `1 MIDI file found, 1 other file skipped. ${dotWords}`);
  assert.match(dotWords, /^This browser leaves out .* begins with a dot .* there may be more\. .*“Choose MIDI files”.*“Choose a folder”/);
  // A drop of folders names no one folder, and is said so too.
  assert.equal(intakeWords({ ...folder, folders: ['A', 'B'] }, null, true), said);
  // Files chosen or dropped by themselves are given whatever their names.
  assert.equal(intakeWords(fromFiles([file('.a.mid')]), null, true), '1 MIDI file found.');
  // An empty folder is not said to be empty: it may not be.
  assert.equal(intakeWords({ ...folder, items: [], skipped: 0 }, 'F', true),
    `No MIDI file in “F”: the browser listed nothing in it. ${dotWords}`);
  // Nor where Chromium's handles may have hidden names.
  assert.match(intakeWords({ ...folder, items: [], skipped: 0, hidden: true }, 'F', false),
    /^No MIDI file in “F”: the browser listed nothing in it\. This browser leaves out of a folder dropped/);
  // Elsewhere, nothing of it.
  assert.equal(intakeWords(folder, 'F', false), '1 MIDI file found, 1 other file skipped.');
  assert.equal(intakeWords(folder, 'F'), '1 MIDI file found, 1 other file skipped.');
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
