// Teaching aids: the guided tutorial with its demonstration bands, hover help (the "?" latch)
// and the Quick Start page.

#include "editor/SorrelQuillonEditor.h"

#include "dsp/FrequencyTable.h"
#include "editor/overlays/FirstRunMarker.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"
#include "processor/StateProperties.h"

namespace
{
// Runs the editor's teaching aids: a latching help button that creates a tooltip window only while
// lit, two overlay cards that close on any press, and a guided tutorial that starts by itself only
// when no first-run marker exists. Tutorial steps carry actions that stage preview-only bands on
// the graph, and each demo action resets any earlier preview before adding its own, so stepping
// either way shows only that step's demo. Closing the tutorial clears the preview, puts the band
// list back as it was before the tour and writes the first-run marker.
constexpr int tooltipDelayMs = 350;
constexpr int firstRunDelayMs = 450;

// The demonstration: a bell a user can see and two instant cuts.
constexpr double demoBellHz = 240.0, demoLowCutHz = 45.0, demoShelfHz = 12500.0;
constexpr float demoBellGainDb = 5.0f, demoBellQ = 4.318f, demoCutQ = 0.707f, demoShelfGainDb = -4.0f;
constexpr float demoLowCutSlope = 4.0f / 9.0f;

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
    // Latching: each click flips the toggle state and onClick reads the new state, so a lit button
    // means hover help is on.
    helpButton.setClickingTogglesState (true);
    helpButton.setTooltip (juce::String::fromUTF8 ("HOVER HELP \xe2\x80\x94 While lit, hover any control to see what it does"));
    helpButton.onClick = [this] { setHelpMode (helpButton.getToggleState(), true); };
    addAndMakeVisible (helpButton);
}

// Hover help exists only as a TooltipWindow owned by the editor: creating one makes tooltips
// appear after 350 ms, and destroying it stops them. Turning it on twice keeps the existing
// window. With persist set, the flag is written to the state tree with no undo manager, so
// toggling adds no undo step.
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

// Both cards are added hidden and share one press handler; keyboard focus goes back to the editor
// only while it is showing.
void SorrelQuillonEditor::setUpCards()
{
    // "Click anywhere to close": the press closes the card and goes no further.
    for (OverlayCard* card : { static_cast<OverlayCard*> (&aboutCard), static_cast<OverlayCard*> (&quickStartCard) })
    {
        card->onPress = [this, card] (juce::Point<float>) {
            card->setVisible (false);

            if (isShowing())
                grabKeyboardFocus();
        };
        addChildComponent (*card);
    }
}

void SorrelQuillonEditor::closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    filterMenu.reset();
}

// Every popup menu is dismissed and the filter menu released first, so no menu is left above the
// card.
void SorrelQuillonEditor::openCard (OverlayCard& card)
{
    closeMenus();
    card.show();
}

void SorrelQuillonEditor::showAbout() { openCard (aboutCard); }

void SorrelQuillonEditor::showQuickStart() { openCard (quickStartCard); }

//==============================================================================
void SorrelQuillonEditor::setUpTutorial()
{
    tutorial.setLookAndFeelPointer (&lookAndFeel);
    tutorial.setSteps (tutorialSteps());
    tutorial.onClose = [this] { tutorialFinished(); };
    addChildComponent (tutorial);

    // Once the marker exists, the tour starts only on request.
    if (FirstRunMarker::exists())
        return;

    // The delayed start holds a weak reference, so if the editor is destroyed within the 450 ms
    // the callback does nothing; a suppressed first run also cancels it.
    juce::Timer::callAfterDelay (firstRunDelayMs, [weak = juce::WeakReference<SorrelQuillonEditor> (this)] {
        if (weak != nullptr && ! weak->firstRunTutorialSuppressed)
            weak->startTutorial();
    });
}

// Each step gives a title, body text, a callback returning the rectangle to highlight, an action
// for the step and an optional extra rectangle. Bounds are callbacks, so they use the layout
// current when they are called.
std::vector<TutorialOverlay::Step> SorrelQuillonEditor::tutorialSteps()
{
    const auto graphSpot = [this] { return layout.graphArea.reduced (6); };
    const auto endDemo = [this] { tutorialDemoReset(); };

    // Steps without a demo either end it or do nothing; each demo action starts with a reset, so
    // its preview is built from scratch.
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

// Re-entry is ignored while the overlay is visible. The list state is saved first so
// tutorialFinished can undo the list toggling done by "The band controls" and "The band list".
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
    if (bands.isPreviewing())
        tutorialDemoReset();

    // Only toggles back when a step left the list in a different state.
    if (listShown != listShownBeforeTutorial)
        setListShown (listShownBeforeTutorial);

    // Failing to write it only means the tour is offered again next time.
    FirstRunMarker::write();

    if (isShowing())
        grabKeyboardFocus();
}

// The button state is set without notification and listClicked is called directly, so the handler
// runs once here.
void SorrelQuillonEditor::setListShown (bool shown)
{
    listButton.setToggleState (shown, juce::dontSendNotification);
    listClicked();
}

//==============================================================================
void SorrelQuillonEditor::redrawDemoBands()
{
    // -1 makes the stored curve generation stale, so the next paint redraws the curve with the
    // preview.
    curveImageGeneration = -1;

    if (listShown)
        updateStripVisibility();

    repaintGraph();
}

// Previews a bell at the band nearest 240 Hz; the first element of findNearestBand's result is the
// band index.
void SorrelQuillonEditor::tutorialDemoBell()
{
    // Only drawn, never written to the parameters.
    bands.preview (FrequencyTable::findNearestBand (demoBellHz).first, QuillonEngine::bell, demoBellGainDb, demoBellQ, 0.0f);
    redrawDemoBands();
}

void SorrelQuillonEditor::tutorialDemoCuts()
{
    const int lowCut = FrequencyTable::findNearestBand (demoLowCutHz).first;
    // The low cut keeps the band's current gain, so only its type, Q and slope change in the
    // preview.
    bands.preview (lowCut, QuillonEngine::lowCut, bands.band (lowCut).gainDb, demoCutQ, demoLowCutSlope);
    bands.preview (FrequencyTable::findNearestBand (demoShelfHz).first, QuillonEngine::highShelf, demoShelfGainDb, demoCutQ, 0.0f);
    redrawDemoBands();
}

// Does nothing when no preview is active, so every step action can call it. Otherwise the preview
// ends and the cached responses are invalidated, so the graph is rebuilt from the real parameters.
void SorrelQuillonEditor::tutorialDemoReset()
{
    if (! bands.isPreviewing())
        return;

    bands.endPreview();
    responses.invalidate();
    redrawDemoBands();
}
