// The page's table of result codes, the README's and the manual page's
// say the same of every code.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { resultCodes } from '../../src/codes.js';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');

describe('the table of result codes', () => {
  // The README's table, the manual page's list and the page's table say
  // the same of every code.
  const readmeMeanings = () => {
    const readme = readFileSync(join(root, 'README.md'), 'utf8');
    return new Map([...readme.matchAll(/^\| (−\d+|0) \| \d+ \| (.*) \|$/gm)]
      .map(([, code, meaning]) => [code.replace('−', '-'), meaning]));
  };
  const plain = (text) => text.replace(/`/g, '').replace(/−/g, '-');

  test('the page says what the README says of every code', () => {
    const rows = readmeMeanings();
    assert.equal(rows.size, 23);
    for (const [code, meaning] of rows) {
      if (code === '0') continue;
      assert.equal(resultCodes[code]?.meaning, meaning, `code ${code}`);
      assert.ok(resultCodes[code].plain.length > 20, `code ${code}: a plain sentence`);
    }
    assert.equal(Object.keys(resultCodes).length, 22);
  });

  test('the manual page says what the README says of every code', () => {
    const man = readFileSync(join(root, 'man/smfexpand.1.in'), 'utf8');
    const section = man.slice(man.indexOf('.SH EXIT STATUS'), man.indexOf('.SH DIAGNOSTICS'));
    const entries = new Map();
    for (const item of section.split('\n.TP\n').slice(1)) {
      const [tag, ...text] = item.trim().split('\n');
      const code = tag.match(/^\.BR? \\?(-?\d+)/)[1];
      const words = text.join(' ').replace(/\\f[IBP]/g, '').replace(/\\-/g, '-')
        .replace(/\\\(ha/g, '^').replace(/\\e/g, '\\').replace(/\.$/, '');
      entries.set(code, words);
    }
    const rows = readmeMeanings();
    assert.deepEqual([...entries.keys()], [...rows.keys()]);
    for (const [code, meaning] of rows) {
      const sentence = plain(meaning);
      assert.equal(entries.get(code), sentence[0].toUpperCase() + sentence.slice(1), `code ${code}`);
    }
  });
});

test('every code tells in plain words what is wrong and what to do', () => {
  for (const [code, { plain, advice }] of Object.entries(resultCodes)) {
    assert.ok(advice.length > 20, `code ${code}: no advice`);
    assert.doesNotMatch(`${plain} ${advice}`, /real-time|system common|0x[0-9A-F]|`/i, `code ${code}`);
  }
});
