/*
 * Adds analogue-style colouring to a block in place. prepare() must run first. It sizes the
 * oversampler, the DC blockers and the transformer filter, and calibrates one makeup gain for each
 * voice. updateSaturation() and updateTransformer() then install a voice's emphasis pair, drive,
 * makeup gain and transformer curve. process() cuts the block into chunks no longer than the
 * prepared size. In each chunk, channels 0 and 1 are upsampled, pre-emphasised, saturated,
 * de-emphasised and scaled, then downsampled. The whole chunk then gets the transformer curve and
 * the harmonic term, and channels 0 and 1 are DC-blocked. All recursive states restart when the
 * result is not finite.
 */
#include "dsp/ColouringStage.h"

#include "dsp/BlockChecks.h"

namespace
{
// emphasisFor() uses this rate when it is given a rate that is not positive.
constexpr double fallbackSampleRate = 48000.0;
constexpr double emphasisCornerHz = 300.0;
constexpr double emphasisShelfGain = 1.4125375446227544; // +3 dB

constexpr float airDrive = 1.0f / 24.0f;
constexpr float consoleDrive = 1.0f / 15.0f;
constexpr float britishCalibrationDrive = 0.075f;
constexpr float britishDrivePerBoost = 0.09f;
constexpr float britishMaxDrive = 0.6f;
constexpr float britishSquareShare = 0.12f;
constexpr float airSoftness = 0.5f;

constexpr float tubeSecond = 0.037f;
constexpr float tubeThird = 0.005f;
constexpr float tubeKnee = 1.05f;
constexpr float tubeSlopeAboveKnee = 0.1f;

constexpr float tubeBaseSecond = 0.012f;
constexpr float britishBaseSecond = 0.02f;
constexpr float americanBaseThird = 0.015f;

constexpr double calibrationHz = 1000.0;
constexpr double calibrationAmplitude = 0.5;
constexpr double calibrationSeconds = 0.2;
constexpr double calibrationSkipSeconds = 0.1; // lets the emphasis settle
constexpr double minCalibrationEnergy = 1e-12;

constexpr int oversamplingFactorLog2 = 1; // 2x
// This all-pass only fills the coefficient object until updateTransformer() writes a voice's
// curve.
constexpr float placeholderAllPassHz = 1000.0f;
constexpr float placeholderAllPassQ = 0.7071f;

struct TransformerCurve
{
    enum Shape
    {
        lowShelf,
        peak,
        highShelf
    } shape;
    float hz, q, gain;
};

// The gains are linear factors; the trailing comments give them in dB. British, none and unknown
// voices share the same 80 Hz low shelf.
TransformerCurve transformerCurve (ColouringStage::Voice voice) noexcept
{
    switch (voice)
    {
        case ColouringStage::Voice::american: return { TransformerCurve::peak, 2500.0f, 0.5f, 1.0592537f };  // +0.5 dB
        case ColouringStage::Voice::air: return { TransformerCurve::highShelf, 10000.0f, 0.8f, 1.0351422f }; // +0.3 dB
        case ColouringStage::Voice::tube: return { TransformerCurve::lowShelf, 80.0f, 0.7071f, 1.0715193f }; // +0.6 dB
        case ColouringStage::Voice::british:
        case ColouringStage::Voice::none:
        default: return { TransformerCurve::lowShelf, 80.0f, 0.7071f, 1.0471286f }; // +0.4 dB
    }
}
} // namespace

// Mode 5 gives tube whatever the console type is. Mode 1 picks the voice by console type: 1 is
// american, 2 is air, and any other value is british. Every other mode gives none.
ColouringStage::Voice ColouringStage::voiceFor (int eqMode, int consoleType) noexcept
{
    constexpr int consoleMode = 1, tubeMode = 5;

    if (eqMode == tubeMode)
        return Voice::tube;

    if (eqMode != consoleMode)
        return Voice::none;

    switch (consoleType)
    {
        case 1: return Voice::american;
        case 2: return Voice::air;
        default: return Voice::british;
    }
}

void ColouringStage::DcBlocker::prepare (double rate) noexcept
{
    // At 48 kHz, r = 1 - 125.66 / 48000, which is about 0.99738. Clearing drops any state left
    // from the old rate.
    r = 1.0 - juce::MathConstants<double>::twoPi * cornerHz / rate;
    clear();
}

float ColouringStage::saturate (Voice voice, float v, const Drive& d) noexcept
{
    switch (voice)
    {
        case Voice::tube:
        {
            // The square term makes the curve lopsided. v = 1.2 gives 1.2619, which is above the
            // knee, so it becomes 1.05 + 0.2119 * 0.1 = 1.0712. v = -1.2 gives -1.1554, which
            // becomes -1.0605.
            float y = v + tubeSecond * v * v + tubeThird * v * v * v;

            if (y > tubeKnee)
                y = tubeKnee + (y - tubeKnee) * tubeSlopeAboveKnee;
            else if (y < -tubeKnee)
                y = -tubeKnee + (y + tubeKnee) * tubeSlopeAboveKnee;

            return y;
        }
        case Voice::british:
        {
            const float s = d.britishDrive;
            const float driven = (1.0f + s) * v;
            // When s = 0 this returns v unchanged. For example, s = 0.6 and v = 0.5 give driven =
            // 0.8 and a square term of 0.0461, so the result is 0.8461 / 1.6 = 0.5288.
            return (driven + britishSquareShare * s * driven * driven) / (1.0f + s);
        }
        case Voice::american:
        {
            const float td = 1.0f + d.consoleDrive;
            // This blends the input towards tanh by consoleDrive. With u = 1/15 and v = 0.5,
            // tanh(0.5333) is about 0.4879, so the result is about 0.4992.
            return v + d.consoleDrive * (std::tanh (td * v) - v);
        }
        case Voice::air:
        {
            const float td = 1.0f + d.consoleDrive;
            const float driven = td * v;
            // Dividing by td gives small signals a gain of 1; larger ones are compressed smoothly
            // as x / sqrt(1 + k x^2).
            return driven / std::sqrt (1.0f + airSoftness * d.consoleDrive * driven * driven) / td;
        }
        case Voice::none:
        default: return v;
    }
}

float ColouringStage::harmonic (Voice voice, float x) noexcept
{
    switch (voice)
    {
        // Tube and british add a square (even-order) term and american adds a cube term; these run
        // at the base rate after downsampling.
        case Voice::tube: return x + tubeBaseSecond * x * x;
        case Voice::british: return x + britishBaseSecond * x * x;
        case Voice::american: return x + americanBaseThird * x * x * x;
        case Voice::air:
        case Voice::none:
        default: return x;
    }
}

float ColouringStage::britishDriveForBoostSum (float boostSum) noexcept
{
    // For example, a boost sum of 4 gives 0.36. A sum of 10 would give 0.9, which is capped at
    // 0.6.
    return juce::jmin (britishDrivePerBoost * boostSum, britishMaxDrive);
}

void ColouringStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    // Keeping this at least 1 lets the chunk loop in process() move forward.
    maxBlockSize = juce::jmax<size_t> (spec.maximumBlockSize, 1);

    for (auto& blocker : dcBlockers)
        blocker.prepare (sampleRate);

    // At least one channel, a factor of 2^1 and half-band polyphase IIR filters. The two flags ask
    // for maximum quality and a whole-number latency.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (juce::jmax<size_t> (spec.numChannels, 1), oversamplingFactorLog2,
                                                                    juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                                    true, true);
    oversampler->initProcessing (spec.maximumBlockSize);
    oversampler->reset();

    // The running filters keep the coefficient object they were made with (a re-prepare only
    // adds filters for new channels), so the object is filled in place, never replaced: a
    // replaced one would leave every later curve change unheard.
    const auto placeholder = juce::dsp::IIR::ArrayCoefficients<float>::makeAllPass (sampleRate, placeholderAllPassHz, placeholderAllPassQ);

    if (transformer.state == nullptr)
        transformer.state = new juce::dsp::IIR::Coefficients<float> (placeholder);
    else
        *transformer.state = placeholder;

    transformer.prepare (spec);

    // The makeup gains depend only on the voice and the sample rate: calibrating them all here
    // keeps the 0.2 s calibration runs off the audio thread, where mode switches happen.
    for (int i = 0; i < numVoices; ++i)
        calibratedMakeup[static_cast<size_t> (i)] = calibrate (static_cast<Voice> (i), sampleRate);
}

ColouringStage::Emphasis ColouringStage::emphasisFor (Voice forVoice, double rate) noexcept
{
    Emphasis e;

    // Tube and none get the default FirstOrder, b0 = 1 with b1 and a1 at 0, which passes samples
    // unchanged.
    if (forVoice != Voice::british && forVoice != Voice::american && forVoice != Voice::air)
        return e;

    const double fs = rate > 0.0 ? rate : fallbackSampleRate;
    // This is a bilinear first-order shelf. At DC its gain is h / t = 1.4125, which is +3 dB, and
    // at Nyquist its gain is 1.
    const double t = std::tan (juce::MathConstants<double>::pi * emphasisCornerHz / fs);
    const double g = t + 1.0;
    const double h = emphasisShelfGain * t;

    e.pre.b0 = static_cast<float> ((h + 1.0) / g);
    e.pre.b1 = static_cast<float> ((h - 1.0) / g);
    e.pre.a1 = static_cast<float> ((t - 1.0) / g);
    // The de-emphasis swaps the numerator and denominator of the pre-emphasis and rescales by
    // pre.b0 so its a0 is 1. In the linear case, the pair in series is the identity.
    e.de.b0 = 1.0f / e.pre.b0;
    e.de.b1 = e.pre.a1 / e.pre.b0;
    e.de.a1 = e.pre.b1 / e.pre.b0;
    return e;
}

float ColouringStage::calibrate (Voice forVoice, double rate) noexcept
{
    if (forVoice == Voice::none)
        return 1.0f;

    auto [pre, de] = emphasisFor (forVoice, rate);

    Drive calibrationDrive;
    calibrationDrive.britishDrive = britishCalibrationDrive;
    calibrationDrive.consoleDrive = forVoice == Voice::air ? airDrive : consoleDrive;

    // At 48 kHz, the run is 9600 samples and the first 4800 are skipped. The calibration uses a
    // fixed British drive of 0.075, not the live boost-driven value.
    const int length = static_cast<int> (std::floor (calibrationSeconds * rate));
    const int skip = static_cast<int> (std::floor (calibrationSkipSeconds * rate));
    const double step = juce::MathConstants<double>::twoPi * calibrationHz / rate;
    double energyIn = 0.0, energyOut = 0.0;

    for (int k = 0; k < length; ++k)
    {
        const auto x = static_cast<float> (calibrationAmplitude * std::sin (step * k));
        const float y = de.process (saturate (forVoice, pre.process (x), calibrationDrive));

        if (k >= skip)
        {
            energyIn += static_cast<double> (x) * x;
            energyOut += static_cast<double> (y) * y;
        }
    }

    // The result is the ratio of input RMS to output RMS. Near-silent output falls back to 1 so
    // the division stays bounded.
    return energyOut > minCalibrationEnergy ? static_cast<float> (std::sqrt (energyIn / energyOut)) : 1.0f;
}

void ColouringStage::updateSaturation (Voice newVoice) noexcept
{
    // entering is true only when the voice changes to one other than none. Going to none, or
    // setting the same voice again, keeps the oversampler and DC-blocker states.
    const bool entering = newVoice != Voice::none && newVoice != voice;
    voice = newVoice;
    const auto emphasis = emphasisFor (voice, sampleRate);
    // fill() copies whole FirstOrder values, so the emphasis states are zeroed on every call, not
    // only the coefficients.
    preEmphasis.fill (emphasis.pre);
    deEmphasis.fill (emphasis.de);
    drive.consoleDrive = voice == Voice::air ? airDrive : consoleDrive;
    // Before prepare() runs, every calibrated makeup is 0.
    makeupGain = calibratedMakeup[static_cast<size_t> (voice)];

    // A voice that starts now must not play the oversampler's or blockers' leftovers from the
    // last time the stage ran.
    if (entering)
    {
        for (auto& blocker : dcBlockers)
            blocker.clear();

        if (oversampler != nullptr)
            oversampler->reset();
    }
}

void ColouringStage::updateTransformer (Voice forVoice) noexcept
{
    using Array = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto curve = transformerCurve (forVoice);

    // state is null only before the first prepare().
    if (transformer.state == nullptr)
        return;

    switch (curve.shape)
    {
        case TransformerCurve::peak: *transformer.state = Array::makePeakFilter (sampleRate, curve.hz, curve.q, curve.gain); break;
        case TransformerCurve::highShelf: *transformer.state = Array::makeHighShelf (sampleRate, curve.hz, curve.q, curve.gain); break;
        case TransformerCurve::lowShelf: *transformer.state = Array::makeLowShelf (sampleRate, curve.hz, curve.q, curve.gain); break;
    }
}

void ColouringStage::process (juce::dsp::AudioBlock<float>& block, float boostSum) noexcept
{
    if (voice == Voice::none || oversampler == nullptr)
        return;

    // Only the British voice reads britishDrive; updateSaturation() sets the other voices' drive.
    drive.britishDrive = britishDriveForBoostSum (boostSum);

    // The oversampler holds buffers for the prepared block size only.
    for (size_t start = 0; start < block.getNumSamples(); start += maxBlockSize)
    {
        // For example, with a prepared size of 512, a 1200-sample block runs as 512, 512 and 176.
        auto chunk = block.getSubBlock (start, juce::jmin (maxBlockSize, block.getNumSamples() - start));
        processChunk (chunk);
    }
}

void ColouringStage::processChunk (juce::dsp::AudioBlock<float>& block) noexcept
{
    auto upsampled = oversampler->processSamplesUp (block);
    // Channels beyond the first two are still resampled, filtered by the transformer and given the
    // harmonic term. They are not saturated or DC-blocked.
    const size_t coloured = juce::jmin (upsampled.getNumChannels(), static_cast<size_t> (numColouredChannels));

    for (size_t ch = 0; ch < coloured; ++ch)
    {
        float* data = upsampled.getChannelPointer (ch);
        auto& pre = preEmphasis[ch];
        auto& de = deEmphasis[ch];

        for (size_t i = 0; i < upsampled.getNumSamples(); ++i)
            data[i] = de.process (saturate (voice, pre.process (data[i]), drive)) * makeupGain;
    }

    // Downsampling writes the coloured samples back into block.
    oversampler->processSamplesDown (block);

    juce::dsp::ProcessContextReplacing<float> context (block);
    transformer.process (context);

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        float* data = block.getChannelPointer (ch);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            data[i] = harmonic (voice, data[i]);
    }

    for (size_t ch = 0; ch < juce::jmin (block.getNumChannels(), static_cast<size_t> (numColouredChannels)); ++ch)
    {
        float* data = block.getChannelPointer (ch);
        auto& blocker = dcBlockers[ch];

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            data[i] = static_cast<float> (blocker.process (data[i]));
    }

    // Non-finite input poisons every recursive state here (oversampler, emphasis, transformer,
    // blockers): start them afresh so the stage recovers as soon as the input does.
    if (! blockIsFinite (block))
    {
        reset();
        // reset() leaves the transformer state alone, so it is cleared separately here.
        transformer.reset();
    }
}

void ColouringStage::reset() noexcept
{
    for (int ch = 0; ch < numColouredChannels; ++ch)
    {
        preEmphasis[static_cast<size_t> (ch)].clear();
        deEmphasis[static_cast<size_t> (ch)].clear();
        dcBlockers[static_cast<size_t> (ch)].clear();
    }

    if (oversampler != nullptr)
        oversampler->reset();
}

int ColouringStage::getLatencySamples() const noexcept
{
    // This returns 0 before prepare(). Otherwise the oversampler's latency is rounded to whole
    // samples.
    return oversampler != nullptr ? juce::roundToInt (oversampler->getLatencyInSamples()) : 0;
}
