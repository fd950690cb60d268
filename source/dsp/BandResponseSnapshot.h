#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

#include "dsp/HpeqInstance.h"
#include "dsp/SvfCascade.h"

/** One band's design as published for drawing: a self-contained copy of its settings and
    coefficients, evaluated without touching the engine. */
struct BandResponseSnapshot
{
    static constexpr int maxStages = 12;

    int version = 0;
    bool neutral = false;
    double sampleRate = 44100.0;
    double frequency = 0.0; // the band table's, as designed (limited to 20 Hz .. 0.499 fs)
    double q = 0.0;         // mode-adjusted
    float gain = 0.0f;
    float slope = 0.0f;
    int type = 0;
    int eqMode = 0;
    bool hpeqActive = false;
    HpeqInstance hpeq;
    SvfCascade svf;
    std::array<juce::dsp::IIR::Coefficients<float>::Ptr, maxStages> stageCoefficients;
    int stageCoefficientCount = 0;

    std::atomic<int> readers { 0 };

    /** Linear magnitude of the band at `frequencyHz`. */
    double getMagnitudeAtFrequency (double frequencyHz) const noexcept;
};
