// How the page writes numbers and counts, in the reader's own locale
// (`locale` is for the tests: the page passes none).
import { namedInWords } from './names.js';

const KiB = 1024;
const MiB = 1024 * KiB;

// A formatter is costly to make: one is kept for each locale and number
// of decimals.
const formats = new Map();

export function number(value, locale, fractionDigits = 0) {
  const key = `${locale ?? ''}/${fractionDigits}`;
  let format = formats.get(key);
  if (!format) {
    format = new Intl.NumberFormat(locale, {
      minimumFractionDigits: fractionDigits, maximumFractionDigits: fractionDigits,
    });
    formats.set(key, format);
  }
  return format.format(value);
}

// "1 file", "1,204 files".
export function count(n, one, many = one + 's', locale = undefined) {
  return `${number(n, locale)} ${n === 1 ? one : many}`;
}

// Sizes in units of 1024.
export function formatSize(bytes, locale = undefined) {
  if (bytes < KiB) return `${number(bytes, locale)} B`;
  if (bytes < MiB) return `${number(bytes / KiB, locale, 1)} KiB`;
  return `${number(bytes / MiB, locale, 1)} MiB`;
}

// What a row says of its expanded file: how many events gained a status
// byte, and how many bytes after the last track were left out.
export function expandedNote({ gained, leftOut }, locale = undefined) {
  const said = gained === 0
    ? (leftOut === 0 ? 'No event relied on running status: the copy is the same as the file.'
      : 'No event relied on running status.')
    : `${count(gained, 'event', 'events', locale)} gained ${gained === 1 ? 'its' : 'their'} status byte.`;
  if (leftOut === 0) return said;
  return `${said} ${count(leftOut, 'byte', 'bytes', locale)} after the last track ${leftOut === 1 ? 'was' : 'were'} left out, as the tool does.`;
}

// The line under the table: what became of every file given so far. A
// count of none is left out ("0 refused" reads as if there were some), but
// for the files expanded when nothing else is said.
export function summaryLine({ expanded, same, refused, unreadable, tooLarge = 0, cancelled = 0, added,
  leftOut, left }, locale = undefined) {
  const n = (value) => number(value, locale);
  const counts = [[expanded, `${n(expanded)} expanded`], [same, `${n(same)} of them unchanged`],
    [refused, `${n(refused)} refused`], [unreadable, `${n(unreadable)} could not be read`],
    [tooLarge, `${n(tooLarge)} too large for this page`], [cancelled, `${n(cancelled)} not copied (cancelled)`],
    [added, `${count(added, 'status byte', 'status bytes', locale)} added`],
    [leftOut, `${count(leftOut, 'byte', 'bytes', locale)} after last tracks left out`],
    [left, `${n(left)} still to do`]];
  const parts = counts.filter(([value]) => value).map(([, said]) => said);
  return (parts.length ? parts : [`${n(0)} expanded`]).join(', ') + '.';
}

// What "Save all into a folder" did: how many were saved, and which
// could not be, the first named with its reason; and how many names were
// changed to names a folder on disk allows (`renamed`, pairs of the name
// given and the name saved), the first shown.
export function savedWords(saved, all, failed, folder, renamed = []) {
  const said = savedCount(saved, all, failed, folder);
  return renamed.length ? said.replace(/[^.]$/, '$&.') + renamedWords(renamed) : said;
}

function savedCount(saved, all, failed, folder) {
  if (!failed.length) return `Saved ${count(saved, 'file')} into “${namedInWords(folder)}”.`;
  const [first] = failed;
  const why = first.error.message || first.error.name;
  return `Saved ${number(saved)} of ${count(all, 'file')}; ` + (failed.length === 1
    ? `“${namedInWords(first.name)}” could not be saved: ${why}`
    : `${number(failed.length)} could not be saved, the first “${namedInWords(first.name)}”: ${why}`);
}

function renamedWords(renamed) {
  const [[given, written]] = renamed;
  return renamed.length === 1
    ? ` 1 name was changed to one a folder on disk allows: “${namedInWords(given)}” to “${namedInWords(written)}”; the ZIP keeps it as it is.`
    : ` ${number(renamed.length)} names were changed to names a folder on disk allows, “${namedInWords(given)}” to “${namedInWords(written)}” among them; the ZIP keeps them as they are.`;
}
