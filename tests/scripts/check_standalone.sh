#!/usr/bin/env bash
# The standalone application starts on the test display, opens its first-run tour (Escape ends
# it, which leaves the marker behind) and is still running after a few seconds.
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

marker="$home/.config/dazaze/tutorial.seen"
if [ -e "$marker" ]; then
  echo "the tour was marked as seen before anyone saw it" >&2
  exit 1
fi
# A slow (instrumented) build can take a while to show its window; the tour follows it.
window=
for _ in $(seq 40); do
  window=$(xdotool search --name "LUSK EQ Rovedi" 2>/dev/null | head -n 1) || true
  [ -n "$window" ] && break
  sleep 0.5
done
# The tour opens a moment after the window; Escape is sent until it has closed the tour.
for _ in $(seq 40); do
  [ -e "$marker" ] && break
  xdotool mousemove --window "$window" 300 300 2>/dev/null || true
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key Escape 2>/dev/null || true
  sleep 0.5
done
kill "$pid"
wait "$pid" 2>/dev/null || true
if [ "$(cat "$marker" 2>/dev/null)" != "seen" ]; then
  echo "the first start showed no tour that Escape could end (no $marker)" >&2
  exit 1
fi
echo "standalone started; its first-run tour closed on Escape"
