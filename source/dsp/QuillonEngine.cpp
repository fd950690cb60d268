#include "QuillonEngine.h"

#include "BellDesign.h"
#include "MatchedDesignThread.h"
#include "BiquadDesign.h"
#include "BlockChecks.h"
#include "SvfDesign.h"

namespace
{
constexpr double minDesignFrequencyHz = 20.0;
constexpr double maxDesignFrequencyRatio = 0.499; // of the sample rate: keeps designs below Nyquist
constexpr double isolatePlaceholderHz = 440.0;
constexpr double isolatePlaceholderQ = 4.3;
constexpr juce::uint32 isolateBlockSize = 512;
constexpr juce::uint32 isolateChannels = 2;
constexpr double punchAttackSeconds = 0.0001;
constexpr double punchReleaseSeconds = 0.075;
constexpr int numSlopeIndices = 10;
constexpr float slopeIndexScale = 9.0f; // slope 0..1 maps to index 0..9

constexpr float bellAudibleDb = 0.1f;       // smaller bells are not designed: the band is bypassed
constexpr float bandActiveDb = 0.01f;       // smaller gains skip the band in the audio path
constexpr double matchedRangeRatio = 0.07;  // of the sample rate: bells above ask for a matched design
constexpr int designKeyOrderScale = 10000;  // design key = order * 10000 + trunc(10 * Q)
constexpr double designKeyQScale = 10.0;
constexpr int crossfadeSamples = 128;
constexpr float notchDepthDb = -30.0f;

// Modern mode: the shelf's corner dip bell and the plateau it must still reach.
constexpr float shelfDipMin = 0.001f;
constexpr double shelfDipBellQ = 1.8;
constexpr float shelfDipGainScale = 0.3f;
constexpr float plateauToleranceDb = 0.1f;
constexpr double plateauHighShelfOffsetHz = 100.0; // high shelves are measured this far below 0.499 fs
constexpr double minPlateauMagnitude = 1e-10;

// Console Q factors by flavour (British, American, Air): boosts widen, cuts narrow with the gain.
constexpr std::array<double, 3> consoleBoostQFactor { 0.035, 0.012, 0.005 };
constexpr std::array<double, 3> consoleCutQFactor { 0.012, 0.02, 0.018 };
constexpr double punchyBoostQFactor = 0.025;
constexpr double punchyCutQFactor = 0.005;
constexpr double masterBoostQScale = 0.7;
constexpr double masterCutQScale = 1.3;

constexpr float boostSumScaleDb = 12.0f; // a full boost adds 1 to the colouring stage's drive

} // namespace

QuillonEngine::QuillonEngine (bool withDesignWorker, bool withResponseSnapshots)
    : hasDesignWorker (withDesignWorker), hasResponseSnapshots (withResponseSnapshots)
{
    if (withResponseSnapshots)
        responseSnapshots = std::make_unique<SnapshotStore>();

    // The display engine answers its own matched requests too, so the graph can show the
    // design that plays: the prototype once a matched fit is in, the bilinear design when none fits.
    if (withDesignWorker || withResponseSnapshots)
    {
        designThread = std::make_unique<MatchedDesignThread> (*this);
        designThread->startThread (juce::Thread::Priority::background);
    }
}

QuillonEngine::~QuillonEngine()
{
    designThread.reset(); // stops the worker before anything it reads goes away
}

juce::String QuillonEngine::getFilterTypeName (int type)
{
    static const char* const names[] = { "Bell", "Low Shelf", "High Shelf", "High Cut", "Low Cut", "Notch", "Band Pass", "All Pass" };
    return type >= 0 && type < numFilterTypes ? names[type] : names[bell];
}

int QuillonEngine::getShelfStagesForSlope (int slopeIndex)
{
    static const std::array<int, numSlopeIndices> stages { 1, 1, 2, 2, 3, 4, 5, 6, 7, 8 };
    return stages[static_cast<size_t> (juce::jlimit (0, numSlopeIndices - 1, slopeIndex))];
}

int QuillonEngine::stageCountForSlope (float slope)
{
    // std::round rounds halves away from zero, so slope 0.5 (index 4.5) gives index 5.
    const int slopeIndex = static_cast<int> (std::round (slopeIndexScale * slope));
    return getShelfStagesForSlope (juce::jlimit (0, numSlopeIndices - 1, slopeIndex));
}

double QuillonEngine::designFrequency (int band) const noexcept
{
    const double f = getBandTable()[index (band)].frequency;
    return juce::jlimit (minDesignFrequencyHz, maxDesignFrequencyRatio * sampleRate, f);
}

void QuillonEngine::zeroStagesFrom (Band& b, int firstSlot, int endSlot) noexcept
{
    for (int slot = juce::jmax (0, firstSlot); slot < juce::jmin (endSlot, maxStages); ++slot)
        if (auto& filter = b.stageFilters[static_cast<size_t> (slot)])
            filter->reset();
}

//==============================================================================
void QuillonEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    lastSpec = spec;

    for (int band = 0; band < numBands; ++band)
    {
        auto& b = bands[index (band)];
        b.stageCount = b.type == bell ? 0 : stageCountForSlope (b.slope);

        const auto design = makeCoefficients (b.type, designFrequency (band), b.q, b.gain);

        for (size_t slot = 0; slot < maxStages; ++slot)
        {
            // Every slot owns its coefficients: later designs edit them in place, slot by slot.
            auto filter = std::make_unique<StageFilter>();
            filter->state = new StageCoefficients (*design);
            filter->prepare (spec);

            // The display engine keeps one immutable object per design for its snapshots; the
            // audio engine only reads its own running values, so it shares them and never allocates.
            if (hasResponseSnapshots)
                b.stageCoefficients[slot] = static_cast<int> (slot) < b.stageCount ? design : nullptr;
            else
                b.stageCoefficients[slot] = filter->state;

            b.stageFilters[slot] = std::move (filter);
        }

        b.stageCoefficientCount = b.stageCount;
        b.punchAttack = static_cast<float> (std::exp (-1.0 / (sampleRate * punchAttackSeconds)));
        b.punchRelease = static_cast<float> (std::exp (-1.0 / (sampleRate * punchReleaseSeconds)));
    }

    for (auto* isolate : { &isolateA, &isolateB })
    {
        *isolate = std::make_unique<StageFilter>();
        (*isolate)->state = StageCoefficients::makeBandPass (sampleRate, static_cast<float> (isolatePlaceholderHz),
                                                             static_cast<float> (isolatePlaceholderQ));
        (*isolate)->prepare (spec);
    }

    sideScratch.setSize (1, static_cast<int> (spec.maximumBlockSize));
    colouring.prepare (spec);

    updateGlobalSaturation();
    prepared = true;
    updateTransformerFilter();

    for (int band = 0; band < numBands; ++band)
        updateFilterCoefficients (band, true);
}

void QuillonEngine::reset() noexcept
{
    for (auto& b : bands)
    {
        zeroStagesFrom (b, 0, maxStages);

        for (auto& instance : b.hpeq)
            instance.reset();

        b.svf.clearStates();
    }

    for (auto* isolate : { isolateA.get(), isolateB.get() })
        if (isolate != nullptr)
            isolate->reset();

    colouring.reset();
}

//==============================================================================
void QuillonEngine::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (! prepared)
        return;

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

        return;
    }

    const int mode = voicing.eqMode;
    const bool punchyMode = mode == punchy;
    const bool coloured = mode == console || mode == rovediClean || mode == rovediTube;
    const size_t numSamples = block.getNumSamples();

    float peak = 0.0f;

    if (punchyMode)
    {
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (block.getChannelPointer (ch), static_cast<int> (numSamples));
            peak = juce::jmax (peak, range.getEnd(), -range.getStart());
        }
    }

    boostSum = 0.0f;

    const bool midSide = block.getNumChannels() >= 2 && numChannelModeBands.load (std::memory_order_relaxed) > 0;
    float* const left = block.getChannelPointer (0);
    float* const right = midSide ? block.getChannelPointer (1) : nullptr;

    if (midSide)
    {
        for (size_t i = 0; i < numSamples; ++i)
        {
            const float l = left[i], r = right[i];
            left[i] = 0.5f * (l + r);
            right[i] = 0.5f * (l - r);
        }
    }

    const bool scratchFits = numSamples <= static_cast<size_t> (sideScratch.getNumSamples());

    for (auto& b : bands)
    {
        const float gain = punchyMode ? punchedGain (b, peak) : b.gain;

        if (b.bypassed.load (std::memory_order_relaxed))
            continue;

        bool active = false;

        switch (b.type)
        {
            case bell: case lowShelf: case highShelf: active = std::abs (gain) >= bandActiveDb; break;
            case notch: active = b.hpeqActive; break;
            case highCut: case lowCut: case bandPass: active = b.svf.stageCount > 0; break;
            case allPass: default: active = b.stageCount > 0; break;
        }

        if (! active)
            continue;

        // A mid-only band must leave the side alone, and vice versa.
        const int channelMode = b.channelMode.load (std::memory_order_relaxed);
        float* kept = nullptr;

        if (midSide && channelMode != bothChannels && scratchFits)
        {
            kept = channelMode == midOnly ? right : left;
            juce::FloatVectorOperations::copy (sideScratch.getWritePointer (0), kept, static_cast<int> (numSamples));
        }

        if (coloured && gain > 0.0f)
            boostSum += gain / boostSumScaleDb;

        processBand (b, block, gain);

        if (kept != nullptr)
            juce::FloatVectorOperations::copy (kept, sideScratch.getReadPointer (0), static_cast<int> (numSamples));
    }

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

float QuillonEngine::punchedGain (Band& b, float peak) noexcept
{
    if (b.gain <= bandActiveDb)
        return b.gain; // cuts are never modulated

    auto& e = b.punchEnvelope;
    const float coefficient = peak > e ? b.punchAttack : b.punchRelease;
    e = e * coefficient + (1.0f - coefficient) * peak;

    const float sustain = voicing.punchySustain;
    return b.gain * (sustain + (1.0f - sustain) * juce::jlimit (0.0f, 1.0f, e));
}

void QuillonEngine::processBand (Band& b, juce::dsp::AudioBlock<float>& block, float gainDb) noexcept
{
    const bool usesHpeq = (b.type == bell || b.type == notch) && b.hpeqActive;

    if (usesHpeq)
    {
        // Punchy mode scales the band's difference signal to the envelope-following gain.
        float punchScale = 1.0f;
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

        active.processBlock (input.data(), output.data(), n);

        const bool fading = b.hpeqCrossfade[0] > 0 || b.hpeqCrossfade[1] > 0;

        if (fading)
            previous.processBlock (input.data(), faded.data(), n);

        bool allFinite = true;

        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            float* const data = (ch == 0 ? left : right) + start;
            int& fade = b.hpeqCrossfade[ch];

            for (size_t i = 0; i < static_cast<size_t> (n); ++i)
            {
                const auto x = static_cast<float> (input[i][ch]);
                auto y = static_cast<float> (output[i][ch]);

                if (fade > 0)
                {
                    const float share = static_cast<float> (fade) / static_cast<float> (crossfadeSamples);
                    y = y * (1.0f - share) + static_cast<float> (faded[i][ch]) * share;
                    --fade;
                }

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

void QuillonEngine::processSvf (Band& b, juce::dsp::AudioBlock<float>& block) noexcept
{
    const size_t numChannels = juce::jmin (block.getNumChannels(), static_cast<size_t> (SvfCascade::numChannels));
    const size_t numSamples = block.getNumSamples();

    const auto bandOutput = [&b] (float x, int channel) noexcept
    {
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
        float* mono = block.getChannelPointer (0);

        for (size_t i = 0; i < numSamples; ++i)
            mono[i] = bandOutput (mono[i], 0);
    }
}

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

//==============================================================================
void QuillonEngine::setBandGain (int band, float gainDb)
{
    if (! isValidBand (band))
        return;

    bands[index (band)].gain = juce::jlimit (minGainDb, maxGainDb, gainDb);

    if (prepared)
        updateFilterCoefficients (band, true);
}

void QuillonEngine::setBandQ (int band, double q)
{
    if (! isValidBand (band))
        return;

    bands[index (band)].q = juce::jlimit (minQ, maxQ, q);

    if (prepared)
        updateFilterCoefficients (band, true);
}

void QuillonEngine::setBandFilterType (int band, int type)
{
    if (! isValidBand (band) || type < 0 || type >= numFilterTypes)
        return;

    auto& b = bands[index (band)];
    const int oldType = b.type;
    b.type = type;

    const auto isCut = [] (int t) { return t == highCut || t == lowCut; };

    if (isCut (type) && ! isCut (oldType))
        b.q = cutDefaultQ;

    b.svf.clearStates();

    if (! prepared || type == oldType)
        return;

    const int newCount = type == bell ? 0 : stageCountForSlope (b.slope);
    zeroStagesFrom (b, b.stageCount, newCount);
    b.stageCount = newCount;

    updateFilterCoefficients (band, true);
}

void QuillonEngine::setBandSlope (int band, float slope)
{
    if (! isValidBand (band))
        return;

    auto& b = bands[index (band)];
    const float oldSlope = b.slope;
    b.slope = juce::jlimit (0.0f, 1.0f, slope);

    if (! prepared || std::abs (b.slope - oldSlope) <= slopeChangeThreshold)
        return;

    if (b.type != bell)
    {
        const int newCount = stageCountForSlope (b.slope);
        zeroStagesFrom (b, b.stageCount, newCount);
        b.stageCount = newCount;
    }

    updateFilterCoefficients (band, true);
}

void QuillonEngine::setIsolate (bool on, int band)
{
    isolateOn = on;

    if (! on)
    {
        isolatedBand = -1;

        for (auto* isolate : { isolateA.get(), isolateB.get() })
            if (isolate != nullptr)
                isolate->reset();

        return;
    }

    if (band < 0)
        return;

    isolatedBand = juce::jmin (band, numBands - 1);

    if (! prepared)
        return;

    const double f = designFrequency (isolatedBand);
    const auto design = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (sampleRate, static_cast<float> (f),
                                                                                 static_cast<float> (bands[index (isolatedBand)].q));

    for (auto* isolate : { &isolateA, &isolateB })
    {
        if (*isolate == nullptr)
        {
            *isolate = std::make_unique<StageFilter>();
            (*isolate)->prepare ({ sampleRate, isolateBlockSize, isolateChannels });
        }

        // Assigned in place: the coefficient storage exists already, so this never allocates.
        *(*isolate)->state = design;
    }
}

void QuillonEngine::setBandBypassed (int band, bool bypassed) noexcept
{
    if (isValidBand (band))
        bands[index (band)].bypassed.store (bypassed, std::memory_order_relaxed);
}

void QuillonEngine::setBandChannelMode (int band, int mode) noexcept
{
    if (! isValidBand (band))
        return;

    const int clamped = juce::jlimit (static_cast<int> (bothChannels), static_cast<int> (sideOnly), mode);
    const int old = bands[index (band)].channelMode.exchange (clamped);
    const int change = (clamped != bothChannels ? 1 : 0) - (old != bothChannels ? 1 : 0);

    if (change != 0)
        numChannelModeBands.fetch_add (change);
}

//==============================================================================
void QuillonEngine::updateFilterCoefficients (int band, bool publishSnapshot)
{
    if (! prepared || ! isValidBand (band))
        return;

    auto& b = bands[index (band)];
    const double fc = designFrequency (band);
    const bool modeShaped = b.type == bell || b.type == lowShelf || b.type == highShelf;
    const double q = modeShaped ? applyModeQ (b.q, b.gain) : b.q;

    switch (b.type)
    {
        case bell: designBell (b, fc, q); break;
        case lowShelf:
        case highShelf: designShelves (b, fc, q); break;
        case notch:
        {
            // A notch is a deep bell with the band's Q and slope.
            const float savedGain = b.gain;
            b.gain = notchDepthDb;
            b.type = bell;
            updateFilterCoefficients (band, false);
            b.type = notch;
            b.gain = savedGain;
            b.svf.stageCount = 0;
            break;
        }
        case bandPass:
            SvfDesign::designBandPass (b.svf, fc, q, b.slope, b.gain, sampleRate);
            b.stageCount = b.stageCoefficientCount = 0;
            break;
        case allPass: designAllPass (b, fc, q); break;
        case highCut:
        case lowCut:
        default:
            SvfDesign::designCut (b.svf, b.type == lowCut, fc, q, b.slope, b.gain, sampleRate);
            b.stageCount = b.stageCoefficientCount = 0;
            break;
    }

    if (publishSnapshot)
        publishBandResponseSnapshot (band);
}

double QuillonEngine::modeAdjustedQ (double q, float gainDb, int eqMode, int consoleType) noexcept
{
    const double g = gainDb;
    const bool boost = gainDb >= 0.0f;

    switch (eqMode)
    {
        case console:
        {
            const auto flavour = static_cast<size_t> (consoleType >= 0 && consoleType < 3 ? consoleType : 0);
            return boost ? q / (1.0 + g * consoleBoostQFactor[flavour]) : q * (1.0 + std::abs (g) * consoleCutQFactor[flavour]);
        }
        case punchy: return boost ? q * (1.0 + punchyBoostQFactor * g) : q * (1.0 + punchyCutQFactor * std::abs (g));
        case rovediClean:
        case rovediTube: return boost ? q * masterBoostQScale : q * masterCutQScale;
        default: return q;
    }
}

double QuillonEngine::applyModeQ (double q, float gainDb) const noexcept
{
    return modeAdjustedQ (q, gainDb, voicing.eqMode, voicing.consoleType);
}

void QuillonEngine::switchHpeqInstance (Band& b) noexcept
{
    b.activeHpeq = 1 - b.activeHpeq;
    b.hpeq[static_cast<size_t> (b.activeHpeq)].reset();
    b.hpeqCrossfade = { crossfadeSamples, crossfadeSamples };
}

void QuillonEngine::designBell (Band& b, double fc, double q)
{
    b.stageCount = b.stageCoefficientCount = 0;

    const bool wasActive = b.hpeqActive;
    b.hpeqActive = std::abs (b.gain) > bellAudibleDb;

    if (! b.hpeqActive)
    {
        if (wasActive)
        {
            for (auto& instance : b.hpeq)
                instance.reset();

            b.hpeqCrossfade = {};
            b.designKey = 0;
        }

        return;
    }

    const int order = BellDesign::orderForSlope (b.slope);
    const bool wantsMatched = voicing.eqMode != modern && fc >= matchedRangeRatio * sampleRate;

    if (wantsMatched)
        b.matched.post (sampleRate, fc, q, b.gain, order);

    // A new shape (order or Q) starts a fresh instance and fades to it; a gain change alone
    // retunes the running one.
    const int key = designKeyOrderScale * order + static_cast<int> (designKeyQScale * q);

    if (b.designKey != 0 && key != b.designKey)
        switchHpeqInstance (b);

    b.designKey = key;

    // A bell leaving the matched range fades from the matched filter to the fresh design.
    if (! wantsMatched && b.hpeq[static_cast<size_t> (b.activeHpeq)].matchedActive)
        switchHpeqInstance (b);

    b.hpeq[static_cast<size_t> (b.activeHpeq)].setDesign (BellDesign::design (fc, q, b.gain, order, sampleRate, voicing.eqMode == modern));
}

void QuillonEngine::setStageDesign (Band& b, int slot, int type, double fc, double q, float gainDb)
{
    const auto values = BiquadDesign::design (type, sampleRate, fc, q, gainDb);
    const auto s = static_cast<size_t> (slot);

    // Copied into the running filter's own storage, so its state and memory stay untouched.
    if (auto& filter = b.stageFilters[s])
        *filter->state = values;

    if (hasResponseSnapshots)
        b.stageCoefficients[s] = new StageCoefficients (values);
}

void QuillonEngine::designShelves (Band& b, double fc, double q)
{
    const int n = stageCountForSlope (b.slope);
    b.stageCount = n;
    const float stageGain = b.gain / static_cast<float> (n);

    for (int slot = 0; slot < n; ++slot)
        setStageDesign (b, slot, b.type, fc, q, stageGain);

    if (voicing.eqMode == modern)
    {
        // A bell at the corner, with the shelf's sign, gives the shelf its dip.
        if (voicing.shelfDip > shelfDipMin && n < maxStages)
        {
            b.stageCount = n + 1;
            setStageDesign (b, n, bell, fc, shelfDipBellQ, voicing.shelfDip * b.gain * shelfDipGainScale);
        }

        // The dip bell pulls on the far plateau: correct the last shelf stage until the
        // plateau lands on the set gain again.
        if (std::abs (b.gain) > bellAudibleDb)
        {
            const double fm = b.type == lowShelf ? minDesignFrequencyHz : maxDesignFrequencyRatio * sampleRate - plateauHighShelfOffsetHz;
            double m = 1.0;

            for (int slot = 0; slot < b.stageCount; ++slot)
                if (auto& c = b.stageCoefficients[static_cast<size_t> (slot)])
                    m *= c->getMagnitudeForFrequency (fm, sampleRate);

            const float error = b.gain - static_cast<float> (20.0 * std::log10 (juce::jmax (m, minPlateauMagnitude)));

            if (std::abs (error) > plateauToleranceDb)
                setStageDesign (b, n - 1, b.type, fc, q, stageGain + error);
        }
    }

    b.stageCoefficientCount = b.stageCount;
}

void QuillonEngine::designAllPass (Band& b, double fc, double q)
{
    b.stageCount = 1;
    setStageDesign (b, 0, allPass, fc, q, 0.0f);
    b.stageCoefficientCount = 1;
}

QuillonEngine::StageCoefficients::Ptr QuillonEngine::makeCoefficients (int type, double frequency, double q, float gainDb) const
{
    return new StageCoefficients (BiquadDesign::design (type, sampleRate, frequency, q, gainDb));
}

void QuillonEngine::publishBandResponseSnapshot (int band)
{
    if (responseSnapshots == nullptr || ! isValidBand (band))
        return;

    auto& slots = responseSnapshots->slots[index (band)];
    auto& published = responseSnapshots->publishedSlot[index (band)];
    const int current = published.load();
    int free = -1;

    for (int slot = 0; slot < 3 && free < 0; ++slot)
        if (slot != current && slots[static_cast<size_t> (slot)].readers.load() == 0)
            free = slot;

    if (free < 0)
        return; // both spare slots are being read: the next design publishes again

    const auto& b = bands[index (band)];
    auto& s = slots[static_cast<size_t> (free)];
    s.sampleRate = sampleRate;
    s.frequency = designFrequency (band);
    s.q = applyModeQ (b.q, b.gain);
    s.gain = b.gain;
    s.slope = b.slope;
    s.type = b.type;
    s.eqMode = voicing.eqMode;
    s.hpeqActive = b.hpeqActive;
    s.hpeq = b.hpeq[static_cast<size_t> (b.activeHpeq)];
    s.svf = b.svf;
    s.stageCoefficients = b.stageCoefficients;
    s.stageCoefficientCount = b.stageCoefficientCount;

    switch (b.type)
    {
        case bell: case lowShelf: case highShelf: s.neutral = std::abs (b.gain) < bandActiveDb; break;
        case notch: s.neutral = ! b.hpeqActive; break;
        default: s.neutral = b.svf.stageCount == 0; break;
    }

    s.version = snapshotSequence[index (band)].fetch_add (1) + 1;
    published.store (free);
}

BellDesign::Coefficients QuillonEngine::bilinearBell (int band) const noexcept
{
    const auto& b = bands[index (band)];
    return BellDesign::design (designFrequency (band), applyModeQ (b.q, b.gain), b.gain, BellDesign::orderForSlope (b.slope),
                               sampleRate, voicing.eqMode == modern);
}

void QuillonEngine::installMatchedDesigns (bool crossfade) noexcept
{
    const int published = matchedResultsPublished.load (std::memory_order_acquire);

    if (published == matchedResultsSeen)
        return;

    matchedResultsSeen = published;

    for (int band = 0; band < numBands; ++band)
    {
        auto& b = bands[index (band)];
        auto& slot = b.matched;
        const int result = slot.resultGeneration.load (std::memory_order_acquire);

        // Only an answer to the newest request counts; stale ones are skipped for good.
        if (result == slot.appliedGeneration || result != slot.requestGeneration.load (std::memory_order_relaxed))
            continue;

        slot.appliedGeneration = result;

        if (b.type != bell || ! b.hpeqActive)
            continue; // the band became something else, or flat, meanwhile

        auto& running = b.hpeq[static_cast<size_t> (b.activeHpeq)];

        if (slot.result.ok)
        {
            auto& next = b.hpeq[static_cast<size_t> (1 - b.activeHpeq)];
            next.reset();
            next.matchedActive = true;
            next.numMatched = slot.result.count;

            for (int i = 0; i < slot.result.count; ++i)
            {
                const auto& from = slot.result.biquads[static_cast<size_t> (i)];
                auto& to = next.matched[static_cast<size_t> (i)];
                to.b0 = HpeqInstance::both (from.b0);
                to.b1 = HpeqInstance::both (from.b1);
                to.b2 = HpeqInstance::both (from.b2);
                to.a1 = HpeqInstance::both (from.a1);
                to.a2 = HpeqInstance::both (from.a2);
            }

            b.activeHpeq = 1 - b.activeHpeq;
            b.hpeqCrossfade = crossfade ? std::array<int, 2> { crossfadeSamples, crossfadeSamples } : std::array<int, 2> {};
            publishBandResponseSnapshot (band);
        }
        else if (running.matchedActive)
        {
            // No fit for the new settings: an older matched design must not keep playing in
            // their place, so the band fades to its bilinear design.
            switchHpeqInstance (b);
            b.hpeq[static_cast<size_t> (b.activeHpeq)].setDesign (bilinearBell (band));

            if (! crossfade)
                b.hpeqCrossfade = {};

            publishBandResponseSnapshot (band);
        }
    }
}

bool QuillonEngine::waitForMatchedDesigns (int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, timeoutMs));

    for (;;)
    {
        const bool answered = std::all_of (bands.begin(), bands.end(), [] (const Band& b) { return b.matched.isAnswered(); });

        if (answered)
            return true;

        if (designThread == nullptr || juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (1);
    }
}

void QuillonEngine::updateGlobalSaturation()
{
    colouring.updateSaturation (ColouringStage::voiceFor (voicing.eqMode, voicing.consoleType));
}

void QuillonEngine::updateTransformerFilter()
{
    if (prepared)
        colouring.updateTransformer (ColouringStage::voiceFor (voicing.eqMode, voicing.consoleType));
}
