#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them; extra arguments go to Google Benchmark
# (e.g. --benchmark_filter=Processor/ --benchmark_repetitions=5).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUSK_BUILD_TESTS=OFF -DLUSK_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target lusk-eq-bench
# The idle-editor figure needs a window: without a display, a virtual one.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/lusk-eq-bench" "$@"
fi
exec "$build/bench/lusk-eq-bench" "$@"
