#include "dsp/HpeqWavefront.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <type_traits>
#include <utility>

// Every build must do the same arithmetic: nothing fused into multiply-adds, which clang does
// where the target has FMA (its AVX-512 does; GCC's targets here carry none).
#if defined(__clang__)
 #pragma clang fp contract(off)
#endif

namespace
{
/** A group's unused upper stages: all-zero coefficients and states keep them at zero, and
    their outputs are never read. Defined outside the builds for wider instruction sets, whose
    code must never run (here: at load) on a CPU without them. */
const HpeqWavefront::Section idleSection = [] {
    HpeqWavefront::Section s;
    s.b0 = HpeqWavefront::Stereo {};
    return s;
}();

const HpeqInstance::MatchedBiquad idleBiquad = [] {
    HpeqInstance::MatchedBiquad q;
    q.b0 = HpeqWavefront::Stereo {};
    return q;
}();

// The baseline build for any x86-64 CPU: SSE2, one stage (both channels) to a register.
namespace baseline
{
#define LUSK_WAVEFRONT_LANES 2
#define LUSK_WAVEFRONT_ISA 0
#include "dsp/HpeqWavefrontKernel.inl"
#undef LUSK_WAVEFRONT_ISA
#undef LUSK_WAVEFRONT_LANES
} // namespace baseline

// Everything defined between these is built for the named instruction set.
#if defined(__clang__)
 #define LUSK_TARGET_BEGIN_AVX2 _Pragma ("clang attribute push (__attribute__ ((target (\"avx2\"))), apply_to = function)")
 #define LUSK_TARGET_BEGIN_AVX512 _Pragma ("clang attribute push (__attribute__ ((target (\"avx512f\"))), apply_to = function)")
 #define LUSK_TARGET_END _Pragma ("clang attribute pop")
#else
 #define LUSK_TARGET_BEGIN_AVX2 _Pragma ("GCC push_options") _Pragma ("GCC target (\"avx2\")")
 #define LUSK_TARGET_BEGIN_AVX512 _Pragma ("GCC push_options") _Pragma ("GCC target (\"avx512f\")")
 #define LUSK_TARGET_END _Pragma ("GCC pop_options")
#endif

LUSK_TARGET_BEGIN_AVX2
namespace avx2
{
#define LUSK_WAVEFRONT_LANES 4
#define LUSK_WAVEFRONT_ISA 2
#include "dsp/HpeqWavefrontKernel.inl"
#undef LUSK_WAVEFRONT_ISA
#undef LUSK_WAVEFRONT_LANES
} // namespace avx2
LUSK_TARGET_END

// Eight lanes, and thirty-two registers: a two-band chain keeps all its states in registers.
LUSK_TARGET_BEGIN_AVX512
namespace avx512
{
#define LUSK_WAVEFRONT_LANES 8
#define LUSK_WAVEFRONT_ISA 5
#include "dsp/HpeqWavefrontKernel.inl"
#undef LUSK_WAVEFRONT_ISA
#undef LUSK_WAVEFRONT_LANES
} // namespace avx512
LUSK_TARGET_END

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
