#pragma once

#include "dsp/SvfCascade.h"

/** Tuning of the state-variable cascade for cuts and the band pass.

    The band frequency is the -3 dB point of the whole cascade (or, for the band pass, the
    centre where the cascade has exactly the band gain), so stage cutoffs are searched on the
    cascade's magnitude rather than set to the band frequency. */
namespace SvfDesign
{
/** Butterworth Q, and the damping that goes with it (1 / 0.7071, not sqrt 2). */
constexpr double butterworthQ = 0.7071;
constexpr double butterworthDamping = 1.4142271248762552;

/** |H| at `frequency` of one bilinear second-order low-pass or high-pass (one cascade stage). */
double stageMagnitude (double cutoffHz, double frequency, bool highPass, double q, double sampleRate) noexcept;

/** Low Cut (`lowCut` true) or High Cut: slope 0..1 gives 12..96 dB/oct; Q above 0.75 blends in
    one more stage; the gain is a level applied to the filtered signal. */
void designCut (SvfCascade& svf, bool lowCut, double centreHz, double q, float slope, float gainDb, double sampleRate) noexcept;

/** Band pass of 1..8 stages per side, normalised to the band gain at its centre. */
void designBandPass (SvfCascade& svf, double centreHz, double q, float slope, float gainDb, double sampleRate) noexcept;
} // namespace SvfDesign
