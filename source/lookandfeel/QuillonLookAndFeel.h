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

    //==============================================================================
    // Knobs, fields, labels and panel surfaces.

    /** Where a knob of a given size draws: its square, the value arc's and the body's radii. */
    struct KnobGeometry
    {
        juce::Rectangle<float> square;
        float arcRadius = 0.0f;
        float bodyRadius = 0.0f;

        static KnobGeometry of (float x, float y, float width, float height) noexcept;
    };

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float startAngle, float endAngle,
                           juce::Slider&) override;
    void drawLuskKnob (juce::Graphics&, float x, float y, float width, float height, float sliderPos, float startAngle, float endAngle) const;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    void paintKeyCap (juce::Graphics&, juce::Rectangle<float> rect, juce::Colour colour, bool highlighted, bool down) const;
    void paintFaceplate (juce::Graphics&, juce::Rectangle<int> area) const;
    void paintSilkscreen (juce::Graphics&, const juce::Path& path, float shadowOffset) const;

    //==============================================================================
    // Buttons, pop-up menus and tooltips. A button's style comes from its properties:
    // "wrenUtil" (a utility glyph), "wrenHitPadY", "wrenGlyph" ("reset"), "luskGlyph" ("overlay").

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth,
                                    int& idealHeight) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    /** A tip's text laid out as it is drawn: wrapped by word at the tip's widest. */
    static juce::TextLayout layOutTooltip (const juce::String& text, juce::Colour);

private:
    void paintColouredKey (juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour colour, bool highlighted, bool down) const;
    void paintUtilityGlyph (juce::Graphics&, juce::Button&, bool lit) const;
};
