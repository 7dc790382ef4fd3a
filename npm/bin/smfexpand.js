#!/usr/bin/env node
// `smfexpand SOURCE DEST`: the command line's own main, compiled to
// WebAssembly for Node.js's file system, on real files (files.js). Its lines
// are written to the process's standard output itself (file descriptor 1),
// as the native program writes them, and its exit status becomes the
// process's (-1, the usage's, is 255).
import { createFilesTool } from '../files.js';

const tool = await createFilesTool({
  // main ends with exit(): the status comes back from callMain.
  quit: (status, toThrow) => { throw toThrow; },
});
process.exitCode = tool.callMain(process.argv.slice(2));
