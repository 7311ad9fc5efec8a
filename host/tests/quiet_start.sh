#!/bin/sh
# Starts the real program to its first frame and lets it quit. It must exit
# with 0 and leave standard error clean: no warning and no stack trace. The
# only line allowed there is the notice that this build has no crash-report
# collector, which a build without one always gives.
program="$1"
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
"$program" --measure-startup 2>"$errors"
status=$?
if grep -v '^crash reporting unavailable: no crash-report endpoint in this build$' "$errors" | grep -q .; then
  echo "standard error is not clean:" >&2
  cat "$errors" >&2
  exit 1
fi
exit $status
