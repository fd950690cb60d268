#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

#include "presets/PresetManager.h"

/** The header's preset bar: previous and next arrows, the current preset's name (it opens the
    preset menu) with a dot while the sound differs from the preset, and a save icon. */
class PresetBar : public juce::Component, private juce::Timer
{
public:
    static constexpr int refreshIntervalMs = 500; // the modified dot follows parameter changes
    static constexpr float arrowWidth = 23.0f, saveWidth = 27.0f, namePadding = 6.0f;
    static constexpr float nameHeight = 10.5f, nameKerning = 0.08f;
    static constexpr float dotDiameter = 3.0f, dotGap = 5.0f;

    PresetBar();

    /** No manager: the bar shows "Presets" and ignores clicks. */
    void setPresetManager (PresetManager* m) { manager = m; }

    std::function<void()> onPresetLoaded; // after an arrow loaded a preset
    std::function<void()> onShowMenu;
    std::function<void()> onSave;

    /** The list index an arrow loads from a list of `count`: one step from index `current`
        (wrapping), or, when no listed preset is current (-1), the first (forward) or the last
        (back); -1 for an empty list. */
    static int stepTarget (int count, int current, int direction);

    /** Where the name is drawn, its width in the font, and the modified dot's box. */
    struct NameLayout
    {
        juce::String text;
        juce::Rectangle<float> textBox;
        float textWidth = 0.0f;
        juce::Rectangle<float> dot;
    };

    NameLayout nameLayout() const;
    static juce::Font nameFont();

    juce::Rectangle<float> getPrevArea() const noexcept { return prevArea; }
    juce::Rectangle<float> getNextArea() const noexcept { return nextArea; }
    juce::Rectangle<float> getNameArea() const noexcept { return nameArea; }
    juce::Rectangle<float> getSaveArea() const noexcept { return saveArea; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback() override { repaint(); }
    void step (int direction);
    juce::Colour hoverColour (juce::Rectangle<float> area) const;

    PresetManager* manager = nullptr;
    juce::Rectangle<float> prevArea, nextArea, nameArea, saveArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
