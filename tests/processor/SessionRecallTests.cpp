#include <gtest/gtest.h>

#include <map>

#include "support/CutModel.h"
#include "support/MeasuredResponse.h"
#include "support/ParameterAccess.h"
#include "support/ProcessorImpulse.h"

// What a host does before the first sample: set parameters, restore a session, prepare. The
// first block must already sound like the settings, and a recalled session like the saved one.

namespace
{
constexpr double fs = 48000.0;
constexpr int hostBlock = 256;
constexpr int band = 53;             // A4, 440 Hz
constexpr int responseLength = 8192; // the slowest cut here has rung out long before

double bandHz() { return QuillonEngine::getBandTable()[band].frequency; }

struct CutSetting
{
    int type;
    float q;
    float slope;
};

std::vector<CutSetting> cutSettings()
{
    std::vector<CutSetting> settings;

    for (int type : { QuillonEngine::highCut, QuillonEngine::lowCut })
        for (float q : { 0.7071f, 1.0f, 4.318f, 20.0f })
            for (float slope : { 0.0f, 0.5f, 1.0f })
                settings.push_back ({ type, q, slope });

    return settings;
}

void applyCut (SorrelQuillonProcessor& processor, const CutSetting& c)
{
    setParameterValue (processor, "bandType" + juce::String (band), static_cast<float> (c.type));
    setParameterValue (processor, "bandQ" + juce::String (band), c.q);
    setParameterValue (processor, "bandSlope" + juce::String (band), c.slope);
}

void expectCutResponse (const std::vector<double>& impulse, const CutSetting& c)
{
    const MeasuredResponse measured (impulse, fs);
    const double fc = bandHz();
    const auto model = CutModel::design (c.type == QuillonEngine::lowCut, fc, c.q, c.slope, fs);

    for (double ratio : { 1.0 / 8.0, 1.0 / 4.0, 1.0 / 2.0, 1.0, 2.0, 4.0, 8.0 })
    {
        const double expected = model.gainDb (fc * ratio);

        if (expected > -100.0)
        {
            EXPECT_NEAR (measured.gainDb (fc * ratio), expected, 0.05 + 0.002 * std::abs (expected)) << fc * ratio << " Hz";
        }
    }
}

TEST (SessionRecall, CutsPlayTheirQAndSlopeFromTheFirstSampleAfterPrepare)
{
    for (const auto& c : cutSettings())
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << ", Q " << c.q << ", slope " << c.slope);
        SorrelQuillonProcessor processor;
        applyCut (processor, c);
        processor.prepareToPlay (fs, hostBlock);
        expectCutResponse (processorImpulse (processor, 0, responseLength), c);
    }
}

TEST (SessionRecall, CutsPlayTheirQAndSlopeAfterAHostRestoresTheSession)
{
    // The ends of the table: every Q that differs from the cut's default, at both slope ends.
    for (const auto& c : cutSettings())
    {
        if (c.q < 1.0f || c.slope == 0.5f)
            continue;

        SCOPED_TRACE (::testing::Message() << "type " << c.type << ", Q " << c.q << ", slope " << c.slope);
        juce::MemoryBlock session;
        {
            SorrelQuillonProcessor saved;
            applyCut (saved, c);
            saved.prepareToPlay (fs, hostBlock);
            saved.getStateInformation (session);
        }

        // Restored before the host prepares, as at session load...
        SorrelQuillonProcessor loaded;
        loaded.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
        loaded.prepareToPlay (fs, hostBlock);
        expectCutResponse (processorImpulse (loaded, 0, responseLength), c);

        // ...and into a running instance, once its parameter ramps have ended.
        SorrelQuillonProcessor running;
        running.prepareToPlay (fs, hostBlock);
        running.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
        expectCutResponse (processorImpulse (running, 4800, responseLength), c);
    }
}

TEST (SessionRecall, TheFirstBlockAfterPrepareIsProcessedWithTheFinalDesigns)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, float>> settings;
    };

    const Case cases[] = {
        { "bell, Q 2", { { "band53", 6.0f }, { "bandQ53", 2.0f } } },
        { "mesa bell", { { "band53", -9.0f }, { "bandQ53", 1.0f }, { "bandSlope53", 0.7f } } },
        { "high bell", { { "band100", 8.0f }, { "bandQ100", 2.5f }, { "bandSlope100", 0.4f } } },
        { "shelf and cut", { { "bandType20", 1.0f }, { "band20", 5.0f }, { "bandSlope20", 0.3f }, { "bandType30", 4.0f }, { "bandQ30", 4.318f } } },
        { "notch and band pass", { { "bandType60", 5.0f }, { "bandQ60", 9.0f }, { "bandType80", 6.0f }, { "bandQ80", 2.0f }, { "band80", 3.0f } } },
        { "Rovedi Clean", { { "eqMode", 4.0f }, { "band53", 6.0f }, { "bandQ53", 2.0f } } },
        { "Modern", { { "eqMode", 3.0f }, { "band100", 6.0f }, { "bandSlope100", 0.5f }, { "bandType10", 1.0f }, { "band10", 4.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // The same settings twice: an impulse at the very first sample, and one long after.
        const auto respond = [&c] (int silenceBefore) {
            SorrelQuillonProcessor processor;

            for (const auto& [id, value] : c.settings)
                setParameterValue (processor, id, value);

            processor.prepareToPlay (fs, hostBlock);
            processor.settleMatchedDesigns (10000);
            return processorImpulse (processor, silenceBefore, 8192, 0.25f);
        };

        const auto first = respond (0);
        const auto later = respond (4096);

        for (size_t i = 0; i < first.size(); ++i)
            ASSERT_NEAR (first[i], later[i], 1.0e-6) << "sample " << i;
    }
}

TEST (SessionRecall, AHighBellPlaysTheDesignOfTheModeItWasSwitchedInto)
{
    // Band 100 sits above 0.07 fs, where every mode but Modern asks the worker for a matched
    // design. An answer to a request made before the switch must not outlive it.
    for (int mode = 0; mode < QuillonEngine::numEqModes; ++mode)
    {
        SCOPED_TRACE (mode);
        const auto prepared = [] (int eqMode) {
            auto processor = std::make_unique<SorrelQuillonProcessor>();
            setParameterValue (*processor, "band100", 6.0f);
            setParameterValue (*processor, "bandQ100", 4.318f);
            setParameterValue (*processor, "bandSlope100", 0.5f);
            setParameterValue (*processor, "eqMode", static_cast<float> (eqMode));
            processor->prepareToPlay (fs, hostBlock);
            return processor;
        };

        // From Normal with its request in flight, switched at once.
        auto switched = prepared (QuillonEngine::normal);
        setParameterValue (*switched, "eqMode", static_cast<float> (mode));
        processorImpulse (*switched, hostBlock, 0); // one block of silence: the switch happens
        ASSERT_TRUE (switched->settleMatchedDesigns (10000));

        auto direct = prepared (mode);
        ASSERT_TRUE (direct->settleMatchedDesigns (10000));

        // Long enough after the switch that every ramp (960 samples) and crossfade has ended.
        const auto heard = processorImpulse (*switched, 2048, 4096, 1.0f / 1024.0f);
        const auto expected = processorImpulse (*direct, 2048, 4096, 1.0f / 1024.0f);

        for (size_t i = 0; i < heard.size(); ++i)
            ASSERT_NEAR (heard[i], expected[i], 1.0e-5) << "sample " << i;
    }
}
/** What the plug-in tells its host about parameter values, as the LV2 wrapper hears it. */
struct ReportedValues : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { values[index] = value; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    std::map<int, float> values;
};

std::unique_ptr<SorrelQuillonProcessor> processorAs (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<SorrelQuillonProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

TEST (SessionRecall, AnLv2HostHearsEveryValueWhenThePlugInIsPreparedAndWhenASessionIsRestored)
{
    // An LV2 host has no way to ask: without these reports its controls read 0 (mix 0, not 1).
    auto lv2 = processorAs (juce::AudioProcessor::wrapperType_LV2);
    ReportedValues host;
    lv2->addListener (&host);
    setParameterValue (*lv2, "mix", 0.3f);
    host.values.clear();

    lv2->prepareToPlay (fs, hostBlock);
    const auto& parameters = lv2->getParameters();
    ASSERT_EQ (host.values.size(), static_cast<size_t> (parameters.size()));

    for (auto* parameter : parameters)
        ASSERT_EQ (host.values.at (parameter->getParameterIndex()), parameter->getValue()) << parameter->getName (32);

    SorrelQuillonProcessor saved;
    setParameterValue (saved, "band5", 4.0f);
    juce::MemoryBlock session;
    saved.getStateInformation (session);
    host.values.clear();
    lv2->setStateInformation (session.getData(), static_cast<int> (session.getSize()));
    EXPECT_EQ (host.values.size(), static_cast<size_t> (parameters.size()));
    EXPECT_EQ (host.values.at (parameters[0]->getParameterIndex()), parameters[0]->getValue());
    EXPECT_FLOAT_EQ (lv2->getParameterState().getParameter ("band5")->convertFrom0to1 (
                         host.values.at (lv2->getParameterState().getParameter ("band5")->getParameterIndex())),
                     4.0f);
    lv2->removeListener (&host);

    // Other formats read values themselves: preparing reports nothing.
    for (auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_Standalone })
    {
        auto other = processorAs (type);
        ReportedValues quiet;
        other->addListener (&quiet);
        other->prepareToPlay (fs, hostBlock);
        EXPECT_TRUE (quiet.values.empty());
        other->removeListener (&quiet);
    }
}
} // namespace
