// The page: takes dropped or chosen files, has the worker copy each one with
// the tool, and shows a row per file with its download link or the tool's
// own diagnostics. Nothing here reads or writes MIDI: the tool does.
'use strict';

const workerSource = document.getElementById('worker-source').textContent;
const resultsBody = document.getElementById('results');
const downloadAll = document.getElementById('download-all');
const drop = document.getElementById('drop');
const picker = document.getElementById('files');

const expanded = new Map();  // ZIP entry name -> Blob, for "Download all"
const pending = new Map();   // id -> the file's row, as addRow gives it
let nextId = 0;
let worker = null;

function startWorker() {
  const url = URL.createObjectURL(new Blob([workerSource], { type: 'text/javascript' }));
  worker = new Worker(url);
  worker.onmessage = (event) => onResult(event.data);
  // A worker that dies (for want of memory, say) takes its files with it.
  worker.onerror = (event) => {
    event.preventDefault();
    for (const [id, row] of pending) {
      showFailure(row, 'copy', tooLarge);
      pending.delete(id);
    }
    worker.terminate();
    worker = null;
  };
}

const tooLarge = 'it is too large for the memory this browser gives a page.';

function formatSize(bytes) {
  if (bytes < 1024) return bytes + ' B';
  if (bytes < 1024 * 1024) return (bytes / 1024).toFixed(1) + ' KiB';
  return (bytes / (1024 * 1024)).toFixed(1) + ' MiB';
}

function downloadName(name) {
  return name.replace(/\.(mid|midi|smf)$/i, '') + '-expanded.mid';
}

// Two files of one name (from two folders, say) both go into the ZIP.
function entryName(name) {
  if (!expanded.has(name)) return name;
  const stem = name.replace(/-expanded\.mid$/, '');
  for (let n = 2; ; n++) {
    const candidate = `${stem} (${n})-expanded.mid`;
    if (!expanded.has(candidate)) return candidate;
  }
}

function cell(row, text, className, label) {
  const td = document.createElement('td');
  if (className) td.className = className;
  if (label) td.dataset.label = label;
  td.textContent = text;
  row.appendChild(td);
  return td;
}

// A row of the table and the cells that change as its file is copied.
function addRow(file) {
  const element = document.createElement('tr');
  element.dataset.name = file.name;
  cell(element, file.name, 'name');
  cell(element, formatSize(file.size), 'size before', 'Before');
  const row = {
    element,
    after: cell(element, '', 'size after', 'After'),
    result: cell(element, '', 'result'),
    progress: document.createElement('progress'),
  };
  row.progress.max = 1;
  row.progress.value = 0;
  row.progress.setAttribute('aria-label', 'Copying ' + file.name);
  row.result.appendChild(row.progress);
  resultsBody.appendChild(element);
  return row;
}

// `what` is what the browser could not do with the file: read or copy it.
function showFailure(row, what, reason) {
  row.element.dataset.state = 'failed';
  row.result.textContent = `The browser could not ${what} this file: ${reason}`;
  row.result.className = 'result refused';
}

function onResult(message) {
  const row = pending.get(message.id);
  if (!row) return;
  if (message.kind === 'progress') {
    // An empty file is read whole at once: 0 of 0 bytes is all of it.
    row.progress.value = message.total > 0 ? message.done / message.total : 1;
    return;
  }
  pending.delete(message.id);
  if (message.kind === 'failed') {
    showFailure(row, 'copy', /memory|allocation|RangeError/i.test(message.message)
      ? tooLarge : message.message);
    return;
  }
  row.element.dataset.code = String(message.code);
  if (message.code === 0) {
    const name = downloadName(row.element.dataset.name);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(message.output);
    link.download = name;
    link.textContent = 'Download ' + name;
    row.after.textContent = formatSize(message.output.size);
    row.result.replaceChildren(link);
    row.element.dataset.state = 'expanded';
    expanded.set(entryName(name), message.output);
    downloadAll.disabled = false;
  } else {
    row.element.dataset.state = 'refused';
    row.result.className = 'result refused';
    row.result.textContent = 'Refused with code ' + message.code + ':';
    const pre = document.createElement('pre');
    pre.textContent = message.lines.join('\n');
    row.result.appendChild(pre);
  }
}

async function expand(file) {
  const row = addRow(file);
  let bytes;
  try {
    bytes = await file.arrayBuffer();
  } catch (error) {
    showFailure(row, 'read', tooLarge);
    return;
  }
  if (!worker) startWorker();
  const id = nextId++;
  pending.set(id, row);
  worker.postMessage({ id, bytes }, [bytes]);
}

function expandAll(files) {
  for (const file of files) expand(file);
}

picker.addEventListener('change', () => {
  expandAll(picker.files);
  picker.value = '';
});
drop.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  expandAll(event.dataTransfer.files);
});

downloadAll.addEventListener('click', async () => {
  const entries = {};
  for (const [name, blob] of expanded) {
    entries[name] = new Uint8Array(await blob.arrayBuffer());
  }
  const zip = fflate.zipSync(entries, { level: 6 });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([zip], { type: 'application/zip' }));
  link.download = 'smfexpand-expanded.zip';
  document.body.appendChild(link);
  link.click();
  link.remove();
});
