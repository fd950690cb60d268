#!/usr/bin/env bash
# Builds everything and runs every test through CTest, on a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUSK_COPY_PLUGINS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# GUI code writes caches and settings under HOME: keep the user's folders out of it.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" XDG_CACHE_HOME="$scratch/.cache" XDG_DATA_HOME="$scratch/.local/share"
export LIBGL_ALWAYS_SOFTWARE=1

cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$(nproc)"
