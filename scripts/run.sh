#!/usr/bin/env bash
# Builds the Release product, installs the VST3 into ~/.vst3 and the LV2 into ~/.lv2,
# and starts the standalone application.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUSK_COPY_PLUGINS=ON \
      -DLUSK_BUILD_TESTS=OFF -DLUSK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"

echo "Installed: ~/.vst3/LUSK EQ Rovedi.vst3, ~/.lv2/LUSK EQ Rovedi.lv2"
# Without a display the application says so and exits; the plug-ins above are installed either way.
echo "Renderer:  $build/lusk-eq-render --help"
exec "$build/LuskEqRovedi_artefacts/Release/Standalone/LUSK EQ Rovedi"
