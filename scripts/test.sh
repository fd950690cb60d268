#!/usr/bin/env bash
# Builds everything and runs every test through CTest on a virtual display, then the same
# tests under AddressSanitizer + UndefinedBehaviorSanitizer, the concurrency tests and the
# validation host under ThreadSanitizer, and each fuzzer for a bounded time.
# LUSK_FUZZ_SECONDS sets the time per fuzzer (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

fuzz_seconds=${LUSK_FUZZ_SECONDS:-60}
jobs=$(nproc)
root=$PWD
timings=()

# Runs a named part and records how long it took.
part() {
  local name=$1; shift
  local start=$SECONDS
  echo "=== $name" >&2
  "$@"
  timings+=("$(printf '%-44s %4d s' "$name" $((SECONDS - start)))")
}

# Warnings in the project's own code fail the build here.
configure() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DLUSK_COPY_PLUGINS=OFF -DLUSK_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
}

# The sources keep the house style (.clang-format); `clang-format -i FILE` mends a file.
check_style() {
  find source tests bench resources \( -name '*.cpp' -o -name '*.h' -o -name '*.inl' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
}

# GUI code writes caches and settings under HOME: keep the user's folders out of it.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" XDG_CACHE_HOME="$scratch/.cache" XDG_DATA_HOME="$scratch/.local/share"
export LIBGL_ALWAYS_SOFTWARE=1
# Editors render in software, except in the test that is about OpenGL (it unsets this).
export ZADUZA_VA_VU=

on_display() {
  xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
}

# JUCE keeps a few singletons alive until exit on purpose, which LeakSanitizer would report.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"

debug=build/test
build_debug() {
  configure "$debug" -DCMAKE_BUILD_TYPE=Debug
  cmake --build "$debug" --parallel "$jobs"
}
test_debug() {
  (cd "$debug" && on_display ctest --output-on-failure --parallel "$jobs")
}

# clang, so that the same instrumented build also links the libFuzzer targets; lld, because
# the default linker takes many minutes over the coverage sections of the plug-in bundles.
asan=build/asan
lld=-fuse-ld=lld
build_asan() {
  CC=clang CXX=clang++ configure "$asan" -DCMAKE_BUILD_TYPE=Debug -DLUSK_BUILD_BENCHMARKS=OFF \
    -DLUSK_SANITIZE=address -DLUSK_BUILD_FUZZERS=ON -DLUSK_VALIDATION_AUTOMATION_BLOCKS=1000 \
    -DCMAKE_EXE_LINKER_FLAGS="$lld" -DCMAKE_SHARED_LINKER_FLAGS="$lld" -DCMAKE_MODULE_LINKER_FLAGS="$lld"
  cmake --build "$asan" --parallel "$jobs"
}
test_asan() {
  (cd "$asan" && on_display ctest --output-on-failure --parallel "$jobs")
}

# Each fuzzer starts from a copy of the seed corpus, so what it learns never dirties the tree.
# Its processor is never destroyed (JUCE's statics may be gone at exit), so JUCE's leak
# detector reports it at exit: those lines are dropped.
fuzz() {
  local target=$1 seeds=$2
  local corpus="$scratch/corpus-$target"
  mkdir -p "$corpus" "$root/build/fuzz-findings"
  cp "$root/tests/fuzz/corpus/$seeds"/* "$corpus/"
  "$asan/tests/fuzz/lusk-$target" -max_total_time="$fuzz_seconds" -max_len=65536 -timeout=10 \
    -artifact_prefix="$root/build/fuzz-findings/$target-" -print_final_stats=1 "$corpus" 2>&1 |
    grep -vE '^(\*\*\* Leaked objects detected|JUCE Assertion failure in juce_(LeakedObjectDetector|Singleton)\.h)' |
    tail -n 40
}

tsan=build/tsan
dsp_concurrency_tests='SpectrumAnalyzer.AProducerAndAConsumerRunTogether:SpectrumAnalyzerRing.*'
dsp_concurrency_tests+=':BandResponseSnapshot.ReadersOnOtherThreadsNeverSeeATornSnapshot:MatchedDesigns.*'
concurrency_tests='StateConcurrency.*:ProcessorTest.EditorOpensAndClosesWhileProcessing:HostThreads.*'
build_tsan() {
  configure "$tsan" -DCMAKE_BUILD_TYPE=Debug -DLUSK_BUILD_BENCHMARKS=OFF -DLUSK_SANITIZE=thread \
    -DLUSK_VALIDATION_AUTOMATION_BLOCKS=500
  cmake --build "$tsan" --parallel "$jobs" --target LuskDspTests LuskTests lusk-validate
}
test_tsan() {
  "$tsan/tests/LuskDspTests" --gtest_filter="$dsp_concurrency_tests"
  on_display "$tsan/tests/LuskTests" --gtest_filter="$concurrency_tests"
  # The VST3 only: JUCE's LV2 hosting code writes the plug-in's control ports on the restoring
  # thread while the audio thread reads them, a race on the host's side that TSan reports. The
  # plug-in's side of an LV2 host's threads is the HostThreads test above.
  (cd "$tsan" && on_display ctest --output-on-failure -R '^validation\.vst3$')
}

part "style"                            check_style
part "debug build"                      build_debug
part "debug tests"                      test_debug
part "asan+ubsan build (clang)"         build_asan
part "asan+ubsan tests"                 test_asan
part "fuzz setStateInformation"         fuzz FuzzState state
part "fuzz presets"                     fuzz FuzzPreset preset
part "tsan build"                       build_tsan
part "tsan concurrency + validation"    test_tsan

echo "=== timings" >&2
printf '%s\n' "${timings[@]}" >&2
