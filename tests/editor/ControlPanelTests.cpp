/*
 * Exercises the editor's control panel through a live processor and editor rig. Knob drags and
 * wheel steps are sent straight to the sliders and buttons are clicked. The tests then read
 * parameter values, display-engine state and the gestures recorded by a listening host. The
 * fixture adds the host listener once the editor exists and removes it on teardown, so every
 * parameter change and gesture made during a test is heard. The last tests drive the radial type
 * menu through a small rig of its own, and check that the filter icon draws ink for eight types
 * only.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/graph/FilterIcon.h"
#include "editor/graph/RadialFilterMenu.h"
#include "support/EditorRig.h"
#include "support/ParameterAccess.h"

// The control panel's knobs and buttons, and the radial type menu on its own.

namespace
{
// Declaration order matters: the processor is built first and destroyed last, so the host listener
// and the editor rig, which both refer to it, never outlive it.
class ControlPanel : public ::testing::Test
{
protected:
    // Runs after all members, including the rig's editor, are built; the destructor removes the
    // listener before any member is torn down.
    ControlPanel() { processor.addListener (&host); }
    ~ControlPanel() override { processor.removeListener (&host); }

    // Runs the message loop for up to 80 ms, so that work the editor posted to the message thread
    // is delivered before the test reads its state.
    void tick() { juce::MessageManager::getInstance()->runDispatchLoopUntil (80); }

    /** A press on a knob's centre, a drag straight up in two steps, a release. */
    static void dragUp (juce::Slider& knob, float pixels)
    {
        const auto centre = knob.getLocalBounds().toFloat().getCentre();
        // The y axis grows downward, so subtracting moves up: for pixels = 50 and a centre at y =
        // 125, half lies at y = 100 and end at y = 75.
        const auto half = centre - juce::Point<float> (0.0f, 0.5f * pixels), end = centre - juce::Point<float> (0.0f, pixels);
        knob.mouseDown (mouseEventAt (knob, centre));
        // Each drag carries the press position as its mouse-down point, so the slider measures the
        // distance travelled from where the press began.
        knob.mouseDrag (mouseEventAt (knob, half, juce::ModifierKeys::leftButtonModifier, 1, centre));
        knob.mouseDrag (mouseEventAt (knob, end, juce::ModifierKeys::leftButtonModifier, 1, centre));
        // The release has no button modifier, which ends the drag the press started.
        knob.mouseUp (mouseEventAt (knob, end, {}, 1, centre));
    }
    // Dereferences the rig's editor, which stays valid for as long as the fixture's rig lives.
    SorrelQuillonEditor& editor() { return *rig.editor; }

    SorrelQuillonProcessor processor;
    HostListener host;
    EditorRig rig { processor };
};

TEST_F (ControlPanel, EveryControlTakesThePressAtItsCentreInBothLayouts)
{
    // The panel lies over the graph as a layer of its own: a control missing from it, hidden
    // under another layer or placed off the editor would not get the user's press.
    editor().setVisible (true); // as in a window: only a visible component is found under a point

    // The normal layout is checked first; the overlay is then switched on by a click and stays on
    // for the second pass.
    for (const bool overlay : { false, true })
    {
        if (overlay)
        {
            editor().getControls().getOverlayButton().triggerClick();
            // A short loop lets the layout change that the click posted take effect before the
            // mode is checked.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            ASSERT_TRUE (editor().isOverlayMode());
        }

        auto& panel = editor().getControls();
        std::vector<std::pair<const char*, juce::Component*>> controls {
            { "ACTIVE", &panel.getActiveSwitch() },
            { "ISO", &panel.getIsoButton() },
            { "RESET", &panel.getResetButton() },
            { "LIST", &panel.getListButton() },
            { "OVERLAY", &panel.getOverlayButton() },
            { "scale", &panel.getScaleButton() },
            { "help", &panel.getHelpButton() },
            { "A/B", &panel.getAbSwitch() },
            { "MIX", &panel.getMixKnob() },
        };

        for (auto knob : { ::ControlPanel::selectKnob, ::ControlPanel::gainKnob, ::ControlPanel::slopeKnob, ::ControlPanel::qKnob })
            controls.push_back ({ "band knob", &panel.getBandKnob (knob) });

        for (const auto& [name, control] : controls)
        {
            SCOPED_TRACE (juce::String (name) + (overlay ? " (overlay)" : ""));
            // An assertion rather than an expectation, because the coordinate conversions below
            // only make sense for a child of the editor.
            ASSERT_TRUE (editor().isParentOf (control));
            EXPECT_TRUE (control->isVisible());
            // Converts the control's own bounds into editor coordinates, so that they can be
            // compared with the editor's bounds and hit-tested there.
            const auto area = editor().getLocalArea (control, control->getLocalBounds());
            EXPECT_TRUE (editor().getLocalBounds().contains (area));
            auto* hit = editor().getComponentAt (area.getCentre());
            // A press landing on a child of the control, such as a label inside it, still counts;
            // on failure the message names the component that took the press instead.
            EXPECT_TRUE (hit == control || control->isParentOf (hit)) << (hit != nullptr ? hit->getName() : "nothing");
        }
    }
}

TEST_F (ControlPanel, ValueTextsReadAsAUserExpects)
{
    // Selecting band 53 makes the band knobs show that band's gain, slope and Q.
    setParameterValue (processor, "selectedBand", 53.0f);
    setParameterValue (processor, "band53", -3.0f);
    setParameterValue (processor, "bandSlope53", 0.5f);
    setParameterValue (processor, "bandQ53", 1.44f);
    setParameterValue (processor, "mix", 0.456f);
    tick();

    // Each text is the formatted stored value: the gain shows one decimal, the Q of 1.44 shows as
    // 1.4, and the mix of 0.456 rounds to 46%.
    EXPECT_EQ (editor().getControls().getBandKnobValue (::ControlPanel::selectKnob).getText(), "440 Hz");
    EXPECT_EQ (editor().getControls().getBandKnobValue (::ControlPanel::gainKnob).getText(), "-3.0 dB");
    EXPECT_EQ (editor().getControls().getBandKnobValue (::ControlPanel::slopeKnob).getText(), "54 dB/o");
    EXPECT_EQ (editor().getControls().getBandKnobValue (::ControlPanel::qKnob).getText(), "1.4");
    EXPECT_EQ (editor().getControls().getMixValue().getText(), "46%");
}

TEST_F (ControlPanel, BandKnobsWriteTheShownBandInOneGesturePerTurnAndFollowItsParameters)
{
    setParameterValue (processor, "selectedBand", 30.0f);
    tick();
    // Cleared after setup, so that only the gestures made by the drag and the wheel steps below
    // are counted.
    host.clear();

    // A drag up 50 pixels: GAIN's 24 dB span over the knob's 250 pixels of travel gives +4.8 dB.
    dragUp (editor().getControls().getBandKnob (::ControlPanel::gainKnob), 50.0f);

    // Three wheel steps on Q and one on SLOPE.
    const auto wheel = [] (juce::Slider& knob) {
        juce::MouseWheelDetails up {};
        up.deltaY = 0.1f;
        juce::Thread::sleep (2); // the knob ignores a repeated event time
        knob.mouseWheelMove (mouseEventAt (knob, knob.getLocalBounds().toFloat().getCentre(), {}), up);
    };

    for (int step = 0; step < 3; ++step)
        wheel (editor().getControls().getBandKnob (::ControlPanel::qKnob));

    wheel (editor().getControls().getBandKnob (::ControlPanel::slopeKnob));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600); // the wheel rests

    // The tolerance allows the drag to land a little either side of 4.8 dB.
    EXPECT_NEAR (parameterValue (processor, "band30"), 4.8f, 0.051f);
    // 4.318 is the Q that a reset leaves, as checked further down, so any upward wheel step
    // passes.
    EXPECT_GT (parameterValue (processor, "bandQ30"), 4.318f);
    EXPECT_GT (parameterValue (processor, "bandSlope30"), 0.0f);
    // The display engine has to hold the same gain as the parameter once the drag has ended.
    EXPECT_FLOAT_EQ (processor.getDisplayEngine().getBandGain (30), parameterValue (processor, "band30"));
    // An empty string means the host saw no gesture fault, such as a change made outside a begin
    // and end pair.
    EXPECT_EQ (host.gestureFault (processor), "");

    const auto beginsOf = [&] (const char* id) {
        const int index = processor.getParameterState().getParameter (id)->getParameterIndex();
        // Counts only gesture-begin events, recorded as the pair of parameter index and true, so
        // one begin per parameter means one gesture per turn.
        return std::count (host.gestures.begin(), host.gestures.end(), std::make_pair (index, true));
    };
    EXPECT_EQ (beginsOf ("band30"), 1);
    EXPECT_EQ (beginsOf ("bandQ30"), 1); // the burst of wheel steps is one turn
    EXPECT_EQ (beginsOf ("bandSlope30"), 1);

    // Another band selected by the host: the knobs follow it on the next tick.
    setParameterValue (processor, "band31", -2.0f);
    setParameterValue (processor, "selectedBand", 31.0f);
    tick();
    EXPECT_FLOAT_EQ (static_cast<float> (editor().getControls().getBandKnob (::ControlPanel::gainKnob).getValue()), -2.0f);
    // Band 31's Q was never set in this test, and the knob shows 4.318.
    EXPECT_FLOAT_EQ (static_cast<float> (editor().getControls().getBandKnob (::ControlPanel::qKnob).getValue()), 4.318f);
}

// A selection changed by the host moves the shown band without carrying band 60's gain over to
// band 70.
TEST_F (ControlPanel, SelectFromTheHostOnlySelects)
{
    setParameterValue (processor, "selectedBand", 60.0f);
    setParameterValue (processor, "band60", 3.0f);
    tick();
    setParameterValue (processor, "selectedBand", 70.0f);
    tick();

    EXPECT_FLOAT_EQ (parameterValue (processor, "band60"), 3.0f);
    EXPECT_EQ (parameterValue (processor, "band70"), 0.0f);
    EXPECT_EQ (editor().getBands().shownBand(), 70);
}

TEST_F (ControlPanel, SelectTurnedByHandCarriesAShapedBandInsideGestures)
{
    setParameterValue (processor, "selectedBand", 60.0f);
    setParameterValue (processor, "band60", 3.0f);
    setParameterValue (processor, "bandType60", 5.0f);
    tick();
    // Cleared so that the gesture check below covers only the drag on SELECT.
    host.clear();

    // A drag up 20 pixels on SELECT.
    dragUp (editor().getControls().getBandKnob (::ControlPanel::selectKnob), 20.0f);

    // The drag's exact landing band is not fixed, so it is read back and used to check where the
    // shape went.
    const int landed = static_cast<int> (parameterValue (processor, "selectedBand"));
    EXPECT_GT (landed, 60);
    // Band 60's gain and type are cleared, and the same values reappear on the landed band.
    EXPECT_EQ (parameterValue (processor, "band60"), 0.0f);
    EXPECT_EQ (parameterValue (processor, "bandType60"), 0.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, "band" + juce::String (landed)), 3.0f);
    EXPECT_EQ (parameterValue (processor, "bandType" + juce::String (landed)), 5.0f);
    EXPECT_EQ (host.gestureFault (processor), "");
}

TEST_F (ControlPanel, ActiveSaysWhatItSwitches)
{
    // ACTIVE is the whole equalizer's switch, and its tip says so.
    auto& active = *processor.getParameterState().getParameter ("active");
    // Reads the tooltip text itself, so wording aimed at a single band fails the test.
    const auto tip = editor().getControls().getActiveSwitch().getTooltip();
    EXPECT_TRUE (tip.contains ("whole equalizer")) << tip;
    EXPECT_FALSE (tip.contains ("selected band")) << tip;

    editor().getControls().getActiveSwitch().triggerClick();
    tick();
    // One click leaves the active parameter at 0.
    EXPECT_EQ (active.getValue(), 0.0f);
}

TEST_F (ControlPanel, ResetFlattensEveryBandInsideGestures)
{
    setParameterValue (processor, "band10", 5.0f);
    setParameterValue (processor, "bandType20", 4.0f);
    setParameterValue (processor, "bandQ30", 10.0f);
    setParameterValue (processor, "bandSlope40", 1.0f);
    tick();
    // Cleared so that the nonempty check below proves the reset itself produced gestures.
    host.clear();
    editor().getControls().getResetButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    // Bands run from 0 to 120; the assertions stop at the first band left unflattened and report
    // its index.
    for (int band = 0; band < 121; ++band)
    {
        ASSERT_EQ (parameterValue (processor, "band" + juce::String (band)), 0.0f) << band;
        ASSERT_EQ (parameterValue (processor, "bandType" + juce::String (band)), 0.0f) << band;
        ASSERT_FLOAT_EQ (parameterValue (processor, "bandQ" + juce::String (band)), 4.318f) << band;
        ASSERT_EQ (parameterValue (processor, "bandSlope" + juce::String (band)), 0.0f) << band;
        ASSERT_EQ (processor.getDisplayEngine().getBandType (band), 0) << band;
    }

    EXPECT_FALSE (host.gestures.empty());
    EXPECT_EQ (host.gestureFault (processor), "");
    // After a reset, the graph's six anchor bands return to this fixed list.
    EXPECT_EQ (editor().getGraph().getInteraction().getAnchorBands(), (std::array<int, 6> { 19, 34, 51, 67, 86, 103 }));
}

TEST_F (ControlPanel, ListAndOverlayExcludeEachOther)
{
    auto& state = processor.getParameterState().state;
    editor().getControls().getOverlayButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_TRUE (editor().isOverlayMode());
    // The overlay mode is stored as a property of the parameter state tree, as well as being
    // applied to the layout.
    EXPECT_TRUE (static_cast<bool> (state.getProperty ("luskOverlay")));
    // Matches the band panel rectangle expected in the overlay layout test for 1280 by 720.
    EXPECT_EQ (editor().getLayout().bandPanel, juce::Rectangle<int> (457, 514, 366, 126));

    // LIST while overlay is on: back to the normal layout, with the list shown.
    editor().getControls().getListButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (editor().isOverlayMode());
    EXPECT_TRUE (editor().isListShown());
    EXPECT_FALSE (static_cast<bool> (state.getProperty ("luskOverlay")));
    // With the list shown, the band knobs make way for it, as the layout test for the normal
    // layout with a list also expects.
    EXPECT_FALSE (editor().getControls().getBandKnob (::ControlPanel::gainKnob).isVisible());

    // OVERLAY while the list is shown hides the list.
    editor().getControls().getOverlayButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (editor().isOverlayMode());
    EXPECT_FALSE (editor().isListShown());
    EXPECT_TRUE (editor().getControls().getBandKnob (::ControlPanel::gainKnob).isVisible());
}

// ISO toggles on the mouse press itself, not on a click, and destroying the editor drops the
// request.
TEST (ControlPanelIso, ActsOnThePressAndIsClearedWhenTheEditorCloses)
{
    SorrelQuillonProcessor processor;
    {
        EditorRig rig (processor);
        auto& iso = rig.editor->getControls().getIsoButton();
        rig.editor->getControls().mouseDown (mouseEventAt (iso, { 5.0f, 5.0f })); // as its mouse listener hears it
        EXPECT_TRUE (processor.isolateRequested.load());
        // Three presses give on, off and on, so the button toggles on each press rather than
        // latching.
        EXPECT_TRUE (iso.getToggleState());
        rig.editor->getControls().mouseDown (mouseEventAt (iso, { 5.0f, 5.0f }));
        EXPECT_FALSE (processor.isolateRequested.load());
        rig.editor->getControls().mouseDown (mouseEventAt (iso, { 5.0f, 5.0f }));
        EXPECT_TRUE (processor.isolateRequested.load());
    }
    // The rig, and with it the editor, is gone here, yet the last press had left the request on;
    // closing the editor cleared it.
    EXPECT_FALSE (processor.isolateRequested.load());
}

//==============================================================================
struct MenuRig
{
    // A 260 by 260 menu has its centre at (130, 130), which pressAt offsets from.
    MenuRig()
    {
        menu.setSize (260, 260);
        menu.setVisible (true);
        // picked keeps -1 unless onPick fires, and dismissals counts every close.
        menu.onPick = [this] (int type) { picked = type; };
        menu.onDismiss = [this] { ++dismissals; };
    }

    void pressAt (float dx, float dy) { menu.mouseDown (mouseEventAt (menu, juce::Point<float> (130.0f + dx, 130.0f + dy))); }

    QuillonLookAndFeel lookAndFeel;
    RadialFilterMenu menu { 0, "440 Hz", lookAndFeel };
    int picked = -1, dismissals = 0;
};

// The cases bracket each edge: the hub ends between 31 and 32 pixels from the centre, and the ring
// ends between 78 and 79.
TEST (RadialFilterMenu, PressesPickTheSegmentUnderThemOrJustClose)
{
    const struct
    {
        float dx, dy;
        int picked;
    } cases[] = {
        { 0.0f, -31.0f, -1 }, // inside the hub
        { 0.0f, -32.0f, 0 },  // straight up: Bell
        { -1.0f, -50.0f, 7 }, // just left of up: All Pass
        { 50.0f, 0.0f, 2 },   // right: the boundary between Low and High Shelf goes to High Shelf
        { 0.0f, 50.0f, 4 },   // down: Low Cut
        { 0.0f, -78.0f, 0 },
        { 0.0f, -79.0f, -1 }, // outside the ring
    };

    for (const auto& c : cases)
    {
        // A fresh rig for each case, because a press closes the menu whether or not it picks.
        MenuRig rig;
        rig.pressAt (c.dx, c.dy);
        EXPECT_EQ (rig.picked, c.picked) << c.dx << ", " << c.dy;
        // Every press dismisses exactly once, a pick included.
        EXPECT_EQ (rig.dismissals, 1);
        EXPECT_FALSE (rig.menu.isVisible());
    }
}

TEST (RadialFilterMenu, EscapeClosesUnlessModified)
{
    MenuRig rig;
    // Escape with Shift held is not consumed and leaves the menu open, as does an unrelated key.
    EXPECT_FALSE (rig.menu.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (rig.menu.isVisible());
    EXPECT_FALSE (rig.menu.keyPressed (juce::KeyPress ('a')));
    // A plain Escape is consumed, closes the menu once and picks nothing.
    EXPECT_TRUE (rig.menu.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (rig.menu.isVisible());
    EXPECT_EQ (rig.dismissals, 1);
    EXPECT_EQ (rig.picked, -1);
}

TEST (FilterIcon, EveryTypeDrawsAndUnknownTypesDrawNothing)
{
    const auto inked = [] (int type) {
        // A transparent 40 by 40 image, so any pixel with nonzero alpha was drawn by the icon.
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        {
            // The inner scope destroys the graphics context before the pixels are read back.
            juce::Graphics g (image);
            paintFilterIcon (g, 20.0f, 20.0f, type, 12.0f, juce::Colours::white, 1.5f);
        }
        int count = 0;

        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        return count;
    };

    // Types 0 to 7 must each ink more than 10 pixels, while 8 and -1 must draw nothing at all.
    for (int type = 0; type < 8; ++type)
        EXPECT_GT (inked (type), 10) << type;

    EXPECT_EQ (inked (8), 0);
    EXPECT_EQ (inked (-1), 0);
}
} // namespace
