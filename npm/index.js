// smfexpand's API where there may be no file system (a browser, through a
// bundler): expand() copies a file's bytes in memory, through the same
// wrapper of the WebAssembly copier as the web page's (copier.js).
import createSmfexpand from './smfexpand-memory.cjs';
import { copierOf } from './copier.js';

const run = copierOf(createSmfexpand);

export async function expand(bytes) {
  if (!(bytes instanceof Uint8Array)) {
    throw new TypeError('expand(bytes): bytes is a Uint8Array');
  }
  const { code, lines, output } = await run(bytes);
  return { code, lines, output: code === 0 ? output : null };
}

export async function expandFile() {
  throw new Error('expandFile(source, dest) runs in Node.js only');
}
