/*
 * Lays out the top strip and owns the preset bar, and runs the preset menu. The constructor
 * forwards the preset bar's callbacks through this class's own callbacks, which are checked at
 * call time and so can be assigned later. paint draws the strip from one cached opaque image,
 * rendered again only when its area or the physical scale changes. buildPresetMenu lists presets
 * by section and records which list index each menu item stands for. showPresetMenu uses that
 * record when the asynchronous result arrives, and a weak reference guards against the header
 * being gone by then.
 */
#include "editor/header/HeaderBar.h"

#include "editor/PaintSupport.h"

using namespace PaintSupport;

namespace
{
constexpr int presetMenuItemHeight = 22;
constexpr int headerMenuLogoWidth = 60; // the logo end of the strip opens the header menu on a left press
constexpr float titleShadowOffset = 1.0f;
} // namespace

HeaderBar::HeaderBar (QuillonLookAndFeel& l) : lookAndFeel (l)
{
    presetBar.onShowMenu = [this] { showPresetMenu(); };
    presetBar.onSave = [this] {
        if (onSave)
            onSave();
    };
    presetBar.onPresetLoaded = [this] {
        if (onPresetLoaded)
            onPresetLoaded();
    };
    addAndMakeVisible (presetBar);
}

void HeaderBar::setPresetManager (PresetManager* manager)
{
    presets = manager;
    presetBar.setPresetManager (manager);
}

void HeaderBar::setLayout (juce::Rectangle<int> strip, juce::Rectangle<int> presetBarArea)
{
    stripArea = strip;
    // presetBarArea is given in the parent's coordinates; subtracting this component's position
    // makes it local.
    presetBar.setBounds (presetBarArea - getPosition());
}

void HeaderBar::mouseDown (const juce::MouseEvent& event)
{
    // Only presses that start on the header itself count, not events relayed from another
    // component.
    if (event.eventComponent != this)
        return;

    const bool onLogo = event.getPosition().x < headerMenuLogoWidth;

    // A popup-menu click anywhere on the strip opens the header menu, and so does a left press
    // within the first 60 pixels.
    if ((event.mods.isPopupMenu() || (event.mods.isLeftButtonDown() && onLogo)) && onHeaderMenu)
        onHeaderMenu();
}

//==============================================================================
void HeaderBar::paint (juce::Graphics& g)
{
    // The tick repaints the header often; it never changes by itself, so it is one opaque
    // image at the physical scale, rendered in the editor's coordinates as it is placed there.
    const float physical = physicalScaleOf (g);
    const auto strip = stripArea;

    // markCachesStale sets stripScale to 0, and releaseImages nulls the image; either one makes
    // this test true on the next paint.
    if (stripImage.isNull() || stripImageArea != strip || std::abs (physical - stripScale) > 0.001f)
    {
        // The strip fills its area, so the image is kept as RGB without an alpha channel.
        stripImage = renderLayer (strip, physical, [&] (juce::Graphics& h) { drawStrip (h, strip, physical); }).convertedToFormat (juce::Image::RGB);
        stripImageArea = strip;
        stripScale = physical;
    }

    g.setOpacity (1.0f);
    // The image was rendered at the strip's parent coordinates, so it is placed at the strip less
    // this component's position.
    g.drawImage (stripImage, (strip - getPosition()).toFloat());
}

void HeaderBar::drawStrip (juce::Graphics& g, juce::Rectangle<int> header, float physicalScale) const
{
    g.setColour (lookAndFeel.faceplateDeepColour);
    g.fillRect (header);
    g.setColour (white.withAlpha (0.05f));
    g.fillRect (header.withHeight (1));

    // The printed product name, rendered at twice the physical scale and brought down.
    juce::GlyphArrangement glyphs;
    const auto font = juce::Font (QuillonLookAndFeel::getUiSemiBoldTypeface()).withHeight (26.0f).withExtraKerningFactor (0.12f);
    glyphs.addFittedText (font, "LUSK EQ", static_cast<float> (header.getX() + 10), static_cast<float> (header.getY()),
                          static_cast<float> (header.getWidth() - 20), static_cast<float> (header.getHeight()), juce::Justification::centredLeft, 1);
    juce::Path outline;
    glyphs.createPath (outline);
    // The outline's bounds grow by the shadow offset plus one pixel, so the silkscreen shadow is
    // not clipped, and are then cut to the header.
    const auto titleBounds = outline.getBounds().expanded (titleShadowOffset + 1.0f).getSmallestIntegerContainer().getIntersection (header);

    if (! titleBounds.isEmpty())
    {
        // Rendered at twice the physical scale and drawn into titleBounds with high-quality
        // resampling, so it is scaled down by half.
        const auto title = renderLayer (titleBounds, 2.0f * physicalScale, [&] (juce::Graphics& t) { lookAndFeel.paintSilkscreen (t, outline, titleShadowOffset); });
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (title, titleBounds.toFloat());
    }

    g.setColour (lookAndFeel.textDimColour);
    g.setFont (regular (10.0f));
    g.drawText ("121-BAND MUSICAL EQUALIZER", header.withTrimmedRight (15), juce::Justification::centredRight, false);

    // A hairline along the bottom, fading in at both ends.
    const float y = static_cast<float> (header.getBottom() - 1);
    const float x0 = static_cast<float> (header.getX()), x1 = static_cast<float> (header.getRight());
    // Both ends sit at 35% of the line's alpha, and the full 0.09 starts 1.5 pixels in from each
    // end. On a 600-pixel strip the stops fall at 0.0025 and 0.9975; the max guards against a zero
    // width.
    juce::ColourGradient line (white.withAlpha (0.09f * 0.35f), x0, y, white.withAlpha (0.09f * 0.35f), x1, y, false);
    line.addColour (1.5 / std::max (1.0, static_cast<double> (x1 - x0)), white.withAlpha (0.09f));
    line.addColour (1.0 - 1.5 / std::max (1.0, static_cast<double> (x1 - x0)), white.withAlpha (0.09f));
    g.setGradientFill (line);
    g.fillRect (x0, y, x1 - x0, 1.0f);
}

//==============================================================================
juce::PopupMenu HeaderBar::buildPresetMenu()
{
    juce::PopupMenu menu;
    // The entries are cleared even without a manager, so no mapping from an earlier menu survives.
    presetMenuEntries.clear();

    if (presets == nullptr)
        return menu;

    // The folder is scanned again each time, so the menu shows presets added or removed since the
    // last menu.
    presets->rescan();
    const auto& list = presets->getPresets();
    menu.setLookAndFeel (&lookAndFeel);

    for (const auto& [category, indices] : presets->getMenuSections())
    {
        menu.addSectionHeader (category);

        for (const int index : indices)
        {
            presetMenuEntries.push_back (index);
            const auto& info = list[static_cast<size_t> (index)];
            // Item IDs start at 1 because the menu reports 0 for a dismissal; ID k stands for
            // presetMenuEntries[k - 1].
            menu.addItem (static_cast<int> (presetMenuEntries.size()), presets->displayName (info), true, presets->isCurrent (info));
        }
    }

    menu.addSeparator();
    // Save takes the ID just past the last preset item: with 12 presets it is 13.
    menu.addItem (static_cast<int> (presetMenuEntries.size()) + 1, "Save Preset...");
    return menu;
}

void HeaderBar::showPresetMenu()
{
    if (presets == nullptr)
        return;

    auto menu = buildPresetMenu();
    // This matches the ID that buildPresetMenu gave "Save Preset...".
    const int saveId = static_cast<int> (presetMenuEntries.size()) + 1;
    const auto options = juce::PopupMenu::Options().withTargetComponent (presetBar).withMinimumWidth (presetBar.getWidth()).withStandardItemHeight (presetMenuItemHeight);
    // The entries are copied into the callback, so a menu built while this one is open cannot
    // shift its mapping.
    menu.showMenuAsync (options, [weak = juce::WeakReference<HeaderBar> (this), saveId, entries = presetMenuEntries] (int result) {
        // A result of 0 means the menu was dismissed without a choice.
        if (weak == nullptr || weak->presets == nullptr || result == 0)
            return;

        if (result == saveId)
        {
            if (weak->onSave)
                weak->onSave();

            return;
        }

        if (result < 1 || result > static_cast<int> (entries.size()))
            return;

        auto& header = *weak;
        const auto& listed = header.presets->getPresets();

        // The stored index is checked against the list as it is now, since the list may have
        // changed size since the menu was built.
        if (const auto index = static_cast<size_t> (entries[static_cast<size_t> (result - 1)]); index < listed.size())
            header.presets->loadPreset (listed[index]);

        if (header.onPresetLoaded)
            header.onPresetLoaded();
    });
}
