#!/usr/bin/env bash
# Runs the real tolvan-cli and compares what it prints.
set -u
cli=$1
failed=0

expect() {  # expect NAME EXPECTED_OUTPUT ARGS...
  local name=$1 want=$2
  shift 2
  local got
  got=$("$cli" "$@" 2>/dev/null)
  if [[ "$got" != "$want" ]]; then
    echo "FAIL $name: got '$got', want '$want'"
    failed=1
  fi
}

expect_usage() {  # expect_usage NAME ARGS...: exit 2 and one line on stderr
  local name=$1
  shift
  local err status
  err=$("$cli" "$@" 2>&1 >/dev/null)
  status=$?
  if [[ $status -ne 2 || $(printf '%s\n' "$err" | wc -l) -ne 1 || "$err" != usage:* ]]; then
    echo "FAIL $name: status $status, stderr '$err'"
    failed=1
  fi
}

seed0='{"hands":[[1,11,24,20,18,23,22],[2,8,5,9,12,21,14],[13,15,7,16,6,19,17]],"widow":[4,10,3]}'
expect "seed 0" "$seed0" deal --seed 0
expect "seed 0 round 0" "$seed0" deal --seed 0 --round 0
expect "seed 2^32" "$seed0" deal --seed 4294967296
expect "seed far above 2^64 keeps low bits" "$seed0" deal --seed 340282366920938463463374607431768211456
expect "negative seed" "$("$cli" deal --seed 4294967295)" deal --seed -1
zeros=$(printf '0%.0s' {1..64})
out=$("$cli" verify-deals --commitment 00 --seed 0 --salt "$zeros" --rounds 2)
if [[ $? -ne 1 || "$out" != '{"commitment":false,'* || $(grep -o '"round"' <<<"$out" | wc -l) -ne 2 ]]; then
  echo "FAIL verify-deals with a wrong commitment: '$out'"
  failed=1
fi
expect_usage "verify-deals short salt" verify-deals --commitment 00 --seed 0 --salt abc
expect "legal default" '[1,5,17]' legal --hand 1,5,17
expect "legal follow" '[5]' legal --hand 1,5,17 --trick 8
expect "legal trumped heart" '[6]' legal --hand 21,6 --trick 8,18 --must-beat
expect "legal void must trump" '[16]' legal --hand 16,12 --trick 6
expect "legal void free" '[16,12]' legal --hand 16,12 --trick 6 --no-must-trump
expect "legal must beat" '[8]' legal --hand 8,5,16 --trick 6 --must-beat

expect_usage "no command"
expect_usage "unknown command" shuffle
expect_usage "missing seed" deal
expect_usage "bad seed" deal --seed x1
expect_usage "negative round" deal --seed 1 --round -2
expect_usage "unknown option" deal --seed 1 --colour red
expect_usage "bad card" legal --hand 1,25
expect_usage "duplicate card" legal --hand 1,1
expect_usage "full trick" legal --hand 1 --trick 2,3,4
expect_usage "empty list item" legal --hand 1,,2

expect "match last line" '{"tolvan":0,"marks":[12,8,6],"rounds":9}' match --seed 1 --seats hard,hard,hard
expect "match seed keeps low bits" "$("$cli" match --seed 1 --seats easy,normal,hard)" \
  match --seed 4294967297 --seats easy,normal,hard
arena=$("$cli" arena --a hard --b easy --deals 3 --json 2>/dev/null)
if [[ "$arena" != '{"deals":3,"a":{"name":"hard","mean":'*',"b":{"name":"easy","mean":'*',"diff":{"mean":'*',"roundsPerSecond":'* ]]; then
  echo "FAIL arena json: '$arena'"
  failed=1
fi

expect_usage "match without seats" match --seed 1
expect_usage "match with two seats" match --seed 1 --seats hard,easy
expect_usage "match with four seats" match --seed 1 --seats hard,easy,easy,easy
expect_usage "match with an empty seat" match --seed 1 --seats hard,,easy
expect_usage "unknown strength" match --seed 1 --seats hard,easy,expert
expect_usage "arena without deals" arena --a hard --b easy
expect_usage "arena with no deals" arena --a hard --b easy --deals 0
expect_usage "arena unknown strength" arena --a hard --b grandmaster --deals 5
expect_usage "bench takes no options" bench --deals 5

# A match record replays to the marks it claims; one with a round's marks
# changed, or one that is not a record, exits 1 with the reason.
record=$(dirname "$0")/tests/finished.tolvan
out=$("$cli" replay "$record")
if [[ $? -ne 0 || $(wc -l <<<"$out") -ne 8 || "$(tail -1 <<<"$out")" != '{"replays":true,"rounds":6,"tolvan":1,"decisionsInPlay":0}' ]]; then
  echo "FAIL replay of a finished match: '$out'"
  failed=1
fi
scratch=$(mktemp -d)
sed '0,/"marks":\[0,4,0\]/s//"marks":[0,2,0]/' "$record" >"$scratch/changed.tolvan"
err=$("$cli" replay "$scratch/changed.tolvan" 2>&1 >/dev/null)
if [[ $? -ne 1 || "$err" != "$scratch/changed.tolvan: the record does not replay: a round does not reach the marks the record claims" ]]; then
  echo "FAIL replay of changed marks: '$err'"
  failed=1
fi
printf '{"v":1}' >"$scratch/save.tolvan"
err=$("$cli" replay "$scratch/save.tolvan" 2>&1 >/dev/null)
if [[ $? -ne 1 || "$err" != "$scratch/save.tolvan: the file is not a Tolvan match record" ]]; then
  echo "FAIL replay of a foreign file: '$err'"
  failed=1
fi
err=$("$cli" replay "$scratch/none.tolvan" 2>&1 >/dev/null)
if [[ $? -ne 1 || "$err" != "$scratch/none.tolvan: the file cannot be read" ]]; then
  echo "FAIL replay of a missing file: '$err'"
  failed=1
fi
rm -r "$scratch"
expect_usage "replay without a file" replay
expect_usage "replay with two files" replay a b

# A models folder that does not load stops an arena with master in it instead
# of measuring the classic seat under master's name.
empty=$(mktemp -d)
err=$(TOLVAN_MODEL_DIR=$empty "$cli" arena --a master --b hard --deals 1 2>&1 >/dev/null)
status=$?
if [[ $status -ne 1 || "$err" != "master's models do not load from $empty" ]]; then
  echo "FAIL arena without models: status $status, stderr '$err'"
  failed=1
fi
rmdir "$empty"

[[ $failed -eq 0 ]] && echo "cli: all cases passed"
exit $failed
