#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

#include "editor/overlays/FirstRunMarker.h"
#include "support/ScreenGrab.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Each run gets its own home: presets and the first-run marker never touch the user's, and
    // editors open without the first-run tutorial unless a test removes the marker.
    const auto home = juce::File::createTempFile ("lusk-tests-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    FirstRunMarker::write();

    // Before JUCE connects, so that it finds the window-manager atoms a desktop would have.
    ScreenGrab::prepareBareDisplay();

    int result = 0;
    {
        // The parameter state runs timers, and editor tests need the message thread.
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
