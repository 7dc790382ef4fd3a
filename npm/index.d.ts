/** What a run of the copier gave: its exit code (0: copied; below 0:
 * refused, as the command line's exit status), and the lines it printed. */
export interface Run {
  code: number;
  lines: string[];
}

/** A run in memory, with the copy's bytes when `code` is 0. */
export interface Expanded extends Run {
  output: Uint8Array | null;
}

/** Copies a Standard MIDI File's bytes with running status expanded, in
 * memory; `output` is null unless `code` is 0. Node.js and browsers. */
export function expand(bytes: Uint8Array): Promise<Expanded>;

/** `smfexpand SOURCE DEST` on two files, as the command line runs it: the
 * same lines and code, and DEST written, kept or refused as it does.
 * Node.js only. */
export function expandFile(source: string, dest: string): Promise<Run>;
