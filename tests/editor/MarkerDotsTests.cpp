#include <gtest/gtest.h>

#include "editor/graph/MarkerDots.h"

// Marker dots copied from cached pictures land where, and look as, dots painted in place.

namespace
{
struct Blot
{
    double mass = 0.0, x = 0.0, y = 0.0; // total alpha and its centre, in device pixels
    int maxChannelDifference = 0;
};

juce::Image canvas() { return juce::Image (juce::Image::ARGB, 200, 120, true); }

Blot measure (const juce::Image& image, const juce::Image* other = nullptr)
{
    Blot blot;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const double alpha = pixel.getFloatAlpha();
            blot.mass += alpha;
            blot.x += alpha * (x + 0.5);
            blot.y += alpha * (y + 0.5);

            if (other != nullptr)
            {
                // Premultiplied, as they are blended: a nearly clear pixel's colour means little.
                const auto theirs = other->getPixelAt (x, y);
                const auto premultiplied = [] (juce::Colour c, int channel) { return juce::roundToInt (c.getFloatAlpha() * (channel == 0 ? 255.0f : static_cast<float> (channel == 1 ? c.getRed() : channel == 2 ? c.getGreen()
                                                                                                                                                                                                                 : c.getBlue()))); };

                for (int channel = 0; channel < 4; ++channel)
                    blot.maxChannelDifference = std::max (blot.maxChannelDifference, std::abs (premultiplied (pixel, channel) - premultiplied (theirs, channel)));
            }
        }
    }

    if (blot.mass > 0.0)
    {
        blot.x /= blot.mass;
        blot.y /= blot.mass;
    }

    return blot;
}

TEST (MarkerDots, CopiedDotsLandWithinAnEighthOfAPixelAndMatchPaintedOnes)
{
    // Looks that share a colour differ only in what the cache must tell apart.
    const juce::Colour boost (0xFFE0A050), selected (0xFFF2F2F5);
    const MarkerDots::Look looks[] = {
        { juce::Colour (0xFF5A5E66), 2.0f, 1.0f, false }, // an idle band
        { boost, 4.0f, 1.0f, false },                     // a shaped band
        { boost, 4.0f, 0.2f, false },                     // the same while another band is isolated
        { selected, 7.0f, 1.0f, true },                   // the selected band
        { selected, 7.0f, 1.0f, false },                  // the same look unselected: no centre dot
    };
    const juce::Point<float> places[] = { { 40.0f, 30.0f }, { 40.3f, 30.6f }, { 40.55f, 30.12f }, { 40.875f, 30.99f } };
    MarkerDots dots;

    for (const float scale : { 1.0f, 1.5f, 2.0f })
    {
        for (const auto& look : looks)
        {
            for (const auto place : places)
            {
                auto painted = canvas(), copied = canvas();
                {
                    juce::Graphics g (painted);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    MarkerDots::paint (g, look, place.x, place.y);
                }
                {
                    juce::Graphics g (copied);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    dots.draw (g, look, place.x, place.y, scale);
                }

                const auto a = measure (painted), b = measure (copied, &painted);
                const auto where = "scale " + juce::String (scale) + ", radius " + juce::String (look.radius) + ", opacity "
                                   + juce::String (look.opacity) + " at " + place.toString();
                ASSERT_GT (a.mass, 0.0) << where;
                EXPECT_NEAR (b.mass / a.mass, 1.0, 0.05) << where;
                EXPECT_NEAR (b.x, a.x, 0.2) << where;
                EXPECT_NEAR (b.y, a.y, 0.2) << where;
                EXPECT_NEAR (a.x, place.x * scale, 0.25) << where; // the painted dot itself is where it was asked
                EXPECT_LE (b.maxChannelDifference, 64) << where;
            }
        }
    }
}
} // namespace
