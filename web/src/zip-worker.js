// "Download all", off the page's thread: the files come in batches, each
// file's CRC is taken here, and the ZIP is a Blob of the headers and the
// files' own data (zip.js).
import { zipMaker } from './zip.js';

self.onmessage = zipMaker((message) => self.postMessage(message));
