#pragma once

#include <array>
#include <cstddef>

#include "dsp/BellDesign.h"

/** One design of the high-order parametric bell: a fixed-size record with no heap storage,
    so that designing and switching instances never allocates on the audio thread.
    The engine keeps two per band and crossfades between them when the design changes.

    Runs per sample in double precision; each section's output is rounded to single
    precision before it feeds the next. The two channels share every coefficient, so their
    states sit side by side and both channels advance in one vector operation. */
struct HpeqInstance
{
    static constexpr int numChannels = 2;
    static constexpr int maxSections = BellDesign::maxSections;
    static constexpr int maxMatched = 6;

    /** Channel 0 and channel 1 in the two lanes of one vector. */
    using Stereo = double __attribute__ ((vector_size (2 * sizeof (double))));
    using StereoFloat = float __attribute__ ((vector_size (2 * sizeof (float))));

    /** A unit delay realised as the frequency-shifting all-pass z^-1 (c0 - z^-1) / (1 - c0 z^-1). */
    struct DelayBlock
    {
        Stereo c0 {}; // cos(w0) of the band's centre frequency, in both lanes
        Stereo lastOutput {};
        Stereo lastInput {};
        Stereo inputBefore {};

        Stereo output() const noexcept { return c0 * (lastOutput + lastInput) - inputBefore; }

        void shift (Stereo output, Stereo newInput) noexcept
        {
            inputBefore = lastInput;
            lastOutput = output;
            lastInput = newInput;
        }

        void clear() noexcept { lastOutput = lastInput = inputBefore = Stereo {}; }
    };

    // Coefficients are kept in both lanes, so the per-sample work needs no broadcasts.

    struct SecondOrderSection
    {
        Stereo b0 { 1.0, 1.0 }, b1 {}, b2 {}, a1 {}, a2 {};
        DelayBlock firstDelay;
        DelayBlock secondDelay;

        Stereo process (Stereo x) noexcept;
    };

    /** The first-order section runs as a section whose second delay never receives anything
        (b2 = a2 = 0): the same arithmetic, so every stage can share one pipelined loop. */
    using FirstOrderSection = SecondOrderSection;

    /** Transposed direct form II biquad fitted by the matched-bell designer. */
    struct MatchedBiquad
    {
        Stereo b0 { 1.0, 1.0 }, b1 {}, b2 {}, a1 {}, a2 {};
        Stereo s1 {};
        Stereo s2 {};
    };

    FirstOrderSection first;
    std::array<SecondOrderSection, maxSections> sections {};
    bool odd = false;
    int numSections = 0;
    bool matchedActive = false;
    int numMatched = 0;
    std::array<MatchedBiquad, maxMatched> matched {};

    /** Writes a design: c0 into every delay block (used or not), the section coefficients,
        `odd` and `numSections`. Filter states are kept, so a gain change retunes in place. */
    void setDesign (const BellDesign::Coefficients& design) noexcept;

    /** Run samples through a chain of sections, or of matched biquads, in order; one build of
        each for the CPU (see HpeqWavefront). */
    using SectionsKernel = void (*) (SecondOrderSection* const* stages, int numStages, const Stereo* input, Stereo* output, int numSamples) noexcept;
    using BiquadsKernel = void (*) (MatchedBiquad* const* stages, int numStages, const Stereo* input, Stereo* output, int numSamples) noexcept;

    struct Kernels
    {
        SectionsKernel sections = nullptr;
        BiquadsKernel biquads = nullptr;
    };

    /** Points `stages` (room for maxSections + 1) at the sections a sample passes, in order:
        the first-order section when the order is odd, then the second-order ones. */
    int chainStages (SecondOrderSection** stages) noexcept;

    /** Longest run processBlock() takes at once. */
    static constexpr int maxBlock = 128;

    /** `numSamples` (at most maxBlock) samples of both channels through the sections, or the
        matched biquads. A mono caller passes 0 in the second lane. A non-finite result comes
        out as it is; clearNonFiniteStates() then lets the instance recover. `kernels` are the
        builds of the loops for this CPU, chosen once by the caller. */
    void processBlock (const Stereo* input, Stereo* output, int numSamples, const Kernels& kernels) noexcept;

    /** Sections whose states went non-finite (an overflow, or a NaN that got in) start again
        from silence, so one bad sample cannot leave the band broken after it has gone. */
    void clearNonFiniteStates() noexcept;

    /** Clears every filter state and drops the matched design; coefficients stay. */
    void reset() noexcept;

    /** True when both lanes are finite numbers. */
    static bool isFinite (Stereo y) noexcept
    {
        const auto zeroWhenFinite = y - y; // inf - inf and NaN - NaN are NaN
        return zeroWhenFinite[0] == 0.0 && zeroWhenFinite[1] == 0.0;
    }

    static Stereo both (double value) noexcept { return Stereo { value, value }; }

    static Stereo roundToFloat (Stereo y) noexcept
    {
        return __builtin_convertvector(__builtin_convertvector(y, StereoFloat), Stereo);
    }

private:
    void processMatched (const Stereo* input, Stereo* output, int numSamples, BiquadsKernel kernel) noexcept;
};

inline HpeqInstance::Stereo HpeqInstance::SecondOrderSection::process (Stereo x) noexcept
{
    const Stereo o1 = firstDelay.output();
    const Stereo o2 = secondDelay.output();
    const Stereo y = b0 * x + o1;
    firstDelay.shift (o1, b1 * x - a1 * y + o2);
    secondDelay.shift (o2, b2 * x - a2 * y);
    return roundToFloat (y);
}
