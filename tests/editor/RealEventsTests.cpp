#include <gtest/gtest.h>

#include <functional>

#include "dsp/FrequencyTable.h"
#include "editor/BandListRow.h"
#include "editor/BandStripColumn.h"
#include "editor/FirstRunMarker.h"
#include "presets/PresetManager.h"
#include "support/EditorRig.h"
#include "support/ParameterAccess.h"
#include "support/ScreenGrab.h"
#include "support/XLoopWake.h"

// The editor in a real window, driven by real X events from xdotool: the events reach the
// components through the window system, as they do in a host.

namespace
{
/** Runs the message loop for `ms`, waking it for every window now and then: see XLoopWake. */
void pump (int ms)
{
    constexpr int wakeEveryMs = 10;
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (ms);

    for (int left = ms; left > 0; left = static_cast<int> (end - juce::Time::getMillisecondCounter()))
    {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            XLoopWake::wake (reinterpret_cast<unsigned long> (juce::ComponentPeer::getPeer (i)->getNativeHandle()));

        juce::MessageManager::getInstance()->runDispatchLoopUntil (std::min (left, wakeEveryMs));
    }
}

/** Runs xdotool with the given arguments while the message loop keeps going. */
bool xdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);

    if (! process.start (command))
        return false;

    while (process.isRunning())
        pump (10);

    pump (150);
    return process.getExitCode() == 0;
}

/** Pumps messages until the condition holds: on a loaded machine the X server can deliver an
    event well after xdotool has sent it. */
bool eventually (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const auto start = juce::Time::getMillisecondCounter();

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() - start > static_cast<juce::uint32> (timeoutMs))
            return false;

        pump (10);
    }

    return true;
}

juce::StringArray moveTo (juce::Point<int> p) { return { "mousemove", juce::String (p.x), juce::String (p.y) }; }

/** The editor in a top-level window at the screen's origin, software rendered. */
class RealXEvents : public ::testing::Test
{
protected:
    RealXEvents()
    {
        ScreenGrab::prepareBareDisplay();
        setenv ("ZADUZA_VA_VU", "", 1);
        processor.addListener (&host);
        rig = std::make_unique<EditorRig> (processor);
        window = rig->showInWindow();
        waitUntilShown();
    }

    /** Mapped, ticked and painted: events sent before that go nowhere, and a loaded machine
        can take a while. */
    void waitUntilShown()
    {
        const auto start = juce::Time::getMillisecondCounter();

        while (! (editor().isShowing() && window->getPeer() != nullptr) && juce::Time::getMillisecondCounter() - start < 5000)
            pump (20);

        pump (400);
    }

    ~RealXEvents() override
    {
        processor.removeListener (&host);
        window->clearContentComponent();
        window.reset();
        rig.reset();
        unsetenv ("ZADUZA_VA_VU");
    }

    SorrelQuillonEditor& editor() { return *rig->editor; }
    juce::Point<int> onScreen (juce::Point<float> p) { return editor().localPointToGlobal (p).roundToInt(); }

    /** Closes the editor and opens a new one in the same window, as a host does. */
    void reopenEditor()
    {
        window->clearContentComponent();
        rig = std::make_unique<EditorRig> (processor);
        window->setContentNonOwned (rig->editor.get(), true);
        waitUntilShown();
    }

    /** A left (or right) click at a point of a component. */
    bool clickOn (juce::Component& c, juce::Point<float> local, int button = 1)
    {
        auto click = moveTo (c.localPointToGlobal (local).roundToInt());
        click.addArray ({ "click", juce::String (button) });
        return xdotool (click);
    }

    bool clickOn (juce::Component& c) { return clickOn (c, c.getLocalBounds().toFloat().getCentre()); }

    SorrelQuillonProcessor processor;
    HostListener host;
    std::unique_ptr<EditorRig> rig;
    std::unique_ptr<juce::DocumentWindow> window; // after the display is prepared
};

TEST_F (RealXEvents, ABandIsShapedRetypedAndIsolatedWithTheMouseAndKeys)
{
    auto& editor = this->editor();
    const auto plot = editor.getPlotBounds();
    const float zeroDbY = plot.getCentreY();
    const double hz60 = FrequencyTable::getBandTable()[60].frequency;
    const auto band60 = onScreen ({ editor.freqToX (hz60), zeroDbY });

    // Press on band 60's marker, drag up 40 pixels, release.
    auto drag = moveTo (band60);
    drag.addArray ({ "mousedown", "1" });
    ASSERT_TRUE (xdotool (drag)) << "xdotool is missing";
    ASSERT_TRUE (xdotool (moveTo (band60 - juce::Point<int> (0, 20))));
    ASSERT_TRUE (xdotool (moveTo (band60 - juce::Point<int> (0, 40))));
    ASSERT_TRUE (xdotool ({ "mouseup", "1" }));

    const float expectedDb = 40.0f * 24.0f / plot.getHeight();
    EXPECT_NEAR (parameterValue (processor, "band60"), expectedDb, 0.6f);
    EXPECT_EQ (parameterValue (processor, "selectedBand"), 60.0f);
    EXPECT_TRUE (host.gesturesBalanced());

    // Right click on band 80 and pick Notch from the menu.
    const double hz80 = FrequencyTable::getBandTable()[80].frequency;
    auto rightClick = moveTo (onScreen ({ editor.freqToX (hz80), zeroDbY }));
    rightClick.addArray ({ "click", "3" });
    ASSERT_TRUE (xdotool (rightClick));
    auto* menu = editor.getFilterTypeMenu();
    ASSERT_NE (menu, nullptr);

    const float notchAngle = 5.5f * juce::MathConstants<float>::pi / 4.0f - juce::MathConstants<float>::halfPi;
    const auto segment = menu->getLocalBounds().toFloat().getCentre() + juce::Point<float> (std::cos (notchAngle), std::sin (notchAngle)) * 55.0f;
    auto pick = moveTo (menu->localPointToGlobal (segment).roundToInt());
    pick.addArray ({ "click", "1" });
    ASSERT_TRUE (xdotool (pick));
    EXPECT_EQ (parameterValue (processor, "bandType80"), 5.0f);
    EXPECT_EQ (parameterValue (processor, "selectedBand"), 80.0f);
    EXPECT_EQ (editor.getFilterTypeMenu(), nullptr);

    // S isolates; a click on the panel gives the editor the keyboard first.
    auto focus = moveTo (onScreen ({ 640.0f, 705.0f }));
    focus.addArray ({ "click", "1" });
    ASSERT_TRUE (xdotool (focus));
    ASSERT_TRUE (xdotool ({ "key", "s" }));
    EXPECT_TRUE (processor.isolateRequested.load());
    ASSERT_TRUE (xdotool ({ "key", "s" }));
    EXPECT_FALSE (processor.isolateRequested.load());

}

TEST_F (RealXEvents, TurningSelectCarriesAShapedBandButOnlySelectsFromAFlatOne)
{
    const auto knob = editor().getBandKnob (SorrelQuillonEditor::selectKnob).getBounds().toFloat().getCentre();
    const auto turnUp = [&]
    {
        auto down = moveTo (onScreen (knob));
        down.addArray ({ "mousedown", "1" });
        ASSERT_TRUE (xdotool (down)) << "xdotool is missing";

        for (int dy = 3; dy <= 12; dy += 3)
            ASSERT_TRUE (xdotool (moveTo (onScreen (knob - juce::Point<float> (0.0f, static_cast<float> (dy))))));

        ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
    };

    // From a flat band: only the selection moves.
    // The knob follows the parameter on the editor's tick, which a loaded machine can delay.
    const auto knobShows = [&] (double band) { return eventually ([&] { return editor().getBandKnob (SorrelQuillonEditor::selectKnob).getValue() == band; }); };
    setParameterValue (processor, "selectedBand", 30.0f);
    ASSERT_TRUE (knobShows (30.0));
    turnUp();
    const int selected = static_cast<int> (parameterValue (processor, "selectedBand"));
    EXPECT_GT (selected, 30);

    for (int band = 0; band < 121; ++band)
        ASSERT_EQ (parameterValue (processor, "band" + juce::String (band)), 0.0f) << band;

    // From a band at +3 dB: the setting travels with the knob and leaves its old place flat.
    setParameterValue (processor, "selectedBand", 60.0f);
    setParameterValue (processor, "band60", 3.0f);
    ASSERT_TRUE (knobShows (60.0));
    pump (100);
    turnUp();
    const int landed = static_cast<int> (parameterValue (processor, "selectedBand"));
    EXPECT_GT (landed, 60);
    EXPECT_EQ (parameterValue (processor, "band60"), 0.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, "band" + juce::String (landed)), 3.0f);
}
TEST_F (RealXEvents, TheListAndTheStripAreEditedWithTheMouse)
{
    setParameterValue (processor, "band60", 3.0f);
    setParameterValue (processor, "bandType90", 4.0f); // a Low Cut: listed at 0 dB
    pump (150);

    // Tab opens the band view (a click on the panel gives the editor the keyboard first): the
    // strip; the view-style switch turns it into the list.
    auto focus = moveTo (onScreen ({ 640.0f, 705.0f }));
    focus.addArray ({ "click", "1" });
    ASSERT_TRUE (xdotool (focus)) << "xdotool is missing";
    ASSERT_TRUE (xdotool ({ "key", "Tab" }));
    ASSERT_TRUE (editor().isListShown());
    ASSERT_TRUE (editor().getBandStrip().isShowing());
    auto toggleView = moveTo (onScreen (editor().getViewStyleSwitch().getBounds().toFloat().getCentre()));
    toggleView.addArray ({ "click", "1" });
    ASSERT_TRUE (xdotool (toggleView));
    auto& list = editor().getBandList();
    ASSERT_TRUE (list.isShowing());
    pump (100);
    ASSERT_EQ (list.getShownBands(), (std::vector<int> { 60, 90 }));

    // Drag band 60's gain cell 50 px up: 0.08 dB per pixel.
    auto& row = *list.getRow (0);
    const auto gainCell = BandListView::columnsFor (row.getLocalBounds())[3].getCentre();
    const auto cellOnScreen = row.localPointToGlobal (gainCell);
    auto press = moveTo (cellOnScreen);
    press.addArray ({ "mousedown", "1" });
    ASSERT_TRUE (xdotool (press));
    ASSERT_TRUE (xdotool (moveTo (cellOnScreen - juce::Point<int> (0, 25))));
    ASSERT_TRUE (xdotool (moveTo (cellOnScreen - juce::Point<int> (0, 50))));
    ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
    EXPECT_NEAR (parameterValue (processor, "band60"), 7.0f, 0.05f);

    // The view-style switch brings the strip; its GAIN knob of band 60 is held while the host
    // automates the band, and the refresh leaves it where the hand holds it.
    ASSERT_TRUE (xdotool (toggleView));
    auto& strip = editor().getBandStrip();
    ASSERT_TRUE (strip.isShowing());
    pump (100);
    auto& knob = strip.getColumn (0)->getKnob (BandStripView::Column::gain);
    ASSERT_NEAR (knob.getValue(), 7.0, 0.05);

    const auto knobOnScreen = knob.localPointToGlobal (knob.getLocalBounds().getCentre());
    auto grab = moveTo (knobOnScreen);
    grab.addArray ({ "mousedown", "1" });
    ASSERT_TRUE (xdotool (grab));
    setParameterValue (processor, "band60", -5.0f);
    pump (200);
    EXPECT_NEAR (knob.getValue(), 7.0, 0.05);

    // Turning it right raises the gain, inside a gesture.
    ASSERT_TRUE (xdotool (moveTo (knobOnScreen + juce::Point<int> (40, 0))));
    ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
    EXPECT_TRUE (eventually ([&] { return host.gesturesBalanced(); }));
    EXPECT_GT (parameterValue (processor, "band60"), 7.5f);
}
TEST_F (RealXEvents, AFirstStartShowsTheTourOnceAndAPresetIsSavedAndComparedWithTheMouseAndKeys)
{
    // The first editor ever opened shows the tour; clicking NEXT through it ends it for good.
    FirstRunMarker::location().deleteFile();
    reopenEditor();
    pump (700);
    auto& tour = editor().getTutorial();
    ASSERT_TRUE (tour.isVisible());

    for (int step = 0; step < tour.getNumSteps() && tour.isVisible(); ++step)
    {
        EXPECT_EQ (tour.getCurrentStep(), step);
        ASSERT_TRUE (clickOn (tour.getNextButton())) << "xdotool is missing";
        EXPECT_TRUE (eventually ([&] { return ! tour.isVisible() || tour.getCurrentStep() == step + 1; }));
    }

    EXPECT_FALSE (tour.isVisible());
    EXPECT_EQ (FirstRunMarker::location().loadFileAsString(), "seen");
    reopenEditor();
    pump (700);
    EXPECT_FALSE (editor().getTutorial().isVisible());

    // Save the sound under a typed name; its "s" never reaches the isolate key.
    setParameterValue (processor, "band40", 3.0f);
    auto& bar = editor().getPresetBar();
    ASSERT_TRUE (clickOn (bar, bar.getSaveArea().getCentre()));
    ASSERT_TRUE (eventually ([&] { return editor().isSaveOverlayOpen(); }));
    ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "Bus Glue" }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    EXPECT_TRUE (eventually ([&] { return ! editor().isSaveOverlayOpen(); }));
    EXPECT_TRUE (PresetManager::getDefaultUserFolder().getChildFile ("Bus Glue.wrenpreset").existsAsFile());
    EXPECT_EQ (editor().getPresetManager().getCurrentName(), "Bus Glue");
    EXPECT_FALSE (processor.isolateRequested.load());

    // A/B: B starts as the saved sound; an edit there is undone by going back to A.
    auto& ab = editor().getAbSwitch();
    const auto letterB = juce::Point<float> (0.75f * static_cast<float> (ab.getWidth()), 0.5f * static_cast<float> (ab.getHeight()));
    ASSERT_TRUE (clickOn (ab, letterB));
    ASSERT_TRUE (eventually ([&] { return ab.getShownSlot() == 1; }));
    setParameterValue (processor, "band40", -3.0f);
    ASSERT_TRUE (clickOn (ab, letterB)); // a click anywhere asks for the other slot
    ASSERT_TRUE (eventually ([&] { return ab.getShownSlot() == 0; }));
    EXPECT_EQ (parameterValue (processor, "band40"), 3.0f);
    pump (400);
    EXPECT_EQ (ab.getPosition(), 0.0f);

    PresetManager::getDefaultUserFolder().deleteRecursively();
}
} // namespace
