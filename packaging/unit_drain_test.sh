#!/bin/bash
# The server's unit must wait out the longest default drain (5 minutes, in a
# group of nodes) before systemd kills the server, or a stop cuts running
# matches. Usage: unit_drain_test.sh UNIT_FILE
set -eu
unit="$1"
wait=$(sed -n 's/^TimeoutStopSec=\([0-9]*\)$/\1/p' "$unit")
if [ -z "$wait" ]; then
  echo "$unit sets no TimeoutStopSec in seconds" >&2
  exit 1
fi
if [ "$wait" -le 300 ]; then
  echo "$unit stops the server after $wait s, within the 300 s drain" >&2
  exit 1
fi
