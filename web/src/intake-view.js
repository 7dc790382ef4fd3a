// What the user gives the page: files and folders chosen with its buttons,
// or dropped anywhere on it. Folders are walked (intake.js, walker.js), the
// count found is shown as it grows, and what was given goes to the store.
import { fromDrop, fromFiles, fromFolderPicker, newIntake } from './intake.js';
import { cancelledWords, givenBeforeWords, intakeWords, noFileWords } from './intake-words.js';
import { namedInWords } from './names.js';
import { count } from './words.js';

// The words found, shown and told to a screen reader, with a button that
// acts on them where one is given ({ label, act }).
function sayer(words, announce) {
  return (said, action = null) => {
    words.replaceChildren(said);
    announce.textContent = action ? `${said} ${action.label}.` : said;
    if (!action) return;
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'link';
    button.textContent = action.label;
    button.addEventListener('click', () => action.act(), { once: true });
    words.append(' ', button);
  };
}

// A folder read a file at a time (chosen, or dropped): the count found is
// shown as it grows. `walk(found, signal, skip)` reads it, telling `found`
// of each MIDI file as it is taken, and leaving out the paths of `skip`
// (a Set; those taken before). With `early` (a walk that finds its files
// in the order they are to be copied), the files found are given to the
// store as the reading goes, the first at once (the workers start on it),
// then as often as the count is shown (`countShownEvery`), so the first
// are copied while the rest are still being read; else they are given
// once the folder has all been read. Cancel (or Clear) stops the
// reading, and none of it is taken after; the words then offer to read
// the rest, past the files taken.
function folderReader(store, words, say) {
  // How often, in milliseconds, the count found is shown: often enough to
  // be seen to grow, seldom enough to cost the reading nothing.
  const countShownEvery = 100;
  return async function readFolder(folder, walk, early = false, skip = null) {
    const reading = folder === null ? 'Reading what was dropped' : `Reading “${namedInWords(folder)}”`;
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
    let cleared = false;
    const clear = () => {
      cleared = true;
    };
    store.events.addEventListener('cleared', clear);
    try {
      intake = await walk((item) => {
        found += 1;
        if (early) batch.push(item);
        if (shown === null || performance.now() - shown > countShownEvery) {
          words.textContent = `${reading}: ${count(found, 'MIDI file')} found…`;
          giveBatch();
          shown = performance.now();
        }
      }, stop.signal, skip ?? new Set());
    } finally {
      store.events.removeEventListener('stopped', abort);
      store.events.removeEventListener('cleared', abort);
      store.events.removeEventListener('cleared', clear);
    }
    if (cleared) {
      store.reading(false);
      return;
    }
    if (stop.signal.aborted) {
      const past = new Set([...skip ?? [], ...[...taken].map((item) => item.path)]);
      say(cancelledWords(reading, taken.size), { label: 'Read the rest', act: () => readFolder(folder, walk, early, past) });
    } else {
      say(intakeWords(intake, folder, { more: skip !== null }));
      store.give({ ...intake, items: intake.items.filter((item) => !taken.has(item)) }, folder);
    }
    store.reading(false);
  };
}

// `elements`: filePicker, folderPicker, words (what was found), announce.
// `readHandle(handle, found, signal, skip)` reads a folder's handle
// (walker.js).
export function takeIntake(store, { filePicker, folderPicker, words, announce }, { readHandle }) {
  let dragDepth = 0;
  const say = sayer(words, announce);
  const readFolder = folderReader(store, words, say);
  // The folders given since the page was cleared, by name: one given
  // again is taken only once asked to.
  const given = new Set();
  function readOnce(names, read) {
    const before = names.filter((name) => given.has(name));
    for (const name of names) given.add(name);
    if (before.length) say(givenBeforeWords(before), { label: 'Take it again', act: read });
    else read();
  }

  // What was given: said in words, and given to the store.
  function give(intake, folder = null) {
    say(intakeWords(intake, folder));
    store.give(intake, folder);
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
    readOnce(files.length ? [root] : [],
      () => readFolder(root, (found, signal, skip) => fromFolderPicker(files, found, signal, {}, skip)));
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
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    dragDepth = 0;
    document.body.classList.remove('over');
    const noFile = noFileWords(event.dataTransfer);
    if (noFile) {
      say(noFile);
      return;
    }
    const read = fromDrop(event.dataTransfer, readHandle);
    readOnce(read.folders, () => readFolder(read.folder, read, true));
  });

  store.events.addEventListener('cleared', () => {
    words.textContent = '';
    given.clear();
  });
}
