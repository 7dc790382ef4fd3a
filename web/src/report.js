// The run's report, for batch users to keep: a CSV (RFC 4180, UTF-8 with
// a byte order mark so that spreadsheets read its names right) with a line
// for every file given; a name's bidirectional and invisible controls are
// written as <U+XXXX> (names.js). Its columns are smfexpand-batch's, in
// the same order and written the same way (batch/report.cc), so that one
// program reads the reports of both.
import { reportedName } from './names.js';

const columns = ['file', 'result', 'code', 'reason', 'bytes before', 'bytes after',
  'status bytes added', 'bytes left out', 'output', 'lines'];

// A text that a spreadsheet would take for a formula is kept as text.
function cell(value) {
  if (value === null || value === undefined) return '';
  if (typeof value === 'number') return String(value);
  let text = String(value);
  if (/^[=+\-@\t\r]/.test(text)) text = `'${text}`;
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

// The report in pieces, for a long one made a slice at a time: its first
// line, and the line of one row, { file, result, code, reason, before,
// after, added, leftOut, output, lines }: `output` the copy's name in the
// ZIP and in a folder saved, `lines` the tool's own, one a line.
export const reportHeader = columns.join(',');
export function reportLine(row) {
  return [reportedName(row.file), row.result, row.code, row.reason, row.before, row.after, row.added,
    row.leftOut, row.output && reportedName(row.output), row.lines].map(cell).join(',');
}
// The whole report, of the lines given.
export const reportOf = (lines) => '\ufeff' + [reportHeader, ...lines].join('\r\n') + '\r\n';

export function reportCsv(rows) {
  return reportOf(rows.map(reportLine));
}
