// What the page takes of what it is given: every MIDI file of a folder, in
// name order, the rest counted as skipped, and a part that cannot be read
// failing alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fromDrop, fromFiles, fromFolderHandle, fromFolderPicker } from '../../src/intake.js';

const file = (name, path) => Object.assign(new File([new Uint8Array([1])], name),
  path ? { webkitRelativePath: path } : {});

// A tree as webkitGetAsEntry gives it, and as getAsFileSystemHandle does.
const tree = ['tree', [['top.kar'], ['notes.txt'], ['._top.kar'], ['b-sub', [['Two.MID']]],
  ['a-sub', [['one.mid'], ['cover.jpg']]], ['locked', null]]];

function asEntry([name, children]) {
  if (children === undefined) {
    return { isFile: true, isDirectory: false, name, file: (done) => done(file(name)) };
  }
  return { isFile: false, isDirectory: true, name, createReader: () => {
    let given = false;
    return { readEntries: (done, failed) => {
      if (children === null) {
        failed(new DOMException('A URI supplied to the API was malformed', 'EncodingError'));
        return;
      }
      done(given ? [] : children.map(asEntry));
      given = true;
    } };
  } };
}

function asHandle([name, children]) {
  if (children === undefined) return { kind: 'file', name, getFile: async () => file(name) };
  return { kind: 'directory', name, async* values() {
    if (children === null) throw new DOMException('Not allowed', 'NotAllowedError');
    for (const child of children) yield asHandle(child);
  } };
}

const expected = {
  items: ['tree/a-sub/one.mid', 'tree/b-sub/Two.MID', 'tree/top.kar'],
  skipped: 3,
  failed: ['tree/locked'],
  folders: ['tree'],
};
const seen = (intake) => ({ items: intake.items.map((item) => item.path), skipped: intake.skipped,
  failed: intake.failed.map((f) => f.path), folders: intake.folders });

function drop(item, alone) {
  return { items: [{ kind: 'file', webkitGetAsEntry: () => asEntry(tree), ...item,
    getAsFile: () => file('tree') }, { kind: 'file', webkitGetAsEntry: () => asEntry([alone]),
    getAsFile: () => file(alone) }] };
}

test('a dropped folder is walked in name order through its entries, MIDI files only', async () => {
  const intake = await fromDrop(drop({}, 'notes.txt'))();
  // A file dropped by itself is taken whatever its name.
  assert.deepEqual(seen(intake), { ...expected, items: [...expected.items, 'notes.txt'] });
});

// A dropped folder whose entries the browser refuses (Chromium, for a page
// opened from disk): its root's first readEntries fails.
const refusedEntry = () => ({ ...asEntry(tree), createReader: () => ({ readEntries: (done, failed) =>
  failed(new DOMException('A URI supplied to the API was malformed', 'EncodingError')) }) });

test('a dropped folder whose entries are refused is walked through its handle, said to hide names', async () => {
  let counted = 0;
  const intake = await fromDrop(drop({ getAsFileSystemHandle: async () => asHandle(tree),
    webkitGetAsEntry: refusedEntry }, 'x.mid'))(() => { counted += 1; });
  assert.deepEqual(seen(intake), { ...expected, items: [...expected.items, 'x.mid'] });
  // Each file taken is counted as it is found, the one dropped alone too.
  assert.equal(counted, 4);
  // The handle's listing leaves out names it thinks unsafe: the folder
  // may hold more than was found.
  assert.equal(intake.hidden, true);
});

test('a dropped folder is walked through its entries, which list every name, even where a handle is given', async () => {
  const intake = await fromDrop(drop({ getAsFileSystemHandle: async () => assert.fail('handle read') },
    'x.mid'))();
  assert.deepEqual(seen(intake), { ...expected, items: [...expected.items, 'x.mid'] });
  assert.equal(intake.hidden, false);
  // Where the entries are refused and there is no handle, the folder is a
  // row that says so.
  const alone = await fromDrop({ items: [{ kind: 'file', webkitGetAsEntry: refusedEntry, getAsFile: () => null }] })();
  assert.deepEqual(seen(alone), { items: [], skipped: 0, failed: ['tree'], folders: ['tree'] });
  assert.equal(alone.hidden, false);
});

test('a chosen folder gives its MIDI files in path order; chosen files are taken as they are', async () => {
  const picked = await fromFolderPicker([file('z.mid', 'f/z.mid'), file('._z.mid', 'f/._z.mid'),
    file('a.MIDI', 'f/s/a.MIDI'), file('readme', 'f/readme')]);
  assert.deepEqual(seen(picked), { items: ['f/s/a.MIDI', 'f/z.mid'], skipped: 2, failed: [], folders: [] });
  assert.deepEqual(seen(fromFiles([file('._odd.txt'), file('b.mid')])).items, ['._odd.txt', 'b.mid']);
  // Chromium's relative path writes a "\\" of the name as "/".
  assert.deepEqual(seen(await fromFolderPicker([file('a\\b.mid', 'f/s/a/b.mid')])).items, ['f/s/a\\b.mid']);
});

test('a chosen folder\'s list is taken a slice at a time, the page\'s thread given back between', async () => {
  // Each file takes a millisecond of a 12 ms slice; the test lets each
  // next slice run.
  let clock = 0;
  const waits = [];
  const timing = { sliceMs: 12, now: () => clock++, later: () => new Promise((next) => waits.push(next)) };
  const files = Array.from({ length: 100 }, (_, i) => file(`t${99 - i}.mid`, `f/t${99 - i}.mid`));
  const found = [];
  const taking = fromFolderPicker(files, (item) => found.push(item.path), undefined, timing);
  const slices = [];
  let intake = null;
  taking.then((taken) => { intake = taken; });
  for (let turns = 0; turns < 200 && !intake; turns++) {
    await new Promise((next) => setImmediate(next));
    if (slices.at(-1) !== 100) slices.push(found.length);
    if (waits.length) waits.shift()();
  }
  assert.ok(intake, 'the list was never all taken');
  assert.ok(slices.length >= 8, `taken in ${slices.length} slices: ${slices}`);
  assert.ok(slices[0] > 0 && slices[0] <= 12, `${slices[0]} files in the first slice`);
  // Each file is told as it is taken, and the whole comes in path order.
  assert.equal(found.length, 100);
  assert.deepEqual(intake.items.map((item) => item.path), files.map((f) => f.webkitRelativePath).sort());
  // Aborted between slices: no more is taken.
  const stop = new AbortController();
  const seenBefore = [];
  const stopped = fromFolderPicker(files, (item) => seenBefore.push(item), stop.signal, timing);
  await new Promise((next) => setImmediate(next));
  stop.abort();
  waits.shift()();
  assert.equal((await stopped).items.length, seenBefore.length);
  assert.ok(seenBefore.length < 100);
});

test('a folder from the folder picker is read a file at a time, each given as it is found', async () => {
  const given = [];
  const intake = await fromFolderHandle(asHandle(tree), (item) => given.push(item.path));
  assert.deepEqual(seen(intake), expected);
  assert.deepEqual(given, expected.items);
});

test('a dropped folder\'s entries are read until the browser gives no more, batch by batch', async () => {
  // Chromium gives a folder's entries 100 at a time.
  const names = Array.from({ length: 250 }, (_, i) => `t${String(i).padStart(3, '0')}.mid`);
  const folder = { isFile: false, isDirectory: true, name: 'many', createReader: () => {
    let at = 0;
    return { readEntries: (done) => {
      const batch = names.slice(at, at + 100).map((name) => asEntry([name]));
      at += 100;
      setTimeout(() => done(batch));
    } };
  } };
  const read = fromDrop({ items: [{ kind: 'file', webkitGetAsEntry: () => folder, getAsFile: () => null }] });
  const intake = await read();
  assert.equal(intake.items.length, 250);
  assert.deepEqual(intake.items.map((item) => item.path), names.map((name) => `many/${name}`));
  assert.equal(read.folder, 'many');
});

test('a dropped folder is walked a slice at a time, the page\'s thread given back between', async () => {
  // Each file comes back at once, as Firefox gives an entry's file; each
  // look at the clock takes a millisecond of a 12 ms slice.
  let clock = 0;
  const found = [];
  const between = [];  // the files found by each time the thread was given back
  const timing = { sliceMs: 12, now: () => clock++, later: async () => { between.push(found.length); } };
  const names = Array.from({ length: 300 }, (_, i) => `t${String(299 - i).padStart(3, '0')}.mid`);
  const folder = { isFile: false, isDirectory: true, name: 'many', createReader: () => {
    let given = false;
    return { readEntries: (done) => {
      done(given ? [] : names.map((name) => asEntry([name])));
      given = true;
    } };
  } };
  const read = fromDrop({ items: [{ kind: 'file', webkitGetAsEntry: () => folder, getAsFile: () => null }] },
    undefined, timing);
  const intake = await read((item) => found.push(item.path));
  assert.deepEqual(intake.items.map((item) => item.path), [...names].sort().map((name) => `many/${name}`));
  assert.equal(found.length, 300);
  // Given back all along the walk, never more than a slice's files apart.
  const walked = between.filter((n) => n > 0);
  assert.ok(walked.length >= 20, `given back ${walked.length} times during the walk: ${between}`);
  const steps = walked.map((n, i) => n - (walked[i - 1] ?? 0));
  assert.ok(Math.max(...steps) <= 12, `up to ${Math.max(...steps)} files between: ${steps}`);
});

test('the ZIP is named after a folder dropped alone, never after one dropped beside files', () => {
  const cases = [
    [drop({}, 'x.mid').items.slice(0, 1), 'tree'],
    [drop({}, 'x.mid').items, null],
    [drop({}, 'x.mid').items.slice(1), null],
    [[...drop({}, 'x.mid').items.slice(0, 1), ...drop({}, 'x.mid').items.slice(0, 1)], null],
  ];
  for (const [items, folder] of cases) {
    assert.equal(fromDrop({ items }).folder, folder, items.map((item) => item.getAsFile().name).join(', '));
  }
});

test('a dropped folder\'s reading stops once its signal is aborted', async () => {
  // A folder of 200 batches of entries, each given a little later.
  let batches = 0;
  const endless = { isFile: false, isDirectory: true, name: 'endless', createReader: () => ({
    readEntries: (done) => {
      batches += 1;
      setTimeout(() => done(batches > 200 ? [] : [asEntry([`t${batches}.txt`])]), 1);
    } }) };
  const stop = new AbortController();
  const read = fromDrop({ items: [{ kind: 'file', webkitGetAsEntry: () => endless, getAsFile: () => null }] });
  const reading = read(() => {}, stop.signal);
  await new Promise((done) => setTimeout(done, 20));
  stop.abort();
  await reading;
  const after = batches;
  await new Promise((done) => setTimeout(done, 20));
  assert.ok(after > 1 && after < 200 && batches === after, `${after} then ${batches} batches`);
  // And a handle's walk too.
  const walked = [];
  const handleStop = new AbortController();
  handleStop.abort();
  const intake = await fromFolderHandle(asHandle(tree), (item) => walked.push(item), handleStop.signal);
  assert.deepEqual([intake.items.length, walked.length], [0, 0]);
});

test('a large folder is sorted with each name read once, not at each comparison', async () => {
  // 2,000 files in a scrambled order, each name a call counted, as a
  // browser's is.
  let reads = 0;
  const named = (name, rest) => Object.defineProperty(rest, 'name', { get: () => { reads += 1; return name; } });
  const names = Array.from({ length: 2000 }, (_, i) => `t${String((i * 769) % 2000).padStart(4, '0')}.mid`);
  const entries = names.map((name) => named(name, { isFile: true, isDirectory: false,
    file: (done) => done(file(name)) }));
  let given = false;
  const folder = named('big', { isFile: false, isDirectory: true, createReader: () => ({
    readEntries: (done) => { done(given ? [] : entries); given = true; } }) });
  const dropped = await fromDrop({ items: [{ kind: 'file', webkitGetAsEntry: () => folder, getAsFile: () => null }] })();
  assert.deepEqual(dropped.items.map((item) => item.path), [...names].sort().map((name) => `big/${name}`));
  assert.ok(reads <= 4 * names.length, `${reads} names read for ${names.length} entries`);
  reads = 0;
  const handles = names.map((name) => named(name, { kind: 'file', getFile: async () => file(name) }));
  const handle = named('big', { kind: 'directory', async* values() { yield* handles; } });
  const read = await fromFolderHandle(handle);
  assert.equal(read.items[0].path, 'big/t0000.mid');
  assert.ok(reads <= 4 * names.length, `${reads} names read for ${names.length} handles`);
});

// A folder of 40 files in a scrambled order with a subfolder among them,
// as entries and as a handle, each file answered a turn later, the files
// being answered counted.
function countedFolder() {
  const watch = { answering: 0, most: 0, asked: [] };
  const later = (path, make) => {
    watch.asked.push(path);
    watch.answering += 1;
    watch.most = Math.max(watch.most, watch.answering);
    return new Promise((done) => setTimeout(() => {
      watch.answering -= 1;
      done(make());
    }));
  };
  const names = Array.from({ length: 40 }, (_, i) => `t${String((i * 17) % 40).padStart(2, '0')}.mid`);
  const children = [...names.map((name) => [name]), ['t20', [['in.mid'], ['z.mid']]]];
  const entry = (path, [name, inside]) => (inside ? { isFile: false, isDirectory: true, name, createReader: () => {
    let given = false;
    return { readEntries: (done) => {
      done(given ? [] : inside.map((child) => entry(`${path}${name}/`, child)));
      given = true;
    } };
  } } : { isFile: true, isDirectory: false, name,
    file: (done) => later(path + name, () => file(name)).then(done) });
  const handle = (path, [name, inside]) => (inside
    ? { kind: 'directory', name, async* values() { for (const child of inside) yield handle(`${path}${name}/`, child); } }
    : { kind: 'file', name, getFile: () => later(path + name, () => file(name)) });
  const order = [...names.filter((name) => name < 't20'), 't20/in.mid', 't20/z.mid',
    ...names.filter((name) => name > 't20')].sort((a, b) => (a.split('/')[0] < b.split('/')[0] ? -1 : 1))
    .map((name) => `f/${name}`);
  return { watch, order, entry: entry('', ['f', children]), handle: handle('', ['f', children]) };
}

test('a folder\'s files are asked for several at once, never more than 16, and taken in path order', async () => {
  const walks = [
    ['entries', (folder) => fromDrop({ items: [{ kind: 'file', webkitGetAsEntry: () => folder.entry,
      getAsFile: () => null }] })()],
    ['a handle', (folder) => fromFolderHandle(folder.handle)],
  ];
  for (const [what, walk] of walks) {
    const folder = countedFolder();
    const intake = await walk(folder);
    assert.deepEqual(intake.items.map((item) => item.path), folder.order, what);
    assert.ok(folder.watch.most > 1 && folder.watch.most <= 16, `${what}: ${folder.watch.most} at once`);
    // Never asked past a subfolder ahead of its own files.
    assert.deepEqual(folder.watch.asked, folder.order, what);
    assert.equal(folder.watch.answering, 0, what);
  }
});

// A folder dropped as Chromium gives one to a served page: its entries
// list every name, its handle leaves some out (here "a?.mid", and the
// folder "CON" with its file), and each file says where it came from.
function bothWays(handleFails = false) {
  const names = [['a', [['x.mid']]], ['a b.mid'], ['a-1.mid'], ['a?.mid'], ['CON', [['in.mid']]], ['notes.txt'],
    ['zz.mid']];
  const hidden = new Set(['a?.mid', 'CON']);
  const made = (name, from) => new File([new Uint8Array([1])], name, { type: `from/${from}` });
  const asked = [];
  const entry = ([name, inside]) => (inside ? { isFile: false, isDirectory: true, name, createReader: () => {
    let given = false;
    return { readEntries: (done) => {
      done(given ? [] : inside.map(entry));
      given = true;
    } };
  } } : { isFile: true, isDirectory: false, name, file: (done) => setTimeout(() => done(made(name, 'entry'))) });
  const handle = ([name, inside]) => (inside ? { kind: 'directory', name, async* values() {
    if (handleFails) throw new DOMException('Not allowed', 'NotAllowedError');
    for (const child of inside) if (!hidden.has(child[0])) yield handle(child);
  } } : { kind: 'file', name, getFile: async () => made(name, 'handle') });
  const readHandle = (given, found, signal) => {
    asked.push(given.name);
    return fromFolderHandle(given, found, signal);
  };
  const transfer = { items: [{ kind: 'file', webkitGetAsEntry: () => entry(['f', names]),
    getAsFileSystemHandle: async () => handle(['f', names]), getAsFile: () => null }] };
  return { transfer, readHandle, asked };
}

test('a folder dropped with its entries and its handle takes from the handle the files it lists, the rest from their entries', async () => {
  const cases = [
    [false, { 'f/CON/in.mid': 'entry', 'f/a/x.mid': 'handle', 'f/a b.mid': 'handle', 'f/a-1.mid': 'handle',
      'f/a?.mid': 'entry', 'f/zz.mid': 'handle' }],
    [true, { 'f/CON/in.mid': 'entry', 'f/a/x.mid': 'entry', 'f/a b.mid': 'entry', 'f/a-1.mid': 'entry',
      'f/a?.mid': 'entry', 'f/zz.mid': 'entry' }],
  ];
  for (const [handleFails, from] of cases) {
    const { transfer, readHandle, asked } = bothWays(handleFails);
    const found = [];
    const intake = await fromDrop(transfer, readHandle)((item) => found.push(item.path));
    // What is taken, in order, and counted, is what the entries list.
    assert.deepEqual(Object.fromEntries(intake.items.map((item) => [item.path, item.file.type.slice(5)])), from);
    assert.deepEqual(intake.items.map((item) => item.path), Object.keys(from));
    assert.deepEqual(found, Object.keys(from));
    assert.deepEqual([intake.skipped, intake.failed, intake.folders, intake.hidden], [1, [], ['f'], false]);
    assert.deepEqual(asked, ['f'], 'the handle read once');
  }
});

test('a folder dropped with its entries and its handle stops being read, by both, once its signal is aborted', async () => {
  const calls = { entry: 0, handle: 0 };
  const names = Array.from({ length: 100 }, (_, i) => `t${String(i).padStart(3, '0')}.mid`);
  let listed = false;
  const folder = { isFile: false, isDirectory: true, name: 'f', createReader: () => ({ readEntries: (done) => {
    done(listed ? [] : names.map((name) => ({ isFile: true, isDirectory: false, name,
      file: (given) => { calls.entry += 1; given(file(name)); } })));
    listed = true;
  } }) };
  const handle = { kind: 'directory', name: 'f', async* values() {
    for (const name of names) yield { kind: 'file', name, getFile: () => new Promise((done) => {
      calls.handle += 1;
      setTimeout(() => done(file(name)), 1);
    }) };
  } };
  const stop = new AbortController();
  const read = fromDrop({ items: [{ kind: 'file', webkitGetAsEntry: () => folder,
    getAsFileSystemHandle: async () => handle, getAsFile: () => null }] });
  const intake = await read(() => stop.abort(), stop.signal);
  const after = { ...calls };
  await new Promise((done) => setTimeout(done, 20));
  assert.deepEqual(calls, after, 'the reading went on');
  assert.ok(intake.items.length < names.length && after.handle < names.length, JSON.stringify(after));
  assert.equal(after.entry, 0, 'a file the handle lists was asked of its entry');
});

// "Read the rest" reads a folder again, past the files taken before: the
// walk leaves their paths out, neither found again nor read.
test('a folder read again leaves out the paths taken before, through its entries, its handle or its list', async () => {
  const skip = new Set(['tree/a-sub/one.mid', 'x.mid']);
  const rest = { ...expected, items: ['tree/b-sub/Two.MID', 'tree/top.kar'] };
  const found = [];
  const entries = await fromDrop(drop({}, 'x.mid'))((item) => found.push(item.path), undefined, skip);
  assert.deepEqual(seen(entries), rest);
  assert.deepEqual(found, rest.items);
  const handles = await fromDrop(drop({ getAsFileSystemHandle: async () => asHandle(tree),
    webkitGetAsEntry: refusedEntry }, 'x.mid'))(undefined, undefined, skip);
  assert.deepEqual(seen(handles), rest);
  assert.deepEqual(seen(await fromFolderHandle(asHandle(tree), undefined, undefined, skip)), rest);
  const picked = await fromFolderPicker([file('z.mid', 'f/z.mid'), file('a.mid', 'f/a.mid')],
    undefined, undefined, {}, new Set(['f/a.mid']));
  assert.deepEqual(seen(picked).items, ['f/z.mid']);
  // The folders a drop holds, by name, before it is read.
  assert.deepEqual(fromDrop(drop({}, 'x.mid')).folders, ['tree']);
});
