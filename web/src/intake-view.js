// What the user gives the page: files and folders chosen with its buttons,
// or dropped anywhere on it. Folders are walked (intake.js, walker.js), the
// count found is shown as it grows, and what was given goes to the store.
import { engineOf } from './engine.js';
import { fromDrop, fromFiles, fromFolderPicker, newIntake } from './intake.js';
import { count } from './words.js';

// What the browser leaves out of a folder read through its handle (see
// intake.js), and how to give it anyway.
export const hiddenWords = 'This browser leaves out of a folder dropped on a page opened from disk'
  + ' every file whose name holds " * : < > ? \\ | or a tab, begins or ends with a space, or is a'
  + ' Windows device name such as CON or NUL, without telling the page: there may be more.'
  + ' To take every file, choose the folder with “Choose a folder”, or open this page from a web server.';

// WebKit leaves out of every folder it lists, chosen or dropped, each
// file and folder whose name begins with "." (as hidden: "._" companions,
// ".song.mid", a folder "..."), without a word. The page cannot see that
// anything was left out, nor ask for a name it was not told of (WebKit's
// getFile finds no hidden name either), and no feature sets WebKit's
// listing apart: only its user agent tells (engine.js).
export function hidesDotNames(userAgent = '') {
  return engineOf(userAgent) === 'webkit';
}

// What such a browser leaves out, and how to give it anyway: a file
// chosen by itself is taken whatever its name, and a folder chosen is
// listed whatever its own name (the chooser may have to be asked to
// show hidden files).
export const dotWords = 'This browser leaves out of a folder every file and folder whose name'
  + ' begins with a dot (“.”), as hidden, without telling the page: there may be more.'
  + ' To take such files, choose them with “Choose MIDI files”, or such a folder with'
  + ' “Choose a folder”, asking the file chooser to show hidden files.';

// What the page says of a drop that gave it no file and no folder, or
// null where it gave one. WebKitGTK (2.50) gives a page none of the files
// dragged onto it from outside, only their text/uri-list and text/html,
// whose data it withholds as well.
export function noFileWords(transfer) {
  const items = [...transfer?.items || []];
  if (items.some((item) => item.kind === 'file') || transfer?.files?.length) return null;
  const types = [...transfer?.types || []];
  const what = types.includes('text/uri-list') ? ', only links'
    : types.some((type) => type.startsWith('text/')) ? ', only text' : '';
  return `The browser gave the page no file of this drop${what}.`
    + ' To give files, use “Choose MIDI files” or “Choose a folder”.';
}

// What was given, said in words: how many MIDI files were found, how many
// files chosen by themselves are not named as MIDI files, how many other
// files were skipped; and whether the browser may have left some out
// (`hidesDots`: whether it leaves names beginning with "." out of every
// folder it lists; the page's own browser is asked where none is said).
export function intakeWords(intake, folder,
  hidesDots = hidesDotNames(globalThis.navigator?.userAgent)) {
  const dots = hidesDots && (folder !== null || intake.folders?.length > 0);
  const hidden = (intake.hidden ? ` ${hiddenWords}` : '') + (dots ? ` ${dotWords}` : '');
  const others = intake.others ?? 0;
  const found = intake.items.length - others;
  if (found === 0 && others === 0 && folder !== null) {
    return `No MIDI file in “${folder}”` + (intake.skipped
      ? `: ${count(intake.skipped, 'other file')} skipped.`
      : hidden ? ': the browser listed nothing in it.' : ': it is empty.') + hidden;
  }
  const parts = [`${count(found, 'MIDI file')} found`];
  if (others) parts.push(`${count(others, 'other file')} chosen, copied as given`);
  if (intake.skipped) parts.push(`${count(intake.skipped, 'other file')} skipped`);
  return parts.join(', ') + '.' + hidden;
}

// `elements`: filePicker, folderPicker, words (what was found), announce.
// `readHandle(handle, found)` reads a folder's handle (walker.js).
export function takeIntake(store, { filePicker, folderPicker, words, announce }, { readHandle }) {
  let dragDepth = 0;

  // What was given: said in words, and the files of `intake` not among
  // `taken` (those given while it was read) given to the store.
  function give(intake, folder = null, taken = null) {
    const said = intakeWords(intake, folder);
    words.textContent = said;
    announce.textContent = said;
    store.give(taken ? { ...intake, items: intake.items.filter((item) => !taken.has(item)) } : intake, folder);
  }

  // A folder read a file at a time (through its handle, or dropped): the
  // count found is shown as it grows. `walk(found, signal)` reads it,
  // telling `found` of each MIDI file as it is taken. With `early` (a
  // walk that finds its files in the order they are to be copied), the
  // files found are given to the store as the reading goes, the first at
  // once (the workers start on it), then as often as the count is shown
  // (`countShownEvery`), so the first are copied while the rest are still being read; else
  // they are given once the folder has all been read. Cancel (or Clear)
  // stops the reading, and none of it is taken after.
  // How often, in milliseconds, the count found is shown: often enough to
  // be seen to grow, seldom enough to cost the reading nothing.
  const countShownEvery = 100;
  async function readFolder(folder, walk, early = false) {
    const reading = folder === null ? 'Reading what was dropped' : `Reading “${folder}”`;
    words.textContent = `${reading}…`;
    let shown = null;  // when the count was last shown
    let found = 0;
    const stop = new AbortController();
    const abort = () => stop.abort();
    store.events.addEventListener('stopped', abort);
    store.events.addEventListener('cleared', abort);
    store.reading(true);
    const taken = new Set();  // the files given while the folder is read
    let batch = [];
    const giveBatch = () => {
      if (!batch.length || stop.signal.aborted) return;
      for (const item of batch) taken.add(item);
      store.give({ ...newIntake(), items: batch }, folder);
      batch = [];
    };
    let intake;
    try {
      intake = await walk((item) => {
        found += 1;
        if (early) batch.push(item);
        if (shown === null || performance.now() - shown > countShownEvery) {
          words.textContent = `${reading}: ${count(found, 'MIDI file')} found…`;
          giveBatch();
          shown = performance.now();
        }
      }, stop.signal);
    } finally {
      store.events.removeEventListener('stopped', abort);
      store.events.removeEventListener('cleared', abort);
    }
    if (stop.signal.aborted) {
      const said = `${reading} was cancelled: ` + (taken.size
        ? `only the ${count(taken.size, 'file')} found before ${taken.size === 1 ? 'was' : 'were'} taken.`
        : 'none of its files were taken.');
      words.textContent = said;
      announce.textContent = said;
      store.reading(false);
      return;
    }
    give(intake, folder, taken);
    store.reading(false);
  }

  filePicker.addEventListener('change', () => {
    give(fromFiles(filePicker.files));
    filePicker.value = '';
  });

  // The folder button is a file input in every browser: Chromium's folder
  // picker gives a handle, whose listing leaves out every name it thinks
  // unsafe (see intake.js), where its file input lists them all. Chromium
  // makes that list on the page's thread before telling the page (seconds
  // for a large folder, bench/results/web-20261225T141100Z.json: nothing
  // the page can shorten, or draw in the meantime; a lost file is worse
  // than a wait), so the words say, as the button is pressed, that the
  // browser is reading the folder. The page then takes the list a slice
  // at a time, as a folder read, with Cancel, so as not to hold its
  // thread again.
  const waitingWords = 'Waiting for the folder chosen: the browser reads all of it before the page is told'
    + ' (for tens of thousands of files, some seconds)…';
  let before = null;  // the words the button's waiting replaced
  folderPicker.addEventListener('click', () => {
    before = words.textContent;
    words.textContent = waitingWords;
  });
  folderPicker.addEventListener('cancel', () => {
    if (words.textContent === waitingWords) words.textContent = before;
  });
  folderPicker.addEventListener('change', () => {
    const files = Array.from(folderPicker.files);
    folderPicker.value = '';
    const root = (files[0]?.webkitRelativePath || '').split('/')[0] || 'the folder';
    readFolder(root, (found, signal) => fromFolderPicker(files, found, signal));
  });

  // The whole window takes a drop, and the browser never opens or saves
  // what is dropped. The highlight follows the pointer's entering and
  // leaving the window, not each element under it.
  window.addEventListener('dragenter', (event) => {
    event.preventDefault();
    dragDepth += 1;
    document.body.classList.add('over');
  });
  window.addEventListener('dragleave', () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (dragDepth === 0) document.body.classList.remove('over');
  });
  window.addEventListener('dragover', (event) => {
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  });
  window.addEventListener('drop', async (event) => {
    event.preventDefault();
    dragDepth = 0;
    document.body.classList.remove('over');
    const noFile = noFileWords(event.dataTransfer);
    if (noFile) {
      words.textContent = noFile;
      announce.textContent = noFile;
      return;
    }
    const read = fromDrop(event.dataTransfer, readHandle);
    await readFolder(read.folder, read, true);
  });

  store.events.addEventListener('cleared', () => {
    words.textContent = '';
  });
}
