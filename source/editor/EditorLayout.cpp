/*
 * Computes every editor child's rectangle from the window bounds alone, top to bottom. The header
 * comes first, then the graph, then a panel under the graph split into program, band and master
 * sections. The band knobs or the band view sit in the middle section. Overlay mode first builds
 * the normal layout, then moves the band knobs into a panel over the graph's foot and the other
 * controls into a footer row. Sizes pass through max0, so a tiny window gives empty rectangles
 * rather than negative ones.
 */
#include "editor/EditorLayout.h"

namespace
{
constexpr int headerHeight = 53;
constexpr int sideMargin = 48;
constexpr int seamWidth = 3; // the seam between a rack plate and the faceplate
constexpr int normalGraphHeight = 445;
constexpr int overlayBelowGraph = 97;
constexpr int graphInsetX = 78 - sideMargin; // from the content's left edge
constexpr int graphInsetTop = 12;
constexpr int panelGap = 5;
constexpr int panelLeft = 62;
constexpr int halfKnobRow = 280;
constexpr int minButtonWidth = 96, maxButtonWidth = 120;
constexpr int buttonHeight = 30;
constexpr int knobSpacing = 132, knobSize = 108;
constexpr int footerHeight = 44;
constexpr int overlayKnobSpacing = 90, overlayKnobSize = 64;
constexpr int smallButton = 18;

int max0 (int v) { return std::max (0, v); }
} // namespace

EditorLayout EditorLayout::compute (Rect bounds, bool overlay, bool listShown)
{
    EditorLayout l;
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    const int hh = std::min (h, headerHeight);
    const int cw96 = max0 (w - 2 * sideMargin);
    l.header = { x + sideMargin, y, cw96, hh };
    l.headerStrip = { x + sideMargin + seamWidth, y, max0 (cw96 - 2 * seamWidth), hh };

    // The graph is 445 tall normally and fills all but 97 pixels in overlay, never more than the
    // space under the header. At 1280 x 720 that is 445 or 623.
    const int gh = std::min (overlay ? h - overlayBelowGraph : normalGraphHeight, h - hh);
    l.graphArea = { x + sideMargin, y + hh, cw96, max0 (gh) };
    l.graph = { x + sideMargin + graphInsetX, y + hh + graphInsetTop, max0 (cw96 - 60), max0 (gh - 24) };
    l.presetBar = { x + cw96 - 208, y + hh / 2 - 10, 244, 20 };

    const int gap = std::min (panelGap, max0 (h - hh - gh));
    const int pt = y + hh + gh + gap;
    // At 1280 x 720 in the normal layout: pt = 503, r = 205, ih = 185, pr = 525, iw = 1156, and cx
    // = 640 is the panel's centre.
    const int r = max0 (h - hh - gh - gap - 12);
    const int ih = max0 (max0 (r - 16) - 4);
    const int pr = pt + 22;
    const int iw = max0 (cw96 - 28);
    const int cx = x + panelLeft + iw / 2;

    l.panelSections = { Rect (x + panelLeft, pt + 6, iw / 2 - halfKnobRow, r), Rect (cx - 270, pt + 6, 540, r),
                        Rect (cx + halfKnobRow, pt + 6, iw - iw / 2 - halfKnobRow, r) };

    // Right column: ACTIVE over ISO, RESET and LIST.
    const int rw = iw - iw / 2 - halfKnobRow;
    const int bw = juce::jlimit (minButtonWidth, maxButtonWidth, juce::roundToInt (0.4 * rw));
    const int rc = cx + halfKnobRow + rw / 2;
    // Centres the 155-pixel stack that runs from ACTIVE's top to LIST's bottom; at 1280 x 720, v =
    // 540.
    const int v = pt + (max0 (max0 (ih - 8) - 8) - 155) / 2 + 30;
    l.active = { rc - 8, v, 16, 16 };
    l.iso = { rc - bw / 2, v + 49, bw, buttonHeight };
    l.reset = { rc - bw / 2, v + 87, bw, buttonHeight };
    l.list = { rc - bw / 2, v + 125, bw, buttonHeight };

    l.tutorial = bounds;

    // Bottom row.
    const int bottom = pt + r + 6;
    l.help = { x + panelLeft + iw - 25, bottom - 25, smallButton, smallButton };
    l.scale = l.help.withX (x + panelLeft + iw - 46);
    l.viewStyle = { cx + 246, bottom - 24, smallButton, smallButton };

    // Left column: MIX and the A/B switch.
    const int lc = x + panelLeft + (iw / 2 - halfKnobRow) / 2;
    const int d = pr + (ih - 124) / 2;
    l.mixTitle = { lc - 34, d, 68, 12 };
    l.mixKnob = { lc - 32, d + 12, 64, 64 };
    l.mixValue = { lc - 34, d + 76, 68, 12 };
    l.abSwitch = { lc - 27, d + 104, 54, 18 };

    l.bandViews = { cx - 260, pr, 504, ih };
    l.knobsVisible = ! listShown;
    l.bandViewVisible = listShown;
    l.viewStyleVisible = listShown;

    // A knob slot is 138 tall: title 14, knob from +15, value from +124. Four slots 132 apart from
    // cx - 252 span x 388 to 892 at 1280 wide, centred on cx.
    const int ky = pr + (ih - 138) / 2;

    for (int i = 0; i < numBandKnobs; ++i)
    {
        const int kx = cx - 252 + knobSpacing * i;
        l.knobs[static_cast<size_t> (i)] = { { kx, ky, knobSize, 14 }, { kx, ky + 15, knobSize, knobSize }, { kx, ky + 124, knobSize, 14 } };
    }

    l.overlayButton = l.scale.withX (l.scale.getX() - 21);

    // The normal layout ends here, with the band panel hidden.
    if (! overlay)
        return l;

    // Overlay: the knobs float over the graph's foot, everything else moves into a footer.
    l.bandPanelVisible = true;
    l.viewStyleVisible = false;
    const int ox = x + sideMargin + cw96 / 2;
    const int gb = y + hh + gh;
    l.bandPanel = { ox - 183, gb - 162, 366, 126 };

    for (int i = 0; i < numBandKnobs; ++i)
    {
        const int step = overlayKnobSpacing * i;
        l.knobs[static_cast<size_t> (i)] = { { ox - 175 + step, gb - 146, 80, 14 },
                                             { ox - 167 + step, gb - 131, overlayKnobSize, overlayKnobSize },
                                             { ox - 175 + step, gb - 66, 80, 14 } };
    }

    const int fh = std::min (h, footerHeight);
    // The footer is the bottom 44 pixels and fy is its middle; at 720 high, fy = 698.
    const int fy = y + h - fh + fh / 2;
    l.mixTitle = { x + 64, fy - 6, 30, 12 };
    l.mixKnob = { x + 96, fy - 15, 30, 30 };
    l.mixValue = { x + 130, fy - 6, 40, 12 };
    l.abSwitch = { x + 182, fy - 9, 54, 18 };

    // fr is 64 pixels in from the right edge (1216 at 1280 wide), and the footer controls are
    // placed leftwards from it.
    const int fr = x + 64 + max0 (w - 128);
    l.help = { fr - 18, fy - 9, smallButton, smallButton };
    l.scale = l.help.withX (fr - 40);
    l.overlayButton = l.help.withX (fr - 62);
    l.list = { fr - 118, fy - 12, 40, 24 };
    l.reset = { fr - 198, fy - 12, 72, 24 };
    l.iso = { fr - 262, fy - 12, 56, 24 };
    l.active = { fr - 346, fy - 8, 16, 16 };
    return l;
}
