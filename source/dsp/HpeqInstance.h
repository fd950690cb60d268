#pragma once

#include <array>
#include <cmath>
#include <limits>

#include "BellDesign.h"

/** One design of the high-order parametric bell: a fixed-size record with no heap storage,
    so that designing and switching instances never allocates on the audio thread.
    The engine keeps two per band and crossfades between them when the design changes.

    Runs per sample in double precision on at most two channels; each section's output is
    rounded to single precision before it feeds the next. */
struct HpeqInstance
{
    static constexpr int numChannels = 2;
    static constexpr int maxSections = BellDesign::maxSections;
    static constexpr int maxMatched = 6;

    /** A unit delay realised as the frequency-shifting all-pass z^-1 (c0 - z^-1) / (1 - c0 z^-1). */
    struct DelayBlock
    {
        double c0 = 0.0; // cos(w0) of the band's centre frequency
        double lastOutput = 0.0;
        double lastInput = 0.0;
        double inputBefore = 0.0;

        double output() const noexcept { return c0 * (lastOutput + lastInput) - inputBefore; }

        void shift (double output, double newInput) noexcept
        {
            inputBefore = lastInput;
            lastOutput = output;
            lastInput = newInput;
        }

        void clear() noexcept { lastOutput = lastInput = inputBefore = 0.0; }
    };

    struct FirstOrderSection
    {
        double b0 = 1.0, b1 = 0.0, a1 = 0.0;
        std::array<DelayBlock, numChannels> delay {};

        float process (float input, int channel) noexcept;
        void clear() noexcept;
    };

    struct SecondOrderSection
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        std::array<DelayBlock, numChannels> firstDelay {};
        std::array<DelayBlock, numChannels> secondDelay {};

        float process (float input, int channel) noexcept;
        void clear() noexcept;
    };

    /** Transposed direct form II biquad fitted by the matched-bell designer. */
    struct MatchedBiquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        std::array<double, numChannels> s1 {};
        std::array<double, numChannels> s2 {};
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

    /** One sample of channel 0 or 1 through the sections (or the matched biquads). */
    float processSample (float input, int channel) noexcept
    {
        if (matchedActive)
            return processMatched (input, channel);

        float y = input;

        if (odd)
            y = first.process (y, channel);

        for (int i = 0; i < numSections; ++i)
            y = sections[static_cast<size_t> (i)].process (y, channel);

        return y;
    }

    /** Clears every filter state and drops the matched design; coefficients stay. */
    void reset() noexcept;

private:
    float processMatched (float input, int channel) noexcept;
};

/** A section whose output is not a finite number (an overflow, or a NaN that got in)
    clears its states on both channels and passes its input, so one bad sample cannot
    leave the band broken after it has gone. */
inline bool hpeqOutputIsUsable (double y) noexcept
{
    return std::abs (y) <= std::numeric_limits<double>::max();
}

inline float HpeqInstance::FirstOrderSection::process (float input, int channel) noexcept
{
    auto& d = delay[static_cast<size_t> (channel)];
    const double x = input;
    const double o = d.output();
    const double y = b0 * x + o;

    if (! hpeqOutputIsUsable (y))
    {
        clear();
        return input;
    }

    d.shift (o, b1 * x - a1 * y);
    return static_cast<float> (y);
}

inline float HpeqInstance::SecondOrderSection::process (float input, int channel) noexcept
{
    auto& d1 = firstDelay[static_cast<size_t> (channel)];
    auto& d2 = secondDelay[static_cast<size_t> (channel)];
    const double x = input;
    const double o1 = d1.output();
    const double o2 = d2.output();
    const double y = b0 * x + o1;

    if (! hpeqOutputIsUsable (y))
    {
        clear();
        return input;
    }

    d1.shift (o1, b1 * x - a1 * y + o2);
    d2.shift (o2, b2 * x - a2 * y);
    return static_cast<float> (y);
}
