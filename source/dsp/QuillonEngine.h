#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

#include "dsp/BandCodes.h"
#include "dsp/BandResponseSnapshot.h"
#include "dsp/BiquadDesign.h"
#include "dsp/ColouringStage.h"
#include "dsp/FrequencyTable.h"
#include "dsp/HpeqInstance.h"
#include "dsp/MatchedSlot.h"
#include "dsp/SvfCascade.h"

/** The equalizer's DSP engine: 121 band settings, their filter structures in three
    realisations, the isolate (audition) filters and the engine-wide voicing.

    Band-control calls and prepare() belong to the thread that owns the engine (the audio
    thread for the processing engine, the message thread for the display engine). Only the
    per-band routing (bypass, channel mode) may also be written from a state restore on
    another thread, which is why it is atomic. */
class QuillonEngine : public BandCodes
{
public:
    using BandInfo = FrequencyTable::BandInfo;
    using HpeqInstance = ::HpeqInstance;
    using BandResponseSnapshot = ::BandResponseSnapshot;
    class MatchedDesignThread;
    using StageCoefficients = juce::dsp::IIR::Coefficients<float>;
    using StageFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, StageCoefficients>;

    static constexpr int numBands = FrequencyTable::numBands;
    static constexpr int maxStages = 12;

    static constexpr float minGainDb = -12.0f;
    static constexpr float maxGainDb = 12.0f;
    static constexpr double minQ = 0.1;
    static constexpr double maxQ = 30.0;
    static constexpr double initialQ = 4.318;
    /** 1/sqrt(2) in single precision: the Butterworth Q a band takes when it becomes a cut. */
    static constexpr double cutDefaultQ = 0.70710677;
    static constexpr float minPunchySustain = 0.4f;
    static constexpr float maxPunchySustain = 0.9f;
    /** Shelf-dip moves below this are ignored, so that automation jitter causes no redesign. */
    static constexpr float shelfDipEpsilon = 1.0e-6f;
    /** Slope moves at or below this are ignored, so that automation jitter causes no redesign. */
    static constexpr float slopeChangeThreshold = 0.001f;

    /** The engine-wide voicing: EQ mode, console flavour, punch sustain and shelf dip. */
    struct Voicing
    {
        int eqMode = normal;
        int consoleType = 0;
        float punchySustain = 0.6f;
        float shelfDip = 0.5f;
    };

    QuillonEngine (bool withDesignWorker, bool withResponseSnapshots);
    ~QuillonEngine();

    QuillonEngine (const QuillonEngine&) = delete;
    QuillonEngine& operator= (const QuillonEngine&) = delete;

    static const FrequencyTable::BandTable& getBandTable() { return FrequencyTable::getBandTable(); }
    static juce::String getFilterTypeName (int type);
    static int getShelfStagesForSlope (int slopeIndex);
    /** The Q a bell or shelf is designed with under an EQ mode and console flavour. */
    static double modeAdjustedQ (double q, float gainDb, int eqMode, int consoleType) noexcept;
    /** Stage count of a non-bell band for a slope 0..1. */
    static int stageCountForSlope (float slope);

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (juce::dsp::AudioBlock<float>& block) noexcept;
    /** Clears every filter state (not the transformer's); settings and designs stay. */
    void reset() noexcept;

    void setBandGain (int band, float gainDb);
    void setBandQ (int band, double q);
    void setBandFilterType (int band, int type);
    void setBandSlope (int band, float slope);
    void setIsolate (bool on, int band);

    void setBandBypassed (int band, bool bypassed) noexcept;
    /** Atomic, and keeps the count of bands that need mid/side conversion in step. */
    void setBandChannelMode (int band, int mode) noexcept;

    /** Takes over the matched designs the worker has finished since the last call (the audio
        engine does this at the start of every process()). With `crossfade` false the new
        design starts at once, for a stream that has not begun yet. */
    void installMatchedDesigns (bool crossfade = true) noexcept;
    /** Waits (up to the timeout) until every band's newest matched request has an answer;
        false on timeout or when nothing will answer. Not for the audio thread. */
    bool waitForMatchedDesigns (int timeoutMs) const;
    bool hasMatchedDesignWorker() const noexcept { return designThread != nullptr; }

    /** Holds the band's newest published snapshot while `reader` runs; false without a store.
        Any thread; never waits on the publisher. */
    template <typename Reader>
    bool readBandResponse (int band, Reader&& reader) const
    {
        if (responseSnapshots == nullptr || ! isValidBand (band))
            return false;

        auto& slots = responseSnapshots->slots[index (band)];
        auto& published = responseSnapshots->publishedSlot[index (band)];

        for (;;)
        {
            const int slot = published.load();
            auto& snapshot = slots[static_cast<size_t> (slot)];
            snapshot.readers.fetch_add (1);

            // Still the published one after our claim: the publisher will not touch it now.
            if (published.load() == slot)
            {
                reader (static_cast<const BandResponseSnapshot&> (snapshot));
                snapshot.readers.fetch_sub (1);
                return true;
            }

            snapshot.readers.fetch_sub (1);
        }
    }

    void updateFilterCoefficients (int band, bool publishSnapshot);
    StageCoefficients::Ptr makeCoefficients (int type, double frequency, double q, float gainDb) const;
    double applyModeQ (double q, float gainDb) const noexcept;
    void publishBandResponseSnapshot (int band);
    void updateGlobalSaturation();
    void updateTransformerFilter();

    float getBandGain (int band) const noexcept { return bands[index (band)].gain; }
    double getBandQ (int band) const noexcept { return bands[index (band)].q; }
    int getBandType (int band) const noexcept { return bands[index (band)].type; }
    float getBandSlope (int band) const noexcept { return bands[index (band)].slope; }
    int getStageCount (int band) const noexcept { return bands[index (band)].stageCount; }
    int getSvfStageCount (int band) const noexcept { return bands[index (band)].svf.stageCount; }
    bool isHpeqActive (int band) const noexcept { return bands[index (band)].hpeqActive; }
    int getActiveHpeq (int band) const noexcept { return bands[index (band)].activeHpeq; }
    const MatchedSlot& getMatchedSlot (int band) const noexcept { return bands[index (band)].matched; }
    /** Sum of the boosts (dB / 12) of the last block, handed to the colouring stage. */
    float getBoostSum() const noexcept { return boostSum; }
    bool isBandBypassed (int band) const noexcept { return bands[index (band)].bypassed.load (std::memory_order_relaxed); }
    int getBandChannelMode (int band) const noexcept { return bands[index (band)].channelMode.load (std::memory_order_relaxed); }
    int getNumChannelModeBands() const noexcept { return numChannelModeBands.load (std::memory_order_relaxed); }

    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isIsolating() const noexcept { return isolateOn; }
    int getIsolatedBand() const noexcept { return isolatedBand; }
    bool hasOversampler() const noexcept { return colouring.hasOversampler(); }
    /** Latency the engine itself adds in the coloured modes, in samples (the oversampler's). */
    int getLatencySamples() const noexcept { return colouring.getLatencySamples(); }
    const ColouringStage& getColouringStage() const noexcept { return colouring; }

    const Voicing& getVoicing() const noexcept { return voicing; }
    /** The one way to change the voicing: stores it (sustain and shelf dip clamped; unknown
        mode or flavour codes act as the defaults), recalibrates the colouring stage when the mode
        or flavour changes and redesigns every band when a design depends on what changed.
        Returns whether anything a design uses changed. */
    bool setVoicing (const Voicing& newVoicing);

private:
    friend struct EngineTestAccess; // tests run one voicing's designs through another's audio path

    static constexpr double minDesignFrequencyHz = 20.0;
    static constexpr double maxDesignFrequencyRatio = 0.499; // of the sample rate: keeps designs below Nyquist
    static constexpr float bandActiveDb = 0.01f;             // smaller gains skip the band in the audio path
    static constexpr double matchedRangeRatio = 0.07;        // of the sample rate: bells above ask for a matched design
    static constexpr int crossfadeSamples = 128;

    struct Band
    {
        // What the audio path reads of every band on every block comes first, in one cache line.
        float gain = 0.0f;
        double q = initialQ;
        int type = bell;
        float slope = 0.0f;
        std::atomic<bool> bypassed { false };
        std::atomic<int> channelMode { bothChannels };

        std::array<std::unique_ptr<StageFilter>, maxStages> stageFilters;
        int stageCount = 1;
        std::array<StageCoefficients::Ptr, maxStages> stageCoefficients;
        int stageCoefficientCount = 0;

        std::array<HpeqInstance, 2> hpeq {};
        int activeHpeq = 0;
        std::array<int, 2> hpeqCrossfade {};
        bool hpeqActive = false;
        int designKey = 0;
        /** The gain-free part of the bell's last design. */
        BellDesign::Tuning bellTuning;

        SvfCascade svf;

        MatchedSlot matched;

        float punchEnvelope = 0.0f;
        float punchAttack = 0.0f;
        float punchRelease = 0.0f;
    };

    static size_t index (int band) noexcept { return static_cast<size_t> (band); }
    static bool isValidBand (int band) noexcept { return band >= 0 && band < numBands; }
    double designFrequency (int band) const noexcept;
    void zeroStagesFrom (Band& b, int firstSlot, int endSlot) noexcept;

    /** Whether a bell band's design comes from the matched-design worker in the current voicing. */
    bool wantsMatchedDesign (int band) const noexcept;
    void designBell (Band& b, double fc, double q, float gainDb, bool matched);
    void designNotch (Band& b, double fc);
    void designShelves (Band& b, double fc, double q);
    void designAllPass (Band& b, double fc, double q);
    void setStageDesign (Band& b, int slot, int type, double fc, double q, float gainDb);
    void setStageValues (Band& b, int slot, const BiquadDesign::Values& values);
    void switchHpeqInstance (Band& b) noexcept;
    BellDesign::Coefficients bilinearBell (int band) const noexcept;

    /** The punch envelopes' attack and release coefficients for one block. */
    struct PunchStep
    {
        float attack = 0.0f, release = 0.0f;
    };

    float punchedGain (Band& b, float peak, const PunchStep& step) noexcept;
    void processBand (Band& b, juce::dsp::AudioBlock<float>& block, float gainDb) noexcept;
    void processHpeq (Band& b, juce::dsp::AudioBlock<float>& block, float punchScale) noexcept;
    /** Whether a band may run chained to its neighbours: a bell or notch on its sections, with
        no crossfade under way (the caller rules out punch scaling and mid/side restrictions). */
    static bool chainable (const Band& b) noexcept;
    /** Runs the bands waiting in `chain`, in order, two at a time through one wavefront. */
    void processChain (juce::dsp::AudioBlock<float>& block) noexcept;
    void processSvf (Band& b, juce::dsp::AudioBlock<float>& block) noexcept;
    void processStageChain (Band& b, juce::dsp::AudioBlock<float>& block) noexcept;

    std::array<Band, numBands> bands;
    std::array<Band*, numBands> chain {};
    int chainLength = 0;
    /** Off, every band runs on its own: the reference that chaining must match to the bit. */
    bool chainsBands = true;
    std::atomic<int> numChannelModeBands { 0 };

    Voicing voicing;
    double sampleRate = 44100.0;
    juce::dsp::ProcessSpec lastSpec { 44100.0, 512, 2 };
    bool prepared = false;
    /** The bells' loops built for this CPU, chosen in prepare(). */
    HpeqInstance::Kernels hpeqKernels;

    bool isolateOn = false;
    int isolatedBand = -1;
    std::unique_ptr<StageFilter> isolateA, isolateB;

    juce::AudioBuffer<float> sideScratch;
    float boostSum = 0.0f;
    ColouringStage colouring;

    const bool hasDesignWorker;
    const bool hasResponseSnapshots;

    /** A display engine never runs on the audio thread, so it may wake its worker instead of
        leaving it to poll. */
    bool wakesDesignWorker() const noexcept { return hasResponseSnapshots && ! hasDesignWorker; }

    /** Three snapshots per band: the publisher writes one that is neither published nor held. */
    struct SnapshotStore
    {
        std::array<std::array<BandResponseSnapshot, 3>, numBands> slots;
        std::array<std::atomic<int>, numBands> publishedSlot {};
    };

    std::unique_ptr<SnapshotStore> responseSnapshots;
    std::array<std::atomic<int>, numBands> snapshotSequence {};

    std::atomic<int> matchedResultsPublished { 0 };
    int matchedResultsSeen = 0;
    std::unique_ptr<MatchedDesignThread> designThread; // last member: stops first
};
