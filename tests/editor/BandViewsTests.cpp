/*
 * Exercises the band list and console strip views on a real editor, plus the pure band-listing
 * rule, the strip's column layout and the slope slide switch on their own. The fixture attaches a
 * HostListener to the processor, so each test can require that every gesture begun on a parameter
 * was also ended. Parameter writes reach the display engine and the views only after the message
 * loop has run, which is why the tests run it before looking at rows and call refreshNow to
 * rebuild them at once. Pointer input is synthesised with mouseEventAt and handed straight to
 * rows, knobs and switches, often without a mouse-up, to inspect states held mid-gesture.
 */
#include <gtest/gtest.h>

#include "editor/bands/BandEdits.h"
#include "editor/bands/BandListRow.h"
#include "editor/bands/BandStripColumn.h"
#include "editor/bands/SlopeSlideSwitch.h"
#include "support/EditorRig.h"
#include "support/ParameterAccess.h"

// The band list and the console strip, on a real editor, driven with synthesised events.

namespace
{
class BandViews : public ::testing::Test
{
protected:
    // The listener is removed in the destructor body, which runs before the members are destroyed,
    // so the rig's editor is torn down after the listener has gone.
    BandViews() { processor.addListener (&host); }
    ~BandViews() override { processor.removeListener (&host); }

    /** The tick brings the parameters into the display engine; then the list is shown. */
    BandListView& showList()
    {
        // The 80 ms run lets the parameter values already set reach the display engine before the
        // view switch.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
        // Forcing the strip style first makes the following click always land on the list,
        // whatever style the editor started in.
        editor().getViewStyleSwitch().setStripStyle (true);
        editor().getViewStyleSwitch().triggerClick(); // strip -> list, and the list is shown
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        editor().getBandList().refreshNow();
        return editor().getBandList();
    }

    // A row's index is the band's position in the shown order, not the band number.
    BandListView::Row& rowOf (BandListView& list, int band)
    {
        const auto& shown = list.getShownBands();
        const auto found = std::find (shown.begin(), shown.end(), band);
        EXPECT_NE (found, shown.end()) << band;
        return *list.getRow (static_cast<int> (found - shown.begin()));
    }

    /** The centre of a row's cell: 1 FREQ, 2 TYPE, 3 GAIN, 4 Q, 5 SLOPE. */
    static juce::Point<float> cell (BandListView::Row& row, int column)
    {
        return BandListView::columnsFor (row.getLocalBounds())[static_cast<size_t> (column)].getCentre().toFloat();
    }

    // One drag straight to the end point: mouseEventAt gets the press position, so the distance is
    // measured from it, and a positive up moves the pointer towards smaller y.
    static void drag (BandListView::Row& row, juce::Point<float> from, float up)
    {
        row.mouseDown (mouseEventAt (row, from));
        row.mouseDrag (mouseEventAt (row, from.translated (0.0f, -up), juce::ModifierKeys::leftButtonModifier, 1, from));
        row.mouseUp (mouseEventAt (row, from.translated (0.0f, -up), {}, 1, from));
    }

    SorrelQuillonEditor& editor() { return *rig.editor; }

    SorrelQuillonProcessor processor;
    HostListener host;
    EditorRig rig { processor };
};

// The cases put the listing rule between 0.04 and 0.06 dB of gain in either direction for type 0,
// drop type 2 at 0 dB, and list types 4, 5 and 7 at 0 dB; expected follows band order because the
// cases are ascending.
TEST (BandList, ListsShapedBandsAndEveryCut)
{
    SorrelQuillonProcessor processor;
    auto& display = processor.getDisplayEngine();
    const struct
    {
        int band, type;
        float gain;
        bool listed;
    } cases[] = {
        { 10, 0, 0.04f, false },
        { 11, 0, 0.06f, true },
        { 12, 0, -0.06f, true },
        { 13, 2, 0.0f, false },
        { 14, 4, 0.0f, true },
        { 15, 5, 0.0f, true },
        { 16, 7, 0.0f, true },
    };
    std::vector<int> expected;

    for (const auto& c : cases)
    {
        display.setBandFilterType (c.band, c.type);
        display.setBandGain (c.band, c.gain);

        if (c.listed)
            expected.push_back (c.band);
    }

    EXPECT_EQ (BandController (processor).listedBands(), expected);

    // A default-constructed view has no bands to list, and refreshNow on it must still leave
    // nothing shown.
    BandListView withoutBands; // a view not yet given the bands lists nothing
    withoutBands.refreshNow();
    EXPECT_TRUE (withoutBands.getShownBands().empty());
}

TEST_F (BandViews, EmptyUntilABandIsShapedThenOneRowPerBand)
{
    auto& list = showList();
    EXPECT_TRUE (list.isVisible());
    EXPECT_TRUE (list.getShownBands().empty());

    // A 3 dB gain on band 30 and a type change on band 90 each make one row, shown in band order
    // after the 120 ms loop.
    setParameterValue (processor, "band30", 3.0f);
    setParameterValue (processor, "bandType90", 4.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (120);
    EXPECT_EQ (list.getShownBands(), (std::vector<int> { 30, 90 }));
}

TEST_F (BandViews, CellDragsFollowTheirScalesInsideGestures)
{
    setParameterValue (processor, "bandType60", 6.0f); // Band Pass: listed at 0 dB, gain shown
    setParameterValue (processor, "bandQ60", 1.0f);
    auto& list = showList();
    auto& row = rowOf (list, 60);

    // Band 60 starts at 0 dB, and 200 pixels up in the GAIN cell must end exactly on 12 dB.
    drag (row, cell (row, 3), 200.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, "band60"), 12.0f);

    // Q starts at 1, and 100 pixels up gives 2^1.2 ≈ 2.30, so Q moves 1.2 octaves per 100 pixels.
    drag (row, cell (row, 4), 100.0f);
    EXPECT_NEAR (parameterValue (processor, "bandQ60"), std::pow (2.0f, 1.2f), 0.002f);

    const struct
    {
        float up;
        float slope;
    } slopes[] = { { 7.0f, 0.0f }, { 8.0f, 1.0f / 9.0f } };

    // Slope moves in steps of 1/9: 7 pixels up stays at 0 and 8 pixels make one step; each case
    // resets to 0 and runs the loop so the row sees the reset first.
    for (const auto& s : slopes)
    {
        setParameterValue (processor, "bandSlope60", 0.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
        drag (row, cell (row, 5), s.up);
        EXPECT_NEAR (parameterValue (processor, "bandSlope60"), s.slope, 0.006f) << s.up;
    }

    EXPECT_EQ (BandEdits::slopeDbPerOctave (1.0f / 9.0f), 21);
    // Editing a row's cells also selects that band.
    EXPECT_EQ (parameterValue (processor, "selectedBand"), 60.0f);
    EXPECT_TRUE (host.gesturesBalanced());
}

TEST_F (BandViews, ADraggedCellShowsTheValueUnderTheHand)
{
    setParameterValue (processor, "band60", 3.0f);
    auto& list = showList();
    auto& row = rowOf (list, 60);
    const auto from = cell (row, 3);
    const auto snapshot = [&row] { return row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f); };

    // Held 50 pixels up (+4 dB): the row shows what a fresh drawing of +7 dB shows.
    row.mouseDown (mouseEventAt (row, from));
    // The drag is held without a mouse-up, so the row is still mid-gesture when it is
    // photographed.
    row.mouseDrag (mouseEventAt (row, from.translated (0.0f, -50.0f), juce::ModifierKeys::leftButtonModifier, 1, from));
    // 3 dB plus 4 dB for 50 pixels, about 0.08 dB per pixel.
    ASSERT_NEAR (parameterValue (processor, "band60"), 7.0f, 0.05f);
    const auto held = snapshot();
    row.mouseUp (mouseEventAt (row, from.translated (0.0f, -50.0f), {}, 1, from));
    list.refreshNow();
    const auto released = snapshot();

    // The value's text, centred in its cell; the drag arrows beside it differ, as they should.
    const auto font = static_cast<QuillonLookAndFeel&> (editor().getLookAndFeel()).getValueFont (11.5f);
    // The compared box is the width of "+7.0" in the 11.5-point value font plus 6 pixels, over the
    // full row height, centred on the cell, so the arrows outside it are left out.
    const auto textBox = juce::Rectangle<int> (static_cast<int> (font.getStringWidthFloat ("+7.0")) + 6, row.getHeight())
                             .withCentre (from.roundToInt());
    int differing = 0;

    for (int y = textBox.getY(); y < textBox.getBottom(); ++y)
        for (int x = textBox.getX(); x < textBox.getRight(); ++x)
            differing += held.getPixelAt (x, y) != released.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0) << "the cell drew another value than the one it holds";
}

TEST_F (BandViews, ArrowsLightOnlyBeyondTwoPixels)
{
    setParameterValue (processor, "band40", 3.0f);
    auto& list = showList();
    auto& row = rowOf (list, 40);
    const auto from = cell (row, 3);
    row.mouseDown (mouseEventAt (row, from));

    const struct
    {
        float up;
        int direction;
    } cases[] = { { 2.0f, 0 }, { 2.5f, 1 }, { -2.0f, 0 }, { -2.5f, -1 } };

    for (const auto& c : cases)
    {
        row.mouseDrag (mouseEventAt (row, from.translated (0.0f, -c.up), juce::ModifierKeys::leftButtonModifier, 1, from));
        EXPECT_EQ (row.getDragDirection(), c.direction) << c.up;
    }

    // The release clears the direction.
    row.mouseUp (mouseEventAt (row, from, {}, 1, from));
    EXPECT_EQ (row.getDragDirection(), 0);
}

TEST_F (BandViews, DoubleClickZeroesTheGainOnlyAndTheRowLeaves)
{
    setParameterValue (processor, "band50", 3.0f);
    setParameterValue (processor, "bandQ50", 2.0f);
    auto& list = showList();
    auto& row = rowOf (list, 50);

    // A double click in the Q cell changes neither Q nor gain; only the GAIN cell's double click
    // zeroes, and then the band no longer meets the listing rule.
    row.mouseDoubleClick (mouseEventAt (row, cell (row, 4), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FLOAT_EQ (parameterValue (processor, "bandQ50"), 2.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, "band50"), 3.0f);

    row.mouseDoubleClick (mouseEventAt (row, cell (row, 3), juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_EQ (parameterValue (processor, "band50"), 0.0f);
    list.refreshNow();
    EXPECT_TRUE (list.getShownBands().empty());
    EXPECT_TRUE (host.gesturesBalanced());
}

TEST_F (BandViews, ChoosingATypeWritesItsQ)
{
    setParameterValue (processor, "bandQ70", 2.0f);
    const struct
    {
        int type;
        // Q starts at 2.0, and each type choice writes its own Q over it: 4.318 for types 5 and 0,
        // 0.707 for type 3.
        float q;
    } cases[] = { { 5, 4.318f }, { 3, 0.707f }, { 0, 4.318f } };

    for (const auto& c : cases)
    {
        editor().getBands().setType (70, c.type);
        EXPECT_EQ (parameterValue (processor, "bandType70"), static_cast<float> (c.type));
        EXPECT_NEAR (parameterValue (processor, "bandQ70"), c.q, 0.001f);
        // The display engine's type is checked without running the message loop, so setType must
        // reach it synchronously.
        EXPECT_EQ (processor.getDisplayEngine().getBandType (70), c.type);
    }

    EXPECT_TRUE (host.gesturesBalanced());
}

//==============================================================================
TEST (BandStrip, ColumnLayoutCentresTheKnobBlock)
{
    // Both columns are (116 - 8) / 2 = 54 wide at x 4 and 58, and the 50-pixel knobs sit 2 pixels
    // in, at x 6 and 60; downwards each caption is 8 high, gain knob 86 + 8 = 94, value 94 + 50 =
    // 144, Q caption 144 + 11 + 4 = 159, slope knob 159 + 8 = 167.
    const auto l = BandStripView::Column::layoutFor (116, 300);
    EXPECT_EQ (l.typeSelector, juce::Rectangle<int> (4, 3, 108, 15));
    // a = 300 - 6 - 15 = 279; margin (279 - 142) / 2 = 68; rows at 15 + 68 + 3 = 86 and 86 + 69 + 4.
    EXPECT_EQ (l.gainCaption, juce::Rectangle<int> (4, 86, 54, 8));
    EXPECT_EQ (l.gainValue, juce::Rectangle<int> (4, 144, 54, 11));
    EXPECT_EQ (l.gainKnob, juce::Rectangle<int> (6, 94, 50, 50));
    EXPECT_EQ (l.frequencyCaption, juce::Rectangle<int> (58, 86, 54, 8));
    EXPECT_EQ (l.qCaption, juce::Rectangle<int> (4, 159, 54, 8));
    EXPECT_EQ (l.slopeKnob, juce::Rectangle<int> (60, 167, 50, 50));

    // Too small for anything: no negative sizes.
    const auto tiny = BandStripView::Column::layoutFor (4, 4);
    EXPECT_GE (tiny.typeSelector.getWidth(), 0);
    EXPECT_GE (tiny.gainCaption.getHeight(), 0);
    EXPECT_GE (tiny.slopeValue.getHeight(), 0);
}

TEST_F (BandViews, StripKnobsWriteTheirBandAndFreqWalksItPastOccupiedBands)
{
    for (int band : { 60, 61, 62 })
        setParameterValue (processor, "band" + juce::String (band), 3.0f);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
    editor().getControls().getListButton().triggerClick(); // the strip is the default view
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    auto& strip = editor().getBandStrip();
    ASSERT_TRUE (strip.isVisible());
    strip.refreshNow();
    ASSERT_EQ (strip.getShownBands(), (std::vector<int> { 60, 61, 62 }));

    // Column 0 shows band 60; a slope knob value of 5 becomes 5/9, the normalised fifth step.
    auto& column = *strip.getColumn (0);
    column.getKnob (BandStripView::Column::slope).setValue (5.0, juce::sendNotificationSync);
    EXPECT_NEAR (parameterValue (processor, "bandSlope60"), 5.0f / 9.0f, 0.006f);
    EXPECT_EQ (BandEdits::slopeDbPerOctave (5.0f / 9.0f), 59);

    // FREQ onto band 61 (occupied): the band move goes on to 63, and the knob shows it.
    column.getKnob (BandStripView::Column::frequency).setValue (61.0, juce::sendNotificationSync);
    EXPECT_EQ (column.getBand(), 63);
    EXPECT_EQ (column.getKnob (BandStripView::Column::frequency).getValue(), 63.0);
    EXPECT_EQ (parameterValue (processor, "band60"), 0.0f);
    EXPECT_FLOAT_EQ (parameterValue (processor, "band63"), 3.0f);
    EXPECT_NEAR (parameterValue (processor, "bandSlope63"), 5.0f / 9.0f, 0.006f);
    EXPECT_EQ (parameterValue (processor, "selectedBand"), 63.0f);
    EXPECT_TRUE (host.gesturesBalanced());
}

TEST (SlopeSlideSwitch, StepsBesideTheThumbGrabsItAndDrags)
{
    // Positions run from 0 to 9, and holdTick stands in for the repeat timer, so the timing is
    // driven by the test.
    SlopeSlideSwitch slide;
    slide.setSize (200, 22);
    int changes = 0;
    slide.onChange = [&changes] { ++changes; };
    const auto press = [&slide] (float x) { slide.mouseDown (mouseEventAt (slide, { x, 11.0f })); };
    const auto release = [&slide] { slide.mouseUp (mouseEventAt (slide, { 0.0f, 11.0f }, {})); };

    // At the top, a press to the right changes nothing; holding keeps the timer without calls.
    slide.setPosition (9);
    press (slide.thumbX() + 30.0f);
    EXPECT_EQ (slide.getPosition(), 9);
    EXPECT_TRUE (slide.isRepeating());
    for (int tick = 0; tick < 6; ++tick)
        slide.holdTick (true);
    EXPECT_EQ (changes, 0);
    release();
    EXPECT_FALSE (slide.isRepeating());

    // 12 px from the thumb grabs it (no step); 13 px steps once.
    slide.setPosition (4);
    press (slide.thumbX() - 12.0f);
    EXPECT_EQ (slide.getPosition(), 4);
    slide.mouseDrag (mouseEventAt (slide, { 500.0f, 11.0f }));
    EXPECT_EQ (slide.getPosition(), 9);
    EXPECT_EQ (SlopeSlideSwitch::slopeName (slide.getPosition()), "96");
    release();

    slide.setPosition (4);
    changes = 0;
    // changes was reset just before, so the final count of 3 is this press's step plus the two
    // held steps.
    press (slide.thumbX() - 13.0f);
    EXPECT_EQ (slide.getPosition(), 3);

    // Held: nothing more until 330 ms, then a step every tick; released: it stops.
    const int expected[] = { 3, 3, 2, 1 }; // ticks at 110, 220, 330, 440 ms
    for (int position : expected)
    {
        slide.holdTick (true);
        EXPECT_EQ (slide.getPosition(), position);
    }
    slide.holdTick (false);
    EXPECT_FALSE (slide.isRepeating());
    EXPECT_EQ (changes, 3);
}

TEST_F (BandViews, TheViewStyleSwitchFlipsAndIsKept)
{
    auto& toggle = editor().getViewStyleSwitch();
    std::vector<bool> calls;
    const auto original = toggle.onToggle;
    // The original callback is wrapped, not replaced, so the editor still reacts while each call's
    // argument is recorded.
    toggle.onToggle = [&] (bool strip) { calls.push_back (strip); original (strip); };

    ASSERT_TRUE (toggle.isStripStyle());
    toggle.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (toggle.getTooltip(), "Switch to the console strip");
    EXPECT_TRUE (editor().isListShown());
    EXPECT_TRUE (editor().getBandList().isVisible());
    // The chosen style is also kept in the parameter state's bandViewStyle property, false for the
    // list.
    EXPECT_FALSE (static_cast<bool> (processor.getParameterState().state.getProperty ("bandViewStyle")));

    toggle.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (toggle.getTooltip(), "Switch to the band list");
    EXPECT_TRUE (editor().getBandStrip().isVisible());
    EXPECT_EQ (calls, (std::vector<bool> { false, true }));
}

TEST_F (BandViews, ClosingTheEditorWhileKnobsAreHeldEndsTheirGesturesSafely)
{
    setParameterValue (processor, "band60", 3.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
    editor().getControls().getListButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    auto& strip = editor().getBandStrip();
    strip.refreshNow();
    ASSERT_NE (strip.getColumn (0), nullptr);

    // A strip knob and the panel's Q knob under the hand: their drags end as they are destroyed,
    // after the views they report to have gone (the sanitizer builds see any use of those).
    for (auto* knob : { &strip.getColumn (0)->getKnob (BandStripView::Column::gain), &editor().getControls().getBandKnob (ControlPanel::qKnob) })
        knob->mouseDown (mouseEventAt (*knob, knob->getLocalBounds().getCentre().toFloat()));

    // The processor is told of the deletion first, then the rig's pointer destroys the editor; the
    // balance check then shows that the destruction ended both open gestures.
    processor.editorBeingDeleted (rig.editor.get());
    rig.editor.reset();
    EXPECT_TRUE (host.gesturesBalanced());
}
} // namespace
