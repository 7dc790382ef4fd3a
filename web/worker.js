// The copy of one file, off the page's thread. createSmfexpand is the
// WebAssembly module of the tool, embedded before this script. Each file
// gets a fresh instance, so that a file too large for memory cannot leave
// a broken one behind for the next.
'use strict';

const SOURCE = '/work/source.mid';
const DEST = '/work/dest.mid';

// Reports how far the copier has read its input, from the file system's
// side: the copier itself knows nothing of it.
function watchReads(FS, path, report) {
  const node = FS.lookupPath(path).node;
  const total = node.usedBytes;
  const ops = node.stream_ops;
  let reported = 0;
  node.stream_ops = Object.assign({}, ops, {
    read(stream, buffer, offset, length, position) {
      const n = ops.read(stream, buffer, offset, length, position);
      const done = position + n;
      if (done - reported >= total / 100 || done === total) {
        reported = done;
        report(done, total);
      }
      return n;
    },
  });
}

self.onmessage = async (event) => {
  const { bytes } = event.data;
  try {
    const lines = [];
    const tool = await createSmfexpand({
      print: (line) => lines.push(line),
      printErr: (line) => lines.push(line),
    });
    const FS = tool.FS;
    FS.mkdir('/work');
    FS.writeFile(SOURCE, new Uint8Array(bytes), { canOwn: true });
    watchReads(FS, SOURCE, (done, total) =>
      self.postMessage({ kind: 'progress', done, total }));
    const code = tool.ccall('smfexpand_run', 'number', ['string', 'string'],
                            [SOURCE, DEST]);
    // The result goes back as a Blob, made here: copying hundreds of MB
    // into one would hold up the page's own thread.
    let output = null;
    if (code === 0) {
      const node = FS.lookupPath(DEST).node;
      output = new Blob([node.contents.subarray(0, node.usedBytes)],
                        { type: 'audio/midi' });
    }
    self.postMessage({ kind: 'done', code, lines, output });
  } catch (error) {
    self.postMessage({ kind: 'failed', message: String(error) });
  }
};
