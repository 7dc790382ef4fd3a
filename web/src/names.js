// The one name for a file's output, used for its ZIP entry and its file in
// a chosen folder; its link downloads it under the last part alone.

export const midiName = /\.(mid|midi|smf|kar)$/i;

// What most file systems allow of one part of a path, in UTF-8 bytes.
const longestPart = 255;
// A file's own name (and the ZIP's) is kept shorter: while a browser
// writes a file it adds a suffix of its own, and refuses a name with no
// room for it (Chromium cancels the download, or throws InvalidStateError
// on the folder save, and leaves an empty file). The longest is Chromium's
// ".crdownload", 11 bytes (".crswap" is 7, Firefox's ".part" 5, WebKit's
// ".download" 9).
const longestSuffix = '.crdownload'.length;
const longestFile = longestPart - longestSuffix;

const encoder = new TextEncoder();
const utf8Length = (text) => encoder.encode(text).length;

// `text` cut to at most `bytes` UTF-8 bytes, between two characters as a
// reader sees them (an accent stays on its letter, an emoji whole).
function cutTo(text, bytes) {
  if (utf8Length(text) <= bytes) return text;
  const pieces = typeof Intl.Segmenter === 'function'
    ? [...new Intl.Segmenter().segment(text)].map((piece) => piece.segment) : [...text];
  let cut = '';
  let used = 0;
  for (const piece of pieces) {
    used += utf8Length(piece);
    if (used > bytes) break;
    cut += piece;
  }
  return cut;
}

// Characters that change how a name reads without being seen: the
// bidirectional controls (U+202E makes "RTL <U+202E>gnp.mid" read as "RTL dim.png",
// even isolated) and the invisible ones (zero width space, word joiner,
// byte order mark). The page and the report show each as <U+XXXX>.
const unseen = '[\\u061c\\u180e\\u200b\\u200e\\u200f\\u202a-\\u202e\\u2060-\\u2064\\u2066-\\u2069\\ufeff]';
// U+200C and U+200D (zero width non-joiner and joiner) are how Persian, the
// Indic scripts and emoji sequences are written, between the two
// characters they join: there they are kept. Anywhere else (alone, at
// either end of a part of a path, beside a space or another character not
// seen) they join nothing and hide as the others do.
const seen = '[^\\p{C}\\p{Z}/]';
const lone = `(?<!${seen})[\\u200c\\u200d]|[\\u200c\\u200d](?!${seen})`;
const hidden = new RegExp(`${unseen}|${lone}`, 'gu');
const loneJoiners = new RegExp(lone, 'gu');
const joiners = /[\u200c\u200d]/g;
const withoutJoiners = (text) => text.replace(joiners, '');
const controls = /[\u0000-\u001f\u007f-\u009f]/g;

// No part may climb out of the folder, hold a control, a
// bidirectional-formatting or invisible character, or one that Windows
// forbids, begin with white space, end in a dot or white space (Chromium
// refuses white space at either end in a folder on disk), or be a Windows
// device name (CONIN$ and CONOUT$ among them). What hides is judged on
// the part as given, which the page shows.
const seenOnly = (part) => part.replace(hidden, '').replace(controls, '');
function tidy(text) {
  return text
    .replace(/[<>:"|?*\\]/g, '_')
    .replace(/^\s+/, '')
    .replace(/[.\s]+$/, '');
}

const device = /^(con|prn|aux|nul|com[0-9¹²³]|lpt[0-9¹²³]|conin\$|conout\$)(\..*)?$/i;
function notDevice(part) {
  return device.test(withoutJoiners(part)) ? '_' + part : part;
}

// Every file's own name ends in "-expanded" and a MIDI extension; a folder
// named so gets a "_" after, so that no folder has the name of a file
// beside it (a folder "z-expanded.mid" beside a file "z.mid"), which a ZIP
// cannot hold nor a file system write.
const likeFile = /-expanded\.(mid|midi|smf|kar)$/i;

// A folder's name, cut and tidied, ends in no joiner, which would join
// nothing there.
function folderName(part) {
  const clean = cutTo(tidy(seenOnly(part)), longestPart - 2)
    .replace(loneJoiners, '').replace(/[.\s\u200c\u200d]+$/, '');
  const named = notDevice(clean === '' ? '_' : clean);
  return likeFile.test(savedPart(named)) ? named + '_' : named;
}

// The file's own name, with "-expanded" (and " (N)" for the Nth of a name)
// before its MIDI extension, kept as it was; a name without one gets
// ".mid". The name is cut, never the ending, to leave room for a browser's suffix.
function fileName(part, n) {
  const extension = part.match(midiName)?.[0] ?? '';
  const clean = seenOnly(part);
  const stem = tidy(clean.slice(0, clean.length - extension.length));
  const ending = `${n > 1 ? ` (${n})` : ''}-expanded${extension || '.mid'}`;
  return notDevice((cutTo(stem, longestFile - utf8Length(ending)) + ending).replace(loneJoiners, ''));
}

// Names already given are compared as most file systems do: in one
// Unicode normal form and without letter case; and as a folder saved into
// writes them (savedName), so that no two become one there.
const key = (name) => savedName(name.normalize('NFC')).toLowerCase();

// The output name of the file at `path` (its name, or its path inside a
// chosen or dropped folder, whose folders are kept); no two names that
// `taken` holds differ only in letter case, normal form or what a folder
// saved into leaves out.
export function outputName(path, taken) {
  const parts = path.split('/').filter((part) => part !== '' && part !== '.');
  const last = parts.pop() ?? '';
  const folders = parts.map(folderName);
  const within = folders.length ? folders.join('/') + '/' : '';
  let name = within + fileName(last, 1);
  for (let n = 2; taken.has(key(name)); n++) name = within + fileName(last, n);
  taken.add(key(name));
  return name;
}

// The output names given so far, each given once (see outputName).
export function createNameGiver() {
  const taken = new Set();
  return {
    nameFor: (path) => outputName(path, taken),
    clear: () => taken.clear(),
  };
}

// The name an output is saved under in a folder the user chose. Chromium
// refuses there, part by part, a name that holds a format character (the
// joiners, a soft hyphen, a flag's tags) or a noncharacter, begins or ends
// with white space or "~", ends in a dot, ends in a shell's link extension
// (.lnk, .scf, .url) or is desktop.ini or thumbs.db ("Name is not
// allowed"); the ZIP and the links keep the names as outputName gives them.
const refusedInFolders = /[\p{Cf}\p{Noncharacter_Code_Point}]/gu;
const shellName = /(\.(lnk|scf|url)|^desktop\.ini|^thumbs\.db)$/i;
function savedPart(part) {
  const kept = part.replace(refusedInFolders, '').replace(/^\s+/, '').replace(/[.\s]+$/, '')
    .replace(/^~|~$/g, '_');
  if (kept === '') return '_';
  if (device.test(kept)) return '_' + kept;
  return shellName.test(kept) ? kept + '_' : kept;
}
export const savedName = (name) => name.split('/').map(savedPart).join('/');

// The name a single download carries: the file's own, without its folders.
export function downloadName(name) {
  return name.slice(name.lastIndexOf('/') + 1);
}

// The ZIP of the files of one folder is named after it.
export function zipName(folder) {
  return `${cutTo(folderName(folder), longestFile - 13)}-expanded.zip`;
}

const code = (c) => `<U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}>`;

// A name as the report writes it: the unseen characters shown (a line
// break or a tab is left to the CSV's quoting).
export function reportedName(name) {
  return name.replace(hidden, code);
}

// A name as the page shows it: the unseen characters and the controls
// (a tab, a line break) shown.
export function shownName(name) {
  return reportedName(name).replace(controls, code);
}

// Right-to-left letters (Hebrew, Arabic and the scripts after them, with
// their presentation forms): a name without any reads in order as it is.
const rightToLeft = /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefe\u{10800}-\u{10fff}\u{1e800}-\u{1efff}]/u;

// A name as the page lays it out: the parts of its path as shown, each on
// its own, left to right as a file manager shows them, folder before file;
// a name with no right-to-left letter is one part, which reads in order.
export function shownParts(name) {
  const shown = shownName(name);
  return rightToLeft.test(shown) ? shown.split('/') : [shown];
}

// A name as a sentence holds it: each of its parts that holds a
// right-to-left letter isolated with a left-to-right base (U+2066 to
// U+2069), so that none runs into the words or the part beside it, and
// its ending stays on the right.
export function namedInWords(name) {
  const parts = shownParts(name);
  return parts.map((part) => (rightToLeft.test(part) ? `\u2066${part}\u2069` : part)).join('/');
}
