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

// Writes the files in order, and stops at the first that cannot be
// written: { saved, failed: { name, error } or null }.
export async function writeInto(directory, files, onSaved = () => {}) {
  let saved = 0;
  for (const { name, data } of files) {
    try {
      const { folder, last } = await folderOf(directory, name, true);
      const handle = await folder.getFileHandle(last, { create: true });
      const writable = await handle.createWritable();
      await writable.write(data);
      await writable.close();
    } catch (error) {
      return { saved, failed: { name, error } };
    }
    saved += 1;
    onSaved(saved);
  }
  return { saved, failed: null };
}
