// A file's bytes, read as parts. One read of a large file waits on a single
// stream from the browser's own process; slices of it read at once take
// less time, in Chromium and Firefox alike. The parts
// are kept as they are (the copier reads from them in turn, see
// copier.js): joining them would copy the file once more.
const MiB = 1024 * 1024;

// `most` slices at most, none under `least` bytes: a small file is read
// whole, in one part.
export async function readParts(file, { most = 8, least = 16 * MiB } = {}) {
  const count = Math.max(1, Math.min(most, Math.floor(file.size / least)));
  if (count === 1) return [new Uint8Array(await file.arrayBuffer())];
  const size = Math.ceil(file.size / count);
  const parts = await Promise.all(Array.from({ length: count }, (_, i) =>
    file.slice(i * size, Math.min(file.size, (i + 1) * size)).arrayBuffer()));
  // A file that changed while it was read is not taken in pieces of two.
  if (parts.reduce((sum, part) => sum + part.byteLength, 0) !== file.size) changed();
  return parts.map((part) => new Uint8Array(part));
}

// A file's bytes if it holds at most `limit` of them, as the parts its
// stream gave, else null, read on the page's thread without asking its
// size: in Chromium a File's first size is a call to the browser's own
// process (over a thousand files the page's thread would spend more on
// them than on anything else), and so is posting it to a worker. Its
// stream is left as soon as it passes `limit`, unless `past()`, asked
// then, gives the file's size: the whole file is then read (where a stream
// left early reads on to the end all the same, WebKit's, see pool.js).
// A file read on is kept as the parts its stream gave, as readParts' are
// (joining them would take WebKit longer than reading them); a small one is joined into one part, a single buffer to hand over
// that the copier's file system takes as it is.
export async function readUpTo(file, limit, { past = () => null } = {}) {
  const reader = file.stream().getReader();
  const parts = [];
  let total = 0;
  let size = null;  // once past the limit and read on
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.byteLength;
    parts.push(value);
    if (size === null && total > limit) {
      size = past();
      if (size === null) {
        reader.cancel().catch(() => {});
        return null;
      }
    }
    if (size !== null && total > size) break;
  }
  // A file that changed while it was read is not taken in part.
  if (size !== null && total !== size) {
    reader.cancel().catch(() => {});
    changed();
  }
  return size === null ? [joined(parts, total)] : parts;
}

function joined(chunks, total) {
  if (chunks.length === 1) return chunks[0];
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.byteLength;
  }
  return bytes;
}

function changed() {
  throw new DOMException('The file changed while it was read.', 'NotReadableError');
}
