/*
 * Connects the host to two engines: audioEngine, which processes the audio, and displayEngine,
 * which mirrors the parameters for drawing. Parameter values are read on the audio thread through
 * atomic pointers cached in the constructor. processBlock cuts the host's block into chunks no
 * longer than the prepared size. Each chunk copies and delays the dry signal, brings the voicing,
 * isolation and bands up to date sub-block by sub-block, runs the engine, and applies a ballast
 * delay whenever the engine adds no latency of its own. It then blends dry and wet, and feeds the
 * analyzer and the meter. prepareToPlay must run first so that the buffers, delay lines and
 * smoothers match the host's rate and block size.
 */
#include "processor/SorrelQuillonProcessor.h"

#include "processor/BandRouting.h"
#include "processor/ParameterLayout.h"
#include "processor/StateDocument.h"
#include "processor/StateProperties.h"

namespace
{
constexpr int constructionBlockSize = 512;
constexpr int constructionChannels = 2;
constexpr double constructionSampleRate = 44100.0;

constexpr float inactiveThreshold = 0.5f; // "active" is a boolean parameter stored as 0..1
// When a band is not ramping, syncBand writes a smoothed value to the engine only if it differs
// from the engine's value by more than this amount.
constexpr float gainRedesignThresholdDb = 0.01f;
constexpr float qRedesignThreshold = 0.05f;
constexpr float slopeRedesignThreshold = 0.005f;
// Example: with a previous meter value of 0.2 and a block RMS of 0.5, the new value is 0.2 + 0.3 *
// 0.3 = 0.29.
constexpr float outputLevelSmoothing = 0.3f; // share of the new block's RMS in the meter value

const juce::Identifier parametersType { "PARAMETERS" };

// Truncates toward zero: 2.9 gives 2, and -0.5 gives 0.
int truncateToInt (float value) noexcept { return static_cast<int> (value); }
} // namespace

SorrelQuillonProcessor::SorrelQuillonProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, parametersType, createParameterLayout())
{
    // Q smoothers start at 1 until prepareToPlay sets each one to its parameter's value.
    for (auto& smoother : qSmoothers)
        smoother.setCurrentAndTargetValue (1.0f);

    // Cached once here so that the audio thread can read values with a plain atomic load and no
    // lookup by ID.
    selectedBandParam = parameters.getRawParameterValue (ParameterLayout::Ids::selectedBand);
    activeParam = parameters.getRawParameterValue (ParameterLayout::Ids::active);
    mixParam = parameters.getRawParameterValue (ParameterLayout::Ids::mix);
    eqModeParam = parameters.getRawParameterValue (ParameterLayout::Ids::eqMode);
    consoleParam = parameters.getRawParameterValue (ParameterLayout::Ids::vintageConsole);
    punchySustainParam = parameters.getRawParameterValue (ParameterLayout::Ids::punchySustain);
    shelfDipParam = parameters.getRawParameterValue (ParameterLayout::Ids::shelfDip);

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        auto& p = bandParams[static_cast<size_t> (band)];
        p.gain = parameters.getRawParameterValue (getBandParamID (band));
        p.q = parameters.getRawParameterValue (getBandQParamID (band));
        p.type = parameters.getRawParameterValue (getBandTypeParamID (band));
        p.slope = parameters.getRawParameterValue (getBandSlopeParamID (band));
    }

    // Prepared with the construction defaults so that the engine and dryBuffer are usable before
    // the host's first prepareToPlay.
    audioEngine.prepare ({ constructionSampleRate, static_cast<juce::uint32> (constructionBlockSize), constructionChannels });
    dryBuffer.setSize (constructionChannels, constructionBlockSize);
    // Every member is built and prepared at this point, so whatever hold lifetimeGuard has is
    // dropped.
    lifetimeGuard.release();
}

SorrelQuillonProcessor::~SorrelQuillonProcessor()
{
    // The destructor body runs before any member is destroyed, so under LV2 the message thread is
    // held through that teardown.
    if (wrapperType == wrapperType_LV2)
        lifetimeGuard.hold();
}

juce::AudioProcessorValueTreeState::ParameterLayout SorrelQuillonProcessor::createParameterLayout()
{
    return ParameterLayout::create();
}

juce::String SorrelQuillonProcessor::getBandParamID (int band) { return ParameterLayout::bandGainId (band); }
juce::String SorrelQuillonProcessor::getBandQParamID (int band) { return ParameterLayout::bandQId (band); }
juce::String SorrelQuillonProcessor::getBandTypeParamID (int band) { return ParameterLayout::bandTypeId (band); }
juce::String SorrelQuillonProcessor::getBandSlopeParamID (int band) { return ParameterLayout::bandSlopeId (band); }

bool SorrelQuillonProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    // Only mono or stereo is accepted, and the input must match the output.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void SorrelQuillonProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    currentSampleRate = sampleRate;
    // Never below 1, because processBlock steps through the host's buffer in slices of this size.
    currentBlockSize = juce::jmax (1, maximumBlockSize);
    const int numChannels = juce::jmax (1, getTotalNumOutputChannels());

    // The voicing and raw band values are pushed before prepare, so the engine is prepared, and
    // reports its latency, for the current settings.
    syncVoicing();

    pushBandParameters (audioEngine);

    audioEngine.prepare ({ sampleRate, static_cast<juce::uint32> (currentBlockSize), static_cast<juce::uint32> (numChannels) });

    const int latency = juce::jmax (0, audioEngine.getLatencySamples());

    if (latency != getLatencySamples())
        setLatencySamples (latency);

    // All four lines share the engine's latency. setLength allocates, which is allowed here but
    // not in processBlock.
    for (auto* line : { &dryDelay[0], &dryDelay[1], &ballastDelay[0], &ballastDelay[1] })
        line->setLength (latency);

    // After setLength every line is empty, and the first chunk decides afresh whether the ballast
    // is engaged.
    ballastEngaged = false;
    dryBuffer.setSize (numChannels, currentBlockSize);

    const int smoothingSteps = static_cast<int> (std::floor (sampleRate * smoothingSeconds));

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        const auto i = static_cast<size_t> (band);
        gainSmoothers[i].reset (smoothingSteps);
        // Each smoother jumps straight to its parameter's value, so nothing ramps right after a
        // prepare.
        gainSmoothers[i].setCurrentAndTargetValue (bandParams[i].gain->load());
        qSmoothers[i].reset (smoothingSteps);
        qSmoothers[i].setCurrentAndTargetValue (bandParams[i].q->load());
        slopeSmoothers[i].reset (smoothingSteps);
        slopeSmoothers[i].setCurrentAndTargetValue (bandParams[i].slope->load());
    }

    mixSmoother.reset (smoothingSteps);
    mixSmoother.setCurrentAndTargetValue (mixParam->load());
    // The engine and the smoothers were set anew: every band is looked at in the first block.
    bandsNotAtRest.fill (~std::uint64_t { 0 });

    analyzer.reset (sampleRate);
    // Under LV2, each parameter's normalised value is sent to its listeners again.
    announceParameterValues();
}

void SorrelQuillonProcessor::announceParameterValues()
{
    if (wrapperType != wrapperType_LV2)
        return;

    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void SorrelQuillonProcessor::releaseResources()
{
    // The analyzer is reset at the last prepared rate, because releaseResources receives no rate.
    audioEngine.reset();
    analyzer.reset (currentSampleRate);
}

//==============================================================================
void SorrelQuillonProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();

    // Output channels beyond the inputs hold no input and are cleared before processing.
    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // A block that fits the prepared size is processed in place as a single chunk.
    if (numSamples <= currentBlockSize)
    {
        processChunk (buffer);
        return;
    }

    // A host that passes more than it announced still gets every sample processed, in
    // slices the prepared buffers can hold (a view of up to 32 channels allocates nothing).
    for (int start = 0; start < numSamples; start += currentBlockSize)
    {
        // Example: 1200 samples with a prepared size of 512 are processed as slices of 512, 512
        // and 176 samples, each a view into the host's buffer.
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (currentBlockSize, numSamples - start));
        processChunk (slice);
    }
}

void SorrelQuillonProcessor::processChunk (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // When bypassed, only the ballast delay runs, so bypassed audio is delayed by the same
    // latency. The engine, the smoothers, the analyzer and the meter are left untouched.
    if (activeParam->load() <= inactiveThreshold)
    {
        // Bypassed audio keeps the latency of processed audio.
        applyBallast (buffer);
        return;
    }

    syncVoicing();
    mixSmoother.setTargetValue (mixParam->load());
    // Blending is needed while the mix is below 1 or still ramping toward a new value. Isolating a
    // band skips the blend so that only the wet signal is heard.
    const bool blend = ! isolateRequested.load() && (mixSmoother.getTargetValue() < 1.0f || mixSmoother.isSmoothing());

    const int dryChannels = juce::jmin (numChannels, dryBuffer.getNumChannels());

    for (int channel = 0; channel < dryChannels; ++channel)
    {
        // A buffer flagged as cleared is known to be silent, so the dry copy is zeroed without
        // reading it.
        if (buffer.hasBeenCleared())
            dryBuffer.clear (channel, 0, numSamples);
        else
            dryBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

        // The dry signal is delayed by the reported latency so that it lines up with the wet
        // signal when the two are blended.
        if (channel < static_cast<int> (dryDelay.size()))
            dryDelay[static_cast<size_t> (channel)].process (dryBuffer.getWritePointer (channel), numSamples);
    }

    // Isolation is brought up to date before the bands are synced and the engine runs.
    syncIsolate();

    // When every band sat still at the first sub-block, the rest of the block needs no look:
    // nothing ramps, and a host's new values are taken at the next block.
    bool bandsMoving = true;

    // Bands are synced once per sub-block, so parameter ramps advance in steps of at most
    // maxSubBlockSamples samples.
    for (int start = 0; start < numSamples; start += maxSubBlockSamples)
    {
        const int length = juce::jmin (maxSubBlockSamples, numSamples - start);

        // Once a sync reports no band moving, the remaining sub-blocks skip syncBands altogether.
        if (bandsMoving)
            bandsMoving = syncBands (length);

        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), static_cast<size_t> (numChannels),
                                            static_cast<size_t> (start), static_cast<size_t> (length));
        audioEngine.process (block);
    }

    const int mode = audioEngine.getVoicing().eqMode;
    // The engine delays the audio itself only in console or Rovedi Tube mode, with an oversampler,
    // while not isolating. In every other case the ballast delays the output by the same latency,
    // so the total delay stays at the reported latency.
    const bool engineAddsLatency = (mode == QuillonEngine::console || mode == QuillonEngine::rovediTube)
                                   && audioEngine.hasOversampler() && ! audioEngine.isIsolating();
    const bool engaged = ! engineAddsLatency;

    // The lines are cleared on every switch, so audio left in them from the last time the ballast
    // was engaged is not played back.
    if (engaged != ballastEngaged)
        for (auto& line : ballastDelay)
            line.clear();

    if (engaged)
        applyBallast (buffer);

    ballastEngaged = engaged;

    if (blend)
        blendDry (buffer);
    else
        mixSmoother.skip (numSamples);

    // This must come after blendDry, because feedAnalyzer overwrites channel 0 of dryBuffer as
    // scratch space for the mono mix.
    feedAnalyzer (buffer);
    updateOutputLevel (buffer);
}

bool SorrelQuillonProcessor::settleMatchedDesigns (int timeoutMs)
{
    syncVoicing();
    const bool answered = audioEngine.waitForMatchedDesigns (timeoutMs);
    audioEngine.installMatchedDesigns (false);
    return answered;
}

QuillonEngine::Voicing SorrelQuillonProcessor::voicingFromParameters() const noexcept
{
    QuillonEngine::Voicing voicing;
    voicing.eqMode = truncateToInt (eqModeParam->load());
    voicing.consoleType = truncateToInt (consoleParam->load());
    voicing.punchySustain = punchySustainParam->load();
    voicing.shelfDip = shelfDipParam->load();
    return voicing;
}

void SorrelQuillonProcessor::syncVoicing() noexcept
{
    audioEngine.setVoicing (voicingFromParameters());
}

bool SorrelQuillonProcessor::mirrorParametersToDisplayEngine (int bandLeftAlone)
{
    constexpr float tolerance = 0.001f; // below this the drawn design cannot differ

    // Reports whether any voicing or band value changed. The band equal to bandLeftAlone is
    // skipped; a value that matches no band, such as -1, leaves every band to be mirrored.
    bool changed = displayEngine.setVoicing (voicingFromParameters());

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        if (band == bandLeftAlone)
            continue;

        // The type goes first: turning into a cut resets the band's Q, which the Q then mends.
        const auto& p = bandParams[static_cast<size_t> (band)];

        if (const int type = truncateToInt (p.type->load()); type != displayEngine.getBandType (band))
        {
            displayEngine.setBandFilterType (band, type);
            changed = true;
        }

        // Values within the tolerance of the display engine's are not written again.
        if (const float gain = p.gain->load(); std::abs (gain - displayEngine.getBandGain (band)) > tolerance)
        {
            displayEngine.setBandGain (band, gain);
            changed = true;
        }

        if (const float q = p.q->load(); std::abs (q - displayEngine.getBandQ (band)) > tolerance)
        {
            displayEngine.setBandQ (band, q);
            changed = true;
        }

        if (const float slope = p.slope->load(); std::abs (slope - displayEngine.getBandSlope (band)) > tolerance)
        {
            displayEngine.setBandSlope (band, slope);
            changed = true;
        }
    }

    return changed;
}

// Writes the raw parameter values to the given engine with no smoothing. prepareToPlay uses it
// before preparing the audio engine.
void SorrelQuillonProcessor::pushBandParameters (QuillonEngine& engine) const
{
    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        // The type goes first: turning into a cut resets the band's Q, which must not
        // overwrite the Q the parameter holds.
        const auto& p = bandParams[static_cast<size_t> (band)];
        engine.setBandFilterType (band, truncateToInt (p.type->load()));
        engine.setBandGain (band, p.gain->load());
        engine.setBandQ (band, p.q->load());
        engine.setBandSlope (band, p.slope->load());
    }
}

void SorrelQuillonProcessor::syncIsolate() noexcept
{
    if (isolateRequested.load())
    {
        // The selected band is truncated and clamped to a valid band index before use.
        const int band = juce::jlimit (0, QuillonEngine::numBands - 1, truncateToInt (selectedBandParam->load()));

        // setIsolate is called only when isolation is off or points at a different band.
        if (! audioEngine.isIsolating() || audioEngine.getIsolatedBand() != band)
            audioEngine.setIsolate (true, band);
    }
    else if (audioEngine.isIsolating())
    {
        audioEngine.setIsolate (false, -1);
    }
}

bool SorrelQuillonProcessor::syncBands (int numSamples) noexcept
{
    // The bands visited are those marked in bandChanges, together with those still marked in
    // bandsNotAtRest.
    auto visit = bandChanges.take();
    bool anyMoving = false;

    for (size_t word = 0; word < visit.size(); ++word)
    {
        auto bits = visit[word] | bandsNotAtRest[word];
        std::uint64_t notAtRest = 0;

        while (bits != 0)
        {
            // The lowest set bit gives a band, and bits &= bits - 1 clears that bit. Example: bits
            // 0b10100 visits bit 2, then bit 4, and in word 1 those bits are bands bitsPerWord + 2
            // and bitsPerWord + 4.
            const int bit = __builtin_ctzll (bits);
            bits &= bits - 1;
            const int band = static_cast<int> (word) * BandChangeMarks::bitsPerWord + bit;

            // prepareToPlay sets every bit, so bits past the last band are ignored here.
            if (band < QuillonEngine::numBands && syncBand (band, numSamples))
                notAtRest |= std::uint64_t { 1 } << bit;
        }

        // Bands that have come to rest drop out of the next visit unless bandChanges marks them
        // again.
        bandsNotAtRest[word] = notAtRest;
        anyMoving = anyMoving || notAtRest != 0;
    }

    return anyMoving;
}

bool SorrelQuillonProcessor::syncBand (int band, int numSamples) noexcept
{
    // The ramp is restarted only for a target that truly differs, not for one within float
    // tolerance of the current target.
    const auto setTarget = [] (auto& smoother, float target) {
        if (! juce::approximatelyEqual (target, smoother.getTargetValue()))
            smoother.setTargetValue (target);
    };

    const auto i = static_cast<size_t> (band);
    const auto& p = bandParams[i];
    auto& gain = gainSmoothers[i];
    auto& q = qSmoothers[i];
    auto& slope = slopeSmoothers[i];

    const float gainTarget = p.gain->load();
    const float qTarget = p.q->load();
    const float slopeTarget = p.slope->load();
    const int type = truncateToInt (p.type->load());

    // At rest: nothing ramps, nothing moved, and the engine already holds what the smoothers
    // hold (a type switch or a prepare may have changed the engine's Q).
    const bool still = ! gain.isSmoothing() && ! q.isSmoothing() && ! slope.isSmoothing() && gainTarget == gain.getTargetValue()
                       && qTarget == q.getTargetValue() && slopeTarget == slope.getTargetValue()
                       && type == audioEngine.getBandType (band);

    // A band that is still and whose engine values lie within the thresholds is at rest. Returning
    // false leaves it out of later sub-blocks.
    if (still && engineHolds (band, gain.getCurrentValue(), q.getCurrentValue(), slope.getCurrentValue()))
        return false;

    setTarget (gain, gainTarget);
    setTarget (q, qTarget);
    setTarget (slope, slopeTarget);

    // The type is set before the gain, Q and slope, so the smoothed Q written below replaces any Q
    // that the type switch reset.
    if (type != audioEngine.getBandType (band))
        audioEngine.setBandFilterType (band, type);

    // Recorded before skip, which can end a ramp; the last step of a ramp is therefore still
    // written to the engine.
    const bool gainWasRamping = gain.isSmoothing();
    const bool qWasRamping = q.isSmoothing();
    const bool slopeWasRamping = slope.isSmoothing();
    // skip advances each smoother by the sub-block's length and returns its value at the end of
    // it.
    const float smoothedGain = gain.skip (numSamples);
    const float smoothedQ = q.skip (numSamples);
    const float smoothedSlope = slope.skip (numSamples);

    // Example: with the engine at 3.000 dB, no ramp, and a smoothed value of 3.005, the difference
    // of 0.005 is within 0.01 and nothing is written.
    if (gainWasRamping || ! gainHolds (band, smoothedGain))
        audioEngine.setBandGain (band, smoothedGain);

    if (qWasRamping || ! qHolds (band, smoothedQ))
        audioEngine.setBandQ (band, smoothedQ);

    if (slopeWasRamping || ! slopeHolds (band, smoothedSlope))
        audioEngine.setBandSlope (band, smoothedSlope);

    // True keeps the band in bandsNotAtRest, so it is looked at again in the next sub-block.
    return true;
}

bool SorrelQuillonProcessor::gainHolds (int band, float gain) const noexcept
{
    return std::abs (gain - audioEngine.getBandGain (band)) <= gainRedesignThresholdDb;
}

bool SorrelQuillonProcessor::qHolds (int band, float q) const noexcept
{
    return std::abs (q - audioEngine.getBandQ (band)) <= qRedesignThreshold;
}

bool SorrelQuillonProcessor::slopeHolds (int band, float slope) const noexcept
{
    return std::abs (slope - audioEngine.getBandSlope (band)) <= slopeRedesignThreshold;
}

bool SorrelQuillonProcessor::engineHolds (int band, float gain, float q, float slope) const noexcept
{
    return gainHolds (band, gain) && qHolds (band, q) && slopeHolds (band, slope);
}

void SorrelQuillonProcessor::applyBallast (juce::AudioBuffer<float>& buffer) noexcept
{
    // Only channels that have a ballast line of their own are delayed.
    const int channels = juce::jmin (buffer.getNumChannels(), static_cast<int> (ballastDelay.size()));

    for (int channel = 0; channel < channels; ++channel)
        ballastDelay[static_cast<size_t> (channel)].process (buffer.getWritePointer (channel), buffer.getNumSamples());
}

void SorrelQuillonProcessor::blendDry (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = juce::jmin (buffer.getNumChannels(), dryBuffer.getNumChannels());
    auto* const* wet = buffer.getArrayOfWritePointers();
    const auto* const* dry = dryBuffer.getArrayOfReadPointers();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The mix advances once per sample and is shared by every channel. Example: m = 0.25 gives
        // 0.75 of the dry signal plus 0.25 of the wet.
        const float m = mixSmoother.getNextValue();

        for (int channel = 0; channel < numChannels; ++channel)
            wet[channel][i] = dry[channel][i] * (1.0f - m) + wet[channel][i] * m;
    }
}

void SorrelQuillonProcessor::feedAnalyzer (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();
    auto* mono = dryBuffer.getWritePointer (0);

    if (buffer.getNumChannels() == 1)
    {
        juce::FloatVectorOperations::copy (mono, buffer.getReadPointer (0), numSamples);
    }
    else
    {
        // With two or more channels the analyzer receives (L + R) / 2; any further channels are
        // not included.
        juce::FloatVectorOperations::add (mono, buffer.getReadPointer (0), buffer.getReadPointer (1), numSamples);
        juce::FloatVectorOperations::multiply (mono, 0.5f, numSamples);
    }

    analyzer.pushSamples (mono, numSamples);
}

void SorrelQuillonProcessor::updateOutputLevel (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    // Four running sums: one would make every sample wait for the addition before it.
    std::array<double, 4> sums {};

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* data = buffer.getReadPointer (channel);
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
            for (size_t k = 0; k < sums.size(); ++k)
                sums[k] += static_cast<double> (data[i + static_cast<int> (k)]) * data[i + static_cast<int> (k)];

        // Leftover samples, when numSamples is not a multiple of 4, all go into the first sum.
        for (; i < numSamples; ++i)
            sums[0] += static_cast<double> (data[i]) * data[i];
    }

    const double sumOfSquares = (sums[0] + sums[1]) + (sums[2] + sums[3]);

    const int count = numChannels * numSamples;
    // count is 0 only for an empty buffer, which gives 0 instead of a division by zero. Example:
    // every sample at ±0.5 gives an RMS of 0.5.
    const float rms = count > 0 ? static_cast<float> (std::sqrt (sumOfSquares / count)) : 0.0f;
    const float previous = outputLevel.load();

    // A block of non-finite samples must not stick in the meter's smoothing for good.
    if (std::isfinite (rms))
        outputLevel.store (previous + (rms - previous) * outputLevelSmoothing);
}

//==============================================================================
void SorrelQuillonProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // If createXml yields nothing, the destination is left unchanged.
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destination);
}

void SorrelQuillonProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto tree = StateDocument::read (data, sizeInBytes, parameters);

    // A tree that StateDocument::read could not produce leaves the current state untouched.
    if (! tree.isValid())
        return;

    parameters.replaceState (tree);

    // The band routing is read from the tree's properties as text and applied to both engines, so
    // the display matches the audio.
    const auto bypass = tree[StateProperties::bandBypass].toString();
    const auto channels = tree[StateProperties::bandChannel].toString();
    BandRouting::apply (bypass, channels, audioEngine);
    BandRouting::apply (bypass, channels, displayEngine);
    announceParameterValues();
}
