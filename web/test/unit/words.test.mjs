// Counts and sizes as the page writes them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { count, formatSize } from '../../src/words.js';

test('a count agrees with its number, with digits grouped as the locale does', () => {
  const cases = [
    [[0, 'file'], 'en-US', '0 files'],
    [[1, 'file'], 'en-US', '1 file'],
    [[2, 'event'], 'en-US', '2 events'],
    [[20913825, 'byte'], 'en-US', '20,913,825 bytes'],
    [[20913825, 'byte'], 'de-DE', '20.913.825 bytes'],
    [[1204, 'file'], 'en-IN', '1,204 files'],
  ];
  for (const [[n, word], locale, expected] of cases) {
    assert.equal(count(n, word, undefined, locale), expected);
  }
});

test('sizes are in units of 1024, written in the locale', () => {
  const cases = [
    [0, 'en-US', '0 B'], [1023, 'en-US', '1,023 B'], [1024, 'en-US', '1.0 KiB'],
    [82, 'en-US', '82 B'], [10240, 'en-US', '10.0 KiB'], [1048575, 'en-US', '1,024.0 KiB'],
    [1048576, 'en-US', '1.0 MiB'], [1536000, 'en-US', '1.5 MiB'],
    [1536, 'de-DE', '1,5 KiB'], [1024 * 1024 * 700, 'en-US', '700.0 MiB'],
    [5 * 1024 ** 3, 'en-US', '5,120.0 MiB'],
  ];
  for (const [bytes, locale, expected] of cases) assert.equal(formatSize(bytes, locale), expected);
});
