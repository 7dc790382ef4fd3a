// Reads a folder's handle in a worker of its own (see walk-worker.js), or
// on the page's thread where the handle cannot go to a worker.
import { fromFolderHandle, newIntake } from './intake.js';

// `makeWorker()` makes a walk worker (see workers.js).
export function handleReader(makeWorker) {
  return (handle, found) => new Promise((resolve) => {
    let worker = null;
    try {
      worker = makeWorker();
      worker.postMessage({ handle });
    } catch (error) {
      if (worker) worker.terminate();
      resolve(fromFolderHandle(handle, found));
      return;
    }
    const intake = newIntake();
    const end = () => {
      worker.terminate();
      resolve(intake);
    };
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
        resolve(fromFolderHandle(handle, found));
        return;
      }
      intake.failed.push({ path: handle.name, error: { name: 'Error', message: event.message || 'the browser stopped reading this folder.' } });
      end();
    };
    worker.onerror = failed;
    worker.onmessageerror = failed;
  });
}
