// "Download all", off the page's thread: each file's CRC is taken here,
// and the ZIP is a Blob of the headers and the files' own data.
import { crc32, zipParts } from './zip.js';

self.onmessage = async (event) => {
  const { files } = event.data;
  try {
    const entries = [];
    for (let i = 0; i < files.length; i++) {
      const { name, data } = files[i];
      const bytes = new Uint8Array(data instanceof Blob ? await data.arrayBuffer() : data);
      entries.push({ name, size: bytes.length, crc: crc32(bytes), data: data instanceof Blob ? data : bytes });
      self.postMessage({ kind: 'progress', done: i + 1, total: files.length });
    }
    self.postMessage({ kind: 'done', zip: new Blob([...zipParts(entries)], { type: 'application/zip' }) });
  } catch (error) {
    self.postMessage({ kind: 'failed', message: String(error) });
  }
};
