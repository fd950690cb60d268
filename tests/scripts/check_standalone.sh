#!/usr/bin/env bash
# The standalone application starts on the test display and is still running after a few seconds.
set -euo pipefail
app=$1
if [ -z "${DISPLAY:-}" ]; then
  echo "no DISPLAY: run the tests through scripts/test.sh, which starts Xvfb" >&2
  exit 1
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" "$app" >"$home/out.log" 2>&1 &
pid=$!
sleep 4
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" || true
  echo "standalone exited early:" >&2
  cat "$home/out.log" >&2
  exit 1
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "standalone ran for 4 s"
