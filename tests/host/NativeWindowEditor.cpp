/*
 * Repeatedly opens the plug-in's editor in a top-level window with a native title bar, rescales
 * it, then closes it, pumping the message loop after each step so the window system can catch up.
 * Each round returns a message on the first failed check: no editor, no size or peer, or window
 * content bounds that differ from the editor's after rescaling. An empty string means every round
 * passed and the ScreenGrab::xErrors count did not rise.
 */
#include "NativeWindowEditor.h"

#include "support/ScreenGrab.h"

namespace NativeWindowEditor
{
namespace
{
const float scales[] = { 0.75f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f }; // the editor's scale menu
// Milliseconds handed to pump after showing the window and after rescaling.
constexpr int settleMs = 60;

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }
} // namespace

juce::String openResizeAndClose (juce::AudioPluginInstance& plugin, int rounds)
{
    const int errorsBefore = ScreenGrab::xErrors();

    for (int round = 0; round < rounds; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

        if (editor == nullptr)
            return "no editor in round " + juce::String (round);

        {
            juce::DocumentWindow window ("LUSK EQ Rovedi", juce::Colours::black, 0);
            window.setUsingNativeTitleBar (true);
            window.setContentNonOwned (editor.get(), true);
            window.setVisible (true);
            pump (settleMs);

            if (editor->getWidth() <= 0 || editor->getHeight() <= 0 || window.getPeer() == nullptr)
                return "the editor did not show in round " + juce::String (round);

            // The host applies a display scale, as it does when the user picks a size.
            const float scale = scales[round % static_cast<int> (std::size (scales))];
            // Round 7 uses scales[7 % 6] = 1.0f, so rounds past six wrap through the menu again.
            editor->setScaleFactor (scale);
            pump (settleMs);

            if (window.getContentComponent()->getBounds() != editor->getBounds())
                return "the window did not follow the editor at " + juce::String (scale) + " in round " + juce::String (round);

            // Detaches the editor before the window's scope ends; the unique_ptr still owns it.
            window.clearContentComponent();
        }

        // The plug-in is told before reset destroys the editor.
        plugin.editorBeingDeleted (editor.get());
        editor.reset();
        pump (10);
    }

    // Counts only errors raised during these rounds.
    const int seen = ScreenGrab::xErrors() - errorsBefore;
    return seen == 0 ? juce::String() : juce::String (seen) + " X errors";
}
} // namespace NativeWindowEditor
