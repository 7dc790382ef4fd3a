// A folder's handle read off the page's thread. In Chromium each handle
// met in a folder is freed with work on the thread that made it, all at
// once in one garbage collection, long for a large folder. Here that is
// the worker's time, not the page's. The files go to the page in
// batches, each with its path; the paths it is told to skip (those the
// page took before) are left out.
import { fromFolderHandle } from './intake.js';

const batchEvery = 50;  // ms

self.onmessage = async ({ data: { handle, skip = [] } }) => {
  let batch = [];
  let sent = performance.now();
  const send = () => {
    self.postMessage({ kind: 'found', items: batch });
    batch = [];
    sent = performance.now();
  };
  const intake = await fromFolderHandle(handle, (item) => {
    batch.push(item);
    if (performance.now() - sent >= batchEvery) send();
  }, undefined, new Set(skip));
  if (batch.length) send();
  self.postMessage({
    kind: 'done', skipped: intake.skipped, folders: intake.folders,
    failed: intake.failed.map(({ path, error }) => ({ path, error: { name: error.name, message: error.message } })),
  });
};
