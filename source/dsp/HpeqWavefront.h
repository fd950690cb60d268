#pragma once

#include "dsp/HpeqInstance.h"

/** The high-order bell's sections run as a wavefront in which two neighbouring stages share a
    four-lane vector (stage k and k + 1, both channels each). Two builds of one kernel: a
    baseline for any x86-64 CPU, and one for CPUs with AVX2, where the four lanes are one
    register. Both do the same operations in the same order (no fused multiply-adds), so they
    give the same bits. */
namespace HpeqWavefront
{
using Stereo = HpeqInstance::Stereo;
using Section = HpeqInstance::SecondOrderSection;

/** Most stages one run takes: two bands' worth, which is enough for the wavefront to hide
    the latency of each section's feedback loop. */
constexpr int maxStages = 2 * (HpeqInstance::maxSections + 1);

/** Runs `numSamples` (at most HpeqInstance::maxBlock) samples through `numStages` stages in
    order (at most maxStages), reading and writing back their states. `output` may be `input`. */
using Kernel = HpeqInstance::Kernel;

void runBaseline (Section* const* stages, int numStages, const Stereo* input, Stereo* output, int numSamples) noexcept;
void runWide (Section* const* stages, int numStages, const Stereo* input, Stereo* output, int numSamples) noexcept;

/** True when this CPU can run the wide kernel. */
bool cpuHasWidePath() noexcept;

/** The kernel in use: the wide one where the CPU has it, unless the environment variable
    LUSK_EQ_BASELINE_SIMD is set to 1 or forceBaseline (true) was called. */
Kernel selected() noexcept;

/** A hook for tests and benchmarks: forces the baseline kernel (true) or lets the CPU decide. */
void forceBaseline (bool force) noexcept;
} // namespace HpeqWavefront
