/*
 * Sets the tuning shared by both channels of a stage and zeroes integrator states for one channel
 * or both, leaving the coefficients as they are.
 */
#include "dsp/SvfCascade.h"

void SvfCascade::Stage::setCoefficients (double g, double k) noexcept
{
    // For g=1 and k=√2, a1 = 1/(1+1+1.414) ≈ 0.293, and a2 and a3 are also 0.293.
    const double a1 = 1.0 / ((g + k) * g + 1.0);
    const double a2 = g * a1;
    const double a3 = g * a2;

    for (auto& c : channels)
    {
        c.g = g;
        c.k = k;
        c.a1 = a1;
        c.a2 = a2;
        c.a3 = a3;
    }
}

void SvfCascade::clearStates() noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        clearStates (channel);
}

void SvfCascade::clearStates (int channel) noexcept
{
    for (auto& stage : stages)
    {
        auto& c = stage.channels[static_cast<size_t> (channel)];
        c.ic1eq = c.ic2eq = 0.0;
    }
}
