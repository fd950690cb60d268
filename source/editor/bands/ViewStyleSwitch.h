#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The small icon button that flips the band view between the list and the console strip; its
    icon and tooltip show the view it would switch to. */
class ViewStyleSwitch : public juce::Button
{
public:
    ViewStyleSwitch();

    std::function<void (bool stripStyle)> onToggle;

    /** Sets the style without calling back (the editor's stored choice). */
    void setStripStyle (bool strip);
    bool isStripStyle() const noexcept { return stripStyle; }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    using juce::Button::clicked;
    void clicked() override;

private:
    void updateTooltip();

    bool stripStyle = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewStyleSwitch)
};
