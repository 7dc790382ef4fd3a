// The copy of one file at a time, off the page's thread, by the
// WebAssembly module of the tool (createSmfexpand), embedded before this
// script.
import { copiedExtent } from './extent.js';

const SOURCE = '/work/source.mid';
const DEST = '/work/dest.mid';

// Reports how far the copier has read its input, from the file system's
// side: the copier itself knows nothing of it. A report goes at each
// hundredth of the file, but not more often than every 256 KiB (a small
// file's rows would otherwise flood the page), and always at the end.
const reportEvery = 256 * 1024;

function watchReads(FS, path, report) {
  const node = FS.lookupPath(path).node;
  const total = node.usedBytes;
  const ops = node.stream_ops;
  const step = Math.max(total / 100, reportEvery);
  let reported = 0;
  node.stream_ops = Object.assign({}, ops, {
    read(stream, buffer, offset, length, position) {
      const n = ops.read(stream, buffer, offset, length, position);
      const done = position + n;
      if ((done - reported >= step || done === total) && done !== reported) {
        reported = done;
        report(done, total);
      }
      return n;
    },
  });
}

// The in-memory file system grows a file by an eighth at a time once it
// passes 1 MiB, copying it each time: for hundreds of MB, most of the
// copy's time. DEST is made beforehand with room for the largest
// expansion of SOURCE (4 bytes for every 3), and grows by doubling past it.
function roomForDest(FS, path, sourceBytes) {
  FS.writeFile(path, new Uint8Array(0));
  const node = FS.lookupPath(path).node;
  const ops = node.stream_ops;
  const room = Math.ceil(sourceBytes / 3) * 4 + 64;
  node.stream_ops = Object.assign({}, ops, {
    write(stream, buffer, offset, length, position, canOwn) {
      const file = stream.node;
      const needed = position + length;
      const capacity = file.contents ? file.contents.length : 0;
      if (needed > capacity) {
        const grown = new Uint8Array(Math.max(needed, room, 2 * capacity));
        if (file.contents) grown.set(file.contents.subarray(0, file.usedBytes));
        file.contents = grown;
      }
      return ops.write(stream, buffer, offset, length, position, canOwn);
    },
  });
}

// One instance of the tool serves file after file: a run leaves nothing
// behind (both files are closed and flushed, and removed here after), so
// the next run starts as the first did. An instance whose run threw (for
// want of memory, say) is dropped, and the next file gets a new one.
// `createTool` is emscripten's factory of the tool's module.
function copier(createTool) {
  let tool = null;
  let lines = [];
  // Files come in faster than they are copied: each waits for the one
  // before it.
  let queue = Promise.resolve();

  async function instance() {
    if (!tool) {
      tool = await createTool({
        print: (line) => lines.push(line),
        printErr: (line) => lines.push(line),
      });
      tool.FS.mkdir('/work');
    }
    return tool;
  }

  // A file comes as the File itself, read here, or, where the browser lets
  // only the page read it (WebKit, for a file of a page opened from disk),
  // as its bytes, handed over by the page; or as the error the page met
  // reading it, answered in its turn.
  // A small file (the page says which) is read and copied in a few
  // milliseconds: its row goes from waiting to done, without the messages of
  // a copy under way, which over a thousand files held up the page's thread.
  async function copy({ file, bytes: given, unread, small }) {
    if (unread) {
      self.postMessage({ kind: 'unread', error: unread, byPage: true });
      return;
    }
    if (!small) self.postMessage({ kind: 'started' });
    let bytes = given;
    try {
      if (!bytes) bytes = await file.arrayBuffer();
    } catch (error) {
      self.postMessage({ kind: 'unread', error: { name: error.name, message: String(error.message) } });
      return;
    }
    try {
      const { FS, ccall } = await instance();
      lines = [];
      FS.writeFile(SOURCE, new Uint8Array(bytes), { canOwn: true });
      roomForDest(FS, DEST, bytes.byteLength);
      if (!small) {
        watchReads(FS, SOURCE, (done, total) =>
          self.postMessage({ kind: 'progress', done, total }));
      }
      const source = new Uint8Array(bytes);
      const code = ccall('smfexpand_run', 'number', ['string', 'string'],
                         [SOURCE, DEST]);
      // A small result goes back as its bytes, handed over without a copy; a
      // larger one as a Blob, made here, which the browser may keep out of
      // the page's memory (and making one of hundreds of MB would hold up
      // the page's own thread). A Blob costs a call to the browser's own
      // process to make and another to receive: over a thousand small files,
      // more than their copies.
      let output = null;
      if (code === 0) {
        const node = FS.lookupPath(DEST).node;
        const copied = node.contents.subarray(0, node.usedBytes);
        output = small ? copied.slice().buffer : new Blob([copied], { type: 'audio/midi' });
      }
      for (const path of [SOURCE, DEST]) {
        if (FS.analyzePath(path).exists) FS.unlink(path);
      }
      const read = code === 0 ? copiedExtent(source) : null;
      self.postMessage({ kind: 'done', code, lines, output, read },
                       output instanceof ArrayBuffer ? [output] : []);
    } catch (error) {
      tool = null;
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
