/*
 * Tests the A/B slots held by the processor. It covers how a switch stores and recalls parameters,
 * how copying fills the other slot without a switch, which state properties follow the slot, how
 * the preset name and modified mark follow it, and that slots are left out of saved state. The
 * fixture's switchTo runs the same three steps the editor runs around a switch, so the display
 * engine and the preset manager are checked along with the slots.
 */
#include <gtest/gtest.h>

#include "presets/PresetManager.h"
#include "processor/SorrelQuillonProcessor.h"
#include "support/ParameterAccess.h"

namespace
{
class AbSlotsTest : public ::testing::Test
{
protected:
    float gain (int band) { return value (SorrelQuillonProcessor::getBandParamID (band)); }

    float value (const juce::String& id) { return parameterValue (processor, id); }
    void set (const juce::String& id, float v) { setParameterValue (processor, id, v); }

    // Reads straight from the parameter state tree, where interface settings such as guiScale are
    // stored as properties.
    juce::var property (const char* name) { return processor.getParameterState().state[name]; }
    void setProperty (const char* name, const juce::var& v) { processor.getParameterState().state.setProperty (name, v, nullptr); }

    // What the editor does around a switch: the bands and the preset bar follow the recall.
    void switchTo (int slot)
    {
        processor.getAbSlots().switchTo (slot, processor.getParameterState());
        processor.mirrorParametersToDisplayEngine();
        presets.adoptPresetNamedInState();
    }

    SorrelQuillonProcessor processor;
    // An empty folder is passed, so these tests use factory presets only.
    PresetManager presets { processor, juce::File() };
};

// The first switch to B copies A into it, so the sound does not jump. From then on each slot keeps
// its own edits.
TEST_F (AbSlotsTest, TheFirstSwitchKeepsTheSoundAndEditsComeBackWithTheirSlot)
{
    set (SorrelQuillonProcessor::getBandParamID (30), 4.0f);
    switchTo (1);
    EXPECT_EQ (processor.getAbSlots().getCurrentSlot(), 1);
    EXPECT_EQ (gain (30), 4.0f); // B starts as a copy of A

    set (SorrelQuillonProcessor::getBandParamID (30), -7.0f);
    switchTo (0);
    EXPECT_EQ (gain (30), 4.0f);
    switchTo (1);
    EXPECT_EQ (gain (30), -7.0f);

    // The display engine follows the recalled parameters.
    EXPECT_EQ (processor.getDisplayEngine().getBandGain (30), -7.0f);

    // Asking for the slot already shown, or a slot that does not exist, changes nothing.
    switchTo (1);
    // Slot 5 does not exist; the request is ignored, as is switching to the slot already current.
    switchTo (5);
    EXPECT_EQ (processor.getAbSlots().getCurrentSlot(), 1);
    EXPECT_EQ (gain (30), -7.0f);
}

TEST_F (AbSlotsTest, CopyingFillsTheOtherSlotWithoutSwitching)
{
    set (SorrelQuillonProcessor::getBandParamID (50), 6.0f);
    // Copies the current sound into B while staying on A. The later edit to 2 dB therefore stays
    // in A only.
    processor.getAbSlots().copyToOther (processor.getParameterState());
    EXPECT_EQ (processor.getAbSlots().getCurrentSlot(), 0);

    set (SorrelQuillonProcessor::getBandParamID (50), 2.0f);
    switchTo (1);
    EXPECT_EQ (gain (50), 6.0f);
    switchTo (0);
    EXPECT_EQ (gain (50), 2.0f);
}

// Overlay, scale and band view are restored with slot A, but helpMode keeps the value it was given
// last.
TEST_F (AbSlotsTest, InterfaceStateFollowsTheSlotsExceptTheHelpMode)
{
    setProperty ("luskOverlay", 1);
    setProperty ("guiScale", 1.25);
    setProperty ("bandViewStyle", 0);
    setProperty ("helpMode", false);
    switchTo (1);

    setProperty ("luskOverlay", 0);
    setProperty ("guiScale", 1.5);
    setProperty ("bandViewStyle", 1);
    setProperty ("helpMode", true);
    switchTo (0);

    EXPECT_EQ (static_cast<int> (property ("luskOverlay")), 1);
    EXPECT_EQ (static_cast<double> (property ("guiScale")), 1.25);
    EXPECT_EQ (static_cast<int> (property ("bandViewStyle")), 0);
    EXPECT_TRUE (static_cast<bool> (property ("helpMode"))); // stays as it was
}

// Each slot remembers its preset name and whether it was modified, so switching back to A shows
// Mud Cut unmodified.
TEST_F (AbSlotsTest, ThePresetNameAndItsModifiedMarkFollowTheSlot)
{
    presets.rescan();
    ASSERT_TRUE (presets.loadPreset (*presets.findPreset ("Utility - Mud Cut")));
    switchTo (1);
    ASSERT_TRUE (presets.loadPreset (*presets.findPreset ("Rovedi - Air Lift")));
    set (SorrelQuillonProcessor::getBandParamID (103), 3.0f);
    EXPECT_TRUE (presets.isModified());

    switchTo (0);
    EXPECT_EQ (presets.getCurrentName(), "Utility - Mud Cut");
    EXPECT_FALSE (presets.isModified());
    switchTo (1);
    EXPECT_EQ (presets.getCurrentName(), "Rovedi - Air Lift");
    EXPECT_TRUE (presets.isModified());
}

// A new processor given this state starts on slot 0 with both slots empty. The B edit and the
// slots themselves are not stored.
TEST_F (AbSlotsTest, SlotsAreNotPartOfTheSavedState)
{
    set (SorrelQuillonProcessor::getBandParamID (10), 5.0f);
    switchTo (1);
    set (SorrelQuillonProcessor::getBandParamID (10), -5.0f);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    SorrelQuillonProcessor other;
    other.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    EXPECT_EQ (other.getAbSlots().getCurrentSlot(), 0);
    EXPECT_FALSE (other.getAbSlots().getSlot (0).isValid());
    EXPECT_FALSE (other.getAbSlots().getSlot (1).isValid());
}
} // namespace
