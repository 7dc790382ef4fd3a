// A ZIP of stored entries (MIDI files shrink little against the time that
// compressing them costs), given as the parts of a Blob: each entry's
// headers, then its data as it was given, never copied. ZIP64 records are
// written where a count, a size or an offset needs them (65,535 entries or
// more; 4 GiB or more), and only there, so that every extractor reads a
// small ZIP.

const table = (() => {
  const made = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    made[n] = c;
  }
  return made;
})();

// The CRC-32 of `bytes`, continued from `crc` for data given in pieces.
export function crc32(bytes, crc = 0) {
  let c = ~crc;
  for (let i = 0; i < bytes.length; i++) c = table[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
}

const most16 = 0xffff;
const most32 = 0xffffffff;
const encoder = new TextEncoder();

// Date and time as MS-DOS writes them, in local time.
function dosTime(date) {
  const year = Math.max(1980, date.getFullYear());
  return {
    time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
    date: ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
  };
}

function writer(length) {
  const bytes = new Uint8Array(length);
  const view = new DataView(bytes.buffer);
  let at = 0;
  return {
    bytes,
    u16(v) { view.setUint16(at, v, true); at += 2; },
    u32(v) { view.setUint32(at, v, true); at += 4; },
    u64(v) { view.setBigUint64(at, BigInt(v), true); at += 8; },
    raw(b) { bytes.set(b, at); at += b.length; },
  };
}

// One entry: { name, size, crc, data }, `data` being what the Blob takes
// (bytes or a Blob). The parts come in order; `modified` dates them all.
export function* zipParts(entries, modified = new Date()) {
  const { time, date } = dosTime(modified);
  const central = [];
  let offset = 0;
  for (const { name, size, crc, data } of entries) {
    const nameBytes = encoder.encode(name);
    const big = size >= most32;
    // Version 4.5 where ZIP64 is needed, 2.0 (folders, UTF-8 names) else.
    const local = writer(30 + nameBytes.length + (big ? 20 : 0));
    local.u32(0x04034b50);
    local.u16(big ? 45 : 20);
    local.u16(0x0800);  // the name is UTF-8
    local.u16(0);  // stored
    local.u16(time);
    local.u16(date);
    local.u32(crc);
    local.u32(big ? most32 : size);
    local.u32(big ? most32 : size);
    local.u16(nameBytes.length);
    local.u16(big ? 20 : 0);
    local.raw(nameBytes);
    if (big) {
      local.u16(0x0001);
      local.u16(16);
      local.u64(size);
      local.u64(size);
    }
    yield local.bytes;
    yield data;
    central.push({ nameBytes, size, crc, offset });
    offset += local.bytes.length + size;
  }

  const directoryStart = offset;
  for (const { nameBytes, size, crc, offset: at } of central) {
    const wide = [size >= most32, size >= most32, at >= most32];
    const extra = wide.filter(Boolean).length * 8;
    const header = writer(46 + nameBytes.length + (extra ? 4 + extra : 0));
    header.u32(0x02014b50);
    header.u16((3 << 8) | (extra ? 45 : 20));  // made by: Unix, this version
    header.u16(extra ? 45 : 20);
    header.u16(0x0800);
    header.u16(0);
    header.u16(time);
    header.u16(date);
    header.u32(crc);
    header.u32(wide[1] ? most32 : size);
    header.u32(wide[0] ? most32 : size);
    header.u16(nameBytes.length);
    header.u16(extra ? 4 + extra : 0);
    header.u16(0);  // no comment
    header.u16(0);  // disk
    header.u16(0);  // internal attributes
    header.u32(0o100644 * 0x10000);  // a plain file, rw-r--r--
    header.u32(wide[2] ? most32 : at);
    header.raw(nameBytes);
    if (extra) {
      header.u16(0x0001);
      header.u16(extra);
      // Uncompressed, then compressed size, then offset: those that overflow.
      if (wide[0]) header.u64(size);
      if (wide[1]) header.u64(size);
      if (wide[2]) header.u64(at);
    }
    yield header.bytes;
    offset += header.bytes.length;
  }

  const count = central.length;
  const directorySize = offset - directoryStart;
  const zip64 = count >= most16 || directorySize >= most32 || directoryStart >= most32;
  if (zip64) {
    const end64 = writer(56 + 20);
    end64.u32(0x06064b50);
    end64.u64(44);  // what follows this field
    end64.u16(45);
    end64.u16(45);
    end64.u32(0);
    end64.u32(0);
    end64.u64(count);
    end64.u64(count);
    end64.u64(directorySize);
    end64.u64(directoryStart);
    // The locator, which says where that record is.
    end64.u32(0x07064b50);
    end64.u32(0);
    end64.u64(offset);
    end64.u32(1);
    yield end64.bytes;
  }
  const end = writer(22);
  end.u32(0x06054b50);
  end.u16(0);
  end.u16(0);
  end.u16(Math.min(count, most16));
  end.u16(Math.min(count, most16));
  end.u32(Math.min(directorySize, most32));
  end.u32(Math.min(directoryStart, most32));
  end.u16(0);
  yield end.bytes;
}

// The ZIP's worker: its files come in batches, `{ files, end }` messages
// (`end` on the last), so that the page never holds its thread to hand over
// tens of thousands at once. Each file's CRC is taken as it comes (a Blob
// is read for it, and stays the ZIP's part as it is); how many are done is
// told at most every `tellEvery` ms, not for each file, which would flood
// the page with messages; at the end the ZIP is posted as a Blob of the
// headers and the files' own data. `post(message)` posts to the page.
export function zipMaker(post, { now = () => performance.now(), tellEvery = 100 } = {}) {
  const entries = [];
  let told = -Infinity;
  let failed = false;
  let work = Promise.resolve();
  const take = async ({ files, end }) => {
    for (const { name, data } of files) {
      const blob = typeof Blob !== 'undefined' && data instanceof Blob;
      const bytes = blob ? new Uint8Array(await data.arrayBuffer())
        : data instanceof Uint8Array ? data : new Uint8Array(data);
      entries.push({ name, size: bytes.length, crc: crc32(bytes), data: blob ? data : bytes });
      if (now() - told >= tellEvery) {
        told = now();
        post({ kind: 'progress', done: entries.length });
      }
    }
    if (end) post({ kind: 'done', zip: new Blob([...zipParts(entries)], { type: 'application/zip' }) });
  };
  return ({ data }) => {
    work = work.then(() => (failed ? null : take(data))).catch((error) => {
      failed = true;
      post({ kind: 'failed', message: String(error) });
    });
    return work;
  };
}
