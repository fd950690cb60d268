#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's look: one palette, the three interface typefaces, and the painters that turn
    the embedded artwork into surfaces. One instance lives in the editor and is inherited by
    every child; the typefaces and the plate map are process-wide and outlive editors. */
class QuillonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    QuillonLookAndFeel();

    // The palette, fixed at construction. The five accent stops share one value; gradients are
    // still built stop by stop, so a palette with distinct stops changes every accent at once.
    const juce::Colour faceplateColour { 0xFF101012 };
    const juce::Colour faceplateDeepColour { 0xFF0B0B0D };
    const juce::Colour graphFrameColour { 0xFF161619 };
    const juce::Colour textColour { 0xFFE6E6F0 };
    const juce::Colour accentStop0 { 0xFFE6E6F0 };
    const juce::Colour accentStop1 { 0xFFE6E6F0 };
    const juce::Colour accentStop2 { 0xFFE6E6F0 };
    const juce::Colour accentStop3 { 0xFFE6E6F0 };
    const juce::Colour accentStop4 { 0xFFE6E6F0 };
    const juce::Colour textBrightColour { textColour.interpolatedWith (juce::Colours::white, 0.72f) };
    const juce::Colour labelTextColour { 0xFFE0E0E0 };
    const juce::Colour textDimColour { 0xFF707078 };
    const juce::Colour textFaintColour { 0xFF484850 };
    const juce::Colour graphBackgroundColour { 0xFF080809 };
    const juce::Colour inactiveBandColour { 0xFF404048 };
    const juce::Colour selectedBandColour { 0xFFFFFFFF };
    const juce::Colour boostColour { textColour };
    const juce::Colour cutColour { accentStop3 };

    static juce::Typeface::Ptr getUiRegularTypeface();
    static juce::Typeface::Ptr getUiMediumTypeface();
    static juce::Typeface::Ptr getUiSemiBoldTypeface();

    // Value, subtitle and "Georgia" fonts are one font under three names; callers name the purpose.
    juce::Font getValueFont (float height) const;
    juce::Font getSubtitleFont (float height) const;
    juce::Font getGeorgiaFont (float height) const;
    juce::Font getCustomLabelFont (float height) const;
    juce::Font luskLabelFont() const;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getPopupMenuFont() override;

    /** Box-filter reduction (or enlargement by repetition) of `source` to exactly width x height
        premultiplied ARGB pixels. */
    static juce::Image areaDownsample (const juce::Image& source, int width, int height);

    /** One brushed side plate, rendered from the plate map at the device's pixel scale;
        `mirrored` puts the map's shaded left edge on the right. */
    void paintLuskRackPlate (juce::Graphics& g, juce::Rectangle<float> area, bool mirrored) const;

    /** The decoded plate map (192 x 2880 control channels); invalid when it cannot be decoded. */
    static const juce::Image& luskPlateMap();

    /** The colour a plate-map pixel stands for. */
    juce::Colour plateColour (juce::PixelARGB mapPixel) const noexcept;
};
