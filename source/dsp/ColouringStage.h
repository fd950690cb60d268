#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

/** The analogue-style colouring of the Console and Rovedi Tube modes: a 2x oversampled
    nonlinearity between a pre-emphasis and its exact inverse, with makeup gain, then a fixed
    transformer curve, a small base-rate harmonic term and a 20 Hz DC blocker.

    Only channels 0 and 1 are coloured. Everything is sized in prepare(); the per-block pass
    and the mode switches allocate nothing. */
class ColouringStage
{
public:
    /** What the stage does, from the EQ mode and the console flavour. */
    enum class Voice
    {
        none, // modes without colouring, and Rovedi Clean
        british,
        american,
        air,
        tube
    };

    static Voice voiceFor (int eqMode, int consoleType) noexcept;

    /** First-order filter y = b0 x + b1 x1 - a1 y1 (the emphasis pair). */
    struct FirstOrder
    {
        float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
        float x1 = 0.0f, y1 = 0.0f;

        float process (float x) noexcept
        {
            const float y = b0 * x + b1 * x1 - a1 * y1;
            x1 = x;
            y1 = y;
            return y;
        }

        void clear() noexcept { x1 = y1 = 0.0f; }
    };

    /** One-pole high-pass y = x - x1 + R y1 with R = 1 - 2 pi 20 Hz / fs, in double precision. */
    struct DcBlocker
    {
        static constexpr double cornerHz = 20.0;

        double x1 = 0.0, y1 = 0.0, r = 0.0;

        void prepare (double sampleRate) noexcept;
        double process (double x) noexcept
        {
            const double y = x - x1 + r * y1;
            x1 = x;
            y1 = y;
            return y;
        }

        void clear() noexcept { x1 = y1 = 0.0; }
    };

    /** The drive and makeup the nonlinearity of a voice runs with. */
    struct Drive
    {
        float britishDrive = 0.0f;         // s, from the band boosts
        float consoleDrive = 1.0f / 15.0f; // u
    };

    /** The nonlinearity of a voice on one (oversampled) sample. */
    static float saturate (Voice voice, float v, const Drive& drive) noexcept;

    /** The base-rate harmonic term of a voice. */
    static float harmonic (Voice voice, float x) noexcept;

    /** British drive s from the sum of band boosts (each boost adds gain / 12). */
    static float britishDriveForBoostSum (float boostSum) noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec);
    /** Emphasis, drive and makeup gain for a voice (the makeup gains are calibrated in prepare). */
    void updateSaturation (Voice voice) noexcept;
    /** The transformer curve of a voice. */
    void updateTransformer (Voice voice) noexcept;

    /** Colours the block in place; `boostSum` drives the British voice. */
    void process (juce::dsp::AudioBlock<float>& block, float boostSum) noexcept;

    /** Clears the emphasis states, the DC blockers and the oversampler; the transformer keeps its state. */
    void reset() noexcept;

    bool hasOversampler() const noexcept { return oversampler != nullptr; }
    int getLatencySamples() const noexcept;
    float getMakeupGain() const noexcept { return makeupGain; }

private:
    using Filter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;
    static constexpr int numColouredChannels = 2;
    static constexpr int numVoices = 5;

    struct Emphasis
    {
        FirstOrder pre, de;
    };

    /** The emphasis pair of a voice: a +3 dB low shelf and its exact inverse, or identity. */
    static Emphasis emphasisFor (Voice voice, double sampleRate) noexcept;
    /** Makeup gain that keeps a 1 kHz sine of amplitude 0.5 at its RMS through the voice. */
    static float calibrate (Voice voice, double sampleRate) noexcept;

    void processChunk (juce::dsp::AudioBlock<float>& block) noexcept;

    double sampleRate = 44100.0;
    size_t maxBlockSize = 0;
    Voice voice = Voice::none;

    std::array<FirstOrder, numColouredChannels> preEmphasis, deEmphasis;
    float makeupGain = 1.0f;
    std::array<float, numVoices> calibratedMakeup {};
    Drive drive;

    Filter transformer;
    std::array<DcBlocker, numColouredChannels> dcBlockers;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
};
