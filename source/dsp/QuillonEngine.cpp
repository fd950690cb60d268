/*
 * Builds and drives the equalizer engine: the constructor starts a matched-design worker when the
 * engine has a design worker or response snapshots, and prepare() builds every band's biquad stage
 * filters, the isolate filters and the colouring stage before designing all bands and clearing
 * their states. The band setters clamp their value, store it and, once the engine is prepared,
 * redesign that band through updateFilterCoefficients. setVoicing redesigns every band only when
 * the mode, flavour or shelf dip really changed. Bypass and channel mode are atomics, and a mode
 * change keeps the count of bands needing mid/side conversion in step.
 */
#include "dsp/QuillonEngine.h"

#include "dsp/HpeqWavefront.h"
#include "dsp/MatchedDesignThread.h"

namespace
{
// The isolate filters' band pass from prepare(); setIsolate later redesigns them for the isolated
// band.
constexpr double isolatePlaceholderHz = 440.0;
constexpr double isolatePlaceholderQ = 4.3;
// Spec for an isolate filter that setIsolate must create itself.
constexpr juce::uint32 isolateBlockSize = 512;
constexpr juce::uint32 isolateChannels = 2;
// Punch coefficients are exp(-1 / (fs * t)): at 48 kHz the attack gives exp(-1 / 4.8) ≈ 0.81 and
// the release exp(-1 / 3600) ≈ 0.9997.
constexpr double punchAttackSeconds = 0.0001;
constexpr double punchReleaseSeconds = 0.075;
constexpr int numSlopeIndices = 10;
constexpr float slopeIndexScale = 9.0f; // slope 0..1 maps to index 0..9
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
        // Only a display engine (snapshots, no design worker) wakes its worker; the audio engine's
        // worker polls instead.
        designThread = std::make_unique<MatchedDesignThread> (*this, wakesDesignWorker());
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
    // Out-of-range codes get the bell's name.
    return type >= 0 && type < numFilterTypes ? names[type] : names[bell];
}

int QuillonEngine::getShelfStagesForSlope (int slopeIndex)
{
    // Index 4 gives 3 stages and index 9 gives 8, so a shelf never uses all 12 slots and keeps
    // room for the modern dip bell.
    static const std::array<int, numSlopeIndices> stages { 1, 1, 2, 2, 3, 4, 5, 6, 7, 8 };
    return stages[static_cast<size_t> (juce::jlimit (0, numSlopeIndices - 1, slopeIndex))];
}

int QuillonEngine::stageCountForSlope (float slope)
{
    // std::round rounds halves away from zero, so slope 0.5 (index 4.5) gives index 5.
    const int slopeIndex = static_cast<int> (std::round (slopeIndexScale * slope));
    // Slopes outside 0..1 clamp here, e.g. -0.2 gives index -2, which becomes 0 and so 1 stage.
    return getShelfStagesForSlope (juce::jlimit (0, numSlopeIndices - 1, slopeIndex));
}

double QuillonEngine::designFrequency (int band) const noexcept
{
    const double f = getBandTable()[index (band)].frequency;
    // At 44.1 kHz the ceiling is 0.499 * 44100 = 22005.9 Hz.
    return juce::jlimit (minDesignFrequencyHz, maxDesignFrequencyRatio * sampleRate, f);
}

void QuillonEngine::zeroStagesFrom (Band& b, int firstSlot, int endSlot) noexcept
{
    // An empty range (firstSlot >= endSlot) resets nothing, so shrinking a count leaves states
    // alone and only slots newly put to use start from silence; slots without a filter are
    // skipped.
    for (int slot = juce::jmax (0, firstSlot); slot < juce::jmin (endSlot, maxStages); ++slot)
        if (auto& filter = b.stageFilters[static_cast<size_t> (slot)])
            filter->reset();
}

//==============================================================================
void QuillonEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    lastSpec = spec;
    hpeqKernels = HpeqWavefront::selected();

    for (int band = 0; band < numBands; ++band)
    {
        auto& b = bands[index (band)];
        // Bells run on their HPEQ instances, not biquad stages.
        b.stageCount = b.type == bell ? 0 : stageCountForSlope (b.slope);

        // A design from the raw settings, without the mode's Q; updateFilterCoefficients replaces
        // it below.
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

        // The audio-engine setting of stageCoefficientCount must match stageCount for the stages
        // the snapshots or plateau loop read.
        b.stageCoefficientCount = b.stageCount;
        b.punchAttack = static_cast<float> (std::exp (-1.0 / (sampleRate * punchAttackSeconds)));
        b.punchRelease = static_cast<float> (std::exp (-1.0 / (sampleRate * punchReleaseSeconds)));
    }

    // The isolate filters are rebuilt on every prepare, dropping any earlier isolate design.
    for (auto* isolate : { &isolateA, &isolateB })
    {
        *isolate = std::make_unique<StageFilter>();
        (*isolate)->state = StageCoefficients::makeBandPass (sampleRate, static_cast<float> (isolatePlaceholderHz),
                                                             static_cast<float> (isolatePlaceholderQ));
        (*isolate)->prepare (spec);
    }

    // One channel, sized to the largest block.
    sideScratch.setSize (1, static_cast<int> (spec.maximumBlockSize));
    colouring.prepare (spec);

    updateGlobalSaturation();
    // Must come before the calls below: updateTransformerFilter and updateFilterCoefficients do
    // nothing while unprepared.
    prepared = true;
    updateTransformerFilter();

    for (int band = 0; band < numBands; ++band)
        updateFilterCoefficients (band, true);

    // A prepared engine starts from silence with its final designs: the designs just made
    // must not fade in from whatever played at the previous rate or settings.
    reset();

    // The redesigns above may have switched HPEQ instances and started crossfades; clearing them
    // makes the active instance play at once.
    for (auto& b : bands)
        b.hpeqCrossfade = {};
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

    // The isolate filters exist only after prepare().
    for (auto* isolate : { isolateA.get(), isolateB.get() })
        if (isolate != nullptr)
            isolate->reset();

    colouring.reset();
}

bool QuillonEngine::setVoicing (const Voicing& requested)
{
    // Unknown mode or flavour codes are kept: every design and voice treats them as the default.
    Voicing next = requested;
    next.punchySustain = juce::jlimit (minPunchySustain, maxPunchySustain, requested.punchySustain);
    next.shelfDip = juce::jlimit (0.0f, 1.0f, requested.shelfDip);

    // Punch sustain is not part of any design: a change to it alone is stored and returns false.
    const bool colouringChanged = next.eqMode != voicing.eqMode || next.consoleType != voicing.consoleType;
    const bool shelfDipChanged = std::abs (next.shelfDip - voicing.shelfDip) >= shelfDipEpsilon;

    // For example 0.5 to 0.5000005 differs by less than 1e-6, so 0.5 stays stored and later steps
    // are still measured from it.
    if (! shelfDipChanged)
        next.shelfDip = voicing.shelfDip; // jitter below the threshold must not creep in unnoticed

    voicing = next;

    if (colouringChanged)
    {
        updateTransformerFilter();
        updateGlobalSaturation();
    }

    const bool designsChanged = colouringChanged || shelfDipChanged;

    // Before prepare() the settings are only stored; prepare() designs every band.
    if (designsChanged && prepared)
        for (int band = 0; band < numBands; ++band)
            updateFilterCoefficients (band, true);

    return designsChanged;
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

    // Only on entering a cut from a non-cut type; moving between the two cuts keeps the band's Q.
    if (isCut (type) && ! isCut (oldType))
        b.q = cutDefaultQ;

    // Cleared even when nothing else changes, so re-selecting a type restarts its state-variable
    // filters.
    b.svf.clearStates();

    if (! prepared || type == oldType)
        return;

    // Stages brought into use by a longer cascade are zeroed before the redesign; bells need none.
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

    // The clamped slope is stored either way; only the redesign is skipped for moves of 0.001 or
    // less.
    if (! prepared || std::abs (b.slope - oldSlope) <= slopeChangeThreshold)
        return;

    // A bell's order comes from its slope inside designBell, so it needs no stage count.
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

    // A negative band while turning on keeps the previously isolated band.
    if (band < 0)
        return;

    isolatedBand = juce::jmin (band, numBands - 1);

    // Unprepared, only the band is stored; the filters are designed by a later call after
    // prepare().
    if (! prepared)
        return;

    const double f = designFrequency (isolatedBand);
    // Uses the band's stored Q, without the mode adjustment the bell designs apply.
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
    // +1 when a band leaves bothChannels, -1 when it returns, 0 between two other modes; exchange
    // gives each writer its own old value, so concurrent restores keep the count right.
    const int change = (clamped != bothChannels ? 1 : 0) - (old != bothChannels ? 1 : 0);

    if (change != 0)
        numChannelModeBands.fetch_add (change);
}
