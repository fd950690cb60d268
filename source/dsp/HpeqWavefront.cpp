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
// The baseline build for any x86-64 CPU: SSE2, each four-lane vector as two.
namespace baseline
{
#define LUSK_WAVEFRONT_LANES 4
#define LUSK_WAVEFRONT_ISA 0
#include "dsp/HpeqWavefrontKernel.inl"
#undef LUSK_WAVEFRONT_ISA
#undef LUSK_WAVEFRONT_LANES
} // namespace baseline

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2
{
#define LUSK_WAVEFRONT_LANES 4
#define LUSK_WAVEFRONT_ISA 2
#include "dsp/HpeqWavefrontKernel.inl"
#undef LUSK_WAVEFRONT_ISA
#undef LUSK_WAVEFRONT_LANES
} // namespace avx2
#pragma GCC pop_options

// Eight lanes, and thirty-two registers: a two-band chain keeps all its states in registers.
#pragma GCC push_options
#pragma GCC target("avx512f")
namespace avx512
{
#define LUSK_WAVEFRONT_LANES 8
#define LUSK_WAVEFRONT_ISA 5
#include "dsp/HpeqWavefrontKernel.inl"
#undef LUSK_WAVEFRONT_ISA
#undef LUSK_WAVEFRONT_LANES
} // namespace avx512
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
std::array<Build, 3> builds() noexcept
{
    return { { { "baseline", { &baseline::runSections, &baseline::runBiquads }, true },
               { "AVX2", { &avx2::runSections, &avx2::runBiquads }, __builtin_cpu_supports ("avx2") != 0 },
               { "AVX-512", { &avx512::runSections, &avx512::runBiquads }, __builtin_cpu_supports ("avx512f") != 0 } } };
}

Kernels selected() noexcept
{
    const auto all = builds();

    if (baselineRequested() || baselineForced.load (std::memory_order_relaxed))
        return all.front().kernels;

    Kernels widest = all.front().kernels;

    for (const auto& build : all)
        if (build.available)
            widest = build.kernels;

    return widest;
}

void forceBaseline (bool force) noexcept
{
    baselineForced.store (force, std::memory_order_relaxed);
}
} // namespace HpeqWavefront
