#include <gtest/gtest.h>

#include "editor/SorrelQuillonEditor.h"
#include "processor/SorrelQuillonProcessor.h"
#include "processor/StateProperties.h"
#include "support/EditorRig.h"
#include "support/ParameterAccess.h"
#include "support/ScreenGrab.h"

// The editor as a host opens it: what it changes, what it keeps, what it shows in a window.

namespace
{
int indexOf (SorrelQuillonProcessor& processor, const juce::String& id)
{
    return processor.getParameterState().getParameter (id)->getParameterIndex();
}

TEST (Editor, OpeningSwitchesToRovediCleanAndTellsTheHost)
{
    SorrelQuillonProcessor processor;
    setParameterValue (processor, "eqMode", 1.0f);
    HostListener host;
    processor.addListener (&host);
    {
        EditorRig rig (processor);
        EXPECT_EQ (parameterValue (processor, "eqMode"), 4.0f);
    }
    processor.removeListener (&host);

    const int eqMode = indexOf (processor, "eqMode");
    EXPECT_TRUE (std::any_of (host.changes.begin(), host.changes.end(), [eqMode] (const auto& c) { return c.first == eqMode && std::abs (c.second - 0.8f) < 1e-6f; }));
}

TEST (Editor, InterfaceStateTravelsWithTheSessionAndTheScaleOpensAsStored)
{
    juce::MemoryBlock session;
    {
        SorrelQuillonProcessor processor;
        auto& state = processor.getParameterState().state;
        state.setProperty (StateProperties::guiScale, 1.5, nullptr);
        state.setProperty (StateProperties::luskOverlay, true, nullptr);
        state.setProperty (StateProperties::bandViewStyle, false, nullptr);
        processor.getStateInformation (session);
    }

    SorrelQuillonProcessor restored;
    restored.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
    const auto& state = restored.getParameterState().state;
    EXPECT_EQ (static_cast<double> (state[StateProperties::guiScale]), 1.5);
    EXPECT_TRUE (static_cast<bool> (state[StateProperties::luskOverlay]));
    EXPECT_FALSE (static_cast<bool> (state[StateProperties::bandViewStyle]));

    EditorRig rig (restored);
    EXPECT_FLOAT_EQ (rig.editor->getCurrentScale(), 1.5f); // a plug-in allows up to 2.5
    EXPECT_TRUE (rig.editor->isOverlayMode());
    EXPECT_EQ (rig.editor->getTransform(), juce::AffineTransform::scale (1.5f));

    // Hosts pass their display scale when they open the editor (1 on most displays): the
    // stored choice stays, and sits on top of a dense display's scale.
    rig.editor->setScaleFactor (1.0f);
    EXPECT_EQ (rig.editor->getTransform(), juce::AffineTransform::scale (1.5f));
    rig.editor->setScaleFactor (2.0f);
    EXPECT_EQ (rig.editor->getTransform(), juce::AffineTransform::scale (3.0f));
    EXPECT_FLOAT_EQ (rig.editor->getCurrentScale(), 1.5f);
    rig.editor->applyGuiScale (0.75f, true);
    EXPECT_EQ (rig.editor->getTransform(), juce::AffineTransform::scale (1.5f));
    rig.editor->setScaleFactor (1.0f);

    // The graph and the scale button where the layout puts them, in overlay mode.
    EXPECT_EQ (rig.editor->getPlotBounds(), juce::Rectangle<float> (78.0f, 65.0f, 1124.0f, 599.0f));
    EXPECT_EQ (rig.editor->getLayout().scale, juce::Rectangle<int> (1176, 689, 18, 18));
}

TEST (Editor, LeavingTheWindowEndsEveryOpenGesture)
{
    ScreenGrab::prepareBareDisplay();
    SorrelQuillonProcessor processor;
    HostListener host;
    processor.addListener (&host);
    EditorRig rig (processor);

    juce::Component window;
    window.setSize (1280, 720);
    window.addToDesktop (0);
    window.addAndMakeVisible (*rig.editor);

    auto& gain = *processor.getParameterState().getParameter ("band53");
    auto& q = *processor.getParameterState().getParameter ("bandQ53");
    rig.editor->getGestures().begin (gain);
    rig.editor->getGestures().begin (q);

    window.removeChildComponent (rig.editor.get());
    processor.removeListener (&host);

    ASSERT_EQ (host.gestures.size(), 4u);
    EXPECT_EQ (host.gestures[2], std::make_pair (q.getParameterIndex(), false)); // newest first
    EXPECT_EQ (host.gestures[3], std::make_pair (gain.getParameterIndex(), false));
    EXPECT_TRUE (rig.editor->getGestures().isEmpty());
}

class EditorWindowTest : public ::testing::TestWithParam<bool>
{
};

/** How much the editor's plot area varies on screen once frames have come: a drawn graph
    varies, a blank window does not. */
double plotVariationOnScreen (EditorRig& rig, const juce::Component& window, int attempts)
{
    double variation = 0.0;
    const auto plot = rig.editor->getPlotBounds().toNearestInt().reduced (40);

    for (int attempt = 0; attempt < attempts && variation < 8.0; ++attempt)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        variation = ScreenGrab::variation (plot + window.getScreenPosition());
    }

    return variation;
}

TEST_P (EditorWindowTest, ShowsTheGraphOnScreen)
{
    const bool openGL = GetParam();
    ScreenGrab::prepareBareDisplay();

    if (openGL)
        unsetenv ("ZADUZA_VA_VU");
    else
        setenv ("ZADUZA_VA_VU", "", 1);

    SorrelQuillonProcessor processor;
    setParameterValue (processor, "band60", 9.0f);
    setParameterValue (processor, "bandType100", 5.0f);

    auto rig = std::make_unique<EditorRig> (processor);
    EXPECT_EQ (rig->editor->hasOpenGLContext(), openGL);

    const auto window = rig->showInWindow();
    EXPECT_GT (plotVariationOnScreen (*rig, *window, 40), 8.0) << "the plot area shows no curve";
    window->clearContentComponent();

    rig.reset();
    unsetenv ("ZADUZA_VA_VU");
}

// Run by CTest with no GL driver to be found (tests/CMakeLists.txt), so no context can start.
TEST (OpenGLFallback, AContextThatNeverStartsGivesWayToSoftwareAndTheGraphShows)
{
    if (std::getenv ("LUSK_NO_GL_DRIVER") == nullptr)
        GTEST_SKIP() << "run through CTest (editor.opengl_falls_back_to_software), which hides the GL driver";

    ScreenGrab::prepareBareDisplay();
    unsetenv ("ZADUZA_VA_VU");
    SorrelQuillonProcessor processor;
    setParameterValue (processor, "band60", 9.0f);
    auto rig = std::make_unique<EditorRig> (processor);
    ASSERT_TRUE (rig->editor->hasOpenGLContext()); // asked for, not yet started

    // Wait for the editor to give up on the context, then look at what it paints instead.
    const auto window = rig->showInWindow();
    const auto start = juce::Time::getMillisecondCounter();

    while (rig->editor->hasOpenGLContext() && juce::Time::getMillisecondCounter() - start < 8000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_FALSE (rig->editor->hasOpenGLContext());
    EXPECT_GT (plotVariationOnScreen (*rig, *window, 30), 8.0) << "the window stayed blank";
    window->clearContentComponent();
    rig.reset();
}

INSTANTIATE_TEST_SUITE_P (Rendering, EditorWindowTest, ::testing::Values (false, true),
                          [] (const auto& test) { return test.param ? "OpenGL" : "Software"; });
} // namespace
