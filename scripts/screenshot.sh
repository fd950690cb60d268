#!/usr/bin/env bash
# Regenerates the README's picture of the editor with lusk-eq-snapshot (off screen, software
# rendering): the "Vocal - Male Lead" preset over a few seconds of pink-ish noise.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# The noise below is written by a few lines of Python.
if ! command -v python3 >/dev/null; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends python3 >/dev/null
fi

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUSK_BUILD_TESTS=OFF -DLUSK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target lusk-eq-snapshot

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Noise that falls with frequency, like music, so the spectrum has a shape.
python3 - "$scratch/noise.wav" <<'PY'
import sys, wave, struct, random
random.seed(7)
frames, rate = 4 * 48000, 48000
b = [0.0] * 7
out = bytearray()
for _ in range(frames):
    w = random.uniform(-1, 1)
    b[0] = 0.99886 * b[0] + w * 0.0555179; b[1] = 0.99332 * b[1] + w * 0.0750759; b[2] = 0.96900 * b[2] + w * 0.1538520
    b[3] = 0.86650 * b[3] + w * 0.3104856; b[4] = 0.55000 * b[4] + w * 0.5329522; b[5] = -0.7616 * b[5] - w * 0.0168980
    pink = (sum(b[:6]) + b[6] + w * 0.5362) * 0.05
    b[6] = w * 0.115926
    s = int(max(-1.0, min(1.0, pink)) * 32767)
    out += struct.pack('<hh', s, s)
with wave.open(sys.argv[1], 'wb') as f:
    f.setnchannels(2); f.setsampwidth(2); f.setframerate(rate); f.writeframes(bytes(out))
PY

mkdir -p docs
"$build/lusk-eq-snapshot" --preset "Vocal - Male Lead" --set selectedBand=83 --audio "$scratch/noise.wav" docs/screenshot.png
