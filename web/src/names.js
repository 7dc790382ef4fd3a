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
// even isolated) and the invisible ones (zero width, word joiner, byte
// order mark). The page and the report show each as <U+XXXX>.
const unseen = /[\u061c\u180e\u200b-\u200f\u202a-\u202e\u2060-\u2064\u2066-\u2069\ufeff]/g;
const controls = /[\u0000-\u001f\u007f-\u009f]/g;

// No part may climb out of the folder, hold a control, a
// bidirectional-formatting or invisible character (zero width, word
// joiner, byte order mark) or one that Windows forbids, end in a dot or a
// space, or be a Windows device name (CONIN$ and CONOUT$ among them).
function cleanChars(part) {
  return part
    .replace(controls, '')
    .replace(unseen, '')
    .replace(/[<>:"|?*\\]/g, '_')
    .replace(/[. ]+$/, '');
}

function notDevice(part) {
  return /^(con|prn|aux|nul|com[0-9¹²³]|lpt[0-9¹²³]|conin\$|conout\$)(\..*)?$/i.test(part) ? '_' + part : part;
}

// Every file's own name ends in "-expanded" and a MIDI extension; a folder
// named so gets a "_" after, so that no folder has the name of a file
// beside it (a folder "z-expanded.mid" beside a file "z.mid"), which a ZIP
// cannot hold nor a file system write.
const likeFile = /-expanded\.(mid|midi|smf|kar)$/i;

function folderName(part) {
  const clean = cutTo(cleanChars(part), longestPart - 2).replace(/[. ]+$/, '');
  const named = notDevice(clean === '' ? '_' : clean);
  return likeFile.test(named) ? named + '_' : named;
}

// The file's own name, with "-expanded" (and " (N)" for the Nth of a name)
// before its MIDI extension, kept as it was; a name without one gets
// ".mid". The name is cut, never the ending, to leave room for a browser's suffix.
function fileName(part, n) {
  const extension = part.match(midiName)?.[0] ?? '';
  const stem = cleanChars(part.slice(0, part.length - extension.length));
  const ending = `${n > 1 ? ` (${n})` : ''}-expanded${extension || '.mid'}`;
  return notDevice(cutTo(stem, longestFile - utf8Length(ending)) + ending);
}

// Names already given are compared as most file systems do: in one
// Unicode normal form and without letter case.
const key = (name) => name.normalize('NFC').toLowerCase();

// The output name of the file at `path` (its name, or its path inside a
// chosen or dropped folder, whose folders are kept); no two names that
// `taken` holds differ only in letter case or normal form.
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
  return name.replace(unseen, code);
}

// A name as the page shows it: the unseen characters and the controls
// (a tab, a line break) shown.
export function shownName(name) {
  return reportedName(name).replace(controls, code);
}
