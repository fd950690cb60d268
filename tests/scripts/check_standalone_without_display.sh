#!/usr/bin/env bash
# Without a display the standalone application explains itself and exits 1 instead of crashing.
set -uo pipefail
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for display in "" ":97"; do
  HOME="$home" DISPLAY="$display" timeout 20 "$app" >"$home/out.log" 2>&1
  status=$?
  if [ "$status" -ne 1 ] || ! grep -qx "no display: set DISPLAY, or use lusk-eq-render for offline processing" "$home/out.log"; then
    echo "DISPLAY='$display': exit $status, output:" >&2
    cat "$home/out.log" >&2
    exit 1
  fi
done
echo "standalone without a display: message and exit 1"
