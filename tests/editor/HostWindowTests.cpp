#include <gtest/gtest.h>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <numeric>
#include <vector>

#include "support/EditorRig.h"
#include "support/ScreenGrab.h"

// The editor inside a third-party host's window (the LV2 UI in jalv's GTK 3 front end, which
// embeds X11 plug-in UIs through suil, with a dummy JACK server), and on a dense display.

namespace
{
constexpr int windowWaitMs = 20000, exitWaitMs = 10000;
const juce::Rectangle<int> plotInEditor { 120, 90, 1040, 360 }; // inside the graph at 1280 x 720

/** Runs a command to its end and returns what it printed. */
juce::String output (const juce::StringArray& command)
{
    juce::ChildProcess process;
    return process.start (command) ? process.readAllProcessOutput() : juce::String();
}

/** A process the test watches. */
struct Process
{
    bool running() const { return pid > 0 && ::kill (pid, 0) == 0 && ! output ({ "sh", "-c", "ps -o stat= -p " + juce::String (pid) }).startsWith ("Z"); }

    int pid = 0;
};

/** A program running beside the test; asked to stop, then killed, if the test leaves it behind. */
struct Background : Process
{
    explicit Background (const juce::String& shellCommand)
    {
        pid = juce::String (output ({ "sh", "-c", shellCommand + " & echo $!" })).trim().getIntValue();
    }

    ~Background()
    {
        if (running())
            ::kill (pid, SIGTERM);

        for (int waited = 0; running() && waited < 3000; waited += 100)
            juce::Thread::sleep (100);

        if (running())
            ::kill (pid, SIGKILL);
    }
};

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define LUSK_INSTRUMENTED 1
 #endif
#endif

TEST (HostWindows, TheLv2EditorShowsInJalvAndTheHostClosesCleanly)
{
#ifdef LUSK_INSTRUMENTED
    GTEST_SKIP() << "jalv, built without the sanitizer's runtime, cannot load the instrumented plug-in";
#endif
    const auto scratch = juce::File::createTempFile ("jalv");
    ASSERT_TRUE (scratch.createDirectory());
    const auto log = scratch.getChildFile ("jalv.log"), hostPid = scratch.getChildFile ("jalv.pid");

    // JACK keeps a machine-wide table of at most eight servers in /dev/shm, and a server that was
    // killed stays in it; where we may, the session gets a /dev/shm of its own so that neither
    // earlier runs nor this one fill the table. jackd is stopped with SIGTERM, which frees its entry.
    const juce::String session =
        "export JACK_DEFAULT_SERVER=lusk-test-$$ LV2_PATH='" + juce::File (LUSK_LV2_BUNDLE).getParentDirectory().getFullPathName() + "'\n"
                                                                                                                                     "if [ -n \"$LUSK_PRIVATE_SHM\" ]; then mount -t tmpfs lusk-shm /dev/shm || exit 3; fi\n"
                                                                                                                                     "jackd -d dummy -r 48000 -p 256 >/dev/null 2>&1 & jack=$!\n"
                                                                                                                                     "if ! jack_wait -w -t 10 >/dev/null 2>&1; then echo 'jackd (dummy) did not start'; kill -TERM $jack; exit 3; fi\n"
                                                                                                                                     "jalv.gtk3 '" LUSK_LV2_URI "' & host=$!\n"
                                                                                                                                     "echo $host > '"
        + hostPid.getFullPathName() + "'\n"
                                      "wait $host; status=$?\n"
                                      "kill -TERM $jack; wait $jack\n"
                                      "exit $status\n";
    const auto script = scratch.getChildFile ("session.sh");
    ASSERT_TRUE (script.replaceWithText (session, false, false, nullptr));
    const bool privateShm = output ({ "sh", "-c", "unshare -m true && echo yes" }).trim() == "yes";
    const auto launcher = juce::String (privateShm ? "LUSK_PRIVATE_SHM=1 unshare -m --propagation private " : "") + "sh '" + script.getFullPathName() + "'";

    Background everything (launcher + " >'" + log.getFullPathName() + "' 2>&1");

    for (int waited = 0; ! hostPid.existsAsFile() && waited < windowWaitMs && everything.running(); waited += 100)
        juce::Thread::sleep (100);

    ASSERT_TRUE (hostPid.existsAsFile()) << "jalv did not start: " << log.loadFileAsString();
    juce::Thread::sleep (100);
    const Process host { hostPid.loadFileAsString().trim().getIntValue() };
    juce::String window;

    for (int waited = 0; window.isEmpty() && waited < windowWaitMs && host.running(); waited += 250)
    {
        juce::Thread::sleep (250);
        window = output ({ "xdotool", "search", "--name", "LUSK EQ Rovedi" }).trim().upToFirstOccurrenceOf ("\n", false, false);
    }

    ASSERT_TRUE (window.isNotEmpty()) << "no jalv window: " << log.loadFileAsString();

    // The editor fills the bottom of the window, under jalv's menu bar.
    juce::Thread::sleep (2000);
    const auto geometry = output ({ "xdotool", "getwindowgeometry", "--shell", window });
    const auto value = [&geometry] (const char* key) { return geometry.fromFirstOccurrenceOf (juce::String (key) + "=", false, false).getIntValue(); };
    const juce::Point<int> editorOrigin { value ("X"), value ("Y") + value ("HEIGHT") - 720 };
    EXPECT_GE (value ("WIDTH"), 1280);
    EXPECT_GT (ScreenGrab::variation (plotInEditor + editorOrigin), 8.0) << "the graph is blank";

    ::kill (host.pid, SIGTERM);

    for (int waited = 0; everything.running() && waited < exitWaitMs; waited += 100)
        juce::Thread::sleep (100);

    EXPECT_FALSE (host.running()) << "jalv hangs on close";
    EXPECT_FALSE (everything.running()) << "jackd did not stop";
    const auto printed = log.loadFileAsString();
    EXPECT_FALSE (printed.containsIgnoreCase ("X error") || printed.containsIgnoreCase ("BadWindow") || printed.containsIgnoreCase ("segmentation"))
        << printed;

    scratch.deleteRecursively();
}
/** The mean of the steepest 1 % of brightness steps between neighbouring pixels: near the full
    contrast of text on its ground when edges are crisp, about half of it when an image has been
    enlarged by interpolation (each edge is then spread over two pixels). Flat areas, which
    dominate any picture, do not count. */
double edgeSharpness (const juce::Image& image)
{
    std::vector<float> steps;

    for (int y = 0; y + 1 < image.getHeight(); ++y)
        for (int x = 0; x + 1 < image.getWidth(); ++x)
        {
            const auto here = image.getPixelAt (x, y).getPerceivedBrightness();
            steps.push_back (std::abs (here - image.getPixelAt (x + 1, y).getPerceivedBrightness()));
            steps.push_back (std::abs (here - image.getPixelAt (x, y + 1).getPerceivedBrightness()));
        }

    const auto steepest = std::max<size_t> (1, steps.size() / 100);

    if (steps.size() < steepest)
        return 0.0;

    std::partial_sort (steps.begin(), steps.begin() + static_cast<std::ptrdiff_t> (steepest), steps.end(), std::greater<>());
    return std::accumulate (steps.begin(), steps.begin() + static_cast<std::ptrdiff_t> (steepest), 0.0) / static_cast<double> (steepest);
}

TEST (HostWindows, AtDenseScalesTheEditorIsDrawnCrispRatherThanEnlarged)
{
    ScreenGrab::prepareBareDisplay();
    setenv ("ZADUZA_VA_VU", "", 1);
    const int errorsBefore = ScreenGrab::xErrors();

    {
        SorrelQuillonProcessor processor;
        EditorRig rig (processor);
        const auto window = rig.showInWindow();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (600);

        // The product name printed in the header, and the top of the graph's frame below it.
        const juce::Rectangle<int> header { 56, 4, 360, 64 };
        const auto atOne = ScreenGrab::grab (header);
        ASSERT_TRUE (atOne.isValid());

        // Dense displays as a host reports them, the scale menu's choice, and both at once.
        const struct
        {
            float display, menu;
        } cases[] = { { 1.5f, 1.0f }, { 2.0f, 1.0f }, { 1.0f, 2.0f }, { 1.5f, 1.25f } };

        for (const auto& c : cases)
        {
            const float scale = c.display * c.menu;
            SCOPED_TRACE (juce::String (c.display) + " x " + juce::String (c.menu));
            rig.editor->setScaleFactor (c.display);
            rig.editor->applyGuiScale (c.menu, false);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (600);

            const auto dense = ScreenGrab::grab ((header.toFloat() * scale).toNearestInt());
            const auto enlarged = atOne.rescaled (dense.getWidth(), dense.getHeight(), juce::Graphics::highResamplingQuality);
            const double crisp = edgeSharpness (dense), blurred = edgeSharpness (enlarged);
            std::cout << "scale " << scale << ": edge sharpness " << crisp << ", the 1x picture enlarged " << blurred << std::endl;
            EXPECT_GT (crisp, 1.2 * blurred);
        }

        window->clearContentComponent();
    }

    EXPECT_EQ (ScreenGrab::xErrors(), errorsBefore);
    unsetenv ("ZADUZA_VA_VU");
}
} // namespace
