#!/usr/bin/env bash
# Builds Release and makes the Debian package build/release/lusk-eq-rovedi_<version>_amd64.deb
# (plug-ins in /usr/lib/vst3 and /usr/lib/lv2, programs in /usr/bin, factory presets in
# /usr/share/lusk-eq-rovedi/presets). Install it with: sudo apt install ./build/release/lusk-eq-rovedi_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUSK_BUILD_TESTS=OFF -DLUSK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack >/dev/null)
ls "$build"/lusk-eq-rovedi_*.deb
