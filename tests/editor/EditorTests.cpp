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
    EXPECT_EQ (rig.editor->getGraph().getPlotBounds(), juce::Rectangle<float> (78.0f, 65.0f, 1124.0f, 599.0f));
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
    const auto plot = rig.editor->getGraph().getPlotBounds().toNearestInt().reduced (40);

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

    // Even on the CPU rasteriser of a virtual display, OpenGL is what this case is about.
    if (openGL)
    {
        unsetenv ("ZADUZA_VA_VU");
        setenv ("WREN_GL_FORCE", "1", 1);
    }
    else
    {
        setenv ("ZADUZA_VA_VU", "", 1);
    }

    SorrelQuillonProcessor processor;
    setParameterValue (processor, "band60", 9.0f);
    setParameterValue (processor, "bandType100", 5.0f);

    auto rig = std::make_unique<EditorRig> (processor);
    EXPECT_EQ (rig->editor->hasOpenGLContext(), openGL);

    const auto window = rig->showInWindow();
    EXPECT_GT (plotVariationOnScreen (*rig, *window, 40), 8.0) << "the plot area shows no curve";
    window->clearContentComponent();

    if (openGL)
    {
        EXPECT_TRUE (rig->editor->hasOpenGLContext()) << "forced OpenGL gave way";
    }

    rig.reset();
    unsetenv ("ZADUZA_VA_VU");
    unsetenv ("WREN_GL_FORCE");
}

TEST (EditorWindow, OnACpuRasteriserTheDefaultIsSoftwarePainting)
{
    // test.sh has Mesa render on the CPU, as every virtual machine and virtual display does.
    if (juce::String (std::getenv ("LIBGL_ALWAYS_SOFTWARE")) != "1")
        GTEST_SKIP() << "needs LIBGL_ALWAYS_SOFTWARE=1 (set by scripts/test.sh)";

    ScreenGrab::prepareBareDisplay();
    unsetenv ("ZADUZA_VA_VU");
    unsetenv ("WREN_GL_FORCE");
    SorrelQuillonProcessor processor;
    setParameterValue (processor, "band60", 9.0f);
    auto rig = std::make_unique<EditorRig> (processor);
    ASSERT_TRUE (rig->editor->hasOpenGLContext()); // asked for: the driver is not known yet

    const auto window = rig->showInWindow();
    const auto start = juce::Time::getMillisecondCounter();

    while (rig->editor->hasOpenGLContext() && juce::Time::getMillisecondCounter() - start < 8000)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    EXPECT_FALSE (rig->editor->hasOpenGLContext()) << "OpenGL kept on a CPU rasteriser";
    EXPECT_GT (plotVariationOnScreen (*rig, *window, 30), 8.0) << "the window stayed blank";
    window->clearContentComponent();
    rig.reset();
}

/** What the standalone application puts in its window: a component that holds the editor at
    its drawn (scaled) size, follows it when it changes and hands its own size on to it. */
struct StandaloneContent : juce::Component, private juce::ComponentListener
{
    explicit StandaloneContent (juce::Component& e) : editor (e)
    {
        addAndMakeVisible (editor);
        editor.addComponentListener (this);
        componentMovedOrResized (editor, false, true);
    }

    ~StandaloneContent() override { editor.removeComponentListener (this); }

    void resized() override
    {
        if (! following)
            editor.setBounds (editor.getLocalArea (this, getLocalBounds().toFloat()).withPosition (0.0f, 0.0f).toNearestInt());
    }

    void componentMovedOrResized (juce::Component&, bool, bool) override
    {
        const juce::ScopedValueSetter<bool> scope (following, true);
        setSize (getLocalArea (&editor, editor.getLocalBounds()).getWidth(), getLocalArea (&editor, editor.getLocalBounds()).getHeight());
    }

    juce::Component& editor;
    bool following = false;
};

std::unique_ptr<SorrelQuillonProcessor> standaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<SorrelQuillonProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

TEST (EditorWindow, TheStandalonesWindowStaysOnItsDisplayAndKeepsTheDesignsShape)
{
    ScreenGrab::prepareBareDisplay();
    setenv ("ZADUZA_VA_VU", "", 1);
    const auto processor = standaloneProcessor();
    auto rig = std::make_unique<EditorRig> (*processor);
    const auto pump = [] (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); };

    // A window that fits its content, low on the display, as the standalone's is.
    auto content = std::make_unique<StandaloneContent> (*rig->editor);
    auto window = rig->showInWindow (content.get(), { 300, 300 });
    pump (300);
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_EQ (display, juce::Rectangle<int> (0, 0, 1920, 1080)) << "the test display";

    // 125 %: the content grows to 1600 x 900 and the window moves up to stay on the display.
    rig->editor->applyGuiScale (1.25f, true);
    pump (100);
    EXPECT_EQ (content->getBounds().getWidth(), 1600);
    EXPECT_EQ (content->getBounds().getHeight(), 900);
    EXPECT_TRUE (display.contains (window->getBounds())) << window->getBounds().toString();

    // The tick follows the display: an interface shrunk for a smaller display grows back to
    // the stored choice.
    rig->editor->applyGuiScale (1.0f, false);
    const auto start = juce::Time::getMillisecondCounter();

    while (std::abs (rig->editor->getCurrentScale() - 1.25f) > 0.01f && juce::Time::getMillisecondCounter() - start < 3000)
        pump (50);

    EXPECT_FLOAT_EQ (rig->editor->getCurrentScale(), 1.25f);

    // A resize from outside does not stretch the panels: the editor keeps the design's size
    // and the window follows it back.
    const auto fitted = window->getBounds();
    window->setSize (1000, 600);
    pump (300);
    EXPECT_EQ (rig->editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 1280, 720));
    EXPECT_EQ (window->getBounds(), fitted);

    window->clearContentComponent();
    window.reset();
    content.reset();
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
