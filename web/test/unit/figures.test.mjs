// The figures of a copy: how much of the file it read, and what the row
// and the summary say of it, never a negative count.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copiedExtent } from '../../src/extent.js';
import { summaryParts } from '../../src/summary-view.js';
import { expandedNote, summaryLine } from '../../src/words.js';
import { header, hex, track } from '../midi.mjs';

test('a copy reads the header and the declared tracks, and nothing after them', () => {
  const song = Buffer.concat([header(2), track(hex('00903C40 003C00 00FF2F00')),
    track(hex('00FF2F00'))]);
  const cases = [
    ['a file of its tracks alone', song, song.length],
    ['bytes after the last track', Buffer.concat([song, hex('DEADBEEF')]), song.length],
    ['two songs one after the other', Buffer.concat([song, song]), song.length],
    ['no track at all', Buffer.concat([header(0), song]), 14],
  ];
  for (const [what, bytes, read] of cases) {
    // From the middle of a larger buffer too, as a worker may hold it.
    const larger = new Uint8Array(bytes.length + 5);
    larger.set(bytes, 5);
    const held = larger.subarray(5);
    assert.equal(copiedExtent(new Uint8Array(bytes)), read, what);
    assert.equal(copiedExtent(held), read, what);
  }
});

test('a row says what its copy did, left-out bytes included', () => {
  const cases = [
    [{ gained: 0, leftOut: 0 }, 'No event relied on running status: the copy is the same as the file.'],
    [{ gained: 1, leftOut: 0 }, '1 event gained its status byte.'],
    [{ gained: 4190, leftOut: 4190 },
      '4,190 events gained their status byte. 4,190 bytes after the last track were left out, as the tool does.'],
    [{ gained: 0, leftOut: 1 },
      'No event relied on running status. 1 byte after the last track was left out, as the tool does.'],
  ];
  for (const [figures, said] of cases) assert.equal(expandedNote(figures, 'en-US'), said);
});

test('the summary counts every file, and the bytes added and left out, but no count of none', () => {
  const none = { expanded: 0, same: 0, refused: 0, unreadable: 0, tooLarge: 0, cancelled: 0, added: 0,
    leftOut: 0, left: 0 };
  const cases = [
    [{ expanded: 8, same: 1, refused: 3, added: 37 }, '8 expanded, 1 of them unchanged, 3 refused, 37 status bytes added.'],
    [{ expanded: 1204, refused: 1, unreadable: 2, added: 1, leftOut: 22483, left: 3796 },
      '1,204 expanded, 1 refused, 2 could not be read, 1 status byte added, ' +
      '22,483 bytes after last tracks left out, 3,796 still to do.'],
    [{ expanded: 3, added: 6 }, '3 expanded, 6 status bytes added.'],
    [{ expanded: 2, same: 2 }, '2 expanded, 2 of them unchanged.'],
    [{ refused: 2, tooLarge: 1, cancelled: 4 }, '2 refused, 1 too large for this page, 4 not copied (cancelled).'],
    [{ left: 5 }, '5 still to do.'],
    [{}, '0 expanded.'],
  ];
  for (const [figures, said] of cases) assert.equal(summaryLine({ ...none, ...figures }, 'en-US'), said);
});

test('the summary\'s counts of refused and unreadable files lead to those files', () => {
  const figures = { expanded: 3, same: 0, refused: 2, unreadable: 1, added: 6, leftOut: 0, left: 0 };
  assert.deepEqual(summaryParts(figures, 'en-US'), ['3 expanded, ',
    { said: '2 refused', state: 'refused' }, ', ', { said: '1 could not be read', state: 'unreadable' },
    ', 6 status bytes added.']);
  assert.deepEqual(summaryParts({ ...figures, refused: 0 }, 'en-US').filter((part) => typeof part !== 'string'),
    [{ said: '1 could not be read', state: 'unreadable' }]);
  assert.deepEqual(summaryParts({ ...figures, refused: 0, unreadable: 0 }, 'en-US'),
    ['3 expanded, 6 status bytes added.']);
});

test('cancelled files are counted with a way to them, and once the run is over can be run again', () => {
  const figures = { expanded: 1, same: 0, refused: 0, unreadable: 0, tooLarge: 1, cancelled: 3, added: 6,
    leftOut: 0, left: 0, reading: 0 };
  assert.deepEqual(summaryParts(figures, 'en-US'), ['1 expanded, ',
    { said: '1 too large for this page', state: 'tooLarge' }, ', ',
    { said: '3 not copied (cancelled)', state: 'cancelled' }, ', 6 status bytes added.',
    ' ', { said: 'Run the cancelled files again', action: 'rerun' }]);
  // Not while files are still to do, or a folder is read.
  for (const busy of [{ left: 2 }, { reading: 1 }]) {
    assert.ok(!summaryParts({ ...figures, ...busy }, 'en-US').some((part) => part.action), JSON.stringify(busy));
  }
});
