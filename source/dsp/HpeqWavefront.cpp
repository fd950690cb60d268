#include "dsp/HpeqWavefront.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <type_traits>
#include <utility>

namespace
{
// The baseline build for any x86-64 CPU (SSE2 at least, four lanes as two pairs).
namespace baseline
{
#define LUSK_WAVEFRONT_WIDE 0
#include "dsp/HpeqWavefrontKernel.inl"
#undef LUSK_WAVEFRONT_WIDE
} // namespace baseline

#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide
{
#define LUSK_WAVEFRONT_WIDE 1
#include "dsp/HpeqWavefrontKernel.inl"
#undef LUSK_WAVEFRONT_WIDE
} // namespace wide
#pragma GCC pop_options

std::atomic<bool> baselineForced { false };

bool baselineRequested() noexcept
{
    static const bool requested = [] {
        const char* value = std::getenv ("LUSK_EQ_BASELINE_SIMD");
        return value != nullptr && std::strcmp (value, "1") == 0;
    }();
    return requested;
}
} // namespace

namespace HpeqWavefront
{
void runBaseline (Section* const* stages, int numStages, const Stereo* input, Stereo* output, int numSamples) noexcept
{
    baseline::runAny (stages, numStages, input, output, numSamples);
}

void runWide (Section* const* stages, int numStages, const Stereo* input, Stereo* output, int numSamples) noexcept
{
    wide::runAny (stages, numStages, input, output, numSamples);
}

bool cpuHasWidePath() noexcept
{
    return __builtin_cpu_supports ("avx2");
}

Kernel selected() noexcept
{
    static const bool wide = cpuHasWidePath();
    return wide && ! baselineRequested() && ! baselineForced.load (std::memory_order_relaxed) ? &runWide : &runBaseline;
}

void forceBaseline (bool force) noexcept
{
    baselineForced.store (force, std::memory_order_relaxed);
}
} // namespace HpeqWavefront
