// The link readers and the table's matching (components.mjs), on small
// link maps and traces written here:  node --test packaging/
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { classify, loadTable, readLinkInputs, root, upstreamVersion } from './components.mjs';

const scratchRoot = join(root, 'build');
mkdirSync(scratchRoot, { recursive: true });
const scratch = mkdtempSync(join(scratchRoot, 'components-test.'));
after(() => rmSync(scratch, { recursive: true, force: true }));
let n = 0;
const file = (text) => {
  n += 1;
  const path = join(scratch, `link-${n}`);
  writeFileSync(path, text);
  return path;
};
const table = loadTable();
const ids = (inputs) => classify(table, inputs).components.map((c) => c.id);

// A GNU ld map as ld writes it: a long member name puts the reason on the
// next line; the section ends at a blank line, before other sections whose
// lines look alike; LOAD names objects, archives, shared libraries and
// pseudo-inputs.
const gnuMap = `Archive member included to satisfy reference by file (symbol)

/usr/lib/gcc/x86_64-w64-mingw32/12-posix/../../../../x86_64-w64-mingw32/lib/libmingwex.a(lib64_libmingwex_a-gdtoa.o)
                              /usr/x86_64-w64-mingw32/lib/libmingwex.a(lib64_libmingwex_a-dmisc.o) (__gdtoa)
libsmfexpand_cli.a(front_end.cc.obj)
                              CMakeFiles/smfexpand.dir/objects.a(main.cc.obj) (run_smfexpand)
/usr/lib/gcc/x86_64-linux-gnu/12/libgcc.a(_chkstk_ms.o)  main.cc.obj (___chkstk_ms)

Merging program properties

Removed property 0xc0000002 to merge /usr/lib/x86_64-linux-gnu/libc.a(printf.o) (0x3) and x.o (not found)

Linker script and memory map

LOAD /usr/lib/gcc/x86_64-linux-gnu/12/../../../x86_64-linux-gnu/Scrt1.o
LOAD CMakeFiles/smfexpand.dir/main.cc.o
LOAD /usr/lib/gcc/x86_64-linux-gnu/12/../../../x86_64-linux-gnu/libc_nonshared.a
LOAD /lib/x86_64-linux-gnu/libc.so.6
LOAD linker stubs
LOAD dll stuff
`;

test('a GNU ld map gives the members taken and the objects loaded, and nothing else', () => {
  const inputs = readLinkInputs(file(gnuMap));
  assert.deepEqual(inputs, [
    { path: '/usr/x86_64-w64-mingw32/lib/libmingwex.a', member: 'lib64_libmingwex_a-gdtoa.o' },
    { path: 'libsmfexpand_cli.a', member: 'front_end.cc.obj' },
    { path: '/usr/lib/gcc/x86_64-linux-gnu/12/libgcc.a', member: '_chkstk_ms.o' },
    { path: '/usr/lib/x86_64-linux-gnu/Scrt1.o', member: null },
    { path: 'CMakeFiles/smfexpand.dir/main.cc.o', member: null },
  ]);
  assert.deepEqual(ids(inputs), ['smfexpand', 'gcc-runtime', 'glibc-startup', 'mingw-w64']);
});

test('a wasm-ld trace gives each line, members by rule: dlmalloc apart from its glue', () => {
  const inputs = readLinkInputs(file(`CMakeFiles/smfexpand_web.dir/smfexpand_web.cc.o
../smf/libsmf.a(unity_0_cxx.cxx.o)
/cache/sysroot/lib/wasm32-emscripten/libdlmalloc.a(dlmalloc.o)
/cache/sysroot/lib/wasm32-emscripten/libdlmalloc.a(sbrk.o)
/cache/sysroot/lib/wasm32-emscripten/libcompiler_rt.a(stack_ops.o)
`));
  assert.equal(inputs.length, 5);
  assert.deepEqual(inputs[2], { path: '/cache/sysroot/lib/wasm32-emscripten/libdlmalloc.a', member: 'dlmalloc.o' });
  const { components } = classify(table, inputs);
  const of = (id) => components.find((c) => c.id === id).inputs.map((i) => i.member);
  assert.deepEqual(of('dlmalloc'), ['dlmalloc.o']);
  assert.deepEqual(of('emscripten'), ['sbrk.o', 'stack_ops.o']);
  assert.equal(components.find((c) => c.id === 'compiler-rt'), undefined);
});

test('static glibc, musl and an unknown library are told apart', () => {
  const inputs = [
    { path: '/usr/lib/x86_64-linux-gnu/libc.a', member: 'printf.o' },
    { path: '/usr/lib/arm-linux-musleabi/libc.a', member: 'printf.o' },
    { path: '/usr/lib/aarch64-linux-musl/crt1.o', member: null },
    { path: '/opt/other/libz.a', member: 'inflate.o' },
  ];
  const { components, unknown } = classify(table, inputs);
  assert.deepEqual(components.map((c) => [c.id, c.terms]), [['glibc', 'unmet'], ['musl', 'notice']]);
  assert.deepEqual(unknown, [inputs[3]]);
});

test('the upstream version of a Debian package version', () => {
  for (const [debian, upstream] of [
    ['2.36-9+deb12u14', '2.36'], ['12.2.0-14+deb12u1+25.2+b1', '12.2.0'], ['10.0.0-3', '10.0.0'],
    ['3.1.6~dfsg-5', '3.1.6'], ['1:2.3-1', '2.3'], ['1.2.3-1', '1.2.3'], ['12.2.0-14cross1', '12.2.0'],
  ]) {
    assert.equal(upstreamVersion(debian), upstream, debian);
  }
});

test('the shared C++ library a program needs is libstdc++, native and cross; libgcc_s the GCC runtime', () => {
  const inputs = [
    { path: '/usr/lib/x86_64-linux-gnu/libstdc++.so.6.0.30', member: null },
    { path: '/usr/aarch64-linux-gnu/lib/libstdc++.so.6.0.30', member: null },
    { path: '/usr/lib/x86_64-linux-gnu/libgcc_s.so.1', member: null },
  ];
  const { components, unknown } = classify(table, inputs);
  assert.deepEqual(unknown, []);
  assert.deepEqual(components.map((c) => [c.id, c.inputs.length]), [['gcc-runtime', 1], ['libstdc++', 2]]);
});

test('a static link of libgcc alone names no libstdc++; of libstdc++, both apart', () => {
  const gcc = '/usr/lib/gcc/x86_64-w64-mingw32/12-posix';
  const libgcc = [{ path: `${gcc}/libgcc.a`, member: '_chkstk_ms.o' }, { path: `${gcc}/crtbegin.o`, member: null }];
  const libstdcxx = [{ path: `${gcc}/libstdc++.a`, member: 'thread.o' }, { path: `${gcc}/libsupc++.a`, member: 'eh_personality.o' }];
  assert.deepEqual(ids(libgcc), ['gcc-runtime']);
  assert.deepEqual(ids([...libgcc, ...libstdcxx]), ['gcc-runtime', 'libstdc++']);
  assert.equal(classify(table, libstdcxx).components[0].name, 'GNU C++ library (libstdc++)');
});

// check-notices.mjs on a static musl program's link: the archive's notices
// folder, or the web page, must hold musl's notice as notices/ pins it.
test('check-notices refuses a notice whose text is not the pinned one, and a page without it', () => {
  const link = file(`CMakeFiles/smfexpand.dir/main.cc.o
/usr/lib/x86_64-linux-musl/crt1.o
/usr/lib/x86_64-linux-musl/libc.a(printf.o)
`);
  const pinned = readFileSync(join(root, 'notices/musl.txt'), 'utf8');
  const check = (notices) => spawnSync(process.execPath,
    [join(root, 'packaging/check-notices.mjs'), 'test', link, notices],
    { encoding: 'utf8', timeout: 30000, maxBuffer: 1 << 20 });
  const folder = (text) => {
    const dir = mkdtempSync(join(scratch, 'notices-'));
    if (text !== null) writeFileSync(join(dir, 'musl.txt'), text);
    return dir;
  };
  const page = (text) => file(`<!doctype html><footer><pre>${text.replace(/&/g, '&amp;')
    .replace(/</g, '&lt;').replace(/>/g, '&gt;')}</pre></footer>`);
  for (const [what, notices, refused] of [
    ['the pinned text', folder(pinned), null],
    ['another text', folder(pinned.replace('Permission', 'No permission')), 'the pinned text of notices/musl.txt'],
    ['no notice', folder(null), 'notices/musl.txt'],
    ['a page holding it', page(pinned), null],
    ['a page without it', page('Nothing here.'), 'its text of musl.txt'],
  ]) {
    const run = check(notices);
    assert.equal(run.error, undefined, what);
    assert.equal(run.status, refused ? 1 : 0, `${what}: ${run.stderr}`);
    if (refused) assert.match(run.stderr, new RegExp(`lacks ${refused.replace(/[.]/g, '\\.')}`), what);
    else assert.match(run.stdout, /musl \(MIT\): notices\/musl\.txt held/, what);
  }
});
