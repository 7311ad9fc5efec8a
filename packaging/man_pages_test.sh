#!/usr/bin/env bash
# Every option and command a program's usage line names appears in its man
# page, so the pages keep up with the programs.
#   man_pages_test.sh MAN_DIR TOLVAN TOLVAN_CLI TOLVAN_SERVER
set -uo pipefail
man_dir=$1
failed=0
check() {
  local page=$1 usage=$2
  local text
  text=$(sed 's/\\-/-/g' "$man_dir/$page")
  for word in $(grep -oE -- '--[a-z-]+|\| [a-z]+' <<<"$usage" | sed 's/^| //' | sort -u); do
    if ! grep -qF -- "$word" <<<"$text"; then
      echo "$page does not mention $word"
      failed=1
    fi
  done
}
check tolvan.6 "$("$2" --help 2>&1)"
check tolvan-cli.6 "$("$3" 2>&1) | deal"
check tolvan-server.6 "$("$4" --not-an-option 2>&1 | sed 's/ (--not-an-option)//')"
exit $failed
