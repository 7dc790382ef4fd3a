// Writing the results into a folder the user chooses, keeping their
// folders, where the browser has the File System Access API.

async function folderOf(directory, name, create) {
  const parts = name.split('/');
  let folder = directory;
  for (const part of parts.slice(0, -1)) {
    folder = await folder.getDirectoryHandle(part, { create });
  }
  return { folder, last: parts[parts.length - 1] };
}

// The names of `files` that the folder already holds.
export async function existingNames(directory, files) {
  const found = [];
  for (const { name } of files) {
    try {
      const { folder, last } = await folderOf(directory, name, false);
      await folder.getFileHandle(last);
      found.push(name);
    } catch (error) {
      // Not there (NotFoundError), or not a file: nothing to replace.
    }
  }
  return found;
}

// How many files are written at once: one at a time, each file waits on
// the browser's process (in Chromium); several at once overlap those
// waits, and eight keeps the open files few.
export const writtenAtOnce = 8;

// Writes one file, its folders made. A file this made and could not write
// is removed, not left empty (Chromium makes it before it refuses, as for
// a name with no room for its ".crswap").
async function writeOne(directory, name, data) {
  const { folder, last } = await folderOf(directory, name, true);
  let made = false;
  try {
    await folder.getFileHandle(last);
  } catch (error) {
    made = true;
  }
  try {
    const handle = await folder.getFileHandle(last, { create: true });
    const writable = await handle.createWritable();
    await writable.write(data);
    await writable.close();
  } catch (error) {
    if (made) await folder.removeEntry(last).catch(() => {});
    throw error;
  }
}

// Writes the files, `atOnce` at a time; a file that cannot be written is
// counted and the rest go on: { saved, failed: [{ name, error }] }, the
// failures in the order of the files. `onSaved(i, saved)` is told of the
// i-th file once it is written.
export async function writeInto(directory, files, onSaved = () => {}, atOnce = writtenAtOnce) {
  let saved = 0;
  let next = 0;
  const failed = [];
  async function writer() {
    while (next < files.length) {
      const i = next++;
      const { name, data } = files[i];
      try {
        await writeOne(directory, name, data);
      } catch (error) {
        failed.push({ i, name, error });
        continue;
      }
      saved += 1;
      onSaved(i, saved);
    }
  }
  await Promise.all(Array.from({ length: Math.min(atOnce, files.length) }, writer));
  failed.sort((a, b) => a.i - b.i);
  return { saved, failed: failed.map(({ name, error }) => ({ name, error })) };
}
