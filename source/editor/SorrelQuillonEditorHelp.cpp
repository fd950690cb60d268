// Teaching aids: the guided tutorial with its demonstration bands, hover help (the "?" latch)
// and the Quick Start page.

#include "editor/SorrelQuillonEditor.h"

#include "dsp/FrequencyTable.h"
#include "editor/FirstRunMarker.h"
#include "editor/PaintSupport.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"
#include "processor/StateProperties.h"

using namespace PaintSupport;

namespace
{
constexpr int tooltipDelayMs = 350;
constexpr int firstRunDelayMs = 450;

// The demonstration: a bell a user can see and two instant cuts.
constexpr double demoBellHz = 240.0, demoLowCutHz = 45.0, demoShelfHz = 12500.0;
constexpr float demoBellGainDb = 5.0f, demoBellQ = 4.318f, demoCutQ = 0.707f, demoShelfGainDb = -4.0f;
constexpr float demoLowCutSlope = 4.0f / 9.0f;

// Quick Start page.
constexpr float quickStartWidth = 480.0f, quickStartHeight = 612.0f;
constexpr float quickStartRow = 19.5f, quickStartKeyWidth = 142.0f, quickStartTextX = 154.0f, quickStartTextWidth = 270.0f;
const juce::Colour pageVeil { 0xE8060608 }, quickStartText { 0xFFC2C2CC };

struct QuickStartEntry
{
    const char* section; // starts a section when not null
    const char* key;
    const char* text;
};

constexpr QuickStartEntry quickStart[] = {
    { "BANDS", "Click band", "Select and adjust gain" },
    { nullptr, "Drag vertically", "Adjust gain on selected band" },
    { nullptr, "Drag horizontally", "Transfer gain to adjacent bands" },
    { nullptr, "Double-click", "Reset band to 0 dB" },
    { "CONTROLS", "Right-click band", "Change filter type (8 types)" },
    { nullptr, "GAIN knob", "Fine-tune selected band gain" },
    { nullptr, "SLOPE knob", "Bell shape: gentle bell to steep mesa" },
    { nullptr, "Q knob", "Adjust bandwidth (narrow/wide)" },
    { nullptr, "MIX knob", "Dry/wet blend" },
    { nullptr, "ISO (press S)", "Toggle isolate / audition selected band" },
    { nullptr, "RESET button", "Reset all bands to 0 dB" },
    { "FILTER TYPES", "Bell", "Boost/cut at center frequency" },
    { nullptr, "Lo / Hi Shelf", "Boost/cut below or above freq" },
    { nullptr, "Lo / Hi Cut", "Roll off low or high end" },
    { nullptr, "Notch / Band Pass", "Remove or isolate a frequency" },
    { "BAND LIST", "Tab", "Every shaped band as an editable row" },
    { nullptr, "Click a row", "Selects that band on the graph" },
    { nullptr, "Drag values", "dB / Q / SLOPE edit in place; type per row" },
};

juce::Font medium (float height) { return juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (height); }
} // namespace

//==============================================================================
void SorrelQuillonEditor::setUpHelpButton()
{
    const auto text = lookAndFeel.textColour;
    helpButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    helpButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    helpButton.setColour (juce::TextButton::textColourOffId, text.withAlpha (0.55f));
    helpButton.setColour (juce::TextButton::textColourOnId, text);
    helpButton.getProperties().set ("wrenUtil", true);
    helpButton.setClickingTogglesState (true);
    helpButton.setTooltip (juce::String::fromUTF8 ("HOVER HELP \xe2\x80\x94 While lit, hover any control to see what it does"));
    helpButton.onClick = [this] { setHelpMode (helpButton.getToggleState(), true); };
    addAndMakeVisible (helpButton);
}

void SorrelQuillonEditor::setHelpMode (bool on, bool persist)
{
    if (on)
    {
        if (helpTooltips == nullptr)
        {
            helpTooltips = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
            helpTooltips->setAlwaysOnTop (true);
        }
    }
    else
    {
        helpTooltips.reset();
    }

    if (persist)
        processor.getParameterState().state.setProperty (StateProperties::helpMode, on, nullptr);
}

void SorrelQuillonEditor::setUpCards()
{
    aboutCard.paintCard = [this] (juce::Graphics& g) { paintAboutCard (g); };
    quickStartCard.paintCard = [this] (juce::Graphics& g) { paintHelpOverlay (g); };

    // "Click anywhere to close": the press closes the card and goes no further.
    for (auto* card : { &aboutCard, &quickStartCard })
    {
        card->onPress = [this, card] (juce::Point<float>) {
            card->setVisible (false);

            if (isShowing())
                grabKeyboardFocus();
        };
        addChildComponent (*card);
    }
}

void SorrelQuillonEditor::openCard (OverlayCard& card)
{
    juce::PopupMenu::dismissAllActiveMenus();
    filterMenu.reset();
    card.show();
}

void SorrelQuillonEditor::showAbout() { openCard (aboutCard); }

void SorrelQuillonEditor::showQuickStart() { openCard (quickStartCard); }

void SorrelQuillonEditor::paintHelpOverlay (juce::Graphics& g)
{
    g.fillAll (pageVeil);
    const auto card = juce::Rectangle<float> (quickStartWidth, quickStartHeight).withCentre (getLocalBounds().toFloat().getCentre());
    paintOverlayCard (g, card);
    paintOverlayTitle (g, "Quick Start", { card.getX(), card.getY() + 24.0f, quickStartWidth, 34.0f }, 17.0f);
    paintOverlaySeparator (g, card.getCentreX(), card.getY() + 68.0f, 210.0f);

    const float x = card.getX() + 28.0f, width = quickStartWidth - 56.0f;
    float y = card.getY() + 74.0f;

    for (const auto& entry : quickStart)
    {
        if (entry.section != nullptr)
        {
            y += 12.0f;

            // A small diamond, the spaced-out heading, and a rule fading to the right.
            juce::Path diamond;
            diamond.addQuadrilateral (x + 5.0f, y + 7.75f, x + 7.0f, y + 9.75f, x + 5.0f, y + 11.75f, x + 3.0f, y + 9.75f);
            juce::ColourGradient shade (lookAndFeel.textColour, 0.0f, y + 7.75f, lookAndFeel.accentStop3, 0.0f, y + 11.75f, false);
            shade.addColour (0.4, lookAndFeel.accentStop2);
            g.setGradientFill (shade);
            g.fillPath (diamond);

            juce::String spaced;

            for (auto c : juce::String (entry.section))
                spaced << juce::String::charToString (c) << " ";

            const auto font = medium (9.0f);
            const auto heading = juce::Rectangle<float> (x + 11.0f, y, width - 11.0f, quickStartRow);
            g.setFont (font);
            g.setColour (white.withAlpha (0.06f));
            g.drawText (spaced, heading.translated (0.0f, 1.0f), juce::Justification::centredLeft, false);
            g.setColour (lookAndFeel.textColour.withAlpha (0.62f));
            g.drawText (spaced, heading, juce::Justification::centredLeft, false);

            const float ruleX = x + 11.0f + font.getStringWidthFloat (spaced) + 10.0f;

            if (x + width - ruleX > 12.0f)
            {
                const float ruleY = y + 0.5f * quickStartRow;
                g.setGradientFill (juce::ColourGradient (lookAndFeel.accentStop2.withAlpha (0.22f), ruleX, ruleY, lookAndFeel.accentStop2.withAlpha (0.0f), x + width, ruleY, false));
                g.fillRect (ruleX, ruleY, x + width - ruleX, 0.6f);
            }

            y += quickStartRow + 6.0f;
        }

        g.setFont (regular (12.5f));
        g.setColour (lookAndFeel.accentStop1.withAlpha (0.88f));
        g.drawText (entry.key, juce::Rectangle<float> (x, y, quickStartKeyWidth, quickStartRow), juce::Justification::centredRight, false);
        g.setColour (quickStartText.withAlpha (0.88f));
        g.drawText (entry.text, juce::Rectangle<float> (x + quickStartTextX, y, quickStartTextWidth, quickStartRow), juce::Justification::centredLeft, false);
        y += quickStartRow;
    }

    g.setFont (lookAndFeel.getValueFont (8.0f));
    g.setColour (lookAndFeel.textFaintColour.withAlpha (0.5f));
    g.drawText ("Click anywhere to close", juce::Rectangle<float> (card.getX(), card.getY() + 592.0f, quickStartWidth, 12.0f), juce::Justification::centred, false);
}

//==============================================================================
void SorrelQuillonEditor::setUpTutorial()
{
    tutorial.setLookAndFeelPointer (&lookAndFeel);
    tutorial.setSteps (tutorialSteps());
    tutorial.onClose = [this] { tutorialFinished(); };
    addChildComponent (tutorial);

    if (FirstRunMarker::exists())
        return;

    juce::Timer::callAfterDelay (firstRunDelayMs, [weak = juce::WeakReference<SorrelQuillonEditor> (this)] {
        if (weak != nullptr && ! weak->firstRunTutorialSuppressed)
            weak->startTutorial();
    });
}

std::vector<TutorialOverlay::Step> SorrelQuillonEditor::tutorialSteps()
{
    const auto graphSpot = [this] { return layout.graphArea.reduced (6); };
    const auto endDemo = [this] { tutorialDemoReset(); };

    return {
        { "121 bands. Zero phase problems.",
          "Using physics, we calculated how sound travels through space and chose the exact frequencies that align with it. The result: none of the "
          "phase problems of typical digital EQs - no hollowness, no weak low end, no lost dynamics. Just musicality.",
          graphSpot,
          endDemo,
          {} },
        { "Work the graph",
          "Click to select, drag to shape - like this boost. Drag sideways to move a band (it carries its settings and hops over others). "
          "Right-click a band for filter types.",
          graphSpot,
          [this] { tutorialDemoReset(); tutorialDemoBell(); },
          {} },
        { "Instant cuts",
          "Drag DOWN below 60 Hz for a rumble-killing Low Cut, or grab the top above 16 kHz for a High Shelf - down to tuck the air, up to lift it. "
          "Both are on screen now.",
          graphSpot,
          [this] { tutorialDemoReset(); tutorialDemoBell(); tutorialDemoCuts(); },
          {} },
        { "A / B",
          "Two full setting slots. Click the other letter to compare instantly; right-click copies your current sound across.",
          [this] { return abSwitch.getBounds().expanded (8); },
          {},
          {} },
        { "The band controls",
          "SELECT moves through bands (and carries a shaped one with it). GAIN, SLOPE and Q sculpt whichever band is selected.",
          [this] { return bandKnobs.front().getBounds().getUnion (bandKnobs.back().getBounds()).expanded (8, 22); },
          [this] { if (listShown) setListShown (false); },
          {} },
        { "The band list",
          "Press TAB - or this button - and every band becomes an editable row: click one to select it, drag its numbers, switch type in place. "
          "Prefer knobs? The little switch flips it into a console channel strip - same bands, two lenses.",
          [this] { return listButton.getBounds().expanded (6); },
          [this] { if (! listShown) setListShown (true); },
          [this] { return listShown ? layout.bandViews.expanded (8) : juce::Rectangle<int>(); } },
        { "Isolate",
          "ISO - or the S key - auditions the selected band by itself. Press it again to come back.",
          [this] { return isoButton.getBounds().expanded (6); },
          {},
          {} },
        { "Help & size",
          "Latch ? and hover anything for an explanation. The arrows resize the whole plugin for your display.",
          [this] { return helpButton.getBounds().getUnion (scaleButton.getBounds()).expanded (6); },
          {},
          {} },
        { "This menu",
          "Right-click the header any time for Help (Quick Start and this tutorial) and UI Scale.",
          [this] { return juce::Rectangle<int> (48, 0, getWidth() - 96, 50); },
          {},
          {} },
    };
}

void SorrelQuillonEditor::startTutorial()
{
    if (tutorial.isVisible())
        return;

    listShownBeforeTutorial = listShown;
    tutorial.setBounds (getLocalBounds());
    tutorial.start();
}

void SorrelQuillonEditor::tutorialFinished()
{
    if (demoActive)
        tutorialDemoReset();

    if (listShown != listShownBeforeTutorial)
        setListShown (listShownBeforeTutorial);

    // Failing to write it only means the tour is offered again next time.
    FirstRunMarker::write();

    if (isShowing())
        grabKeyboardFocus();
}

void SorrelQuillonEditor::setListShown (bool shown)
{
    listButton.setToggleState (shown, juce::dontSendNotification);
    listClicked();
}

//==============================================================================
void SorrelQuillonEditor::writeDemoBand (int band, int type, float gain, float q, float slope)
{
    // Only the display engine: the demonstration is drawn, never written to the parameters.
    auto& display = processor.getDisplayEngine();
    display.setBandFilterType (band, type);
    display.setBandGain (band, gain);
    display.setBandQ (band, q);
    display.setBandSlope (band, slope);
}

void SorrelQuillonEditor::redrawDemoBands()
{
    curveImageGeneration = -1;

    if (listShown)
        updateStripVisibility();

    repaintGraph();
}

void SorrelQuillonEditor::tutorialDemoBell()
{
    demoActive = true;
    writeDemoBand (FrequencyTable::findNearestBand (demoBellHz).first, QuillonEngine::bell, demoBellGainDb, demoBellQ, 0.0f);
    redrawDemoBands();
}

void SorrelQuillonEditor::tutorialDemoCuts()
{
    demoActive = true;
    auto& display = processor.getDisplayEngine();
    const int lowCut = FrequencyTable::findNearestBand (demoLowCutHz).first;
    writeDemoBand (lowCut, QuillonEngine::lowCut, display.getBandGain (lowCut), demoCutQ, demoLowCutSlope);
    writeDemoBand (FrequencyTable::findNearestBand (demoShelfHz).first, QuillonEngine::highShelf, demoShelfGainDb, demoCutQ, 0.0f);
    redrawDemoBands();
}

void SorrelQuillonEditor::tutorialDemoReset()
{
    if (! demoActive)
        return;

    demoActive = false;
    processor.mirrorParametersToDisplayEngine();
    responses.invalidate();
    redrawDemoBands();
}
