/*
 * Helpers that the band list and the band strip share. Band values are read from the processor's
 * display engine. Edits go to the parameters inside host gestures and are mirrored into that
 * engine. The type menu reports its pick through an asynchronous callback.
 */
#include "editor/BandEdits.h"

#include "dsp/QuillonEngine.h"
#include "lookandfeel/QuillonLookAndFeel.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"

namespace
{
constexpr float cutQ = 0.707f;
constexpr float minSlopeDbPerOctave = 12.0f, slopeSpanDbPerOctave = 84.0f;
} // namespace

namespace BandEdits
{
BandValues readBand (const SorrelQuillonProcessor& processor, int band)
{
    // An out-of-range band reads as a flat bell at the default Q, so callers get neutral values
    // without an engine lookup.
    if (band < 0 || band >= QuillonEngine::numBands)
        return { 0.0f, ParameterLayout::defaultQ, 0.0f, QuillonEngine::bell };

    const auto& display = processor.getDisplayEngine();
    return { display.getBandGain (band), static_cast<float> (display.getBandQ (band)), display.getBandSlope (band), display.getBandType (band) };
}

std::vector<int> listedBands (const SorrelQuillonProcessor* processor)
{
    std::vector<int> listed;

    if (processor == nullptr)
        return listed;

    for (int band = 0; band < QuillonEngine::numBands; ++band)
    {
        const auto values = readBand (*processor, band);

        // Types ordered after highShelf are listed whatever their gain. The others are listed only
        // when their gain is more than flatGainDb from 0 dB, so 0.04 dB stays unlisted and 0.06 dB
        // is listed.
        if (values.type > QuillonEngine::highShelf || std::abs (values.gainDb) > flatGainDb)
            listed.push_back (band);
    }

    return listed;
}

void writeWithGesture (juce::RangedAudioParameter* parameter, float value)
{
    if (parameter == nullptr)
        return;

    parameter->beginChangeGesture();
    // setValueNotifyingHost takes a normalised value, hence the conversion from the parameter's
    // own range.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    parameter->endChangeGesture();
}

void applyType (SorrelQuillonProcessor& processor, int band, int type)
{
    const float q = type == QuillonEngine::bell || type == QuillonEngine::notch ? ParameterLayout::defaultQ : cutQ;
    auto& parameters = processor.getParameterState();
    writeWithGesture (parameters.getParameter (ParameterLayout::bandTypeId (band)), static_cast<float> (type));
    writeWithGesture (parameters.getParameter (ParameterLayout::bandQId (band)), q);

    // The parameters are written for any index, and writeWithGesture skips a parameter that is not
    // found. The display engine is written only for valid bands.
    if (band >= 0 && band < QuillonEngine::numBands)
    {
        auto& display = processor.getDisplayEngine();
        display.setBandFilterType (band, type);
        display.setBandQ (band, q);
    }
}

void showTypeMenu (const QuillonLookAndFeel* lookAndFeel, juce::Rectangle<int> screenArea, int currentType, std::function<void (int)> chosen)
{
    juce::PopupMenu menu;

    if (lookAndFeel != nullptr)
        menu.setLookAndFeel (const_cast<QuillonLookAndFeel*> (lookAndFeel)); // the menu only draws with it

    // Item ids are the type plus one because a popup result of 0 means the menu was dismissed.
    for (int t = 0; t < QuillonEngine::numFilterTypes; ++t)
        menu.addItem (t + 1, QuillonEngine::getFilterTypeName (t), true, t == currentType);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (screenArea), [chosen = std::move (chosen)] (int result) {
        if (result >= 1 && chosen != nullptr)
            chosen (result - 1);
    });
}

juce::String frequencyText (double hz)
{
    return hz < 1000.0 ? juce::String (juce::roundToInt (hz)) + " Hz" : juce::String (hz / 1000.0, 1) + " kHz";
}

// Maps slope 0..1 linearly: 0 gives 12, 0.5 gives 54 and 1 gives 96 dB per octave.
int slopeDbPerOctave (float slope) { return juce::roundToInt (slopeSpanDbPerOctave * slope + minSlopeDbPerOctave); }
} // namespace BandEdits
