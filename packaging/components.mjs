// What a program of the release is made of, from its link: the inputs the
// linker took in (a GNU ld link map, -Map, or wasm-ld's --trace), each
// matched to a component of notices/components.json, and the version of
// each component as the build found it. Used by check-notices.mjs and
// sbom.mjs.
import { execFileSync } from 'node:child_process';
import {
  existsSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join, posix } from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..');
export const noticesDir = join(root, 'notices');

// The release's SBOM, and the files of dist/ that speak of the others
// rather than being the release: the SBOM itself, the checksums,
// signatures and public keys, and the package managers' manifests (the
// folder manifests/, each naming the hash of the file it installs).
export const sbomName = (version) => `smfexpand-${version}.cdx.json`;
export const isAboutTheRelease = (name, version) => name === sbomName(version) || name === 'manifests' ||
  /^SHA256SUMS/.test(name) || /\.(sha256|minisig|sig|asc|pub)$/.test(name);

export function loadTable() {
  const table = JSON.parse(readFileSync(join(noticesDir, 'components.json'), 'utf8'));
  const rules = table.inputs.map((rule) => ({
    ...rule,
    pathRe: new RegExp(rule.path),
    memberRe: rule.member ? new RegExp(rule.member) : null,
  }));
  for (const rule of rules) {
    for (const id of rule.components) {
      if (!table.components[id]) throw new Error(`components.json: a rule names no component ${id}`);
    }
  }
  return { components: table.components, rules };
}

// An input as a path the linker read (absolute paths normalised, the
// build tree's own relative) and the archive member, if any.
function input(path, member) {
  return { path: path.startsWith('/') ? posix.normalize(path) : path, member: member ?? null };
}

export const describe = (i) => (i.member ? `${basename(i.path)}(${i.member})` : basename(i.path));

// The inputs that went into the program: the objects linked whole and the
// archive members taken out. Shared libraries (which stay outside the
// program) and archives of which nothing was taken are left out.
export function readLinkInputs(file) {
  const text = readFileSync(file, 'utf8');
  const lines = text.split('\n');
  const inputs = [];
  const isSharedObject = (p) => /\.so(\.[0-9]+)*$/.test(p) || /\.dll(\.a)?$/i.test(p);
  if (/^Archive member included to satisfy reference by file/m.test(text) ||
      /^Linker script and memory map/m.test(text)) {
    // GNU ld's map: the members in its first section (up to the first blank
    // line after them), and the objects among its LOAD lines.
    const start = lines.indexOf('Archive member included to satisfy reference by file (symbol)');
    if (start >= 0) {
      let i = start + 1;
      while (i < lines.length && lines[i] === '') i += 1;
      for (; i < lines.length && lines[i] !== ''; i += 1) {
        const m = /^(\S[^(]*)\(([^)]+)\)/.exec(lines[i]);
        if (m) inputs.push(input(m[1], m[2]));
      }
    }
    for (const line of lines) {
      const m = /^LOAD (.+)$/.exec(line);
      if (!m || !m[1].includes('.')) continue; // "LOAD linker stubs", "LOAD dll stuff"
      const path = m[1];
      if (/\.a$/.test(path) || isSharedObject(path)) continue;
      inputs.push(input(path));
    }
  } else {
    // wasm-ld's --trace: one input a line, a member as ARCHIVE(MEMBER).
    for (const line of lines) {
      if (line.trim() === '') continue;
      const m = /^(.*)\(([^()]+)\)$/.exec(line);
      inputs.push(m ? input(m[1], m[2]) : input(line));
    }
  }
  return inputs;
}

// The shared libraries a program needs (its DT_NEEDED entries), as the
// link found them: the LOAD lines of the link map that name them. They stay
// outside the program; the SBOM names them as what it requires.
export function readNeededLibraries(file, program) {
  if (!existsSync(program) || !readFileSync(program).subarray(0, 4).equals(Buffer.from('\x7fELF', 'latin1'))) {
    return [];
  }
  const needed = [...run('readelf', ['-d', program]).matchAll(/\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g)]
    .map((m) => m[1]);
  const loaded = [...readFileSync(file, 'utf8').matchAll(/^LOAD (\/.+\.so(?:\.[0-9]+)*)$/gm)]
    .map((m) => posix.normalize(m[1]));
  // The compiler's own link (libstdc++.so) names the library file whose
  // soname the program needs: that file, which the system's package holds.
  return needed.map((soname) => {
    const path = loaded.find((p) => basename(p) === soname);
    if (path) return input(path);
    const link = loaded.find((p) => soname.startsWith(`${basename(p)}.`) && existsSync(p));
    if (!link) throw new Error(`${program} needs ${soname}, which ${file} does not load`);
    return input(realpathSync(link));
  });
}

// The components of the inputs, in the table's order, each with the inputs
// it gave; and the inputs that no rule knows.
export function classify(table, inputs) {
  const found = new Map();
  const unknown = [];
  for (const i of inputs) {
    const rule = table.rules.find((r) => r.pathRe.test(i.path) &&
      (!r.memberRe || (i.member !== null && r.memberRe.test(i.member))));
    if (!rule) {
      unknown.push(i);
      continue;
    }
    for (const id of rule.components) {
      if (!found.has(id)) found.set(id, []);
      found.get(id).push(i);
    }
  }
  const order = Object.keys(table.components);
  const components = [...found.entries()]
    .sort(([a], [b]) => order.indexOf(a) - order.indexOf(b))
    .map(([id, from]) => ({ id, ...table.components[id], inputs: from }));
  return { components, unknown };
}

const run = (command, args) => execFileSync(command, args, { encoding: 'utf8' }).trim();

// The Debian package that holds PATH: name, version and architecture.
function debianPackage(path) {
  const tries = [path];
  if (existsSync(path)) tries.push(realpathSync(path));
  // A merged /usr: dpkg may know the file by its name under /lib (libgcc_s
  // and libc's packages do), which is the same file.
  for (const p of [...tries]) {
    const m = /^\/usr(\/(lib|lib64|bin|sbin)\/.*)$/.exec(p);
    if (m) tries.push(m[1]);
  }
  for (const p of tries) {
    let owner;
    try {
      owner = execFileSync('dpkg-query', ['-S', p], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    } catch {
      continue;
    }
    const name = owner.split('\n')[0].split(': ')[0].split(', ')[0];
    const [pkg, version, arch] =
      run('dpkg-query', ['-W', '-f=${Package} ${Version} ${Architecture}', name]).split(' ');
    return { name: pkg, version, arch };
  }
  throw new Error(`no Debian package holds ${path}: the version of what it gives is unknown`);
}

// The upstream version of a Debian version: no epoch, no Debian revision,
// no repacking suffix (2.36-9+deb12u14 → 2.36; 3.1.6~dfsg-5 → 3.1.6).
export function upstreamVersion(debianVersion) {
  return debianVersion.replace(/^[0-9]+:/, '').replace(/-[^-]*$/, '')
    .replace(/[~+](dfsg|ds|repack).*$/, '');
}

// The facts of an emscripten build: its version, and the versions of the
// parts of its system library, from its own tree.
function emscriptenFacts(buildDir) {
  const file = join(buildDir, 'emscripten.json');
  if (!existsSync(file)) throw new Error(`${file} is missing: configure the web build first`);
  const { version, root: emRoot } = JSON.parse(readFileSync(file, 'utf8'));
  const grab = (rel, re) => {
    const m = re.exec(readFileSync(join(emRoot, rel), 'utf8'));
    if (!m) throw new Error(`no version in emscripten's ${rel}`);
    return m[1];
  };
  return {
    emscripten: version,
    'emscripten-musl': grab('system/lib/libc/musl/VERSION', /^([0-9]+(?:\.[0-9]+)*)\s*$/m),
    'emscripten-dlmalloc': grab('system/lib/dlmalloc.c', /\* Version ([0-9]+(?:\.[0-9]+)*)/),
    'emscripten-compiler-rt': grab('system/lib/compiler-rt/readme.txt', /based on release ([0-9]+(?:\.[0-9]+)*)/),
  };
}

// The version of each component (and, for a Debian package's, the package,
// as a purl), as the build in BUILD_DIR found it.
export function resolveVersions(components, buildDir, projectVersion) {
  let emscripten;
  for (const c of components) {
    if (c.version === 'project') {
      c.found = { version: projectVersion };
    } else if (c.version === 'dpkg') {
      const packages = new Map();
      for (const path of new Set(c.inputs.map((i) => i.path))) {
        const p = debianPackage(path);
        packages.set(`${p.name}:${p.arch}`, p);
      }
      const versions = new Set([...packages.values()].map((p) => upstreamVersion(p.version)));
      if (versions.size !== 1) {
        throw new Error(`${c.name} comes from packages of more than one version: ${[...packages.keys()].join(', ')}`);
      }
      c.found = {
        version: [...versions][0],
        purls: [...packages.values()].map((p) =>
          `pkg:deb/debian/${p.name}@${encodeURIComponent(p.version)}?arch=${p.arch}`).sort(),
      };
    } else if (c.version.startsWith('emscripten')) {
      emscripten ??= emscriptenFacts(buildDir);
      c.found = { version: emscripten[c.version] };
    } else {
      throw new Error(`components.json: ${c.id} has an unknown version source ${c.version}`);
    }
    if (!/^[0-9]/.test(c.found.version ?? '')) {
      throw new Error(`no version found for ${c.name}`);
    }
  }
  return components;
}

// The archives whose programs are files a user can unpack and check (the
// page's and the npm package's are WebAssembly inside other files).
export const holdsProgramFiles = (file) => /(-linux\.tar\.gz|\.deb|\.rpm|\.zip|\.whl)$/.test(file);

// The program PROGRAM as the archive FILE holds it, unpacked as a user
// would: a tarball's TOP/PROGRAM, a package's /usr/bin/PROGRAM, a ZIP's
// TOP/PROGRAM.exe, a wheel's scripts/PROGRAM (.exe on Windows).
const tool = (command, args, input) =>
  execFileSync(command, args, { input, maxBuffer: 1 << 28, stdio: ['pipe', 'pipe', 'ignore'] });
function memberOf(members, program, where) {
  const found = members.filter((m) => m === `${where}${program}` || m === `${where}${program}.exe` ||
    new RegExp(`^[^/]+/(?:${where})?${program.replace(/[.+-]/g, '\\$&')}(?:\\.exe)?$`).test(m));
  return found.length === 1 ? found[0] : null;
}
export function programIn(path, program) {
  if (/\.deb$/.test(path)) {
    return tool('tar', ['-xO', `./usr/bin/${program}`], tool('dpkg-deb', ['--fsys-tarfile', path]));
  }
  if (/\.rpm$/.test(path)) {
    return tool('cpio', ['-i', '--quiet', '--to-stdout', `./usr/bin/${program}`], tool('rpm2cpio', [path]));
  }
  if (/\.tar\.gz$/.test(path)) {
    const member = memberOf(tool('tar', ['-tzf', path]).toString().split('\n'), program, '');
    return member && tool('tar', ['-xzOf', path, member]);
  }
  const members = tool('unzip', ['-Z1', path]).toString().split('\n');
  const member = memberOf(members, program, /\.whl$/.test(path) ? 'scripts/' : '');
  return member && tool('unzip', ['-p', path, member]);
}
export function importsOf(bytes, scratchName) {
  if (bytes.subarray(0, 2).toString('latin1') !== 'MZ') return [];
  const dir = mkdtempSync(join(tmpdir(), 'check-sbom-'));
  try {
    const path = join(dir, scratchName);
    writeFileSync(path, bytes);
    const dump = tool('objdump', ['-p', path]).toString();
    return [...dump.matchAll(/^\s*DLL Name: (\S+)$/gm)].map((m) => m[1]);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
