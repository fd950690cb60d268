#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

#include "analysis/SpectrumAnalyzer.h"
#include "dsp/QuillonEngine.h"
#include "processor/AbSlots.h"
#include "processor/BandChangeMarks.h"
#include "processor/DelayLine.h"
#include "processor/MessageThreadGuard.h"

/** The plug-in: parameters, the audio callback, saved state.

    The audio callback smooths every band's gain, Q and slope over 20 ms, feeds the engine in
    sub-blocks of at most 128 samples, keeps the latency constant across modes with a ballast
    delay, blends a latency-aligned dry copy and feeds the analyzer and the output meter. */
class SorrelQuillonProcessor : public juce::AudioProcessor
{
public:
    static constexpr int maxSubBlockSamples = 128;
    static constexpr double smoothingSeconds = 0.02;
    static constexpr double tailSeconds = 0.1;

    SorrelQuillonProcessor();
    ~SorrelQuillonProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static juce::String getBandParamID (int band);
    static juce::String getBandQParamID (int band);
    static juce::String getBandTypeParamID (int band);
    static juce::String getBandSlopeParamID (int band);

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "LUSK EQ Rovedi"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return tailSeconds; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }
    QuillonEngine& getAudioEngine() noexcept { return audioEngine; }
    QuillonEngine& getDisplayEngine() noexcept { return displayEngine; }
    const QuillonEngine& getDisplayEngine() const noexcept { return displayEngine; }
    SpectrumAnalyzer& getAnalyzer() noexcept { return analyzer; }
    /** The A/B setting slots; they last as long as the processor, not in its saved state. */
    AbSlots& getAbSlots() noexcept { return abSlots; }

    /** Message thread: the display engine takes over what the parameters now say (the voicing
        and every band but `bandLeftAlone`, which the editor may be dragging), so the graph draws
        the designs the audio plays. Only what differs is redesigned; returns whether anything did. */
    bool mirrorParametersToDisplayEngine (int bandLeftAlone = -1);

    /** Tells the host every parameter's current value. An LV2 host learns values only from what
        the plug-in reports (its controls otherwise read 0), so the LV2 build reports them all
        when it is prepared and after a state restore; other formats read values themselves. */
    void announceParameterValues();

    /** Offline use, after prepareToPlay and before the first block: brings the global voicing
        in and waits (up to the timeout) until every matched design the settings asked for is
        in place, so that a render never depends on the worker's timing. False on timeout. */
    bool settleMatchedDesigns (int timeoutMs);

    /** Smoothed RMS of the output, for the meter. */
    std::atomic<float> outputLevel { 0.0f };
    /** Set by the editor while the user auditions the selected band. */
    std::atomic<bool> isolateRequested { false };

private:
    struct BandParameters
    {
        std::atomic<float>* gain = nullptr;
        std::atomic<float>* q = nullptr;
        std::atomic<float>* type = nullptr;
        std::atomic<float>* slope = nullptr;
    };

    using LinearSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using QSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    void processChunk (juce::AudioBuffer<float>& buffer) noexcept;
    QuillonEngine::Voicing voicingFromParameters() const noexcept;
    /** Every band's type, gain, Q and slope from the parameters into `engine`. */
    void pushBandParameters (QuillonEngine& engine) const;
    void syncVoicing() noexcept;
    void syncIsolate() noexcept;
    /** Brings the smoothed values of the bands that changed or still ramp into the engine;
        false when every band is at rest. */
    bool syncBands (int numSamples) noexcept;
    /** One band's part of syncBands; false when the band is at rest. */
    bool syncBand (int band, int numSamples) noexcept;
    /** Whether the engine's band already holds a value, within the redesign thresholds. */
    bool gainHolds (int band, float gain) const noexcept;
    bool qHolds (int band, float q) const noexcept;
    bool slopeHolds (int band, float slope) const noexcept;
    bool engineHolds (int band, float gain, float q, float slope) const noexcept;
    void applyBallast (juce::AudioBuffer<float>& buffer) noexcept;
    void blendDry (juce::AudioBuffer<float>& buffer) noexcept;
    void feedAnalyzer (const juce::AudioBuffer<float>& buffer) noexcept;
    void updateOutputLevel (const juce::AudioBuffer<float>& buffer) noexcept;

    /** Held while an LV2 host builds or destroys the plug-in on its own thread; declared
        before every member it protects, so it is released after they are gone. */
    MessageThreadGuard lifetimeGuard { wrapperType == wrapperType_LV2 };
    juce::AudioProcessorValueTreeState parameters;
    BandChangeMarks bandChanges { parameters, QuillonEngine::numBands };
    QuillonEngine audioEngine { true, false };
    QuillonEngine displayEngine { false, true };
    SpectrumAnalyzer analyzer;
    AbSlots abSlots;

    std::atomic<float>* selectedBandParam = nullptr;
    std::atomic<float>* activeParam = nullptr;
    std::atomic<float>* mixParam = nullptr;
    std::atomic<float>* eqModeParam = nullptr;
    std::atomic<float>* consoleParam = nullptr;
    std::atomic<float>* punchySustainParam = nullptr;
    std::atomic<float>* shelfDipParam = nullptr;
    std::array<BandParameters, QuillonEngine::numBands> bandParams {};

    juce::AudioBuffer<float> dryBuffer;
    std::array<DelayLine, 2> dryDelay;
    std::array<DelayLine, 2> ballastDelay;
    bool ballastEngaged = false;

    std::array<LinearSmoother, QuillonEngine::numBands> gainSmoothers;
    std::array<QSmoother, QuillonEngine::numBands> qSmoothers;
    std::array<LinearSmoother, QuillonEngine::numBands> slopeSmoothers;
    LinearSmoother mixSmoother;
    /** Audio thread's own: bands still ramping or not yet holding their values in the engine,
        looked at in every block until they come to rest. */
    BandChangeMarks::Marks bandsNotAtRest {};

    double currentSampleRate = 44100.0;
    int currentBlockSize = 512;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorrelQuillonProcessor)
};
