#!/usr/bin/env bash
# Checks the npm package as a user gets it:
#   npm/check.sh PACKAGE_DIR NATIVE WRITE_FIXTURES ESBUILD_MODULES WORK
# PACKAGE_DIR is the folder the build fills in (build/web/npm-package),
# NATIVE the native program, WRITE_FIXTURES the release build's program
# that writes the fixtures, ESBUILD_MODULES the node_modules folder that
# holds esbuild (the page's), WORK an empty folder for it all (under
# build/). It packs the folder twice, which must give the same bytes;
# npm pack --dry-run must list exactly the files meant, the command
# executable; the tarball installs with npm install --offline into an
# empty folder, whose API must answer every fixture as NATIVE does
# (check-package.mjs); its types, as TypeScript finds them through the
# package's exports, pass tsc --strict on the README's use of the API;
# and npm publish --dry-run passes, against a registry on a closed port,
# so that nothing is sent. The installed command is
# WORK/install/node_modules/.bin/smfexpand, for the end-to-end suite.
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 PACKAGE_DIR NATIVE WRITE_FIXTURES ESBUILD_MODULES WORK" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../packaging/need.sh"
need tsc:node-typescript
package=$(cd "$1" && pwd)
native=$2
write_fixtures=$3
esbuild=$4
work=$5
fail() { echo "npm/check.sh: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/packs/1" "$work/packs/2" "$work/install" "$work/fixtures"
work=$(cd "$work" && pwd)
version=$(node -p "require('$package/package.json').version")
tgz=smfexpand-$version.tgz

# What the package must hold, and nothing else (check-dist.sh reads it too).
expected=$(cat "$here/files.txt")
listed=$(cd "$package" && npm pack --dry-run --json 2>/dev/null |
  node -e "for (const f of JSON.parse(require('fs').readFileSync(0, 'utf8'))[0].files) console.log(f.path)" | sort)
[ "$listed" = "$expected" ] || fail "npm pack --dry-run lists:
$listed
not:
$expected"
echo "npm pack --dry-run: the $(wc -l <<<"$expected") files meant"

for n in 1 2; do
  (cd "$package" && npm pack --pack-destination "$work/packs/$n" >/dev/null 2>&1)
done
cmp "$work/packs/1/$tgz" "$work/packs/2/$tgz" || fail "two packs of one folder differ"
# The listing is read whole first: grep -q stops at its match, and tar,
# still writing, would end on SIGPIPE, which pipefail makes a failure.
listing=$(tar -tvzf "$work/packs/1/$tgz")
grep -q '^-rwxr-xr-x .* package/bin/smfexpand.js$' <<<"$listing" ||
  fail "the tarball's bin/smfexpand.js is not executable"
echo "$tgz: two packs, the same bytes"

(cd "$work/install" && echo '{"private": true}' >package.json &&
  npm install --offline --no-audit --no-fund "$work/packs/1/$tgz" >/dev/null)
bin=$work/install/node_modules/.bin/smfexpand
[ -x "$bin" ] || fail "the installed package gives no $bin"
[ "$(head -n 1 "$bin")" = '#!/usr/bin/env node' ] || fail "$bin does not start with #!/usr/bin/env node"
out=$("$bin" 2>&1) && fail "the command without arguments exited 0"
[ "$out" = "smfexpand version $version
usage: smfexpand SOURCE DEST" ] || fail "the command's usage: $out"
echo "installed offline: $bin"

"$write_fixtures" "$here/../examples" "$work/fixtures"
node "$here/check-package.mjs" "$work/install" "$native" "$work/fixtures" "$work/scratch" "$esbuild"

# The README's use of the API, typed: what it reads of each result has the
# declared type, and what the declarations forbid stays forbidden (each
# @ts-expect-error must meet an error). The types are found as a user's
# TypeScript finds them, through the "types" condition of exports.
cat >"$work/install/uses-types.mts" <<'TS'
import { expand, expandFile } from 'smfexpand';
import type { Expanded, Run } from 'smfexpand';

const copied: Expanded = await expand(new Uint8Array([0x4d, 0x54]));
const code: number = copied.code;
const lines: string[] = copied.lines;
const output: Uint8Array | null = copied.output;
const ran: Run = await expandFile('in.mid', 'out.mid');
// @ts-expect-error a path is not the file's bytes
await expand('in.mid');
// @ts-expect-error a run on two files keeps its copy in DEST
void ran.output;
// @ts-expect-error the output may be null
void copied.output.length;
export { code, lines, output };
TS
typed=$(cd "$work/install" && timeout 120 tsc --noEmit --strict --target es2022 \
  --module nodenext --moduleResolution nodenext uses-types.mts 2>&1) ||
  fail "tsc on the README's use of the API:
$typed"
echo "tsc --strict: index.d.ts types the README's use of the API"

published=$(cd "$work" && timeout 120 npm publish --dry-run --registry http://127.0.0.1:9/ \
  --fetch-retries=0 "$work/packs/1/$tgz" 2>&1) || fail "npm publish --dry-run: $published"
grep -qx "+ smfexpand@$version" <<<"$published" || fail "npm publish --dry-run: $published"
echo "npm publish --dry-run: + smfexpand@$version"
