// What the page says it was given: MIDI files found, other files chosen
// (taken as given, not counted as MIDI files), files skipped, and whether
// the browser may have hidden some.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { intakeWords } from '../../src/intake-view.js';
import { fromFiles } from '../../src/intake.js';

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
