#!/usr/bin/env bash
# tolvan-manifest end to end on a small tree: signs with the packager's key,
# refuses a key that is not the build's, checks what it wrote.
#   manifest_test.sh TOLVAN_MANIFEST
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/bin" "$dir/share/tolvan"
echo host >"$dir/bin/tolvan"
echo entry >"$dir/share/tolvan/entry"
fail() { echo "FAILED: $*"; exit 1; }
# Only the keys made here, never one from the environment.
unset TOLVAN_SIGNING_KEY TOLVAN_MANIFEST_PUBLIC_KEY
eval "$("$tool" keygen)"
other=$("$tool" keygen | sed -n 's/^TOLVAN_MANIFEST_PUBLIC_KEY=//p')
manifest=$dir/share/tolvan/manifest.sha256
write() { "$tool" write --root "$dir" --out "$manifest" "$@" "$dir/bin/tolvan" "$dir/share/tolvan/entry" >/dev/null 2>&1; }

TOLVAN_SIGNING_KEY=$TOLVAN_SIGNING_KEY write --public-key "$other" && fail "signed for another build's key"
TOLVAN_SIGNING_KEY=$TOLVAN_SIGNING_KEY write && fail "signed a build without a public key"
write --public-key "$TOLVAN_MANIFEST_PUBLIC_KEY" && fail "an unsigned manifest for a build with a key"
"$tool" write --root "$dir" --out "$manifest" /etc/hostname >/dev/null 2>&1 && fail "listed a file outside the root"

TOLVAN_SIGNING_KEY=$TOLVAN_SIGNING_KEY write --public-key "$TOLVAN_MANIFEST_PUBLIC_KEY" || fail "signing"
[[ $(cut -d' ' -f1 "$manifest.sig") == ed25519 ]] || fail "no signature"
(cd "$dir" && sha256sum --quiet -c share/tolvan/manifest.sha256) || fail "sha256sum disagrees"
[[ $("$tool" check --root "$dir" --manifest "$manifest" --public-key "$TOLVAN_MANIFEST_PUBLIC_KEY") == intact ]] ||
  fail "not intact"
echo changed >"$dir/share/tolvan/entry"
out=$("$tool" check --root "$dir" --manifest "$manifest" --public-key "$TOLVAN_MANIFEST_PUBLIC_KEY") && fail "exit 0 when modified"
[[ "$out" == $'modified\nmodified share/tolvan/entry' ]] || fail "check said: $out"

env -u TOLVAN_SIGNING_KEY "$tool" write --root "$dir" --out "$manifest" "$dir/bin/tolvan" >/dev/null || fail "unsigned"
[[ $(cat "$manifest.sig") == unsigned ]] || fail "not marked unsigned"
echo passed
