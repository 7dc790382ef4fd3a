// Collecting the results: "Download all" (a ZIP made in a worker), "Save
// all into a folder", the report, and the question on leaving with results
// not saved. It owns its buttons and the status line beside them; pressed
// during a run, a button waits for the run, which tells when it is over.
import { download, setDisabled } from './controls.js';
import { namedInWords, savedName, zipName } from './names.js';
import { reportCsv, reportLine, reportOf } from './report.js';
import { existingNames, writeInto } from './save.js';
import { inBatches } from './slices.js';
import { count, formatSize, number, savedWords } from './words.js';

const reportName = 'smfexpand-report.csv';
const tooLarge = 'The ZIP is too large for the memory this browser gives a page: download the files one by one, or save them to a folder.';

const stillToDo = (left) => `${count(left, 'file')} still to do ${left === 1 ? 'is' : 'are'} done`;

// The ZIP of every expanded entry of `store`, in the order given, and the
// report, made off the page's thread in a worker of `makeZipWorker()`. The
// files (and the report's lines) go to the worker a slice at a time
// (`timing` as slicedLoop's): handing tens of thousands over in one
// message would hold the page's thread. `told(text)` says how it goes,
// `finished(text)` once, at its end, unless `stop()` came first.
function zipOf(store, total, { makeZipWorker, timing, told, finished }) {
  const all = store.entries();
  const done = [];
  const lines = [];
  const worker = makeZipWorker();
  let over = false;
  const feed = inBatches({
    count: all.length,
    take(i) {
      const entry = all[i];
      lines.push(reportLine(store.reportRow(entry)));
      if (entry.state !== 'expanded') return undefined;
      done.push(entry);
      return { name: entry.outName, data: entry.output };
    },
    send(files, last) {
      if (last) files.push({ name: reportName, data: new TextEncoder().encode(reportOf(lines)).buffer });
      worker.postMessage({ files, end: last });
    },
    ...timing,
  });
  const stop = () => {
    over = true;
    feed.stop();
    worker.terminate();
  };
  const finish = (text) => {
    stop();
    finished(text);
  };
  worker.onmessage = (event) => {
    const message = event.data;
    if (over) return;
    if (message.kind === 'progress') {
      told(`Making the ZIP: ${number(Math.min(message.done, total))} of ${count(total, 'file')}…`);
    } else if (message.kind === 'failed') {
      finish(/memory|allocation|RangeError/i.test(message.message) ? tooLarge
        : `The ZIP could not be made: ${message.message}`);
    } else {
      const folder = store.folder();
      download(message.zip, folder ? zipName(folder) : 'smfexpand-expanded.zip');
      store.markSaved(done);
      finish(`The ZIP of ${count(done.length, 'file')} is ready (${formatSize(message.zip.size)}).`);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    if (!over) finish(tooLarge);
  };
  return { stop };
}

// `elements`: downloadAll, saveFolder, report, status. `makeZipWorker()`
// makes the ZIP's worker; `pickFolder()`, where the browser can write into
// a folder, asks the user for one (showDirectoryPicker's promise).
// `timing`: how the ZIP's files are handed over a slice at a time (as
// slicedLoop takes it; the unit tests script it).
export function collect(store, { downloadAll, saveFolder, report, status },
  { makeZipWorker, pickFolder, timing = {} }) {
  let zipping = null;      // the ZIP being made (zipOf)
  let zipWanted = false;   // "Download all" was pressed during a run
  let saving = false;      // from the moment the folder is asked for
  let saveWanted = null;   // the folder chosen for "Save all" during a run

  function render(figures = store.figures()) {
    const expanded = figures.expanded > 0;
    setDisabled(downloadAll, !expanded || zipping !== null || zipWanted, status);
    setDisabled(saveFolder, !expanded || saving || saveWanted !== null, status);
    setDisabled(report, figures.files === 0, status);
  }

  const reportText = () => reportCsv(store.reportRows());

  // "Download all" (zipOf).
  function makeZip() {
    zipWanted = false;
    const total = store.figures().expanded;
    status.textContent = `Making the ZIP of ${count(total, 'file')}…`;
    const zip = zipOf(store, total, {
      makeZipWorker, timing,
      told: (text) => {
        if (zipping === zip) status.textContent = text;
      },
      finished: (text) => {
        if (zipping !== zip) return;  // cleared meanwhile
        zipping = null;
        status.textContent = text;
        render();
      },
    });
    zipping = zip;
    render();
  }

  // "Save all into a folder": asks before replacing files of the same
  // names, and says which file could not be written and how many were.
  async function saveInto(directory) {
    saveWanted = null;
    saving = true;
    render();
    const done = store.expanded();
    const files = done.map((entry) => ({ name: savedName(entry.outName), data: entry.output }));
    try {
      const there = await existingNames(directory, files);
      if (there.length && !window.confirm(`${count(there.length, 'file')} of the same ${there.length === 1 ? 'name is' : 'names are'} already in “${namedInWords(directory.name)}”, ${namedInWords(there[0])} among them. Replace ${there.length === 1 ? 'it' : 'them'}?`)) {
        status.textContent = 'Nothing was saved: the files there were kept.';
        return;
      }
      status.textContent = `Saving ${count(files.length, 'file')}…`;
      let shown = 0;
      const { saved, failed } = await writeInto(directory, files, (i, n) => {
        store.markSaved([done[i]]);
        if (performance.now() - shown > 100) {
          status.textContent = `Saving: ${number(n)} of ${count(files.length, 'file')} saved…`;
          shown = performance.now();
        }
      });
      const renamed = done.map((entry, i) => [entry.outName, files[i].name]).filter(([given, written]) => given !== written);
      status.textContent = savedWords(saved, files.length, failed, directory.name, renamed);
    } finally {
      saving = false;
      render();
    }
  }

  downloadAll.addEventListener('click', () => {
    if (store.busy()) {
      zipWanted = true;
      status.textContent = `The ZIP will be made when the ${stillToDo(store.left())}.`;
      render();
      return;
    }
    makeZip();
  });

  if (pickFolder) {
    saveFolder.hidden = false;
    saveFolder.addEventListener('click', async () => {
      // One save at a time, from the moment the folder is asked for.
      saving = true;
      render();
      let directory;
      try {
        directory = await pickFolder();
      } catch (error) {
        saving = false;  // the user chose none
        render();
        return;
      }
      saving = false;
      if (store.busy()) {
        saveWanted = directory;
        status.textContent = `The files will be saved when the ${stillToDo(store.left())}.`;
        render();
        return;
      }
      await saveInto(directory);
    });
  }

  report.addEventListener('click', () => {
    download(new Blob([reportText()], { type: 'text/csv' }), reportName);
  });

  store.events.addEventListener('change', ({ detail: { figures } }) => render(figures));

  // What was asked for during the run is done once it is over.
  store.events.addEventListener('ended', () => {
    if (zipWanted) makeZip();
    if (saveWanted) saveInto(saveWanted);
  });

  // A ZIP being made goes with the results.
  store.events.addEventListener('cleared', () => {
    zipping?.stop();
    zipping = null;
    zipWanted = false;
    saveWanted = null;
    status.textContent = '';
  });

  // Leaving or reloading the page while results are not saved, or files
  // are still being copied, asks first.
  window.addEventListener('beforeunload', (event) => {
    if (store.leaveAsks()) {
      event.preventDefault();
      event.returnValue = '';
    }
  });
}
