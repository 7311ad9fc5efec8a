#!/bin/sh
# Starts the real program to its first frame and lets it quit. It must exit
# with 0 and leave standard error clean: no warning and no stack trace. The
# only line allowed there is the notice that this build has no crash-report
# collector, which a build without one always gives.
#
# A machine without a sound server or device (a build machine) adds the sound
# system's own notices that say so; they are not the game's.
program="$1"
errors="$(mktemp)"
runtime="$(mktemp -d)"
trap 'rm -rf "$errors" "$runtime"' EXIT
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$runtime}"
"$program" --measure-startup 2>"$errors"
status=$?
if grep -v -x -e 'crash reporting unavailable: no crash-report endpoint in this build' \
     -e 'No audio device detected' \
     -e 'PulseAudioService: pa_context_connect() failed' "$errors" | grep -q .; then
  echo "standard error is not clean:" >&2
  cat "$errors" >&2
  exit 1
fi
exit $status
