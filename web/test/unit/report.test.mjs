// The run's report, as a spreadsheet reads it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { reportCsv } from '../../src/report.js';

test('one line a file, quoted where it must be, and no cell a formula', () => {
  const csv = reportCsv([
    { file: 'a, "b".mid', result: 'expanded', code: 0, reason: '', before: 82, after: 88, added: 6, leftOut: 0,
      output: 'a, "b"-expanded.mid', lines: '' },
    { file: '=HYPERLINK("x").mid', result: 'refused', code: -5, reason: 'Not a MIDI file.\nReally.',
      before: 8, after: null, added: null, leftOut: null, output: '', lines: 'error: unsupported file\nerror: failed to output header' },
    { file: 'Música/日本.mid', result: 'could not be read', code: null, reason: '-it moved', before: null },
    { file: 'f/-.mid', result: 'expanded', code: 0, reason: '', before: 82, after: 88, added: 6, leftOut: 0,
      output: '-f/-expanded.mid', lines: '=1' },
  ]);
  assert.ok(csv.startsWith('\ufeff'));
  assert.ok(csv.endsWith('\r\n'));
  // The columns of smfexpand-batch's report, in its order; the tool's
  // lines in one cell, a line feed between them, as it writes them.
  assert.deepEqual(csv.slice(1).split('\r\n'), [
    'file,result,code,reason,bytes before,bytes after,status bytes added,bytes left out,output,lines',
    '"a, ""b"".mid",expanded,0,,82,88,6,0,"a, ""b""-expanded.mid",',
    '"\'=HYPERLINK(""x"").mid",refused,-5,"Not a MIDI file.\nReally.",8,,,,,"error: unsupported file\nerror: failed to output header"',
    'Música/日本.mid,could not be read,,\'-it moved,,,,,,',
    'f/-.mid,expanded,0,,82,88,6,0,\'-f/-expanded.mid,\'=1',
    '',
  ]);
});

test('a line break of any kind, and a comma or a quote, is quoted', () => {
  const cases = [
    ['a\rb', '"a\rb"'], ['a\nb', '"a\nb"'], ['a\r\nb', '"a\r\nb"'], ['a,b', '"a,b"'],
    ['a"b', '"a""b"'], ['plain', 'plain'], ['\rlead', '"\'\rlead"'],
  ];
  for (const [file, cell] of cases) {
    const line = reportCsv([{ file, result: 'x' }]).slice(1).split('\r\n').slice(1).join('\r\n');
    assert.equal(line, `${cell},x,,,,,,,,\r\n`, JSON.stringify(file));
  }
});

test('a name\'s bidirectional controls are written visibly, not as they act', () => {
  const line = reportCsv([{ file: 'Folk/RTL \u202egnp.mid', result: 'expanded', output: 'Folk/\u2066x-expanded.mid' }])
    .slice(1).split('\r\n')[1];
  assert.equal(line, 'Folk/RTL <U+202E>gnp.mid,expanded,,,,,,,Folk/<U+2066>x-expanded.mid,');
});
