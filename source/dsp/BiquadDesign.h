#pragma once

#include <array>

/** Single second-order sections for the stage chain, as six raw values {b0, b1, b2, a0, a1, a2}.

    Designing into a plain array keeps the audio thread free of allocation: the values are
    copied into coefficient storage that the running filter already owns. */
namespace BiquadDesign
{
using Values = std::array<float, 6>;

/** Gains at or below this many dB design as silence (a linear gain of 0). */
constexpr float silentGainDb = -100.0f;

/** Linear gain of a dB value in single precision, 0 at or below silentGainDb. */
float gainFactor (float gainDb) noexcept;

/** One biquad of a filter-type code (see QuillonEngine::FilterType); unknown codes design a peak filter. */
Values design (int type, double sampleRate, double frequency, double q, float gainDb) noexcept;
} // namespace BiquadDesign
