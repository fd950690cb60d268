/*
 * Pins the editor's layout calculation and the GUI scale helpers to fixed numbers.
 * EditorLayout::compute takes the editor bounds, an overlay flag and a list flag, and returns each
 * control's rectangle and visibility. The tests compare those results at 1280 by 720 and check
 * that tiny bounds keep sizes non-negative. The GuiScale tests cover the largest scale a display
 * allows, the scale menu built under a limit, and the clamping of a stored scale.
 */
#include <gtest/gtest.h>

#include "editor/EditorLayout.h"
#include "editor/GuiScale.h"

namespace
{
using Rect = juce::Rectangle<int>;

TEST (EditorLayout, NormalLayoutAt1280x720)
{
    // The second argument turns the overlay layout on and the third shows the list; here both are
    // off.
    const auto l = EditorLayout::compute ({ 0, 0, 1280, 720 }, false, false);

    const struct
    {
        const char* name;
        Rect actual, expected;
    } cases[] = {
        { "graph", l.graph, { 78, 65, 1124, 421 } },
        { "preset bar", l.presetBar, { 976, 16, 244, 20 } },
        { "ISO", l.iso, { 1010, 589, 119, 30 } },
        { "RESET", l.reset, { 1010, 627, 119, 30 } },
        { "LIST", l.list, { 1010, 665, 119, 30 } },
        { "MIX knob", l.mixKnob, { 179, 567, 64, 64 } },
        { "A/B", l.abSwitch, { 184, 659, 54, 18 } },
        { "help", l.help, { 1193, 689, 18, 18 } },
        { "scale", l.scale, { 1172, 689, 18, 18 } },
        { "OVERLAY", l.overlayButton, { 1151, 689, 18, 18 } },
        { "SELECT title", l.knobs[0].title, { 388, 548, 108, 14 } },
        { "GAIN knob", l.knobs[1].knob, { 520, 563, 108, 108 } },
        { "SLOPE title", l.knobs[2].title, { 652, 548, 108, 14 } },
        { "Q value", l.knobs[3].value, { 784, 672, 108, 14 } },
        { "tutorial", l.tutorial, { 0, 0, 1280, 720 } },
    };

    // Each mismatch is reported with its name, so one run shows every rectangle that moved.
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name;

    EXPECT_TRUE (l.knobsVisible);
    // The band views, view style selector and band panel all stay hidden in the normal layout
    // without a list.
    EXPECT_FALSE (l.bandViewVisible || l.viewStyleVisible || l.bandPanelVisible);

    // With the list shown the knobs make way for it.
    const auto listed = EditorLayout::compute ({ 0, 0, 1280, 720 }, false, true);
    EXPECT_FALSE (listed.knobsVisible);
    EXPECT_TRUE (listed.bandViewVisible && listed.viewStyleVisible);
    // With the list shown, the band views take the area below the graph.
    EXPECT_EQ (listed.bandViews, Rect (380, 525, 504, 185));
}

TEST (EditorLayout, OverlayLayoutAt1280x720)
{
    // In the overlay layout the graph runs further down, and the band panel sits over its lower
    // part.
    const auto l = EditorLayout::compute ({ 0, 0, 1280, 720 }, true, false);

    const struct
    {
        const char* name;
        Rect actual, expected;
    } cases[] = {
        { "graph", l.graph, { 78, 65, 1124, 599 } },
        { "band panel", l.bandPanel, { 457, 514, 366, 126 } },
        { "SELECT knob", l.knobs[0].knob, { 473, 545, 64, 64 } },
        { "Q title", l.knobs[3].title, { 735, 530, 80, 14 } },
        { "MIX knob", l.mixKnob, { 96, 683, 30, 30 } },
        { "A/B", l.abSwitch, { 182, 689, 54, 18 } },
        { "help", l.help, { 1198, 689, 18, 18 } },
        { "scale", l.scale, { 1176, 689, 18, 18 } },
        { "OVERLAY", l.overlayButton, { 1154, 689, 18, 18 } },
        { "LIST", l.list, { 1098, 686, 40, 24 } },
        { "RESET", l.reset, { 1018, 686, 72, 24 } },
        { "ISO", l.iso, { 954, 686, 56, 24 } },
        { "ACTIVE", l.active, { 870, 690, 16, 16 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected) << c.name;

    // The band panel shows only in the overlay layout, while the view style selector stays hidden
    // here.
    EXPECT_TRUE (l.bandPanelVisible);
    EXPECT_FALSE (l.viewStyleVisible);
}

TEST (EditorLayout, TinyBoundsNeverGoNegative)
{
    // Bounds far smaller than the controls need must still yield rectangles of zero or more in
    // width and height.
    const auto l = EditorLayout::compute ({ 0, 0, 40, 30 }, false, false);
    EXPECT_GE (l.graph.getWidth(), 0);
    EXPECT_GE (l.graph.getHeight(), 0);
    EXPECT_GE (l.bandViews.getHeight(), 0);
}

TEST (GuiScale, DisplayLimitsAndMenus)
{
    const float fullHd = GuiScale::maxScaleForDisplay (Rect (0, 0, 1920, 1080));
    EXPECT_NEAR (fullHd, 970.0f / 720.0f, 1e-6f); // 1.347...
    EXPECT_FLOAT_EQ (GuiScale::maxScaleForDisplay (Rect (0, 0, 800, 500)), 0.75f);
    // With no display known, the limit is 2.5.
    EXPECT_FLOAT_EQ (GuiScale::maxScaleForDisplay (std::nullopt), 2.5f);

    // Under a limit of about 1.347 with a current scale of 1.0, the menu offers 75 %, 100 % and
    // 125 %, and only the middle entry is ticked.
    const auto items = GuiScale::menuItems (GuiScale::limit (true, fullHd), 1.0f);
    ASSERT_EQ (items.size(), 3u);
    EXPECT_EQ (items[0].percent, 75);
    EXPECT_EQ (items[2].percent, 125);
    EXPECT_TRUE (items[1].ticked);
    EXPECT_FALSE (items[0].ticked || items[2].ticked);

    EXPECT_EQ (GuiScale::menuItems (GuiScale::limit (false, fullHd), 1.5f).size(), 6u); // a host allows 2.5
    EXPECT_EQ (GuiScale::menuItems (0.75f, 1.0f).size(), 1u);                           // a tiny display still allows 75 %
    // A limit below 75 % leaves the menu empty, since no entry fits.
    EXPECT_TRUE (GuiScale::menuItems (0.7f, 1.0f).empty());

    // Clamping lowers a stored 2.0 to the display's limit and raises 0.1 to the floor of 0.5.
    EXPECT_FLOAT_EQ (GuiScale::clamp (2.0f, GuiScale::limit (true, fullHd)), fullHd); // a stored 2.0 opens at 1.347
    EXPECT_FLOAT_EQ (GuiScale::clamp (0.1f, 2.5f), 0.5f);
}
} // namespace
