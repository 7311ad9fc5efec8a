#!/usr/bin/env bash
# Runs the real tolvan-train on the shipped models: master's data is
# reproducible, a fit starting from a net keeps it exactly, and wrong
# options fail.
set -u
train=$1
models=$2/assets/models
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
  echo "FAIL $*"
  failed=1
}

for kind in world play; do
  for run in a b; do
    "$train" $kind-data --seed 9 --count 60 --random 10 --player master --models "$models" --search-worlds 4 \
      --out "$work/$kind-$run.ttd" 2>/dev/null || fail "$kind-data with master"
  done
  cmp -s "$work/$kind-a.ttd" "$work/$kind-b.ttd" || fail "$kind-data with master differs between runs"
  # The header alone is 12 bytes.
  [[ $(stat -c %s "$work/$kind-a.ttd") -gt 1000 ]] || fail "$kind-data with master wrote no samples"
done

# Played labels: the card the classic opponent chose, reproducible too.
for run in a b; do
  "$train" play-data --seed 9 --count 60 --random 0 --label played --out "$work/played-$run.ttd" 2>/dev/null ||
    fail "play-data with played labels"
done
cmp -s "$work/played-a.ttd" "$work/played-b.ttd" || fail "play-data with played labels differs between runs"
[[ $(stat -c %s "$work/played-a.ttd") -gt 1000 ]] || fail "play-data with played labels wrote no samples"

# No epochs: the written net is the starting net, byte for byte.
"$train" fit --kind world --data "$work/world-a.ttd" --hidden 128,64 --epochs 0 --init "$models/world.bin" \
  --out "$work/same.bin" 2>/dev/null || fail "fit from the shipped world net"
cmp -s "$work/same.bin" "$models/world.bin" || fail "fit with no epochs changed the starting net"

expect_error() {  # expect_error NAME TEXT ARGS...: exit 1 and TEXT on stderr
  local name=$1 text=$2
  shift 2
  local err
  err=$("$train" "$@" 2>&1 >/dev/null)
  [[ $? -eq 1 && "$err" == *"$text"* ]] || fail "$name: stderr '$err'"
}
expect_error "other shape" "another shape" fit --kind world --data "$work/world-a.ttd" --hidden 64,64 \
  --init "$models/world.bin" --out "$work/x.bin"
expect_error "hand data" "classic opponent only" hand-data --seed 1 --count 1 --player master --out "$work/h.ttd"
expect_error "unknown player" "unknown player" world-data --seed 1 --count 1 --player oracle --out "$work/w.ttd"
expect_error "unknown label" "unknown label" play-data --seed 1 --count 1 --label oracle --out "$work/p.ttd"
expect_error "no models" "no usable models" world-data --seed 1 --count 1 --player master --models "$work" \
  --out "$work/w.ttd"

exit $failed
