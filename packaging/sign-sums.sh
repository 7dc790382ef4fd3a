#!/usr/bin/env bash
# Signs a release's SHA256SUMS with minisign, for release.sh:
#   packaging/sign-sums.sh check              before the builds: is the key usable?
#   packaging/sign-sums.sh public-key DIST    DIST/smfexpand.pub, before SHA256SUMS
#   packaging/sign-sums.sh sign DIST VERSION  DIST/SHA256SUMS.minisig, checked
# The key comes from the environment:
#   SMFEXPAND_MINISIGN_KEY=FILE  the secret key (minisign -G); none: no signature
#   SMFEXPAND_MINISIGN_PUB=FILE  its public key; without it, it is made from the
#                                secret key (minisign -R)
# A password-protected key needs its public key given alongside (making it
# would ask for the password once more) and a terminal: minisign asks for
# the password there when it signs, at the end of the release. A key
# without a password (minisign -G -W), as CI's, signs unattended: keep such
# a key where only the release's builder can read it. No key may be in the
# repository: a secret key that git tracks, or one among the committed
# files, stops the release.
#
# The signature is deterministic (Ed25519, and the trusted comment names
# the version alone, not the time), so that two releases of one commit
# signed with one key give the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
key=${SMFEXPAND_MINISIGN_KEY:-}
pub=${SMFEXPAND_MINISIGN_PUB:-}
fail() { echo "sign-sums: $*" >&2; exit 1; }

# A secret key's second line, in base64: "Ed", then the key derivation
# ("Sc", scrypt, for a password; two zero bytes for none), then "B2".
protected_mark=RWRTY0Iy
unprotected_mark=RWQAAEIy

key_kind() {
  local line
  line=$(sed -n 2p "$key" 2>/dev/null) || true
  case $line in
    "$protected_mark"*) echo protected ;;
    "$unprotected_mark"*) echo unprotected ;;
    *) fail "SMFEXPAND_MINISIGN_KEY=$key is not a minisign secret key" ;;
  esac
}

# The key ID that a public key file names ("minisign public key ID").
key_id() {
  sed -n '1s/^untrusted comment: minisign public key \([0-9A-F]*\)$/\1/p' "$1"
}

check() {
  if [ -z "$key" ]; then
    echo "no signing key (SMFEXPAND_MINISIGN_KEY is not set): the release will have no signature"
    return
  fi
  [ -f "$key" ] && [ -r "$key" ] || fail "SMFEXPAND_MINISIGN_KEY=$key: no such readable file"
  command -v minisign >/dev/null || fail "minisign is not installed (Debian: apt-get install minisign)"
  local kind tracked
  kind=$(key_kind)
  if git -C "$(dirname "$key")" ls-files --error-unmatch -- "$(basename "$key")" >/dev/null 2>&1; then
    fail "SMFEXPAND_MINISIGN_KEY=$key is tracked by git: a secret key is never in a repository"
  fi
  tracked=$(git -C "$root" grep -l -E "^($protected_mark|$unprotected_mark)" HEAD -- || true)
  [ -z "$tracked" ] || fail "the commit holds a minisign secret key: $tracked"
  if [ -n "$pub" ]; then
    [ -n "$(key_id "$pub")" ] || fail "SMFEXPAND_MINISIGN_PUB=$pub is not a minisign public key"
  fi
  if [ "$kind" = protected ]; then
    [ -n "$pub" ] || fail "the key $key has a password: give its public key too (SMFEXPAND_MINISIGN_PUB=FILE)"
    [ -t 0 ] || fail "the key $key has a password, which minisign asks for on a terminal: run release.sh from one"
    echo "signing key $key (password-protected; public key $(key_id "$pub")): minisign will ask for the password when it signs, at the end"
  else
    local made
    mkdir -p "$root/build"
    made=$(mktemp -d "$root/build/sign-check.XXXXXX")
    minisign -R -s "$key" -p "$made/key.pub" </dev/null >/dev/null ||
      { rm -rf "$made"; fail "minisign cannot read the key $key"; }
    local id
    id=$(key_id "$made/key.pub")
    rm -rf "$made"
    if [ -n "$pub" ] && [ "$(key_id "$pub")" != "$id" ]; then
      fail "SMFEXPAND_MINISIGN_PUB=$pub ($(key_id "$pub")) is not the public key of $key ($id)"
    fi
    echo "signing key $key (no password; public key $id)"
  fi
}

public_key() {
  local dist=$1
  [ -n "$key" ] || return 0
  rm -f "$dist/smfexpand.pub"
  if [ -n "$pub" ]; then
    cp "$pub" "$dist/smfexpand.pub"
  else
    minisign -R -s "$key" -p "$dist/smfexpand.pub" </dev/null >/dev/null
  fi
  echo "public key: smfexpand.pub ($(key_id "$dist/smfexpand.pub"))"
}

sign() {
  local dist=$1 version=$2
  if [ -z "$key" ]; then
    echo "made no signature: SMFEXPAND_MINISIGN_KEY is not set, so SHA256SUMS is not signed and dist/ has no smfexpand.pub"
    return
  fi
  [ -f "$dist/smfexpand.pub" ] || fail "no $dist/smfexpand.pub (sign-sums.sh public-key first)"
  local command=(minisign -S -s "$key" -m "$dist/SHA256SUMS" -x "$dist/SHA256SUMS.minisig"
    -c "signature of smfexpand $version's SHA256SUMS; its public key: smfexpand.pub"
    -t "smfexpand $version SHA256SUMS")
  # A password is read from the terminal, minisign's question written to
  # standard output, sent here to standard error, which the terminal shows
  # when release.sh takes the output; a key without a password reads nothing.
  if [ "$(key_kind)" = protected ]; then
    "${command[@]}" >&2
  else
    "${command[@]}" </dev/null >/dev/null
  fi || fail "minisign could not sign $dist/SHA256SUMS"
  minisign -V -q -m "$dist/SHA256SUMS" -x "$dist/SHA256SUMS.minisig" -p "$dist/smfexpand.pub" ||
    fail "the signature does not verify with smfexpand.pub: is it the public key of $key?"
  echo "signed: SHA256SUMS.minisig, which verifies with smfexpand.pub ($(key_id "$dist/smfexpand.pub"))"
}

case ${1:-} in
  check) check ;;
  public-key) [ $# -eq 2 ] || fail "usage: sign-sums.sh public-key DIST"; public_key "$2" ;;
  sign) [ $# -eq 3 ] || fail "usage: sign-sums.sh sign DIST VERSION"; sign "$2" "$3" ;;
  *) fail "usage: sign-sums.sh check | public-key DIST | sign DIST VERSION" ;;
esac
