// What the user gives the page: files and folders chosen with its buttons,
// or dropped anywhere on it. Folders are walked (intake.js, walker.js), the
// count found is shown as it grows, and what was given goes to the run.
import { fromDrop, fromFiles, fromFolderPicker } from './intake.js';
import { count } from './words.js';

// What was given, said in words: how many MIDI files were found, and how
// many other files were skipped.
export function intakeWords(intake, folder) {
  const found = intake.items.length;
  if (found === 0 && folder !== null) {
    return `No MIDI file in “${folder}”` + (intake.skipped
      ? `: ${count(intake.skipped, 'other file')} skipped.` : ': it is empty.');
  }
  return `${count(found, 'MIDI file')} found` + (intake.skipped
    ? `, ${count(intake.skipped, 'other file')} skipped.` : '.');
}

// `elements`: filePicker, folderPicker, words (what was found), announce.
// `readHandle(handle, found)` reads a folder's handle (walker.js);
// `pickFolder()`, where the browser has one, is its folder picker.
export function takeIntake(run, { filePicker, folderPicker, words, announce },
  { readHandle, pickFolder }) {
  let dragDepth = 0;

  function give(intake, folder = null) {
    const said = intakeWords(intake, folder);
    words.textContent = said;
    announce.textContent = said;
    run.give(intake, folder);
  }

  // A folder read a file at a time (through its handle, or dropped): the
  // count found is shown as it grows, and its files are taken once it has
  // all been read. (Copying while a large dropped folder was still being
  // read made Chromium's page crash, at 20,000 files.) `walk(found)` reads
  // it.
  async function readFolder(folder, walk) {
    const reading = folder === null ? 'Reading what was dropped' : `Reading “${folder}”`;
    words.textContent = `${reading}…`;
    let shown = performance.now();
    let found = 0;
    const intake = await walk(() => {
      found += 1;
      if (performance.now() - shown > 100) {
        words.textContent = `${reading}: ${count(found, 'MIDI file')} found…`;
        shown = performance.now();
      }
    });
    give(intake, folder);
  }

  filePicker.addEventListener('change', () => {
    give(fromFiles(filePicker.files));
    filePicker.value = '';
  });

  // Chromium makes the whole list of a folder chosen through a file input
  // on the page's thread before the page is told (about 20 s for 66,000
  // files); its folder picker gives a handle, read a file at a time.
  if (pickFolder) {
    folderPicker.addEventListener('click', async (event) => {
      event.preventDefault();
      let handle;
      try {
        handle = await pickFolder();
      } catch (error) {
        return;  // the user chose none
      }
      await readFolder(handle.name, (found) => readHandle(handle, found));
    });
  }
  folderPicker.addEventListener('change', () => {
    const files = [...folderPicker.files];
    const root = (files[0]?.webkitRelativePath || '').split('/')[0] || 'the folder';
    give(fromFolderPicker(files), root);
    folderPicker.value = '';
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
    const read = fromDrop(event.dataTransfer, readHandle);
    await readFolder(read.folder, read);
  });

  run.events.addEventListener('cleared', () => {
    words.textContent = '';
  });
}
