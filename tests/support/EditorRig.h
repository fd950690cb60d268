#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

#include "editor/SorrelQuillonEditor.h"
#include "processor/SorrelQuillonProcessor.h"

/** An editor made and deleted the way a host does it. */
struct EditorRig
{
    explicit EditorRig (SorrelQuillonProcessor& p) : processor (p), editor (static_cast<SorrelQuillonEditor*> (p.createEditor())) {}

    ~EditorRig()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    /** A bare top-level window at the screen's origin showing the editor, as a host shows it. */
    std::unique_ptr<juce::DocumentWindow> showInWindow()
    {
        auto window = std::make_unique<juce::DocumentWindow> ("LUSK EQ Rovedi", juce::Colours::black, 0);
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (0);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
        return window;
    }

    /** Paints the editor once, as a frame would: the plot and the drawn curve are then current. */
    void paintFrame() { editor->createComponentSnapshot (editor->getLocalBounds()); }

    SorrelQuillonProcessor& processor;
    std::unique_ptr<SorrelQuillonEditor> editor;
};

/** Records what the host hears about parameters. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.push_back ({ index, true }); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { gestures.push_back ({ index, false }); }

    /** Every gesture begun was ended, and none ended without beginning. */
    bool gesturesBalanced() const
    {
        std::vector<int> open;

        for (const auto& [index, begins] : gestures)
        {
            if (begins)
            {
                open.push_back (index);
                continue;
            }

            const auto found = std::find (open.begin(), open.end(), index);

            if (found == open.end())
                return false;

            open.erase (found);
        }

        return open.empty();
    }

    std::vector<std::pair<int, float>> changes;
    std::vector<std::pair<int, bool>> gestures;
};

/** A mouse event on a component at a point of its own, as a window would deliver it. */
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1,
                                      juce::Point<float> downAt = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downAt.isOrigin() ? position : downAt, now, clicks, position != downAt && ! downAt.isOrigin());
}
