#pragma once

#include <array>
#include <cmath>

/** The state-variable cascade that realises a band's cuts and band pass: up to 18
    trapezoidal second-order stages with Butterworth damping, run per sample in double
    precision on at most two channels. */
struct SvfCascade
{
    static constexpr int maxStages = 18;
    static constexpr int numChannels = 2;

    /** One trapezoidal state-variable stage: integrator states and coefficients per channel. */
    struct Stage
    {
        struct Channel
        {
            double ic1eq = 0.0, ic2eq = 0.0;
            double a1 = 0.0, a2 = 0.0, a3 = 0.0;
            double g = 0.0, k = 0.0;
        };

        std::array<Channel, numChannels> channels {};

        /** Writes the same tuning into both channels; the integrators are left alone. */
        void setCoefficients (double g, double k) noexcept;
    };

    std::array<Stage, maxStages> stages {};
    int stageCount = 0;
    /** Blend 0..1 of a cut's extra stage (0 for the band pass). */
    double resonance = 0.0;
    int resonantStage = -1;
    /** Stages take their high-pass outputs (Low Cut) rather than their low-pass outputs. */
    bool lowCut = false;
    /** The first half of the stages are high-passes, the rest low-passes. */
    bool bandPass = false;
    double outputGain = 1.0;

    /** What the stages are tuned for. A design that differs from the last one only in its
        gain keeps them: searching the cutoffs costs far more than setting a level. */
    struct Tuning
    {
        enum Kind
        {
            untuned,
            lowCutKind,
            highCutKind,
            bandPassKind
        };
        Kind kind = untuned;
        double centreHz = 0.0, q = 0.0, sampleRate = 0.0;
        float slope = 0.0f;

        bool operator== (const Tuning& other) const noexcept
        {
            return kind == other.kind && centreHz == other.centreHz && q == other.q && sampleRate == other.sampleRate
                   && slope == other.slope;
        }
    };

    Tuning tuning;
    /** The band pass's factor that gives its centre unity gain before the band gain. */
    double centreNormalisation = 1.0;

    /** No stages run; the next design tunes them afresh. */
    void clearDesign() noexcept
    {
        stageCount = 0;
        tuning = {};
    }

    /** One sample of channel 0 or 1 through the running stages, the blend and the output gain. */
    double processSample (double input, int channel) noexcept;

    /** Zeroes every stage's integrators on both channels; coefficients stay. */
    void clearStates() noexcept;
    void clearStates (int channel) noexcept;
};

inline double SvfCascade::processSample (double input, int channel) noexcept
{
    const auto ch = static_cast<size_t> (channel);

    // Returns the high-pass or low-pass output of one stage and advances its integrators.
    const auto run = [ch] (Stage& stage, double u, bool highPass) noexcept {
        auto& s = stage.channels[ch];
        const double t = u - s.ic2eq;
        const double bp = s.a1 * s.ic1eq + s.a2 * t;
        const double lp = s.ic2eq + s.a2 * s.ic1eq + s.a3 * t;
        s.ic1eq = 2.0 * bp - s.ic1eq;
        s.ic2eq = 2.0 * lp - s.ic2eq;
        return highPass ? u - s.k * bp - lp : lp;
    };

    const bool hasExtraStage = ! bandPass && resonance > 0.001 && resonantStage < stageCount;
    const int regularStages = hasExtraStage ? stageCount - 1 : stageCount;
    const int highPassStages = bandPass ? stageCount / 2 : (lowCut ? regularStages : 0);

    double y = input;

    for (int i = 0; i < regularStages; ++i)
        y = run (stages[static_cast<size_t> (i)], y, i < highPassStages);

    if (hasExtraStage)
    {
        // Q steepens the cut by blending in one more stage, never by a resonant peak.
        const double s = run (stages[static_cast<size_t> (regularStages)], y, lowCut);
        y = resonance * s + (1.0 - resonance) * y;
    }

    return outputGain != 1.0 ? y * outputGain : y;
}
