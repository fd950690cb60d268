#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "dsp/FrequencyTable.h"
#include "editor/bands/BandListRow.h"
#include "editor/bands/BandStripColumn.h"
#include "editor/graph/RadialFilterMenu.h"
#include "editor/overlays/FirstRunMarker.h"
#include "lookandfeel/QuillonLookAndFeel.h"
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

/** The share of pixels (0..1) whose colour differs by more than a faint anti-aliasing step in
    any channel: two drawings of the same graph differ in almost none. */
double differingShare (const juce::Image& a, const juce::Image& b)
{
    constexpr int levelStep = 24;

    if (! a.isValid() || a.getBounds() != b.getBounds())
        return 1.0;

    int differing = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            if (std::abs (p.getRed() - q.getRed()) > levelStep || std::abs (p.getGreen() - q.getGreen()) > levelStep
                || std::abs (p.getBlue() - q.getBlue()) > levelStep)
                ++differing;
        }

    return static_cast<double> (differing) / static_cast<double> (a.getWidth() * a.getHeight());
}

/** The menu window JUCE has open on the desktop, or null. */
juce::Component* openMenuWindow()
{
    for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
        if (auto* c = juce::Desktop::getInstance().getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
            return c;

    return nullptr;
}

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

    /** The pointer rests outside the window, where it hovers over nothing of the editor. */
    bool pointerAway() { return xdotool (moveTo ({ 1900, 1060 })); }

    /** What the screen shows of the plot (inside its frame). */
    juce::Image plotOnScreen()
    {
        const auto plot = editor().getGraph().getPlotBounds().toNearestInt().reduced (2);
        return ScreenGrab::grab (plot.withPosition (editor().localPointToGlobal (plot.getPosition())));
    }

    float yOfDb (float db)
    {
        const auto plot = editor().getGraph().getPlotBounds();
        return plot.getY() + plot.getHeight() * (0.5f - db / 24.0f);
    }

    float xOfBand (int band) { return editor().getGraph().getMapping().freqToX (FrequencyTable::getBandTable()[static_cast<size_t> (band)].frequency); }

    SorrelQuillonProcessor processor;
    HostListener host;
    std::unique_ptr<EditorRig> rig;
    std::unique_ptr<juce::DocumentWindow> window; // after the display is prepared
};

TEST_F (RealXEvents, ABandIsShapedRetypedAndIsolatedWithTheMouseAndKeys)
{
    auto& editor = this->editor();
    const auto plot = editor.getGraph().getPlotBounds();
    const float zeroDbY = plot.getCentreY();
    const double hz60 = FrequencyTable::getBandTable()[60].frequency;
    const auto band60 = onScreen ({ editor.getGraph().getMapping().freqToX (hz60), zeroDbY });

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
    auto rightClick = moveTo (onScreen ({ editor.getGraph().getMapping().freqToX (hz80), zeroDbY }));
    rightClick.addArray ({ "click", "3" });
    ASSERT_TRUE (xdotool (rightClick));
    auto* menu = editor.getGraph().getFilterTypeMenu();
    ASSERT_NE (menu, nullptr);

    const float notchAngle = 5.5f * juce::MathConstants<float>::pi / 4.0f - juce::MathConstants<float>::halfPi;
    const auto segment = menu->getLocalBounds().toFloat().getCentre() + juce::Point<float> (std::cos (notchAngle), std::sin (notchAngle)) * 55.0f;
    auto pick = moveTo (menu->localPointToGlobal (segment).roundToInt());
    pick.addArray ({ "click", "1" });
    ASSERT_TRUE (xdotool (pick));
    EXPECT_EQ (parameterValue (processor, "bandType80"), 5.0f);
    EXPECT_EQ (parameterValue (processor, "selectedBand"), 80.0f);
    EXPECT_EQ (editor.getGraph().getFilterTypeMenu(), nullptr);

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
    const auto knob = editor().getControls().getBandKnob (ControlPanel::selectKnob).getBounds().toFloat().getCentre();
    const auto turnUp = [&] {
        auto down = moveTo (onScreen (knob));
        down.addArray ({ "mousedown", "1" });
        ASSERT_TRUE (xdotool (down)) << "xdotool is missing";

        for (int dy = 3; dy <= 12; dy += 3)
            ASSERT_TRUE (xdotool (moveTo (onScreen (knob - juce::Point<float> (0.0f, static_cast<float> (dy))))));

        ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
    };

    // From a flat band: only the selection moves.
    // The knob follows the parameter on the editor's tick, which a loaded machine can delay.
    const auto knobShows = [&] (double band) { return eventually ([&] { return editor().getControls().getBandKnob (ControlPanel::selectKnob).getValue() == band; }); };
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
    auto& bar = editor().getHeader().getPresetBar();
    ASSERT_TRUE (clickOn (bar, bar.getSaveArea().getCentre()));
    ASSERT_TRUE (eventually ([&] { return editor().isSaveOverlayOpen(); }));
    ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "Bus Glue" }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    EXPECT_TRUE (eventually ([&] { return ! editor().isSaveOverlayOpen(); }));
    EXPECT_TRUE (PresetManager::getDefaultUserFolder().getChildFile ("Bus Glue.wrenpreset").existsAsFile());
    EXPECT_EQ (editor().getPresetManager().getCurrentName(), "Bus Glue");
    EXPECT_FALSE (processor.isolateRequested.load());

    // A/B: B starts as the saved sound; an edit there is undone by going back to A.
    auto& ab = editor().getControls().getAbSwitch();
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
TEST_F (RealXEvents, ACardOverTheEditorTakesEveryPressItCoversAndChangesNothingBeneath)
{
    setParameterValue (processor, "band60", 3.0f);
    pump (150);
    const auto bandsUntouched = [&] { return parameterValue (processor, "band60") == 3.0f; };

    // "Click anywhere to close" the About card, where RESET lies beneath.
    editor().showAbout();
    ASSERT_TRUE (editor().isAboutShown());
    ASSERT_TRUE (clickOn (editor().getControls().getResetButton())) << "xdotool is missing";
    EXPECT_TRUE (eventually ([&] { return ! editor().isAboutShown(); }));
    EXPECT_TRUE (bandsUntouched());

    // The Quick Start page, closed by a click where ISO lies beneath.
    editor().showQuickStart();
    ASSERT_TRUE (clickOn (editor().getControls().getIsoButton()));
    EXPECT_TRUE (eventually ([&] { return ! editor().isQuickStartShown(); }));
    EXPECT_FALSE (processor.isolateRequested.load());
    EXPECT_FALSE (editor().getControls().getIsoButton().getToggleState());

    // The save card: a stray click on RESET cancels the card and resets nothing; SAVE is
    // never reached, so no preset is written.
    auto& bar = editor().getHeader().getPresetBar();
    ASSERT_TRUE (clickOn (bar, bar.getSaveArea().getCentre()));
    ASSERT_TRUE (eventually ([&] { return editor().isSaveOverlayOpen(); }));
    ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "Flat" }));
    ASSERT_TRUE (clickOn (editor().getControls().getResetButton()));
    EXPECT_TRUE (eventually ([&] { return ! editor().isSaveOverlayOpen(); }));
    EXPECT_TRUE (bandsUntouched());
    EXPECT_FALSE (PresetManager::getDefaultUserFolder().getChildFile ("Flat.wrenpreset").exists());

    // A press on the card itself keeps it open; its SAVE still saves.
    ASSERT_TRUE (clickOn (bar, bar.getSaveArea().getCentre()));
    ASSERT_TRUE (eventually ([&] { return editor().isSaveOverlayOpen(); }));
    const auto card = editor().getSaveCardBounds();
    ASSERT_TRUE (clickOn (editor(), { card.getX() + 12.0f, card.getBottom() - 12.0f }));
    EXPECT_TRUE (editor().isSaveOverlayOpen());
    ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "Kept" }));
    ASSERT_TRUE (clickOn (editor().getSavePresetButton()));
    EXPECT_TRUE (eventually ([&] { return ! editor().isSaveOverlayOpen(); }));
    EXPECT_TRUE (PresetManager::getDefaultUserFolder().getChildFile ("Kept.wrenpreset").existsAsFile());
    EXPECT_TRUE (bandsUntouched());
    PresetManager::getDefaultUserFolder().deleteRecursively();
}

TEST_F (RealXEvents, EveryEditShowsOnTheGraphWithoutTheMouseMoving)
{
    // Each edit is made the way its control makes it; the pointer then rests away from the
    // window. What the screen shows must be what a fresh editor draws of the same sound.
    constexpr int shownWithinMs = 1000;   // the curve and the highlights ease in within a few frames, even instrumented
    constexpr double sameDrawing = 0.005; // of the plot's pixels
    constexpr double visibleChange = 0.005;
    ASSERT_TRUE (pointerAway()) << "xdotool is missing";

    const auto press = [&] (juce::Point<float> at, int clicks = 1, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) {
        editor().getGraph().mouseDown (mouseEventAt (editor().getGraph(), at, mods, clicks));
    };
    const auto release = [&] (juce::Point<float> at, juce::Point<float> downAt = {}) {
        editor().getGraph().mouseUp (mouseEventAt (editor().getGraph(), at, {}, 1, downAt));
    };
    const auto drag = [&] (juce::Component& cell, juce::Point<float> from, juce::Point<float> by) {
        cell.mouseDown (mouseEventAt (cell, from));
        cell.mouseDrag (mouseEventAt (cell, from + by, juce::ModifierKeys::leftButtonModifier, 1, from));
        cell.mouseUp (mouseEventAt (cell, from + by, {}, 1, from));
    };

    struct Action
    {
        const char* name;
        std::function<void()> prepare, run;
    };

    const Action actions[] = {
        { "a double click that follows a sideways carry",
          [&] { setParameterValue (processor, "band60", 6.0f); },
          [&] {
              const juce::Point<float> from (xOfBand (60), yOfDb (6.0f)), to (xOfBand (63), yOfDb (6.0f));
              press (from);
              editor().getGraph().mouseDrag (mouseEventAt (editor().getGraph(), to, juce::ModifierKeys::leftButtonModifier, 1, from));
              release (to, from);
              const int landed = static_cast<int> (parameterValue (processor, "selectedBand"));
              ASSERT_NE (landed, 60);
              const juce::Point<float> marker (xOfBand (landed), yOfDb (6.0f));
              press (marker);
              release (marker);
              press (marker, 2);
              editor().getGraph().mouseDoubleClick (mouseEventAt (editor().getGraph(), marker, juce::ModifierKeys::leftButtonModifier, 2));
              release (marker);
          } },
        { "a type chosen in the radial menu",
          {},
          [&] {
              press ({ xOfBand (80), yOfDb (0.0f) }, 1, juce::ModifierKeys::rightButtonModifier);
              auto* menu = editor().getGraph().getFilterTypeMenu();
              ASSERT_NE (menu, nullptr);
              const float notchAngle = 5.5f * juce::MathConstants<float>::pi / 4.0f - juce::MathConstants<float>::halfPi;
              const auto segment = menu->getLocalBounds().toFloat().getCentre() + juce::Point<float> (std::cos (notchAngle), std::sin (notchAngle)) * 55.0f;
              menu->mouseDown (mouseEventAt (*menu, segment));
          } },
        { "RESET", [&] { setParameterValue (processor, "band30", 8.0f); }, [&] { editor().getControls().getResetButton().triggerClick(); } },
        { "a preset loaded with an arrow",
          {},
          [&] {
              auto& bar = editor().getHeader().getPresetBar();
              bar.mouseDown (mouseEventAt (bar, bar.getPrevArea().getCentre())); // the last preset, a shaped one
          } },
        { "switching A/B",
          [&] {
              editor().switchAbSlot (1);
              setParameterValue (processor, "band45", -9.0f);
          },
          [&] { editor().switchAbSlot (0); } },
        { "the end of the tour's demonstration",
          [&] {
              editor().startTutorial();
              editor().getTutorial().next(); // the demonstration bell
          },
          [&] { editor().getTutorial().close(); } },
        { "a gain dragged in the band list",
          [&] {
              setParameterValue (processor, "band50", 4.0f);
              editor().getControls().getListButton().triggerClick();
              pump (100);
              if (! editor().getBandList().isVisible())
                  editor().getViewStyleSwitch().onToggle (false);
          },
          [&] {
              auto& row = *editor().getBandList().getRow (0);
              drag (row, BandListView::columnsFor (row.getLocalBounds())[3].toFloat().getCentre(), { 0.0f, -60.0f });
          } },
        { "a gain turned in the console strip",
          [&] { editor().getViewStyleSwitch().onToggle (true); },
          [&] {
              auto& knob = editor().getBandStrip().getColumn (0)->getKnob (BandStripView::Column::gain);
              drag (knob, knob.getLocalBounds().toFloat().getCentre(), { 80.0f, 0.0f });
          } },
        { "the host's automation with no audio playing", {}, [&] { setParameterValue (processor, "band100", -8.0f); } },
    };

    for (const auto& action : actions)
    {
        if (action.prepare != nullptr)
            action.prepare();

        pump (600);
        const auto before = plotOnScreen();
        action.run();
        pump (shownWithinMs);
        const auto shown = plotOnScreen();

        reopenEditor();
        pump (800);
        const auto fresh = plotOnScreen();
        // Shown: far closer to the fresh drawing than the graph before the edit was.
        const double change = differingShare (before, fresh);
        EXPECT_GT (change, visibleChange) << action.name << " changed nothing on the graph";
        EXPECT_LT (differingShare (shown, fresh), std::min (sameDrawing, 0.25 * change)) << action.name << " is not shown";
    }
}

TEST_F (RealXEvents, SelectCarriesABandOnlyWhenTheHandTurnsIt)
{
    setParameterValue (processor, "selectedBand", 60.0f);
    setParameterValue (processor, "band60", 3.0f);
    auto& select = editor().getControls().getBandKnob (ControlPanel::selectKnob);
    ASSERT_TRUE (eventually ([&] { return select.getValue() == 60.0; }));

    // The pointer rests on SELECT while the host automates the selection: it only selects.
    ASSERT_TRUE (xdotool (moveTo (onScreen (select.getBounds().toFloat().getCentre())))) << "xdotool is missing";
    setParameterValue (processor, "selectedBand", 70.0f);
    ASSERT_TRUE (eventually ([&] { return select.getValue() == 70.0; }));
    pump (200);
    EXPECT_EQ (parameterValue (processor, "band60"), 3.0f);
    EXPECT_EQ (parameterValue (processor, "band70"), 0.0f);

    // A wheel step on the knob is a turn by hand: from the shaped band, it carries.
    setParameterValue (processor, "selectedBand", 60.0f);
    ASSERT_TRUE (eventually ([&] { return select.getValue() == 60.0; }));
    ASSERT_TRUE (xdotool ({ "click", "4" }));
    EXPECT_TRUE (eventually ([&] { return parameterValue (processor, "band60") == 0.0f; }));
    const int landed = static_cast<int> (parameterValue (processor, "selectedBand"));
    EXPECT_NE (landed, 60);
    EXPECT_EQ (parameterValue (processor, "band" + juce::String (landed)), 3.0f);
}

TEST_F (RealXEvents, TabInOverlayModeDoesWhatListDoes)
{
    ASSERT_TRUE (clickOn (editor().getControls().getOverlayButton())) << "xdotool is missing";
    ASSERT_TRUE (eventually ([&] { return editor().isOverlayMode(); }));

    // A click on the footer gives the editor the keyboard.
    ASSERT_TRUE (clickOn (editor(), { 640.0f, 712.0f }));
    ASSERT_TRUE (xdotool ({ "key", "Tab" }));
    ASSERT_TRUE (eventually ([&] { return editor().isListShown(); }));
    EXPECT_FALSE (editor().isOverlayMode());
    EXPECT_FALSE (editor().getControls().getOverlayButton().getToggleState());
    EXPECT_FALSE (static_cast<bool> (processor.getParameterState().state.getProperty ("luskOverlay")));

    // The layout is the list's: the band view below a full graph, no floating panel.
    const auto expected = EditorLayout::compute (editor().getLocalBounds(), false, true);
    EXPECT_EQ (editor().getLayout().graph, expected.graph);
    EXPECT_EQ (editor().getBandStrip().getBounds(), expected.bandViews);
    EXPECT_TRUE (editor().getBandStrip().isShowing());
    EXPECT_FALSE (expected.bandPanelVisible);
}

TEST_F (RealXEvents, HoverHelpShowsEachIconsWholeTipAtItsCentreAndAwayFromThePointer)
{
    // Off the latch's centre: JUCE shows no tip where the mouse was last pressed.
    ASSERT_TRUE (clickOn (editor().getControls().getHelpButton(), { 3.0f, 3.0f })) << "xdotool is missing";
    ASSERT_TRUE (eventually ([&] { return editor().isHelpModeOn(); }));
    auto* tips = editor().getHelpTooltipWindow();
    ASSERT_NE (tips, nullptr);

    juce::Button* icons[] = { &editor().getControls().getOverlayButton(), &editor().getControls().getHelpButton(), &editor().getControls().getScaleButton() };

    for (auto* icon : icons)
    {
        // The tip's size tells which tip it is.
        const auto tipSize = tips->getLookAndFeel().getTooltipBounds (icon->getTooltip(), {}, { 0, 0, 4000, 4000 }).withZeroOrigin();
        const auto centre = onScreen (icon->getBounds().toFloat().getCentre());
        ASSERT_TRUE (xdotool (moveTo (centre + juce::Point<int> (0, -40)))); // off it first
        ASSERT_TRUE (xdotool (moveTo (centre)));
        const bool shown = eventually ([&] { return tips->isVisible() && tips->getLocalBounds() == tipSize; }, 3000);
        EXPECT_TRUE (shown) << icon->getTooltip();

        if (shown)
        {
            EXPECT_FALSE (tips->getScreenBounds().contains (centre)) << "the tip covers its icon";
        }
    }
}

TEST_F (RealXEvents, TheHeaderAndScaleMenusWearTheProductsLook)
{
    ASSERT_TRUE (clickOn (editor().getControls().getScaleButton())) << "xdotool is missing";
    ASSERT_TRUE (eventually ([&] { return openMenuWindow() != nullptr; }));
    EXPECT_NE (dynamic_cast<QuillonLookAndFeel*> (&openMenuWindow()->getLookAndFeel()), nullptr);
    ASSERT_TRUE (xdotool ({ "key", "Escape" }));
    ASSERT_TRUE (eventually ([&] { return openMenuWindow() == nullptr; }));

    ASSERT_TRUE (clickOn (editor(), { 640.0f, 20.0f }, 3)); // right-click the header
    ASSERT_TRUE (eventually ([&] { return openMenuWindow() != nullptr; }));
    EXPECT_NE (dynamic_cast<QuillonLookAndFeel*> (&openMenuWindow()->getLookAndFeel()), nullptr);
    ASSERT_TRUE (xdotool ({ "key", "Escape" }));
    EXPECT_TRUE (eventually ([&] { return openMenuWindow() == nullptr; }));
}
TEST_F (RealXEvents, TurningAKnobInTheConsoleStripSelectsItsBand)
{
    setParameterValue (processor, "band40", 3.0f);
    setParameterValue (processor, "band80", -3.0f);
    setParameterValue (processor, "selectedBand", 40.0f);
    pump (150);
    ASSERT_TRUE (clickOn (editor().getControls().getListButton())) << "xdotool is missing";
    auto& strip = editor().getBandStrip();
    ASSERT_TRUE (eventually ([&] { return strip.isShowing() && strip.getColumn (1) != nullptr; }));
    pump (100);
    auto* column = strip.getColumn (1);
    ASSERT_EQ (column->getBand(), 80);

    // Press on the column's Q knob and turn it: the press lands on the knob, not the column.
    auto& knob = column->getKnob (BandStripView::Column::q);
    const auto centre = knob.localPointToGlobal (knob.getLocalBounds().getCentre());
    auto grab = moveTo (centre);
    grab.addArray ({ "mousedown", "1" });
    ASSERT_TRUE (xdotool (grab));
    ASSERT_TRUE (xdotool (moveTo (centre + juce::Point<int> (20, 0))));
    ASSERT_TRUE (xdotool ({ "mouseup", "1" }));
    EXPECT_TRUE (eventually ([&] { return parameterValue (processor, "selectedBand") == 80.0f; }));
    EXPECT_GT (parameterValue (processor, "bandQ80"), 4.4f);
}
} // namespace
