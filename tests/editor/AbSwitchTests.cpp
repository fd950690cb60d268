/*
 * Drives the A/B switch of a real editor built by EditorRig over a fresh processor, using
 * synthesised mouse events and direct timer calls. A click is a mouse-down on the switch followed
 * by a short run of the message loop, so that whatever the press sets going has happened before
 * the checks. Parameters are set through their normalised 0..1 values and read back in their own
 * units, and whole vectors are compared exactly. The tests cover slot recall, the right-click
 * copy, the thumb animation and drawing, and which editor view settings travel with a slot.
 */
#include <gtest/gtest.h>

#include "support/EditorRig.h"
#include "support/ParameterAccess.h"

// The A/B switch on a real editor: what a click and a right click recall, and the thumb's slide.

namespace
{
class AbEditor : public ::testing::Test
{
protected:
    // Runs the message loop for up to 60 ms so that queued callbacks land before the next
    // assertion.
    void tick() { juce::MessageManager::getInstance()->runDispatchLoopUntil (60); }
    SorrelQuillonEditor& editor() { return *rig.editor; }
    AbSwitch& abSwitch() { return editor().getControls().getAbSwitch(); }

    // Delivers only a mouse-down at the switch's centre, never a mouse-up; the modifier flag picks
    // the left or the right button.
    void press (bool right = false)
    {
        const auto mods = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        abSwitch().mouseDown (mouseEventAt (abSwitch(), abSwitch().getLocalBounds().getCentre().toFloat(), mods));
    }

    void click (bool right = false)
    {
        press (right);
        tick();
    }

    /** Every parameter set to a random value; returns the values in their own units. */
    std::vector<float> randomise (juce::Random& random)
    {
        // setValueNotifyingHost takes a normalised value, so each random float in 0..1 lands
        // somewhere inside that parameter's whole range.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (random.nextFloat());

        return values();
    }

    std::vector<float> values()
    {
        std::vector<float> v;

        for (auto* p : processor.getParameters())
        {
            // Converting back from 0..1 makes the vector comparable in plain units, which the
            // exact EXPECT_EQ checks below rely on.
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            v.push_back (ranged->convertFrom0to1 (ranged->getValue()));
        }

        return v;
    }

    // Declared before the rig, so the processor is constructed first and destroyed after the
    // editor that refers to it.
    SorrelQuillonProcessor processor;
    EditorRig rig { processor };
};

TEST_F (AbEditor, SwitchingRecallsEveryParameterExactlyAndTheDisplayFollows)
{
    // Pins the parameter count so that the exact round trips below are known to cover all 491
    // parameters.
    ASSERT_EQ (processor.getParameters().size(), 491);
    // A fixed seed gives the same random values on every run.
    juce::Random random (15);
    const auto a = randomise (random);
    click();
    EXPECT_EQ (abSwitch().getShownSlot(), 1);
    EXPECT_EQ (values(), a); // the first visit to B keeps the sound

    const auto b = randomise (random);
    click();
    EXPECT_EQ (abSwitch().getShownSlot(), 0);
    EXPECT_EQ (values(), a);

    click();
    EXPECT_EQ (values(), b);

    // The display engine must follow the recalled slot too, band by band, not just the parameters.
    for (int band = 0; band < QuillonEngine::numBands; ++band)
        ASSERT_FLOAT_EQ (processor.getDisplayEngine().getBandGain (band), parameterValue (processor, "band" + juce::String (band))) << band;
}

TEST_F (AbEditor, ARightClickCopiesTheSoundAcrossWithoutSwitching)
{
    setParameterValue (processor, "band70", 6.0f);
    // A right click leaves both the shown slot and the current slot at A but copies A's values
    // into B, which the next left click proves by bringing back 6 dB.
    click (true);
    EXPECT_EQ (abSwitch().getShownSlot(), 0);
    EXPECT_EQ (processor.getAbSlots().getCurrentSlot(), 0);
    EXPECT_EQ (parameterValue (processor, "band70"), 6.0f);

    setParameterValue (processor, "band70", -2.0f);
    click();
    EXPECT_EQ (parameterValue (processor, "band70"), 6.0f); // B holds the copy
    click();
    EXPECT_EQ (parameterValue (processor, "band70"), -2.0f);
}

TEST_F (AbEditor, TheThumbSlidesAcrossInFifteenTicksAndTheShownLetterIsLit)
{
    press();
    ASSERT_TRUE (abSwitch().isAnimating());
    int ticks = 0;

    // timerCallback is called by hand, so the count does not depend on real timing; the remaining
    // distance shrinks by 0.72 each tick, 0.72^14 ≈ 0.0101 is still above 0.01 and 0.72^15 ≈
    // 0.0072 is not, hence 15.
    while (abSwitch().isAnimating() && ticks < 100)
    {
        abSwitch().timerCallback();
        ++ticks;
    }

    EXPECT_EQ (ticks, 15); // 0.72 of the way left per tick, landing below 0.01
    EXPECT_EQ (abSwitch().getPosition(), 1.0f);

    const auto image = abSwitch().createComponentSnapshot (abSwitch().getLocalBounds());
    const auto brightest = [&image] (int x0, int x1) {
        float most = 0.0f;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                most = std::max (most, image.getPixelAt (x, y).getBrightness());

        return most;
    };

    // Each half is searched inside a 4-pixel margin, and the right half, where B sits, must be
    // brighter by more than 0.2.
    const int half = image.getWidth() / 2;
    EXPECT_GT (brightest (half + 4, image.getWidth() - 4), brightest (4, half - 4) + 0.2f);
}

TEST_F (AbEditor, TheEditorTakesTheRecalledSlotsViewButKeepsItsHelpMode)
{
    // Overlay on in A, then overlay off and help on in B: going back to A restores the overlay and
    // band panel but keeps the help mode set in B.
    editor().getControls().getOverlayButton().setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (editor().isOverlayMode());
    click();
    editor().getControls().getOverlayButton().setToggleState (false, juce::sendNotificationSync);
    editor().getControls().getHelpButton().setToggleState (true, juce::sendNotificationSync);
    ASSERT_FALSE (editor().isOverlayMode());

    click();
    EXPECT_TRUE (editor().isOverlayMode());
    EXPECT_TRUE (editor().getControls().getOverlayButton().getToggleState());
    EXPECT_TRUE (editor().getLayout().bandPanelVisible);
    EXPECT_TRUE (editor().isHelpModeOn());
}
} // namespace
