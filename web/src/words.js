// How the page writes numbers and counts, in the reader's own locale
// (`locale` is for the tests: the page passes none).

const KiB = 1024;
const MiB = 1024 * KiB;

export function number(value, locale, fractionDigits = 0) {
  return new Intl.NumberFormat(locale, {
    minimumFractionDigits: fractionDigits, maximumFractionDigits: fractionDigits,
  }).format(value);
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
