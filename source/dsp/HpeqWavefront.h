#pragma once

#include <array>

#include "dsp/HpeqInstance.h"

/** The high-order bell's sections run as a wavefront in which neighbouring stages share a
    vector (both channels of each). Three builds of one kernel: a baseline for any x86-64 CPU
    (SSE2, one stage to a register), AVX2 (two stages to a register) and
    AVX-512 (four stages to a register, and enough registers to hold a chain's states). All do
    the same operations in the same order (no fused multiply-adds), so they give the same bits. */
namespace HpeqWavefront
{
using Stereo = HpeqInstance::Stereo;
using Section = HpeqInstance::SecondOrderSection;

/** Bands whose sections run as one chain: with fewer, each section's feedback loop (about
    thirty cycles from one output to the next) leaves the vector units waiting. */
constexpr int bandsPerRun = 2;
/** Most stages one run takes. */
constexpr int maxStages = bandsPerRun * (HpeqInstance::maxSections + 1);

/** The kernels run `numSamples` (at most HpeqInstance::maxBlock) samples through
    `numStages` stages in order (at most maxStages sections, or HpeqInstance::maxMatched
    biquads), reading and writing back their states. `output` may be `input`. */
using Kernels = HpeqInstance::Kernels;

struct Build
{
    const char* name;
    Kernels kernels;
    bool available; // this CPU can run it
};

/** Every build, baseline first, widest last. */
std::array<Build, 3> builds() noexcept;

/** The kernels in use: the widest build this CPU runs, unless the environment variable
    LUSK_EQ_BASELINE_SIMD is 1 or forceBaseline (true) was called. */
Kernels selected() noexcept;

/** A hook for tests and benchmarks: forces the baseline kernels (true) or lets the CPU decide. */
void forceBaseline (bool force) noexcept;
} // namespace HpeqWavefront
