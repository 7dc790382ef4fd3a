// The copy of one file at a time, off the page's thread, by the
// WebAssembly module of the tool (createSmfexpand), embedded before this
// script.
import { copierOf } from './copier.js';
import { copiedExtent } from './extent.js';
import { readParts } from './reading.js';

const spareRoom = (view) => view.buffer.byteLength - view.byteLength;

// `createTool` is emscripten's factory of the tool's module, which the
// shared wrapper (copier.js) keeps one instance of, file after file.
function copier(createTool) {
  const run = copierOf(createTool);
  // The tool's module is compiled as the worker starts, while its first
  // file is still being read.
  run.prepare();
  // Files come in faster than they are copied: each waits for the one
  // before it.
  let queue = Promise.resolve();

  // A file comes as the File itself, read here, or, where the browser lets
  // only the page read it (WebKit, for a file of a page opened from disk),
  // as its bytes, handed over by the page; or as the error the page met
  // reading it, answered in its turn.
  // A small file (the page says which) is read and copied in a few
  // milliseconds: its row goes from waiting to done, without the messages of
  // a copy under way, which over a thousand files held up the page's thread.
  // `asBytes`: a large result goes back as its bytes too (see pool.js).
  // Every copy tells the file's size, which the page may not have asked.
  async function copy({ file, bytes: given, unread, small, asBytes = false }) {
    if (unread) {
      self.postMessage({ kind: 'unread', error: unread, byPage: true });
      return;
    }
    if (!small) self.postMessage({ kind: 'started' });
    // A large file is read in slices at once, and kept as those parts. A
    // small one is read whole without asking its size: in Firefox a
    // worker's question waits on the page's thread, which may be busy
    // taking a large folder in.
    let bytes = given;
    try {
      if (!bytes) bytes = small ? await file.arrayBuffer() : await readParts(file);
    } catch (error) {
      self.postMessage({ kind: 'unread', error: { name: error.name, message: String(error.message) } });
      return;
    }
    try {
      const source = Array.isArray(bytes) ? bytes : new Uint8Array(bytes);
      // A small result goes back as its bytes, handed over without a copy; a
      // larger one as a Blob, made here as the copy runs, which the browser
      // may keep out of the page's memory (and making one of hundreds of MB
      // would hold up the page's own thread). A Blob costs a call to the
      // browser's own process to make and another to receive: over a
      // thousand small files, more than their copies.
      // A result going back as its bytes is a copy of them, an ArrayBuffer;
      // a large one, where little of the room made for it is left over (see
      // copier.js), is DEST's own buffer instead, as a view of its bytes,
      // so that so large a copy is not made.
      const bytesBack = small || asBytes;
      const { code, lines, output, size } = await run(source, {
        onRead: small ? null
          : (done, total) => self.postMessage({ kind: 'progress', done, total }),
        take: (copied) => (small || spareRoom(copied) > copied.byteLength / 8
          ? copied.slice().buffer : copied),
        blob: bytesBack ? null : 'audio/midi',
      });
      const read = code === 0 ? copiedExtent(source) : null;
      const handed = output instanceof ArrayBuffer ? [output]
        : output instanceof Uint8Array ? [output.buffer] : [];
      self.postMessage({ kind: 'done', code, lines, output, read, size }, handed);
    } catch (error) {
      self.postMessage({ kind: 'failed', message: String(error) });
    }
  }

  return (message) => {
    queue = queue.then(() => copy(message));
  };
}

// createSmfexpand is the tool's module, embedded before this script.
const copy = copier(createSmfexpand);
self.onmessage = (event) => copy(event.data);
