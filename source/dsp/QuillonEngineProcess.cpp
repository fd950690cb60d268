/*
 * Runs one audio block through the engine's bands in place. process first installs any newly
 * finished matched designs. It then either runs only the audition band-passes, or decides for each
 * band from its type and gain whether it does anything and sends it down the HPEQ, state-variable
 * or stage-filter path. Chainable bell and notch bands are queued in chain and flushed together by
 * processChain before any band that cannot join, and once more at the end. Stereo blocks with mid-
 * or side-only bands are encoded to mid/side around the bands and decoded afterwards. Coloured
 * modes finish in the colouring stage, driven by boostSum.
 */
#include "dsp/QuillonEngine.h"

#include "dsp/BiquadDesign.h"
#include "dsp/BlockChecks.h"
#include "dsp/HpeqWavefront.h"

namespace
{
// With this scale a 12 dB boost adds 1.0 to boostSum and a 6 dB boost adds 0.5.
constexpr float boostSumScaleDb = 12.0f; // a full boost adds 1 to the colouring stage's drive
} // namespace

void QuillonEngine::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    // An unprepared engine leaves the block untouched.
    if (! prepared)
        return;

    // Installing here means coefficients change only between blocks; installMatchedDesigns returns
    // at once when nothing new has been published since the last call.
    if (hasDesignWorker)
        installMatchedDesigns();

    if (isolateOn && isolateA != nullptr)
    {
        // Auditioning one band: nothing but its band-pass runs, whatever the mode.
        juce::dsp::ProcessContextReplacing<float> context (block);
        isolateA->process (context);

        if (isolateB != nullptr)
            isolateB->process (context);

        // Non-finite input must not leave the audition filters broken after it has gone.
        if (! blockIsFinite (block))
            for (auto* isolate : { isolateA.get(), isolateB.get() })
                if (isolate != nullptr)
                    isolate->reset();

        // Returning here skips mid/side, every band and the colouring stage, and boostSum keeps
        // the previous block's value.
        return;
    }

    const int mode = voicing.eqMode;
    const bool punchyMode = mode == punchy;
    const bool coloured = mode == console || mode == rovediClean || mode == rovediTube;
    const size_t numSamples = block.getNumSamples();

    float peak = 0.0f;

    // The envelopes step once per block, so the per-sample coefficients are raised to the
    // block's length: attack and release keep their time constants whatever the block size.
    PunchStep punchStep;

    // Every band uses band 0's attack and release. With a per-sample coefficient of 0.999 and a
    // 64-sample block, the block step is 0.999^64 ≈ 0.938.
    if (punchyMode)
    {
        const auto length = static_cast<float> (numSamples);
        punchStep.attack = std::pow (bands[0].punchAttack, length);
        punchStep.release = std::pow (bands[0].punchRelease, length);

        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            // The peak is the largest absolute sample over all channels; a channel ranging from
            // -0.8 to 0.5 contributes 0.8.
            const auto range = juce::FloatVectorOperations::findMinAndMax (block.getChannelPointer (ch), static_cast<int> (numSamples));
            peak = juce::jmax (peak, range.getEnd(), -range.getStart());
        }
    }

    // boostSum is rebuilt each block from the active boosting bands only.
    boostSum = 0.0f;

    // Mid/side is used only for blocks with two or more channels and at least one band restricted
    // to mid or side; otherwise the block stays left/right.
    const bool midSide = block.getNumChannels() >= 2 && numChannelModeBands.load (std::memory_order_relaxed) > 0;
    float* const left = block.getChannelPointer (0);
    float* const right = midSide ? block.getChannelPointer (1) : nullptr;

    // Mid = (L+R)/2 goes into left and side = (L-R)/2 into right. L=1, R=0.5 gives M=0.75, S=0.25,
    // and the decode at the end restores 1 and 0.5.
    if (midSide)
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float l = left[i], r = right[i];
            left[i] = 0.5f * (l + r);
            right[i] = 0.5f * (l - r);
        }
    }

    // A restricted band needs sideScratch to hold the untouched channel; if the block is longer
    // than the scratch, the band runs on both channels instead.
    const bool scratchFits = numSamples <= static_cast<size_t> (sideScratch.getNumSamples());

    for (auto& b : bands)
    {
        // The punched gain is computed before the bypass check, so a bypassed band's envelope
        // still follows the peak.
        const float gain = punchyMode ? punchedGain (b, peak, punchStep) : b.gain;

        if (b.bypassed.load (std::memory_order_relaxed))
            continue;

        bool active = false;

        // A band with no audible effect is skipped: bells and shelves below bandActiveDb, a notch
        // without an HPEQ design, cuts and band pass with no SVF stages, anything else with no
        // stage filters.
        switch (b.type)
        {
            case bell:
            case lowShelf:
            case highShelf: active = std::abs (gain) >= bandActiveDb; break;
            case notch: active = b.hpeqActive; break;
            case highCut:
            case lowCut:
            case bandPass: active = b.svf.stageCount > 0; break;
            case allPass:
            default: active = b.stageCount > 0; break;
        }

        if (! active)
            continue;

        // Only boosts feed the colouring drive, and in Punchy mode they use the punched gain.
        if (coloured && gain > 0.0f)
            boostSum += gain / boostSumScaleDb;

        // A mid-only band must leave the side alone, and vice versa.
        const int channelMode = b.channelMode.load (std::memory_order_relaxed);
        const bool restricted = midSide && channelMode != bothChannels && scratchFits;

        // A chainable band is only queued here. Restricted bands need their kept channel restored
        // per band, and the chain always runs at a punch scale of 1, so neither may join.
        if (chainsBands && ! restricted && ! punchyMode && chainable (b))
        {
            chain[static_cast<size_t> (chainLength++)] = &b;
            continue;
        }

        // Queued bands are flushed before this band runs, so the bands keep their order in the
        // signal path.
        processChain (block);
        float* kept = nullptr;

        if (restricted)
        {
            // Mid-only keeps the side in right; any other restriction keeps the mid in left. The
            // kept channel is saved, the band runs over both channels, and the saved copy is
            // written back.
            kept = channelMode == midOnly ? right : left;
            juce::FloatVectorOperations::copy (sideScratch.getWritePointer (0), kept, static_cast<int> (numSamples));
        }

        processBand (b, block, gain);

        if (kept != nullptr)
            juce::FloatVectorOperations::copy (kept, sideScratch.getReadPointer (0), static_cast<int> (numSamples));
    }

    // This flushes bands still queued after the last band.
    processChain (block);

    // Decoding gives L = M + S and R = M - S, undoing the encode above.
    if (midSide)
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float m = left[i], sd = right[i];
            left[i] = m + sd;
            right[i] = m - sd;
        }
    }

    // Rovedi Clean reaches the colouring stage too, and passes through it unchanged.
    if (coloured)
        colouring.process (block, boostSum);
}

// The envelope follows the block peak, using the attack step while the peak is above it and the
// release step otherwise. The gain is then scaled between punchySustain and full. For example, 6
// dB with sustain 0.5 and an envelope of 0.4 gives 6 × (0.5 + 0.5 × 0.4) = 4.2 dB, and an envelope
// above 1 counts as 1.
float QuillonEngine::punchedGain (Band& b, float peak, const PunchStep& step) noexcept
{
    // Small boosts up to bandActiveDb are left alone as well.
    if (b.gain <= bandActiveDb)
        return b.gain; // cuts are never modulated

    auto& e = b.punchEnvelope;
    const float coefficient = peak > e ? step.attack : step.release;
    e = e * coefficient + (1.0f - coefficient) * peak;

    const float sustain = voicing.punchySustain;
    return b.gain * (sustain + (1.0f - sustain) * juce::jlimit (0.0f, 1.0f, e));
}

// Bells and notches with an HPEQ design go to processHpeq, cuts and band pass to the SVF cascade,
// and everything else, including a bell without an HPEQ design, to the stage filters.
void QuillonEngine::processBand (Band& b, juce::dsp::AudioBlock<float>& block, float gainDb) noexcept
{
    const bool usesHpeq = (b.type == bell || b.type == notch) && b.hpeqActive;

    if (usesHpeq)
    {
        // Punchy mode scales the band's difference signal to the envelope-following gain.
        float punchScale = 1.0f;
        // The HPEQ always runs at the stored gain. Punchy mode's lower gain is reached instead by
        // scaling the difference between output and input, using BiquadDesign::gainFactor of the
        // dB gap (6 dB punched to 4.2 dB gives a gap of -1.8 dB).
        const float difference = gainDb - b.gain;

        if (voicing.eqMode == punchy && gainDb > bandActiveDb && std::abs (difference) > bandActiveDb)
            punchScale = BiquadDesign::gainFactor (difference);

        processHpeq (b, block, punchScale);
    }
    else if (b.type == highCut || b.type == lowCut || b.type == bandPass)
    {
        processSvf (b, block);
    }
    else
    {
        processStageChain (b, block);
    }
}

// The block is worked in chunks of at most HpeqInstance::maxBlock samples. Left and right are
// packed into stereo pairs so both channels go through one processBlock call.
void QuillonEngine::processHpeq (Band& b, juce::dsp::AudioBlock<float>& block, float punchScale) noexcept
{
    using Stereo = HpeqInstance::Stereo;
    const size_t numChannels = juce::jmin (block.getNumChannels(), static_cast<size_t> (HpeqInstance::numChannels));
    auto& active = b.hpeq[static_cast<size_t> (b.activeHpeq)];
    auto& previous = b.hpeq[static_cast<size_t> (1 - b.activeHpeq)];
    const bool scaled = punchScale != 1.0f;

    float* const left = block.getChannelPointer (0);
    float* const right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;

    std::array<Stereo, HpeqInstance::maxBlock> input, output, faded;

    for (size_t start = 0; start < block.getNumSamples(); start += HpeqInstance::maxBlock)
    {
        const int n = static_cast<int> (juce::jmin (block.getNumSamples() - start, static_cast<size_t> (HpeqInstance::maxBlock)));

        // A mono block runs silence in the second lane; its result is dropped.
        for (int i = 0; i < n; ++i)
            input[static_cast<size_t> (i)] = Stereo { left[start + static_cast<size_t> (i)], right != nullptr ? right[start + static_cast<size_t> (i)] : 0.0f };

        active.processBlock (input.data(), output.data(), n, hpeqKernels);

        // The outgoing instance runs on the same input only while either channel is still fading;
        // otherwise it does no work.
        const bool fading = b.hpeqCrossfade[0] > 0 || b.hpeqCrossfade[1] > 0;

        if (fading)
            previous.processBlock (input.data(), faded.data(), n, hpeqKernels);

        bool allFinite = true;

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float* const data = (ch == 0 ? left : right) + start;
            // fade is a per-channel counter held in the band, so a crossfade carries on across
            // chunks and blocks.
            int& fade = b.hpeqCrossfade[ch];

            for (size_t i = 0; i < static_cast<size_t> (n); ++i)
            {
                const auto x = static_cast<float> (input[i][ch]);
                auto y = static_cast<float> (output[i][ch]);

                if (fade > 0)
                {
                    // share falls linearly from 1 to 0. With crossfadeSamples at 64, the first
                    // sample is wholly the previous design and the sample with fade 32 is an even
                    // mix.
                    const float share = static_cast<float> (fade) / static_cast<float> (crossfadeSamples);
                    y = y * (1.0f - share) + static_cast<float> (faded[i][ch]) * share;
                    --fade;
                }

                // Passing the input gives a zero difference, so a punch scale leaves it unchanged.
                // Both instances' bad states are cleared after the chunk.
                if (! std::isfinite (y))
                {
                    y = x;
                    allFinite = false;
                }

                data[i] = scaled ? x + (y - x) * punchScale : y;
            }
        }

        if (! allFinite)
        {
            active.clearNonFiniteStates();
            previous.clearNonFiniteStates();
        }
    }
}

// A band can join the chain only if it has a bilinear HPEQ design with at least one section or the
// odd flag set, no matched design and no crossfade running, because the chain runs only the active
// instance's sections.
bool QuillonEngine::chainable (const Band& b) noexcept
{
    const auto& active = b.hpeq[static_cast<size_t> (b.activeHpeq)];
    return (b.type == bell || b.type == notch) && b.hpeqActive && ! active.matchedActive
           && (active.odd || active.numSections > 0) && b.hpeqCrossfade[0] == 0 && b.hpeqCrossfade[1] == 0;
}

// One queued band runs through processHpeq as usual. Two or more are gathered section by section
// and run through hpeqKernels in groups of bandsPerRun bands, each group reading the previous
// group's output.
void QuillonEngine::processChain (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (chainLength == 1)
        processHpeq (*chain[0], block, 1.0f);

    if (chainLength <= 1)
    {
        chainLength = 0;
        return;
    }

    // Each band's output is already rounded to single precision, so handing it straight to the
    // next band gives the bits that a trip through the float buffer would.
    using Stereo = HpeqInstance::Stereo;
    using Section = HpeqInstance::SecondOrderSection;
    const size_t numChannels = juce::jmin (block.getNumChannels(), static_cast<size_t> (HpeqInstance::numChannels));
    float* const left = block.getChannelPointer (0);
    float* const right = numChannels > 1 ? block.getChannelPointer (1) : nullptr;
    std::array<Stereo, HpeqInstance::maxBlock> input, output;
    std::array<Section*, HpeqWavefront::maxStages> stages {};

    for (size_t start = 0; start < block.getNumSamples(); start += HpeqInstance::maxBlock)
    {
        const int n = static_cast<int> (juce::jmin (block.getNumSamples() - start, static_cast<size_t> (HpeqInstance::maxBlock)));

        for (size_t i = 0; i < static_cast<size_t> (n); ++i)
            input[i] = Stereo { left[start + i], right != nullptr ? right[start + i] : 0.0f };

        const Stereo* from = input.data();

        for (int first = 0; first < chainLength; first += HpeqWavefront::bandsPerRun)
        {
            int numStages = 0;

            for (int k = first; k < juce::jmin (first + HpeqWavefront::bandsPerRun, chainLength); ++k)
            {
                auto& band = *chain[static_cast<size_t> (k)];
                numStages += band.hpeq[static_cast<size_t> (band.activeHpeq)].chainStages (stages.data() + numStages);
            }

            // The first group reads the input copy and later groups read output. The input is kept
            // for the non-finite fallback.
            hpeqKernels.sections (stages.data(), numStages, from, output.data(), n);
            from = output.data();
        }

        // A non-finite result passes the chain's input and the bands start again from silence,
        // as a single band does.
        bool allFinite = true;

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float* const data = (ch == 0 ? left : right) + start;

            for (size_t i = 0; i < static_cast<size_t> (n); ++i)
            {
                auto y = static_cast<float> (output[i][ch]);

                if (! std::isfinite (y))
                {
                    y = static_cast<float> (input[i][ch]);
                    allFinite = false;
                }

                data[i] = y;
            }
        }

        // The bad value may have come from any queued band, so both HPEQ instances of every queued
        // band clear their non-finite states.
        if (! allFinite)
            for (int k = 0; k < chainLength; ++k)
                for (auto& instance : chain[static_cast<size_t> (k)]->hpeq)
                    instance.clearNonFiniteStates();
    }

    // Emptying the queue here means the next band or block starts a new chain.
    chainLength = 0;
}

// Each sample goes through the cascade's processSample in double precision. Only the first two
// channels are processed; any further channels pass unchanged.
void QuillonEngine::processSvf (Band& b, juce::dsp::AudioBlock<float>& block) noexcept
{
    const size_t numChannels = juce::jmin (block.getNumChannels(), static_cast<size_t> (SvfCascade::numChannels));
    const size_t numSamples = block.getNumSamples();

    const auto bandOutput = [&b] (float x, int channel) noexcept {
        const auto y = static_cast<float> (b.svf.processSample (x, channel));

        // As in the bell: a non-finite result clears the stages and passes the input,
        // so a burst of bad samples cannot leave the band broken after it has gone.
        if (std::isfinite (y))
            return y;

        b.svf.clearStates (channel);
        return x;
    };

    if (numChannels == 2)
    {
        float* left = block.getChannelPointer (0);
        float* right = block.getChannelPointer (1);

        for (size_t i = 0; i < numSamples; ++i)
        {
            const float l = bandOutput (left[i], 0);
            const float r = bandOutput (right[i], 1);
            left[i] = l;
            right[i] = r;
        }
    }
    else if (numChannels == 1)
    {
        // A mono block runs only channel 0's integrators.
        float* mono = block.getChannelPointer (0);

        for (size_t i = 0; i < numSamples; ++i)
            mono[i] = bandOutput (mono[i], 0);
    }
}

// Each of the band's first stageCount filter slots runs over the whole block in order, and empty
// slots are skipped.
void QuillonEngine::processStageChain (Band& b, juce::dsp::AudioBlock<float>& block) noexcept
{
    juce::dsp::ProcessContextReplacing<float> context (block);

    for (int slot = 0; slot < b.stageCount; ++slot)
        if (auto& filter = b.stageFilters[static_cast<size_t> (slot)])
            filter->process (context);

    // Non-finite samples only come from non-finite input; clear the states they left so the
    // band recovers as soon as the input does.
    if (! blockIsFinite (block))
        zeroStagesFrom (b, 0, maxStages);
}
