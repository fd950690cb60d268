#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

#include "editor/header/PresetBar.h"
#include "lookandfeel/QuillonLookAndFeel.h"

/** The strip along the top: the printed product name, the preset bar with its menu, and the
    header menu (a press on the logo end, or a right click anywhere on the strip). */
class HeaderBar : public juce::Component
{
public:
    explicit HeaderBar (QuillonLookAndFeel&);

    /** No manager: the bar shows "Presets" and the menu is empty. */
    void setPresetManager (PresetManager*);
    /** `strip` (the opaque title strip) and `presetBarArea` in this component's parent's coordinates. */
    void setLayout (juce::Rectangle<int> strip, juce::Rectangle<int> presetBarArea);
    /** The next paint renders the strip again (scale or renderer changed); off the window no image is kept. */
    void markCachesStale() noexcept { stripScale = 0.0f; }
    void releaseImages() { stripImage = {}; }

    /** The header menu is asked for. */
    std::function<void()> onHeaderMenu;
    /** A preset was loaded from the menu or an arrow. */
    std::function<void()> onPresetLoaded;
    /** "Save Preset..." or the save icon. */
    std::function<void()> onSave;

    /** The preset menu: a section per category, the current preset ticked, "Save Preset..." last. */
    juce::PopupMenu buildPresetMenu();
    void showPresetMenu();
    PresetBar& getPresetBar() noexcept { return presetBar; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void drawStrip (juce::Graphics&, juce::Rectangle<int> strip, float physicalScale) const;

    QuillonLookAndFeel& lookAndFeel;
    PresetManager* presets = nullptr;
    PresetBar presetBar;
    std::vector<int> presetMenuEntries; // list index of each preset menu item, by item ID - 1

    juce::Rectangle<int> stripArea; // in the parent's coordinates, as it is rendered
    juce::Image stripImage;
    juce::Rectangle<int> stripImageArea;
    float stripScale = 0.0f;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HeaderBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
