// Reads a folder's handle in a worker of its own (see walk-worker.js), or
// on the page's thread where the handle cannot go to a worker.
import { fromFolderHandle, newIntake } from './intake.js';

// `makeWorker()` makes a walk worker (see workers.js). Once `signal` (an
// AbortSignal) is aborted, the worker is stopped and what it found so far
// is given. The paths of `skip` (a Set) are left out.
export function handleReader(makeWorker) {
  return (handle, found, signal = undefined, skip = new Set()) => new Promise((resolve) => {
    let worker = null;
    try {
      worker = makeWorker();
      worker.postMessage({ handle, skip: [...skip] });
    } catch (error) {
      if (worker) worker.terminate();
      resolve(fromFolderHandle(handle, found, signal, skip));
      return;
    }
    const intake = newIntake();
    const end = () => {
      worker.terminate();
      signal?.removeEventListener('abort', end);
      resolve(intake);
    };
    signal?.addEventListener('abort', end);
    worker.onmessage = ({ data }) => {
      if (data.kind === 'found') {
        for (const item of data.items) {
          intake.items.push(item);
          found(item);
        }
        return;
      }
      intake.skipped = data.skipped;
      intake.folders = data.folders;
      intake.failed = data.failed;
      end();
    };
    // A worker that fails before it finds anything leaves the folder to
    // the page; one that fails later ends the folder with a row saying so.
    const failed = (event) => {
      event.preventDefault();
      if (!intake.items.length) {
        worker.terminate();
        signal?.removeEventListener('abort', end);
        resolve(fromFolderHandle(handle, found, signal, skip));
        return;
      }
      intake.failed.push({ path: handle.name, error: { name: 'Error', message: event.message || 'the browser stopped reading this folder.' } });
      end();
    };
    worker.onerror = failed;
    worker.onmessageerror = failed;
  });
}
