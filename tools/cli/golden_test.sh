#!/usr/bin/env bash
# Whole matches and the bench signature, compared with what was recorded.
# Any change of how an opponent plays shows here. After a deliberate change,
# record again with: golden_test.sh CLI ROOT --record
set -u
cli=$1
root=$2
record=${3:-}
golden=$root/tools/cli/golden
failed=0

compare() {  # compare FILE ARGS...
  local file=$golden/$1
  shift
  if [[ "$record" == --record ]]; then
    "$cli" "$@" >"$file"
    return
  fi
  if ! diff <("$cli" "$@") "$file" >/dev/null; then
    echo "FAIL tolvan-cli $*: differs from $file"
    failed=1
  fi
}

compare match_seed1_hard_normal_easy.jsonl match --seed 1 --seats hard,normal,easy --log
compare match_seed3_hard_hard_hard.jsonl match --seed 3 --seats hard,hard,hard --log

signature=$("$cli" bench 2>/dev/null | sed -n 's/.*"signature":\([0-9]*\).*/\1/p')
if [[ "$record" == --record ]]; then
  echo "$signature" >"$root/bench/signature.txt"
elif [[ "$signature" != "$(cat "$root/bench/signature.txt")" ]]; then
  echo "FAIL bench signature $signature, recorded $(cat "$root/bench/signature.txt")"
  failed=1
fi

[[ $failed -eq 0 ]] && echo "golden: all cases passed"
exit $failed
