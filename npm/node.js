// smfexpand's API in Node.js: expand() as everywhere (index.js), and
// expandFile(), the command line's run on two real files, by the copier
// built for Node.js's own file system (files.js).
import { createFilesTool } from './files.js';

export { expand } from './index.js';

// One instance serves run after run, as in copier.js; one whose run threw
// is dropped. A run is synchronous once the instance exists. On Node.js's
// file system the program's standard output and error are the process's
// own: here they are taken into the run's lines instead.
let tool = null;
let printed = [];

function capture(FS) {
  for (const fd of [1, 2]) {
    FS.streams[fd] = {
      fd, flags: 1, position: 0, seekable: false, node: { mode: 0o20000 },
      stream_ops: {
        write(stream, buffer, offset, length) {
          printed.push(Buffer.from(new Uint8Array(buffer.buffer, buffer.byteOffset + offset, length)));
          return length;
        },
      },
    };
  }
}

function instance() {
  if (!tool) {
    tool = createFilesTool({}).then((made) => {
      capture(made.FS);
      return made;
    });
    tool.catch(() => { tool = null; });
  }
  return tool;
}

export async function expandFile(source, dest) {
  if (typeof source !== 'string' || typeof dest !== 'string') {
    throw new TypeError('expandFile(source, dest): both are paths, as strings');
  }
  const made = await instance();
  const pending = tool;
  try {
    printed = [];
    const code = made.ccall('smfexpand_run', 'number', ['string', 'string'],
                            [source, dest]);
    const text = Buffer.concat(printed).toString('utf8');
    const lines = text === '' ? [] : text.replace(/\n$/, '').split('\n');
    return { code, lines };
  } catch (error) {
    if (tool === pending) tool = null;
    throw error;
  }
}
