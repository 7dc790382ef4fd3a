// What the page is given: files chosen, a folder chosen, or files and
// folders dropped. Every MIDI file inside a folder is taken by its path,
// in name order; other files are counted as skipped, and so are macOS's
// "._" companions, which hold a file's attributes, not MIDI. A part of a
// drop that cannot be read fails alone, as a row of its own.
import { handleFiles } from './handle-files.js';
import { midiName } from './names.js';
import { pacer, sortInSlices } from './slices.js';

// `folders`: the names of the folders given (a drop may hold several).
// `hidden`: a folder was read through its handle, whose listing in
// Chromium leaves out every name it thinks unsafe (one holding
// " * : < > ? \ |, a tab or a newline, some invisible or bidirectional
// controls, a leading or trailing space, a Windows device name, a folder
// "..."), without a word: the folder may hold more than was found.
// `others`: files given by themselves whose names are not MIDI names
// (taken all the same, and not counted among the MIDI files found).
// `chosen`: a folder was given by the folder button.
export function newIntake() {
  return { items: [], skipped: 0, failed: [], folders: [], hidden: false, others: 0, chosen: false };
}

// A folder's entries or handles in name order, each name read once: a
// name is a call into the browser, and sorting tens of thousands through
// it (twice a comparison) held the page's thread for a long time; they
// are read and sorted a slice at a time (timing as sortInSlices').
const inNameOrder = (children, timing) => sortInSlices(children, (child) => child.name, timing);

function wanted(name) {
  return midiName.test(name) && !name.startsWith('._');
}

// A file in a folder: taken, or counted as skipped.
function fileInFolder(intake, file, path) {
  if (wanted(file.name)) intake.items.push({ file, path });
  else intake.skipped += 1;
}

// A file's path inside the chosen folder. Chromium writes a "\" of the
// file's name as "/" in its relative path: the name is taken as it is.
function relativePath(file) {
  const path = file.webkitRelativePath || '';
  const asWritten = file.name.replace(/\\/g, '/');
  return path.endsWith('/' + asWritten) ? path.slice(0, path.length - asWritten.length) + file.name
    : path || file.name;
}

// The files of the folder button, with their paths inside it, in path
// order. A list of tens of thousands is taken a slice of time at a time
// (about 12 ms, then the page's thread is given back until its next turn),
// `found` given each MIDI file as it is taken, and sorted a slice at a time
// too (slices.js); once `signal` is aborted, the taking stops. The paths
// of `skip` (those taken before) are left out.
// `timing`: as pacer's (the tests script it).
export async function fromFolderPicker(files, found = () => {}, signal = undefined, timing = {}, skip = new Set()) {
  const intake = { ...newIntake(), chosen: true };
  const pause = pacer(timing);
  for (const file of files) {
    if (signal?.aborted) break;
    const before = intake.items.length;
    const path = relativePath(file);
    if (!skip.has(path)) fileInFolder(intake, file, path);
    if (intake.items.length > before) found(intake.items[before]);
    await pause();
  }
  intake.items = await sortInSlices(intake.items, (item) => item.path, timing);
  return intake;
}

// A file given by itself is taken whatever its name.
function fileAlone(intake, file) {
  const item = { file, path: file.name };
  intake.items.push(item);
  if (!midiName.test(file.name)) intake.others += 1;
  return item;
}

export function fromFiles(files) {
  const intake = newIntake();
  for (const file of files) fileAlone(intake, file);
  return intake;
}

function readEntries(reader) {
  return new Promise((done, failed) => reader.readEntries(done, failed));
}

// A file's answer: the file, or why it could not be had.
const answered = (promise) => promise.then((file) => ({ file }), (error) => ({ error }));
const entryFile = (entry) => answered(new Promise((done, failed) => entry.file(done, failed)));
const handleFile = (handle) => answered(handle.getFile());

// A folder's files are asked for up to `filesAsked` at once: in Chromium
// each is a round trip to the browser's process, and asked one after
// another they were most of the time a folder took to read
// (bench/results/2027-01-04-served-drop-trace.md).
const filesAsked = 16;

// A folder's children, in name order, walked in turn by `each(child, name,
// asked)`, each file to be taken (`isFile(child)`, `takes(name)`) asked
// for by `ask(child, name)` ahead of its turn, while no more than
// `filesAsked` are being answered, and never past a subfolder, whose own
// files come first (`asked`: the answer, or null). Once `signal` is
// aborted, no more is asked, and the answers still to come are waited
// for, so that none comes after the walk has ended.
async function walkAhead(children, signal, { isFile, takes, ask }, each) {
  const names = [];
  const asked = [];
  let answering = 0;
  const askAhead = (at) => {
    while (names.length < children.length && (names.length <= at || answering < filesAsked)) {
      const i = names.length;
      const child = children[i];
      const file = isFile(child);
      if (!file && i > at) return;
      names.push(child.name);
      asked.push(null);
      if (!file) return;
      if (takes(names[i])) {
        answering += 1;
        asked[i] = ask(child, names[i]).finally(() => { answering -= 1; });
      }
    }
  };
  for (let i = 0; i < children.length && !signal?.aborted; i++) {
    askAhead(i);
    await each(children[i], names[i], asked[i]);
  }
  await Promise.all(asked.filter(Boolean));
}

// A folder as webkitGetAsEntry gives it (Firefox, WebKit, Chromium for a
// served page), walked on the page's thread: the thread is given back a
// slice of time at a time (`walk.pause`, slices.js; `walk.timing` as
// sortInSlices'), since an entry's file may come back at once, tens of
// thousands in turn, and Firefox draws no frame meanwhile. `walk`: the
// intake, found, signal and skip, and `fileOf(entry, path)`, a file's
// answer; `name`: the entry's, where already read (a name is a call into
// the browser); `asked`: its file's answer, where already asked for.
async function walkEntry(walk, entry, prefix, alone, name = entry.name, asked = null) {
  const { intake, signal, skip } = walk;
  const path = prefix + name;
  if (signal?.aborted) return;
  try {
    if (entry.isFile) {
      if (!alone && !wanted(name)) {
        intake.skipped += 1;
        return;
      }
      if (skip.has(path)) return;
      const { file, error } = await (asked ?? walk.fileOf(entry, path));
      if (error) throw error;
      if (signal?.aborted) return;
      const item = { file, path };
      intake.items.push(item);
      walk.found(item);
      return;
    }
    if (alone) intake.folders.push(name);
    const reader = entry.createReader();
    const children = [];
    for (let batch = await readEntries(reader); batch.length && !signal?.aborted;
      batch = await readEntries(reader)) {
      for (const child of batch) children.push(child);
    }
    const ahead = { isFile: (child) => child.isFile,
      takes: (childName) => takes(childName, `${path}/${childName}`, skip),
      ask: (child, childName) => walk.fileOf(child, `${path}/${childName}`) };
    await walkAhead(await inNameOrder(children, walk.timing), signal, ahead, async (child, childName, childAsked) => {
      await walkEntry(walk, child, path + '/', false, childName, childAsked);
      await walk.pause();
    });
  } catch (error) {
    intake.failed.push({ path, error });
  }
}

// Whether a file in a folder is taken: named as MIDI, not taken before.
const takes = (name, path, skip) => wanted(name) && !skip.has(path);

// A folder as getAsFileSystemHandle gives it (Chromium, which also reads
// it for a page opened from disk, where its entries are refused).
async function walkHandle(intake, handle, prefix, alone, found, signal, skip, name = handle.name, asked = null) {
  const path = prefix + name;
  if (signal?.aborted) return;
  try {
    if (handle.kind === 'file') {
      if (!alone && !wanted(name)) {
        intake.skipped += 1;
        return;
      }
      if (skip.has(path)) return;
      const { file, error } = await (asked ?? handleFile(handle));
      if (error) throw error;
      const item = { file, path };
      intake.items.push(item);
      found(item);
      return;
    }
    if (alone) intake.folders.push(name);
    const children = [];
    for await (const child of handle.values()) {
      if (signal?.aborted) return;
      children.push(child);
    }
    const ahead = { isFile: (child) => child.kind === 'file',
      takes: (childName) => takes(childName, `${path}/${childName}`, skip), ask: handleFile };
    await walkAhead(await inNameOrder(children), signal, ahead, (child, childName, childAsked) =>
      walkHandle(intake, child, path + '/', false, found, signal, skip, childName, childAsked));
  } catch (error) {
    intake.failed.push({ path, error });
  }
}

// A folder chosen through the browser's folder picker, read a file at a
// time; `found` is given each MIDI file as it is taken, in order. Once
// `signal` (an AbortSignal) is aborted, the walk stops where it is. The
// paths of `skip` (those taken before) are left out.
export async function fromFolderHandle(handle, found = () => {}, signal = undefined, skip = new Set()) {
  const intake = newIntake();
  await walkHandle(intake, handle, '', true, found, signal, skip);
  return intake;
}

// What one part gave, added to the whole.
export function addIntake(intake, part) {
  for (const item of part.items) intake.items.push(item);
  for (const failure of part.failed) intake.failed.push(failure);
  intake.folders.push(...part.folders);
  intake.skipped += part.skipped;
  intake.hidden ||= part.hidden;
  intake.others += part.others ?? 0;
  return intake;
}

// What a drop holds: files as they are, folders walked. Its items must be
// asked for while the drop event runs, so this takes them at once and
// reads them after, when `read(found)` is called; `found` is given each
// file taken, to show the count as it grows. A folder is read through its
// entries, which list every name; where the browser refuses them
// (Chromium, for a page opened from disk), through its handle, read by
// `readHandle(handle, found, signal, skip)`, which gives its intake and may
// leave names out (see newIntake). Where both are given (Chromium,
// served), the files the handle lists are taken from it (handle-files.js).
// Once `signal` is aborted, the reading stops. The paths of `skip` (those
// taken before) are left out, so that the same drop can be read again for
// the rest of what it holds.
// `timing`: how the walk of entries gives the thread back (walkEntry).
export function fromDrop(transfer, readHandle = fromFolderHandle, timing = {}) {
  const items = [...transfer.items || []].filter((item) => item.kind === 'file');
  const entries = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  const folders = entries.map((entry) => Boolean(entry && entry.isDirectory));
  const handles = items.map((item, i) => {
    if (!folders[i] || !item.getAsFileSystemHandle) return null;
    try {
      return item.getAsFileSystemHandle().catch(() => null);
    } catch (error) {
      return null;
    }
  });
  const files = items.length ? items.map((item) => item.getAsFile()) : [...transfer.files || []];
  const read = async (found = () => {}, signal = undefined, skip = new Set()) => {
    const intake = newIntake();
    const pause = pacer(timing);
    for (let i = 0; i < files.length && !signal?.aborted; i++) {
      if (folders[i]) {
        const part = newIntake();
        // A file the handle gives, else its entry's (none once aborted).
        const fromHandle = handles[i] ? handleFiles(handles[i], readHandle, signal, skip) : null;
        const fileOf = fromHandle ? async (entry, path) => {
          const file = await fromHandle(path);
          return file || signal?.aborted ? { file } : entryFile(entry);
        } : entryFile;
        await walkEntry({ intake: part, found, signal, skip, pause, timing, fileOf }, entries[i], '', true);
        const refused = part.failed.length === 1 && part.failed[0].path === entries[i].name;
        const handle = refused ? await handles[i] : null;
        if (handle) addIntake(intake, { ...await readHandle(handle, found, signal, skip), hidden: true });
        else addIntake(intake, part);
      } else if (files[i] && !skip.has(files[i].name)) {
        found(fileAlone(intake, files[i]));
      }
    }
    return intake;
  };
  // The one folder dropped, when nothing was dropped beside it; the names
  // of the folders dropped.
  read.folder = files.length === 1 && folders[0] ? entries[0].name : null;
  read.folders = entries.filter((entry, i) => folders[i]).map((entry) => entry.name);
  return read;
}
