/*
 * Builds the look's fonts, menu colours and side-plate painting from embedded resources. A
 * process-wide singleton decodes the three typefaces and the plate map once, on first request.
 * Fonts fall back to the default face when a typeface is missing. A side plate is made by
 * box-filtering the plate map down to the area's device-pixel size. Each reduced pixel's red,
 * green and blue then become tone, highlight and shadow, and the image is stretched back over the
 * area.
 */
#include "lookandfeel/QuillonLookAndFeel.h"

#include <DazaZEData.h>

namespace
{
constexpr float comboBoxFontHeight = 12.0f;
constexpr float popupMenuFontHeight = 14.0f;
constexpr float labelFontHeight = 10.5f;
constexpr float labelFontKerning = 0.08f;
constexpr float plateToneScale = 1.2f;               // red 255 is 20 % past the mid tone
const juce::Colour plateShadowColour { 0xFF121316 }; // the plate's darkest tone

// Returns null when the named resource is absent or cannot be made into a typeface; fontFrom then
// uses the default face at the requested height.
juce::Typeface::Ptr typefaceFromResource (const char* resourceName)
{
    int size = 0;
    const auto* data = DazaZEData::getNamedResource (resourceName, size);
    return data != nullptr ? juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)) : nullptr;
}

/** The decoded typefaces and plate map, shared by every editor of the process. They go when
    JUCE shuts down rather than with the other statics, after whose end JUCE's leak checks
    would count their glyph caches as leaks. */
class SharedArtwork : public juce::DeletedAtShutdown
{
public:
    // Clearing the singleton pointer on deletion means a later getInstance builds a fresh object
    // rather than handing out a deleted one.
    ~SharedArtwork() override { clearSingletonInstance(); }

    // These members are decoded when the singleton is constructed, that is on the first
    // getInstance call, not at static initialisation.
    const juce::Typeface::Ptr regular = typefaceFromResource ("ArchivoRegular_ttf");
    const juce::Typeface::Ptr medium = typefaceFromResource ("ArchivoMedium_ttf");
    const juce::Typeface::Ptr semiBold = typefaceFromResource ("ArchivoSemiBold_ttf");
    const juce::Image plateMap = juce::ImageFileFormat::loadFrom (DazaZEData::lusk_plate_map_png, DazaZEData::lusk_plate_map_pngSize);

    JUCE_DECLARE_SINGLETON (SharedArtwork, false)
};

JUCE_IMPLEMENT_SINGLETON (SharedArtwork)

juce::Font fontFrom (const juce::Typeface::Ptr& typeface, float height)
{
    return typeface != nullptr ? juce::Font (typeface).withHeight (height) : juce::Font (height);
}

/** A pixel's straight (not premultiplied) channels in 0..255, from any image format. */
struct Straight
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// ARGB pixels are premultiplied, so each colour is divided back by alpha and capped at 255: alpha
// 128 with stored red 64 gives 127.5. A fully transparent pixel yields all zeros. RGB counts as
// opaque, and a single-channel value serves as both grey level and alpha.
Straight straightPixel (const juce::Image::BitmapData& data, int x, int y)
{
    const auto* p = data.getPixelPointer (x, y);

    switch (data.pixelFormat)
    {
        case juce::Image::ARGB:
        {
            const auto& argb = *reinterpret_cast<const juce::PixelARGB*> (p);
            const float alpha = argb.getAlpha();

            if (alpha <= 0.0f)
                return {};

            const auto unpremultiply = [alpha] (float c) { return alpha >= 255.0f ? c : std::min (255.0f, c * 255.0f / alpha); };
            return { unpremultiply (argb.getRed()), unpremultiply (argb.getGreen()), unpremultiply (argb.getBlue()), alpha };
        }
        case juce::Image::RGB:
        {
            const auto& rgb = *reinterpret_cast<const juce::PixelRGB*> (p);
            return { static_cast<float> (rgb.getRed()), static_cast<float> (rgb.getGreen()), static_cast<float> (rgb.getBlue()), 255.0f };
        }
        case juce::Image::SingleChannel:
        {
            const float v = *p;
            return { v, v, v, v };
        }
        case juce::Image::UnknownFormat:
        default: return {};
    }
}

// Clamps a 0..1 value to a byte with rounding: 0.5 gives 128, and anything at or past either end
// gives 0 or 255.
juce::uint8 toByte (float unit)
{
    if (unit <= 0.0f)
        return 0;

    if (unit >= 1.0f)
        return 255;

    return static_cast<juce::uint8> (juce::roundToInt (unit * 255.0f));
}
} // namespace

// Sets the colours that stock slider text boxes, labels and pop-up menus read, so they draw in the
// palette without per-component colours.
QuillonLookAndFeel::QuillonLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, labelTextColour);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, labelTextColour);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xFF151517));
    setColour (juce::PopupMenu::textColourId, textColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xFF2A2A2E));
    setColour (juce::PopupMenu::highlightedTextColourId, textColour.brighter (0.4f));
    setColour (juce::PopupMenu::headerTextColourId, textColour);
}

// Each call fetches the shared artwork, creating it on the first call.
juce::Typeface::Ptr QuillonLookAndFeel::getUiRegularTypeface() { return SharedArtwork::getInstance()->regular; }
juce::Typeface::Ptr QuillonLookAndFeel::getUiMediumTypeface() { return SharedArtwork::getInstance()->medium; }
juce::Typeface::Ptr QuillonLookAndFeel::getUiSemiBoldTypeface() { return SharedArtwork::getInstance()->semiBold; }

juce::Font QuillonLookAndFeel::getValueFont (float height) const { return fontFrom (getUiRegularTypeface(), height); }
juce::Font QuillonLookAndFeel::getSubtitleFont (float height) const { return getValueFont (height); }
juce::Font QuillonLookAndFeel::getGeorgiaFont (float height) const { return getValueFont (height); }
juce::Font QuillonLookAndFeel::getCustomLabelFont (float height) const { return fontFrom (getUiMediumTypeface(), height); }

juce::Font QuillonLookAndFeel::luskLabelFont() const
{
    return fontFrom (getUiMediumTypeface(), labelFontHeight).withExtraKerningFactor (labelFontKerning);
}

juce::Font QuillonLookAndFeel::getComboBoxFont (juce::ComboBox&) { return fontFrom (getUiMediumTypeface(), comboBoxFontHeight); }
juce::Font QuillonLookAndFeel::getPopupMenuFont() { return fontFrom (getUiRegularTypeface(), popupMenuFontHeight); }

juce::Image QuillonLookAndFeel::areaDownsample (const juce::Image& source, int width, int height)
{
    // Created cleared before the checks, so an invalid source or a non-positive size returns a
    // transparent image.
    juce::Image destination (juce::NativeImageType().create (juce::Image::ARGB, width, height, true));

    if (! source.isValid() || width <= 0 || height <= 0)
        return destination;

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (destination, juce::Image::BitmapData::writeOnly);
    const int sw = source.getWidth(), sh = source.getHeight();

    for (int y = 0; y < height; ++y)
    {
        // Each output pixel averages a box of source pixels, and a box is at least one pixel, so
        // enlarging repeats pixels. Example: 2880 rows down to 600 takes rows 0-3 for y = 0 and
        // rows 4-8 for y = 1. Going from 192 columns up to 384, x = 0 and x = 1 both read column
        // 0.
        const int y0 = y * sh / height, y1 = std::max (y0 + 1, (y + 1) * sh / height);

        for (int x = 0; x < width; ++x)
        {
            const int x0 = x * sw / width, x1 = std::max (x0 + 1, (x + 1) * sw / width);
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

            for (int sy = y0; sy < y1; ++sy)
            {
                for (int sx = x0; sx < x1; ++sx)
                {
                    const auto p = straightPixel (in, sx, sy);
                    // Straight channels are summed as 0..1; the means are taken over the whole
                    // box.
                    r += p.r / 255.0f;
                    g += p.g / 255.0f;
                    b += p.b / 255.0f;
                    a += p.a / 255.0f;
                }
            }

            const auto count = static_cast<float> (std::max (1, (x1 - x0) * (y1 - y0)));
            const auto alpha = toByte (a / count);
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));

            // A box whose mean alpha rounds to zero becomes transparent black.
            if (alpha == 0)
            {
                pixel->setARGB (0, 0, 0, 0);
                continue;
            }

            auto red = toByte (r / count), green = toByte (g / count), blue = toByte (b / count);

            if (alpha < 255)
            {
                // The means are straight but the destination is premultiplied: c times alpha over
                // 256, rounded, so 200 at alpha 128 gives 100.
                const auto premultiply = [alpha] (juce::uint8 c) { return static_cast<juce::uint8> ((c * alpha + 127) >> 8); };
                red = premultiply (red);
                green = premultiply (green);
                blue = premultiply (blue);
            }

            pixel->setARGB (alpha, red, green, blue);
        }
    }

    return destination;
}

const juce::Image& QuillonLookAndFeel::luskPlateMap()
{
    return SharedArtwork::getInstance()->plateMap;
}

juce::Colour QuillonLookAndFeel::plateColour (juce::PixelARGB mapPixel) const noexcept
{
    mapPixel.unpremultiply();
    // Red sets the base tone, scaled so that red 255 reaches 1.2. Tones up to 1 blend from the
    // shadow colour to textColour; the part above 1 blends on toward textBrightColour. Green then
    // lightens toward white and blue darkens toward black, in that order. Example: red 128 gives a
    // tone of about 0.60, 60 % of the way from shadow to text.
    const float tone = mapPixel.getRed() / 255.0f * plateToneScale;
    const float highlight = mapPixel.getGreen() / 255.0f;
    const float shadow = mapPixel.getBlue() / 255.0f;

    const auto base = tone <= 1.0f ? plateShadowColour.interpolatedWith (textColour, tone)
                                   : textColour.interpolatedWith (textBrightColour, std::min (tone - 1.0f, 1.0f));
    // Alpha is forced to 1, so each plate pixel is opaque whatever the map's alpha.
    return base.interpolatedWith (juce::Colours::white, highlight).interpolatedWith (juce::Colours::black, shadow).withAlpha (1.0f);
}

void QuillonLookAndFeel::paintLuskRackPlate (juce::Graphics& g, juce::Rectangle<float> area, bool mirrored) const
{
    const auto& map = luskPlateMap();

    // Without a decoded map the plate is a flat faceplate fill.
    if (! map.isValid())
    {
        g.setColour (faceplateColour);
        g.fillRect (area);
        return;
    }

    // Worked at device pixels, so the grooves stay crisp on dense displays.
    const float scale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // A 48-unit-wide area at scale 2 becomes 96 pixels; each size is kept at least 1.
    const int width = std::max (1, juce::roundToInt (area.getWidth() * scale));
    const int height = std::max (1, juce::roundToInt (area.getHeight() * scale));

    const auto reduced = areaDownsample (map, width, height);
    juce::Image plate (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData in (reduced, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (plate, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Mirroring reads column width - 1 - x, so the map's left edge lands on the right.
            const auto mapPixel = *reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (mirrored ? width - 1 - x : x, y));
            reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y))->set (plateColour (mapPixel).getPixelARGB());
        }
    }

    // The device-sized image is stretched back over the area in logical units.
    g.drawImage (plate, area, juce::RectanglePlacement::stretchToFit);
}
