#pragma once

#include <array>

/** One design of the high-order parametric bell: a fixed-size record with no heap storage,
    so that designing and switching instances never allocates on the audio thread.
    The engine keeps two per band and crossfades between them when the design changes. */
struct HpeqInstance
{
    static constexpr int numChannels = 2;
    static constexpr int maxSections = 5; // order 10 = five second-order sections
    static constexpr int maxMatched = 6;

    /** A unit delay realised as a frequency-shifting first-order all-pass. */
    struct DelayBlock
    {
        double c0 = 0.0;        // cos(w0) of the band's centre frequency
        double lastOutput = 0.0;
        double lastInput = 0.0;
        double inputBefore = 0.0;
    };

    struct FirstOrderSection
    {
        double b0 = 1.0, b1 = 0.0, a1 = 0.0;
        std::array<DelayBlock, numChannels> delay {};
    };

    struct SecondOrderSection
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        std::array<DelayBlock, numChannels> firstDelay {};
        std::array<DelayBlock, numChannels> secondDelay {};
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

    /** Clears every filter state and drops the matched design; coefficients stay. */
    void reset() noexcept;
};
