// The one wrapper around the tool's WebAssembly module (the command line's
// run on two files of its in-memory file system), shared by the page's
// worker and the npm package's expand(): a file's bytes in, the run's code,
// its lines on standard output and, when the code is 0, the copy out.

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
// Each write lands in that room here: the file system's own first write
// into an empty file would put a copy of that write alone in its place,
// and the next write would make the room again.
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
      file.contents.set(buffer.subarray(offset, offset + length), position);
      file.usedBytes = Math.max(file.usedBytes, needed);
      return length;
    },
  });
}

// DEST made into a Blob as the copy runs, for a large result: kept whole in
// the file system, its bytes would be copied into a new buffer there as
// they are written (hundreds of MB of memory touched for the first time),
// then once more into the Blob. Here they go into chunks of `chunkBytes`,
// each made into a Blob of its own (which keeps a copy of the bytes) and
// then used again for a later chunk. The copier goes back only to write a
// track's length at its start, once the track is copied: a write behind
// the end says the chunks before its own are done, and so are those more
// than `open` chunks behind the newest. A write into a chunk made into a
// Blob already (a track longer than that) is kept beside it, and takes
// its place when the whole is made: cutting a Blob is slow in Chromium,
// so this stays rare. A byte DEST never had
// written (the copier went past it) reads as 0, as in a file.
// Making a Blob costs about as much for each byte whatever its size, and
// a little more for each Blob, so the chunks are large (64 MiB did best of
// the sizes tried).
// Returns whole(type), the Blob of all DEST holds.
const MiB = 1024 * 1024;

export function destAsBlob(FS, path, { chunkBytes = 64 * MiB, open = 1 } = {}) {
  FS.writeFile(path, new Uint8Array(0));
  const node = FS.lookupPath(path).node;
  const sealed = [];  // Blobs of DEST's first chunks, chunkBytes each
  const chunks = [];  // the chunks after them, as bytes
  const spare = [];   // chunks' buffers to use again
  const later = [];   // [position, bytes] written into sealed chunks
  let size = 0;       // DEST's size

  const sealOne = () => {
    const chunk = chunks.shift();
    const held = Math.min(chunkBytes, size - sealed.length * chunkBytes);
    sealed.push(new Blob([held === chunkBytes ? chunk : chunk.subarray(0, held)]));
    spare.push(chunk);
  };
  // The chunk at index `at`, the chunks before it made first (all zeros:
  // the copier went past them).
  const chunkAt = (at) => {
    while (sealed.length + chunks.length <= at) {
      chunks.push(spare.length ? spare.pop().fill(0) : new Uint8Array(chunkBytes));
    }
    return chunks[at - sealed.length];
  };
  // Puts `length` bytes of `from` at `position`. A chunk's bytes past
  // DEST's end are zeros until written.
  const put = (from, offset, length, position) => {
    for (let at = position, end = position + length; at < end;) {
      const index = Math.floor(at / chunkBytes);
      const start = index * chunkBytes;
      const n = Math.min(end, start + chunkBytes) - at;
      const bytes = from.subarray(offset + at - position, offset + at - position + n);
      if (index < sealed.length) later.push([at, bytes.slice()]);
      else chunkAt(index).set(bytes, at - start);
      at += n;
    }
  };
  node.stream_ops = Object.assign({}, node.stream_ops, {
    write(stream, buffer, offset, length, position) {
      if (length === 0) return 0;
      if (position < size) {
        const index = Math.floor(position / chunkBytes);
        while (sealed.length < index && chunks.length) sealOne();
      }
      put(buffer, offset, length, position);
      size = Math.max(size, position + length);
      node.usedBytes = size;
      while (chunks.length > open + 1) sealOne();
      return length;
    },
  });
  return (type) => {
    while (chunks.length) sealOne();
    // DEST as pieces, [position, end, Blob or bytes]; each later write
    // cuts the pieces it lands on.
    let pieces = sealed.map((blob, i) => [i * chunkBytes, i * chunkBytes + blob.size, blob]);
    for (const [at, bytes] of later) {
      const end = at + bytes.length;
      pieces = pieces.flatMap(([from, to, part]) => {
        if (to <= at || from >= end) return [[from, to, part]];
        const cut = [];
        if (from < at) cut.push([from, at, part.slice(0, at - from)]);
        if (from <= at) cut.push([at, end, bytes]);
        if (to > end) cut.push([end, to, part.slice(end - from)]);
        return cut;
      });
    }
    return new Blob(pieces.map(([, , part]) => part), { type });
  };
}

// SOURCE as the parts it was read in (reading.js), which the copier reads
// in turn: joined, they would be copied once more.
function sourceOfParts(FS, path, parts) {
  FS.writeFile(path, new Uint8Array(0));
  const node = FS.lookupPath(path).node;
  const starts = [];
  let total = 0;
  for (const part of parts) {
    starts.push(total);
    total += part.byteLength;
  }
  node.usedBytes = total;
  let last = 0;  // the part the last read ended in: reads go forward
  node.stream_ops = Object.assign({}, node.stream_ops, {
    read(stream, buffer, offset, length, position) {
      const end = Math.min(position + length, total);
      if (position >= end) return 0;
      if (position < starts[last]) last = 0;
      while (position >= starts[last] + parts[last].byteLength) last += 1;
      for (let at = position, i = last; at < end; i += 1) {
        const from = at - starts[i];
        const n = Math.min(parts[i].byteLength - from, end - at);
        buffer.set(parts[i].subarray(from, from + n), offset + at - position);
        at += n;
        last = i;
      }
      return end - position;
    },
  });
}

// `createTool` is emscripten's factory of the tool's module. One instance
// serves run after run: a run leaves nothing behind (both files are closed
// and flushed, and removed here after), so the next run starts as the first
// did. An instance whose run threw (for want of memory, say) is dropped,
// and the next run gets a new one. A run is synchronous once the instance
// exists, so runs asked for at once never overlap.
//
// The returned run(bytes, { onRead, take }) gives { code, lines, output,
// size }, `size` being the file's bytes. It takes the file as a Uint8Array
// or an ArrayBuffer, or an array of them, its parts in order (see
// reading.js), which the file system may keep for the run (they are only
// read); onRead(done, total), if given, hears how far the copier has read;
// take(view) makes the output of the copy's bytes, a view into the file
// system's DEST (by default, a copy of them): DEST is dropped as the run
// ends, and the view's buffer, made for this run, is no later run's;
// or, with `blob` (its type), the output is a Blob made as the copy runs
// (see destAsBlob, which `chunks` is given to).
export function copierOf(createTool) {
  let tool = null;
  let lines = [];

  function instance() {
    if (!tool) {
      tool = createTool({
        print: (line) => lines.push(line),
        printErr: (line) => lines.push(line),
      }).then((made) => {
        made.FS.mkdir('/work');
        return made;
      });
      tool.catch(() => { tool = null; });
    }
    return tool;
  }

  async function run(bytes, { onRead = null, take = (view) => view.slice(), blob = null,
                              chunks = {} } = {}) {
    const made = await instance();
    const pending = tool;
    try {
      const { FS, ccall } = made;
      lines = [];
      const view = (part) => (part instanceof Uint8Array ? part : new Uint8Array(part));
      const parts = Array.isArray(bytes) ? bytes.map(view) : [view(bytes)];
      if (parts.length === 1) FS.writeFile(SOURCE, parts[0], { canOwn: true });
      else sourceOfParts(FS, SOURCE, parts);
      const size = parts.reduce((sum, part) => sum + part.byteLength, 0);
      const whole = blob === null ? null : destAsBlob(FS, DEST, chunks);
      if (!whole) roomForDest(FS, DEST, size);
      if (onRead) watchReads(FS, SOURCE, onRead);
      const code = ccall('smfexpand_run', 'number', ['string', 'string'],
                         [SOURCE, DEST]);
      let output = null;
      if (code === 0 && whole) {
        output = whole(blob);
      } else if (code === 0) {
        const node = FS.lookupPath(DEST).node;
        output = take(node.contents ? node.contents.subarray(0, node.usedBytes)
                                    : new Uint8Array(0));
      }
      for (const path of [SOURCE, DEST]) {
        if (FS.analyzePath(path).exists) FS.unlink(path);
      }
      return { code, lines, output, size };
    } catch (error) {
      if (tool === pending) tool = null;
      throw error;
    }
  }
  // Makes the instance now, before the first run (while its file is read,
  // say); one that fails is made again by the run.
  run.prepare = () => Promise.resolve().then(instance).then(() => true, () => false);
  return run;
}
