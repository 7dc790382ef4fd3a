// Writes the package managers' manifests of the release into DIST/manifests/:
//   node packaging/manifests.mjs DIST VERSION HOMEPAGE DOWNLOAD_URL PROGRAMS
// from the files release.sh has just made in DIST (the Windows ZIP; their
// SHA-256), the home page, the address where the release's files will be
// (DOWNLOAD_URL, a folder: each file's address is it and the file's own
// name) and the Windows build's programs (PROGRAMS, its programs.txt):
// - winget/: the three files of a winget manifest, schema 1.12.0 (version,
//   installer, defaultLocale): the ZIP, whose programs winget installs as
//   portable commands;
// - scoop/smfexpand.json: a Scoop manifest of the ZIP, with checkver and
//   autoupdate on the download address;
// - homebrew/smfexpand.rb: a formula for a tap, which builds the source
//   tarball with CMake (the release has no macOS program) and tests the
//   programs on the example, as the README's build command does.
// Reproducible: written from the files and settings alone, keys in a fixed
// order. The manifests describe the release's files, as SHA256SUMS does, so
// they are not among the files SHA256SUMS and the SBOM list.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [dist, version, homepage, download, programsFile] = process.argv.slice(2);
if (!programsFile) {
  console.error('usage: node manifests.mjs DIST VERSION HOMEPAGE DOWNLOAD_URL PROGRAMS');
  process.exit(2);
}
const programs = readFileSync(programsFile, 'utf8').split('\n').filter(Boolean);
const folder = `smfexpand-${version}-win64`;
const zip = `${folder}.zip`;
const sha256 = (file) => createHash('sha256').update(readFileSync(join(dist, file))).digest('hex');
export const address = (base, file) => `${base.replace(/\/*$/, '/')}${file}`;

// The README's own words: Windows 10 version 1903 and later (its UTF-8 code
// page), which is build 18362.
const minimumOS = '10.0.18362.0';
const description = 'Expands running status in Standard MIDI Files: every channel event gets its own status byte';
const identifier = 'smfexpand.smfexpand';

// YAML as winget's manifests are written: maps, lists of maps and plain
// strings, each string quoted (JSON's quoting is YAML's double quoting).
function yaml(value, indent = '') {
  if (Array.isArray(value)) {
    return value.map((item) => {
      if (typeof item !== 'object') return `${indent}- ${JSON.stringify(item)}\n`;
      const body = yaml(item, `${indent}  `);
      return `${indent}- ${body.slice(indent.length + 2)}`;
    }).join('');
  }
  return Object.entries(value).map(([key, v]) => {
    if (typeof v === 'object') return `${indent}${key}:\n${yaml(v, `${indent}  `)}`;
    return `${indent}${key}: ${JSON.stringify(v)}\n`;
  }).join('');
}
const wingetFile = (type, schema, fields) =>
  `# yaml-language-server: $schema=https://aka.ms/winget-manifest.${schema}.1.12.0.schema.json\n\n${yaml({
    PackageIdentifier: identifier, PackageVersion: version, ...fields,
    ManifestType: type, ManifestVersion: '1.12.0',
  })}`;

const winget = {
  [`${identifier}.yaml`]: wingetFile('version', 'version', { DefaultLocale: 'en-US' }),
  [`${identifier}.installer.yaml`]: wingetFile('installer', 'installer', {
    MinimumOSVersion: minimumOS,
    InstallerType: 'zip',
    NestedInstallerType: 'portable',
    NestedInstallerFiles: programs.map((p) => ({
      RelativeFilePath: `${folder}\\${p}.exe`, PortableCommandAlias: p,
    })),
    Installers: [{
      Architecture: 'x64', InstallerUrl: address(download, zip), InstallerSha256: sha256(zip).toUpperCase(),
    }],
  }),
  [`${identifier}.locale.en-US.yaml`]: wingetFile('defaultLocale', 'defaultLocale', {
    PackageLocale: 'en-US',
    Publisher: 'The smfexpand developers',
    PackageName: 'smfexpand',
    PackageUrl: homepage,
    License: 'MIT',
    ShortDescription: description,
    Tags: ['midi', 'smf', 'running-status'],
  }),
};

// Scoop: the version in the download address becomes $version for
// autoupdate; checkver reads the newest ZIP's name from the folder of the
// releases' folders, where the download address names one by its version
// (https://host/releases/download/1.0.0/ -> https://host/releases/download/),
// else from the download folder itself.
const template = (text) => text.split(version).join('$version');
const newest = download.replace(new RegExp(`[^/]*${version.replace(/\./g, '\\.')}[^/]*/?$`), '');
const scoop = {
  version,
  description,
  homepage,
  license: 'MIT',
  url: address(download, zip),
  hash: sha256(zip),
  extract_dir: folder,
  bin: programs.map((p) => `${p}.exe`),
  checkver: { url: newest, regex: 'smfexpand-([\\d.]+)-win64\\.zip' },
  autoupdate: { url: template(address(download, zip)), extract_dir: template(folder) },
};

// Homebrew: Ruby's double-quoted strings, as JSON quotes them, with no
// interpolation (no "#{" in any setting).
const rb = (text) => {
  if (text.includes('#')) throw new Error(`a formula's string holds #: ${text}`);
  return JSON.stringify(text);
};
const source = `smfexpand-${version}.tar.gz`;
const tests = programs.includes('smfexpand-batch') ? `
    system bin/"smfexpand-batch", doc/"examples", testpath/"out"
    assert_equal (doc/"examples/scale-expanded.mid").binread, (testpath/"out/examples/scale.mid").binread` : '';
const formula = `# smfexpand ${version} for a Homebrew tap, written by the release
# (packaging/manifests.mjs) from its source tarball.
class Smfexpand < Formula
  desc ${rb('Expand running status in Standard MIDI Files')}
  homepage ${rb(homepage)}
  url ${rb(address(download, source))}
  sha256 ${rb(sha256(source))}
  license "MIT"

  depends_on "cmake" => :build

  def install
    system "cmake", "-S", ".", "-B", "build", "-DBUILD_TESTING=OFF", *std_cmake_args
    system "cmake", "--build", "build"
    system "cmake", "--install", "build"
  end

  test do
    system bin/"smfexpand", doc/"examples/scale.mid", testpath/"scale.mid"
    assert_equal (doc/"examples/scale-expanded.mid").binread, (testpath/"scale.mid").binread${tests}
  end
end
`;

mkdirSync(join(dist, 'manifests', 'winget'), { recursive: true });
mkdirSync(join(dist, 'manifests', 'scoop'), { recursive: true });
mkdirSync(join(dist, 'manifests', 'homebrew'), { recursive: true });
writeFileSync(join(dist, 'manifests', 'homebrew', 'smfexpand.rb'), formula);
for (const [name, text] of Object.entries(winget)) writeFileSync(join(dist, 'manifests', 'winget', name), text);
writeFileSync(join(dist, 'manifests', 'scoop', 'smfexpand.json'), `${JSON.stringify(scoop, null, 2)}\n`);
console.log(`manifests: winget (${Object.keys(winget).length} files), scoop, for ${zip}; homebrew, for ${source}`);
