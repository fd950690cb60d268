#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <string>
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

    /** A bare top-level window showing the editor (or a component holding it), as a host shows it. */
    std::unique_ptr<juce::DocumentWindow> showInWindow (juce::Component* content = nullptr, juce::Point<int> topLeft = {})
    {
        auto window = std::make_unique<juce::DocumentWindow> ("LUSK EQ Rovedi", juce::Colours::black, 0);
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (0);
        window->setContentNonOwned (content != nullptr ? content : editor.get(), true);
        window->setTopLeftPosition (topLeft);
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
    enum class Event
    {
        begin,
        change,
        end
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
        events.push_back ({ Event::change, index });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        gestures.push_back ({ index, true });
        events.push_back ({ Event::begin, index });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        gestures.push_back ({ index, false });
        events.push_back ({ Event::end, index });
    }

    void clear()
    {
        changes.clear();
        gestures.clear();
        events.clear();
    }

    /** What a host in touch automation needs: every change arrived while a gesture on its
        parameter was open, and every gesture begun was ended. Empty when so, else what broke. */
    std::string gestureFault (const juce::AudioProcessor& processor) const
    {
        std::map<int, int> open;
        const auto name = [&processor] (int index) { return processor.getParameters()[index]->getName (64).toStdString(); };

        for (const auto& [event, index] : events)
        {
            if (event == Event::begin)
                ++open[index];
            else if (event == Event::end && --open[index] < 0)
                return "a gesture on " + name (index) + " ended without beginning";
            else if (event == Event::change && open[index] <= 0)
                return "a change of " + name (index) + " outside a gesture";
        }

        for (const auto& [index, count] : open)
            if (count != 0)
                return "a gesture on " + name (index) + " left open";

        return {};
    }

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
    std::vector<std::pair<Event, int>> events;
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

/** A press and release where a window would deliver them: to the component under the point
    (a card over the editor takes it, not the control beneath). */
inline void clickAt (juce::Component& root, juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    // As Component::getComponentAt, from the topmost child down, also for an editor that was
    // never made visible on its own.
    juce::Component* target = &root;

    for (int i = root.getNumChildComponents(); --i >= 0;)
    {
        auto* child = root.getChildComponent (i);

        if (auto* hit = child->getComponentAt (child->getLocalPoint (&root, position).roundToInt()))
        {
            target = hit;
            break;
        }
    }

    const auto local = target->getLocalPoint (&root, position);
    target->mouseDown (mouseEventAt (*target, local, mods));
    target->mouseUp (mouseEventAt (*target, local, juce::ModifierKeys()));
}
