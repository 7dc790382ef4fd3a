// The copier built for Node.js's own file system (smfexpand-files.cjs),
// made to answer as the C library does where emscripten's does not: a FIFO,
// a socket or a terminal cannot be repositioned. Emscripten takes every
// file it opens for a regular one, reading and writing at a position
// (pread and pwrite, which such a file refuses) and answering every seek;
// here those are read and written in turn, and a seek is refused (ESPIPE),
// as lseek refuses it. The command's refusal of a DEST it cannot
// reposition, and its reading of a SOURCE in one pass, then hold as in the
// native program.
import { fstatSync } from 'node:fs';
import { createRequire } from 'node:module';
import { isatty } from 'node:tty';

const require = createRequire(import.meta.url);
const createFiles = require('./smfexpand-files.cjs');

// WASI's number of ESPIPE, which emscripten's C library uses.
const ESPIPE = 70;

function unseekable(fd) {
  const info = fstatSync(fd);
  return info.isFIFO() || info.isSocket() || isatty(fd);
}

export async function createFilesTool(options) {
  const tool = await createFiles(options);
  const { FS } = tool;
  const { open, llseek } = FS;
  FS.open = function openFile(...args) {
    const stream = open.apply(this, args);
    if (stream.nfd !== undefined && unseekable(stream.nfd)) stream.seekable = false;
    return stream;
  };
  FS.llseek = function seek(stream, ...args) {
    if (stream.nfd !== undefined && !stream.seekable) throw new FS.ErrnoError(ESPIPE);
    return llseek.call(this, stream, ...args);
  };
  return tool;
}
