#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "lookandfeel/QuillonLookAndFeel.h"

// The widgets and surfaces, probed in rendered pixels.

namespace
{
template <typename Paint>
juce::Image render (int width, int height, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

TEST (WidgetPainting, KnobGeometryAndItsValue)
{
    const auto small = QuillonLookAndFeel::KnobGeometry::of (0.0f, 0.0f, 24.0f, 24.0f);
    EXPECT_EQ (small.square, juce::Rectangle<float> (2.0f, 2.0f, 20.0f, 20.0f));
    EXPECT_FLOAT_EQ (small.arcRadius, 8.0f);
    EXPECT_FLOAT_EQ (small.bodyRadius, 6.4f);
    EXPECT_EQ (QuillonLookAndFeel::KnobGeometry::of (0.0f, 0.0f, 40.0f, 40.0f).square, juce::Rectangle<float> (4.0f, 4.0f, 32.0f, 32.0f));

    QuillonLookAndFeel lookAndFeel;
    const float start = -2.4f, end = 2.4f;
    const auto knob = [&] (float position) { return render (40, 40, [&] (juce::Graphics& g) { lookAndFeel.drawLuskKnob (g, 0.0f, 0.0f, 40.0f, 40.0f, position, start, end); }); };

    // On the arc (radius 14 about 20,20) just past the start angle: the faint track at 0,
    // the accent once the value has moved.
    const auto arcPoint = [] (float angle) { return juce::Point<int> (juce::roundToInt (20.0f + 14.0f * std::sin (angle)), juce::roundToInt (20.0f - 14.0f * std::cos (angle))); };
    const auto nearStart = arcPoint (start + 0.3f);
    const auto off = knob (0.0f).getPixelAt (nearStart.x, nearStart.y);
    const auto on = knob (0.5f).getPixelAt (nearStart.x, nearStart.y);
    EXPECT_LT (off.getAlpha(), 60);
    EXPECT_GT (on.getAlpha(), 150);

    // At 0.5 the pointer stands straight up from the centre.
    const auto half = knob (0.5f);
    EXPECT_GT (half.getPixelAt (20, 12).getPerceivedBrightness(), 0.6f);
    EXPECT_LT (half.getPixelAt (26, 20).getPerceivedBrightness(), 0.3f);
}

TEST (WidgetPainting, TextFieldGrainBelongsToItsField)
{
    QuillonLookAndFeel lookAndFeel;
    std::array<juce::TextEditor, 8> fields;
    const auto paint = [&] (juce::TextEditor& editor) { return render (120, 24, [&] (juce::Graphics& g) { lookAndFeel.fillTextEditorBackground (g, 120, 24, editor); }); };

    EXPECT_TRUE (sameImages (paint (fields[0]), paint (fields[0])));

    // The grain is faint enough that two fields can by chance draw the same pixels; across
    // eight, a grain that ignored its field would still show as eight equal pictures.
    const auto reference = paint (fields[0]);
    EXPECT_TRUE (std::any_of (fields.begin() + 1, fields.end(), [&] (auto& field) { return ! sameImages (reference, paint (field)); }));
}

TEST (WidgetPainting, KeyCapsOutlineByBrightness)
{
    QuillonLookAndFeel lookAndFeel;
    const auto cap = [&] (juce::Colour colour) { return render (60, 30, [&] (juce::Graphics& g) { lookAndFeel.paintKeyCap (g, { 10.0f, 6.0f, 40.0f, 18.0f }, colour, false, false); }); };

    // A bright cap glows 2 px around itself; a dark one has no glow, only its shadow below.
    EXPECT_GT (cap (juce::Colour (0xFF808080)).getPixelAt (8, 12).getAlpha(), 0);
    EXPECT_EQ (cap (juce::Colour (0xFF202020)).getPixelAt (8, 12).getAlpha(), 0);
}

TEST (WidgetPainting, SurfacesAndEmptyThings)
{
    QuillonLookAndFeel lookAndFeel;
    EXPECT_TRUE (isBlank (render (20, 20, [&] (juce::Graphics& g) { lookAndFeel.paintSilkscreen (g, {}, 1.0f); })));

    juce::Path legend;
    legend.addRectangle (2.0f, 2.0f, 10.0f, 4.0f);
    const auto printed = render (20, 20, [&] (juce::Graphics& g) { lookAndFeel.paintSilkscreen (g, legend, 1.0f); });
    EXPECT_GT (printed.getPixelAt (6, 3).getPerceivedBrightness(), 0.7f);
    EXPECT_GT (printed.getPixelAt (6, 6).getAlpha(), 0); // the shadow one pixel down

    // The faceplate's grain is the same on every paint.
    const auto plate = [&] { return render (200, 200, [&] (juce::Graphics& g) { lookAndFeel.paintFaceplate (g, { 0, 0, 200, 200 }); }); };
    EXPECT_TRUE (sameImages (plate(), plate()));
    EXPECT_EQ (plate().getPixelAt (100, 100).getAlpha(), 255);
}

TEST (WidgetPainting, ButtonStyles)
{
    QuillonLookAndFeel lookAndFeel;

    // A utility button paints nothing until it is hovered or pressed.
    juce::TextButton utility ("...");
    utility.setSize (24, 24);
    utility.getProperties().set ("wrenUtil", true);
    const auto utilityBackground = [&] (bool highlighted) { return render (24, 24, [&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, utility, {}, highlighted, false); }); };
    EXPECT_TRUE (isBlank (utilityBackground (false)));
    EXPECT_FALSE (isBlank (utilityBackground (true)));

    // A latching utility (hover help, "?") is lit while it is on: its plate and its glyph are
    // brighter than when it is off, without the pointer over it.
    juce::TextButton latch ("?");
    latch.setSize (18, 18);
    latch.getProperties().set ("wrenUtil", true);
    latch.setClickingTogglesState (true);
    latch.setLookAndFeel (&lookAndFeel);
    const auto meanBrightness = [&] (bool on) {
        latch.setToggleState (on, juce::dontSendNotification);
        const auto image = latch.createComponentSnapshot (latch.getLocalBounds(), true, 1.0f);
        float total = 0.0f;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                total += image.getPixelAt (x, y).getBrightness() * image.getPixelAt (x, y).getFloatAlpha();

        return total / static_cast<float> (image.getWidth() * image.getHeight());
    };
    EXPECT_GT (meanBrightness (true), meanBrightness (false) + 0.1f);
    latch.setLookAndFeel (nullptr);

    // A plain toggle keeps its dark fill when short and takes the accent when tall.
    const auto plainOn = [&] (int height) {
        juce::TextButton button ("LIST");
        button.setSize (60, height);
        button.setToggleState (true, juce::dontSendNotification);
        return render (60, height, [&] (juce::Graphics& g) { lookAndFeel.drawButtonBackground (g, button, {}, false, false); })
            .getPixelAt (30, height / 2);
    };
    EXPECT_EQ (plainOn (20), juce::Colour (0xFF15161A));
    EXPECT_EQ (plainOn (30), juce::Colour (0xFF15161A).interpolatedWith (lookAndFeel.accentStop2, 0.28f));
}

TEST (WidgetPainting, MenuItemSizesAndTooltipBounds)
{
    QuillonLookAndFeel lookAndFeel;
    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("anything", true, 40, width, height);
    EXPECT_EQ (width, 50);
    EXPECT_EQ (height, 9);

    lookAndFeel.getIdealPopupMenuItemSize ("Vocal - Male Lead", false, 40, width, height);
    EXPECT_EQ (height, 28);
    const auto narrow = width;
    lookAndFeel.getIdealPopupMenuItemSize ("Vocal - Male Lead, twice as long", false, 40, width, height);
    EXPECT_GT (width, narrow);
    EXPECT_GT (narrow, 52);

    const juce::Rectangle<int> screen (0, 0, 1280, 720);
    const auto shortTip = lookAndFeel.getTooltipBounds ("Q", { 100, 100 }, screen);
    EXPECT_EQ (shortTip.getPosition(), juce::Point<int> (114, 118));
    EXPECT_EQ (shortTip.getHeight(), 11 + 14); // the 11 px font's height, plus padding

    // A long tip wraps instead of losing its end: its text box holds the text's whole length
    // in lines of the font's height, and it is no wider than before.
    const auto longText = juce::String::fromUTF8 ("A/B \xe2\x80\x94 Two setting slots. Click the other letter to switch (current edits are kept). "
                                                  "Right-click: copy current to the other slot");
    const auto longTip = lookAndFeel.getTooltipBounds (longText, { 100, 100 }, screen);
    const auto font = juce::Font (QuillonLookAndFeel::getUiMediumTypeface()).withHeight (11.0f);
    const float textArea = static_cast<float> ((longTip.getWidth() - 24) * (longTip.getHeight() - 14));
    EXPECT_LE (longTip.getWidth(), 344);
    EXPECT_GE (longTip.getHeight(), 2 * 11 + 14);
    EXPECT_GE (textArea, font.getStringWidthFloat (longText) * font.getHeight());

    // Near the bottom the tip goes above the pointer, never under it.
    const juce::Point<int> pointer (1270, 710);
    const auto atEdge = lookAndFeel.getTooltipBounds ("near the edge", pointer, screen);
    EXPECT_EQ (atEdge.getRight(), 1280);
    EXPECT_LT (atEdge.getBottom(), pointer.y);
    EXPECT_TRUE (screen.contains (atEdge));

    const auto body = render (longTip.getWidth(), longTip.getHeight(), [&] (juce::Graphics& g) { lookAndFeel.drawTooltip (g, longText, longTip.getWidth(), longTip.getHeight()); });
    EXPECT_EQ (body.getPixelAt (longTip.getWidth() - 4, longTip.getHeight() / 2).getAlpha(), 255); // the body, drawn to its edge
}
} // namespace
