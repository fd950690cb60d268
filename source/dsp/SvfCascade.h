#pragma once

#include <array>

/** The state-variable cascade that realises a band's cuts and band pass. */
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
    };

    std::array<Stage, maxStages> stages {};
    int stageCount = 0;
    double resonance = 0.0;
    int resonantStage = -1;
    bool lowCut = false;
    double outputGain = 1.0;

    /** Zeroes every stage's integrators on both channels; coefficients stay. */
    void clearStates() noexcept
    {
        for (auto& stage : stages)
            for (auto& channel : stage.channels)
                channel.ic1eq = channel.ic2eq = 0.0;
    }
};
