// "Download all", off the page's thread: fflate's streaming Zip, embedded
// before this script, with each entry stored as it is (MIDI files shrink
// little against the time and memory that compressing them costs).
'use strict';

self.onmessage = async (event) => {
  const { files } = event.data;
  try {
    const chunks = [];
    let failure = null;
    const zip = new fflate.Zip((error, chunk) => {
      if (error) failure = error;
      else chunks.push(chunk);
    });
    for (let i = 0; i < files.length; i++) {
      const entry = new fflate.ZipPassThrough(files[i].name);
      zip.add(entry);
      const { data } = files[i];
      entry.push(new Uint8Array(data instanceof Blob ? await data.arrayBuffer() : data), true);
      if (failure) throw failure;
      self.postMessage({ kind: 'progress', done: i + 1, total: files.length });
    }
    zip.end();
    if (failure) throw failure;
    self.postMessage({ kind: 'done', zip: new Blob(chunks, { type: 'application/zip' }) });
  } catch (error) {
    self.postMessage({ kind: 'failed', message: String(error) });
  }
};
