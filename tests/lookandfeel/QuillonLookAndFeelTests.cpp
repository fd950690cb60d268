#include <gtest/gtest.h>

#include <DazaZEData.h>

#include "lookandfeel/QuillonLookAndFeel.h"

// The palette's surfaces and the embedded artwork, probed in rendered pixels.

namespace
{
juce::Image filled (juce::Image::PixelFormat format, int width, int height, std::function<juce::Colour (int, int)> colourAt)
{
    juce::Image image (format, width, height, true);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, colourAt (x, y));

    return image;
}

TEST (EmbeddedResources, ComeInTheirFixedOrder)
{
    const char* const first[] = { "wren_logo_svg", "wren_mark_png", "lusk_plate_map_png", "ArchivoRegular_ttf", "ArchivoMedium_ttf",
                                  "ArchivoSemiBold_ttf", "_01_Init_wrenpreset" };

    ASSERT_EQ (DazaZEData::namedResourceListSize, 6 + 19);

    for (size_t i = 0; i < std::size (first); ++i)
        EXPECT_STREQ (DazaZEData::namedResourceList[i], first[i]);

    int size = -1;
    EXPECT_EQ (DazaZEData::getNamedResource ("no_such_resource", size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (DazaZEData::getNamedResourceOriginalFilename ("no_such_resource"), nullptr);
}

TEST (EmbeddedResources, ArtworkHasItsForm)
{
    // The logo: an SVG on a 960 x 960 view box whose fills are all among the eleven artwork colours.
    int size = 0;
    const auto* svg = DazaZEData::getNamedResource ("wren_logo_svg", size);
    const auto xml = juce::parseXML (juce::String::fromUTF8 (svg, size));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 960 960");
    const juce::StringArray colours { "#F1F093", "#E8DB7D", "#EFEB8D", "#E3D275", "#CCA54D", "#CAA146",
                                      "#D9BC62", "#D1B056", "#DEC76D", "#EADD80", "#595A5B" };
    int shapes = 0;

    for (auto* shape : xml->getChildIterator())
    {
        EXPECT_TRUE (colours.contains (shape->getStringAttribute ("fill"))) << shape->getStringAttribute ("fill");
        ++shapes;
    }

    EXPECT_GT (shapes, 5);
    EXPECT_NE (juce::Drawable::createFromImageData (svg, static_cast<size_t> (size)), nullptr);

    const auto mark = juce::ImageCache::getFromMemory (DazaZEData::wren_mark_png, DazaZEData::wren_mark_pngSize);
    EXPECT_TRUE (mark.isValid());

    // The plate map: 192 x 2880 RGB control channels.
    const auto& map = QuillonLookAndFeel::luskPlateMap();
    ASSERT_TRUE (map.isValid());
    EXPECT_EQ (map.getWidth(), 192);
    EXPECT_EQ (map.getHeight(), 2880);
    EXPECT_EQ (map.getFormat(), juce::Image::RGB);

    // Red, the tone: low at both ends, its peak at row 1779 (62 %), a little higher to the right.
    const auto red = [&map] (int x, int y) { return static_cast<int> (map.getPixelAt (x, y).getRed()); };
    int peakRow = 0;
    for (int y = 0; y < 2880; ++y)
        if (red (96, y) > red (96, peakRow))
            peakRow = y;

    EXPECT_NEAR (peakRow, 1779, 12);
    EXPECT_NEAR (red (96, peakRow), 244, 4);
    EXPECT_NEAR (red (96, 0), 40, 4);
    EXPECT_NEAR (red (96, 2879), 32, 4);
    EXPECT_NEAR (red (0, 1440), 111, 4);
    EXPECT_NEAR (red (191, 1440), 124, 4);

    // Green: a faint sheen a quarter in. Blue: grooves of 12 rows (4 at 15, 8 at 0) in the
    // middle, a dark left edge and darker outermost rows.
    EXPECT_LE (map.getPixelAt (48, 1000).getGreen(), 7);
    EXPECT_GT (map.getPixelAt (48, 1000).getGreen(), map.getPixelAt (150, 1000).getGreen());

    for (int y = 1200; y < 1224; ++y)
        EXPECT_EQ (map.getPixelAt (120, y).getBlue(), y % 12 < 4 ? 15 : 0) << y;

    EXPECT_NEAR (map.getPixelAt (0, 1200).getBlue(), 99, 3);
    EXPECT_NEAR (map.getPixelAt (120, 0).getBlue(), 123, 3);
    EXPECT_NEAR (map.getPixelAt (120, 2879).getBlue(), 114, 3);
}

TEST (QuillonLookAndFeel, TypefacesAndFonts)
{
    QuillonLookAndFeel lookAndFeel;

    for (const auto& typeface : { QuillonLookAndFeel::getUiRegularTypeface(), QuillonLookAndFeel::getUiMediumTypeface(),
                                  QuillonLookAndFeel::getUiSemiBoldTypeface() })
    {
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Archivo");
    }

    EXPECT_EQ (QuillonLookAndFeel::getUiMediumTypeface(), QuillonLookAndFeel::getUiMediumTypeface()); // loaded once
    EXPECT_TRUE (lookAndFeel.getValueFont (13.0f) == lookAndFeel.getGeorgiaFont (13.0f));
    EXPECT_TRUE (lookAndFeel.getValueFont (13.0f) == lookAndFeel.getSubtitleFont (13.0f));
    EXPECT_FLOAT_EQ (lookAndFeel.luskLabelFont().getHeight(), 10.5f);
    EXPECT_FLOAT_EQ (lookAndFeel.luskLabelFont().getExtraKerningFactor(), 0.08f);
    EXPECT_EQ (lookAndFeel.getPopupMenuFont().getTypefaceStyle(), "Regular");
    EXPECT_EQ (lookAndFeel.getCustomLabelFont (12.0f).getTypefaceStyle(), "Medium");
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xFF2A2A2E));
}

TEST (QuillonLookAndFeel, AreaDownsampleBoxes)
{
    // Enlarging: every destination column repeats exactly one source column.
    const auto columns = filled (juce::Image::RGB, 192, 1, [] (int x, int) { return juce::Colour (static_cast<juce::uint8> (x), 0, 0); });
    const auto wide = QuillonLookAndFeel::areaDownsample (columns, 500, 1);
    ASSERT_EQ (wide.getWidth(), 500);

    for (int x = 0; x < 500; ++x)
        ASSERT_EQ (wide.getPixelAt (x, 0).getRed(), x * 192 / 500) << x;

    // Reducing: the mean of each box; transparent stays transparent, not black.
    const auto quad = filled (juce::Image::ARGB, 4, 2, [] (int x, int y) {
        if (x >= 2)
            return juce::Colours::transparentBlack;
        return y == 0 ? juce::Colour (200, 100, 0) : juce::Colour (100, 50, 255);
    });
    const auto reduced = QuillonLookAndFeel::areaDownsample (quad, 2, 1);
    EXPECT_EQ (reduced.getPixelAt (0, 0), juce::Colour (150, 75, 128));
    EXPECT_EQ (reduced.getPixelAt (1, 0).getAlpha(), 0);

    // Half covered: half alpha; the transparent half counts as black in the colour mean.
    const auto half = filled (juce::Image::ARGB, 2, 1, [] (int x, int) { return x == 0 ? juce::Colour (255, 255, 255) : juce::Colours::transparentBlack; });
    const auto mixed = QuillonLookAndFeel::areaDownsample (half, 1, 1).getPixelAt (0, 0);
    EXPECT_EQ (mixed.getAlpha(), 128);
    EXPECT_NEAR (mixed.getRed(), 127, 1);
}

TEST (QuillonLookAndFeel, RackPlatesFromTheMap)
{
    QuillonLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.plateColour (juce::PixelARGB (255, 0, 0, 0)), juce::Colour (0xFF121316));
    EXPECT_EQ (lookAndFeel.plateColour (juce::PixelARGB (255, 255, 0, 0)), lookAndFeel.textColour.interpolatedWith (lookAndFeel.textBrightColour, 0.2f));

    const auto render = [&lookAndFeel] (bool mirrored, float scale) {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (60 * scale), juce::roundToInt (400 * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        lookAndFeel.paintLuskRackPlate (g, { 0.0f, 0.0f, 60.0f, 400.0f }, mirrored);
        return image;
    };

    const auto left = render (false, 1.0f), right = render (true, 1.0f);
    const auto brightness = [] (juce::Colour c) { return c.getPerceivedBrightness(); };

    // The shaded edge faces outwards on both plates, and one is the mirror of the other.
    EXPECT_LT (brightness (left.getPixelAt (0, 250)), brightness (left.getPixelAt (40, 250)));
    EXPECT_LT (brightness (right.getPixelAt (59, 250)), brightness (right.getPixelAt (19, 250)));

    for (int x = 0; x < 60; x += 7)
        EXPECT_EQ (left.getPixelAt (x, 250), right.getPixelAt (59 - x, 250)) << x;

    // Opaque everywhere; brightest around 62 % of the height.
    EXPECT_EQ (left.getPixelAt (30, 5).getAlpha(), 255);
    EXPECT_GT (brightness (left.getPixelAt (40, 248)), brightness (left.getPixelAt (40, 20)));

    // At scale 2 the plate is worked at device pixels: twice the rows of grooves.
    const auto dense = render (false, 2.0f);
    int changes1 = 0, changes2 = 0;
    for (int y = 100; y < 200; ++y)
        changes1 += left.getPixelAt (40, y) != left.getPixelAt (40, y + 1) ? 1 : 0;
    for (int y = 200; y < 400; ++y)
        changes2 += dense.getPixelAt (80, y) != dense.getPixelAt (80, y + 1) ? 1 : 0;
    EXPECT_GT (changes2, changes1);

    // A tiny area still paints one pixel.
    juce::Image tiny (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (tiny);
    lookAndFeel.paintLuskRackPlate (g, { 0.0f, 0.0f, 0.4f, 0.4f }, false);
}
} // namespace
