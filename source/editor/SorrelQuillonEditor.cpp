#include "editor/SorrelQuillonEditor.h"

#include <DazaZEData.h>

#include "dsp/FrequencyTable.h"
#include "editor/GuiScale.h"
#include "editor/display/RepaintWatchdog.h"
#include "presets/PresetManager.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"
#include "processor/StateProperties.h"

namespace
{
constexpr int tickIntervalMs = 33;   // about 30 Hz
constexpr int scaleFollowTicks = 10; // the standalone re-checks its display this often
constexpr float scaleTolerance = 0.01f;
constexpr float editorEqMode = 0.8f; // normalised: mode 4 of 0..5, Rovedi Clean
constexpr double fallbackSampleRate = 44100.0;
constexpr double rateTolerance = 0.5;
constexpr juce::uint32 refusedResizeIntervalMs = 500;
constexpr juce::uint32 displayBlockSize = 512, displayChannels = 2; // the display engine never processes
const juce::Colour windowBackground { 0xFF08080A };

// The eleven fill colours of the logo artwork; all of them become the text colour.
constexpr std::array<juce::uint32, 11> logoColours { 0xFFF1F093, 0xFFE8DB7D, 0xFFEFEB8D, 0xFFE3D275, 0xFFCCA54D, 0xFFCAA146,
                                                     0xFFD9BC62, 0xFFD1B056, 0xFFDEC76D, 0xFFEADD80, 0xFF595A5B };

enum HeaderMenuIds
{
    aboutId = 2,
    quickStartId = 3,
    tutorialId = 5,
    scaleIdBase = 1000
};

bool isStandalone (const juce::AudioProcessor& processor) { return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone; }
} // namespace

SorrelQuillonEditor::SorrelQuillonEditor (SorrelQuillonProcessor& p) : AudioProcessorEditor (p), processor (p)
{
    auto& parameters = processor.getParameterState();
    auto& state = parameters.state;
    selectedBandParam = parameters.getRawParameterValue (ParameterLayout::Ids::selectedBand);

    overlayMode = static_cast<bool> (state.getProperty (StateProperties::luskOverlay, false));

    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    setSize (designWidth, designHeight);

    anchors = FrequencyTable::stripDefaultBands();
    setUpBandKnobs();
    setUpButtons();

    // A new editor shows slot A first and slides to the processor's slot.
    abSwitch.showSlot (processor.getAbSlots().getCurrentSlot());

    const bool helpMode = static_cast<bool> (state.getProperty (StateProperties::helpMode, false));
    helpButton.setToggleState (helpMode, juce::dontSendNotification);
    setHelpMode (helpMode, false);

    const auto storedScale = static_cast<float> (static_cast<double> (state.getProperty (StateProperties::guiScale, 1.0)));

    if (std::abs (storedScale - 1.0f) > scaleTolerance)
        applyGuiScale (storedScale, false);

    setUpMixKnob();

    // The editor has no control for the EQ mode: it always opens in Rovedi Clean.
    if (auto* mode = parameters.getParameter (ParameterLayout::Ids::eqMode))
        mode->setValueNotifyingHost (editorEqMode);

    presets = std::make_unique<PresetManager> (processor);
    presets->rescan();

    presets->adoptPresetNamedInState();

    setUpPresetBar();

    auto* undo = parameters.undoManager;

    if (auto* select = parameters.getParameter (ParameterLayout::Ids::selectedBand))
        selectAttachment = std::make_unique<juce::SliderParameterAttachment> (*select, bandKnobs[selectKnob], undo);

    if (auto* mix = parameters.getParameter (ParameterLayout::Ids::mix))
        mixAttachment = std::make_unique<juce::SliderParameterAttachment> (*mix, mixKnob, undo);

    if (auto* active = parameters.getParameter (ParameterLayout::Ids::active))
        activeAttachment = std::make_unique<juce::ButtonParameterAttachment> (*active, activeSwitch, undo);

    lastSelectValue = static_cast<int> (bandKnobs[selectKnob].getValue());
    configureEditKnobs();
    setUpSaveOverlay();

    setUpListButton();
    setUpBandViews();

    logo = juce::Drawable::createFromImageData (DazaZEData::wren_logo_svg, DazaZEData::wren_logo_svgSize);

    if (logo != nullptr)
        for (auto colour : logoColours)
            logo->replaceColour (juce::Colour (colour), lookAndFeel.textColour);

    mark = juce::ImageFileFormat::loadFrom (DazaZEData::wren_mark_png, DazaZEData::wren_mark_pngSize);
    setWantsKeyboardFocus (true);
    setUpTutorial();
    setUpCards();

    setUpOpenGL();
    startTimer (tickIntervalMs);
    vblank = std::make_unique<juce::VBlankAttachment> (this, [this] { ++vblankCount; driveDisplayFrame(); });
    watchdog = std::make_unique<RepaintWatchdog> (*this);
    repaint();
}

SorrelQuillonEditor::~SorrelQuillonEditor()
{
    juce::PopupMenu::dismissAllActiveMenus();

    if (openGL != nullptr)
        openGL->detach();

    // Closing the editor never leaves a band soloed.
    if (isolateLatch)
        processor.isolateRequested.store (false);

    bands.getGestures().endAll();

    // A knob destroyed under the hand reports the end of its drag; by then the editor is gone.
    for (auto& knob : bandKnobs)
        knob.onDragStart = knob.onDragEnd = knob.onValueChange = nullptr;

    vblank.reset();
    watchdog.reset();
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
int SorrelQuillonEditor::getShownBand() const noexcept
{
    if (dragBand >= 0)
        return dragBand;

    return juce::jlimit (0, QuillonEngine::numBands - 1, static_cast<int> (selectedBandParam->load()));
}

void SorrelQuillonEditor::timerCallback()
{
    if (dragBand < 0)
        syncKnobsToSelectedBand();

    // The editor sits inside the standalone's window, never on the desktop itself.
    if (isStandalone (processor) && tickCount % scaleFollowTicks == 0 && getPeer() != nullptr)
    {
        // The interface shrinks on a smaller display and grows back up to the stored choice.
        const auto stored = static_cast<float> (static_cast<double> (processor.getParameterState().state.getProperty (StateProperties::guiScale, 1.0)));
        const float target = std::min (stored, maxScaleForCurrentDisplay());

        if (std::abs (target - currentScale) > scaleTolerance)
            applyGuiScale (target, false);
    }

    updateVisualBandReadout();
    updateValueReadouts();
    syncDisplayEngine();
    checkOpenGLStarted();

    if (tutorial.isVisible())
        tutorial.holdKeyboardFocus();

    if (++tickCount % 2 == 1 && ! isInteracting())
        repaint (layout.header);
}

void SorrelQuillonEditor::syncDisplayEngine()
{
    auto& display = processor.getDisplayEngine();
    const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : fallbackSampleRate;

    bool prepared = false;

    if (std::abs (rate - displayEngineRate) > rateTolerance)
    {
        display.prepare ({ rate, displayBlockSize, displayChannels });
        responses.invalidate();
        displayEngineRate = rate;
        prepared = true;
    }

    // The band being dragged on the graph is the graph's to set; the tutorial's demonstration
    // bands are drawn until it ends them.
    if (bands.syncFromParameters (prepared))
        repaintGraph();
}

void SorrelQuillonEditor::showParameterChanges()
{
    if (bands.syncFromParameters())
        repaintGraph();
}

//==============================================================================
void SorrelQuillonEditor::parentHierarchyChanged()
{
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        top->setColour (juce::ResizableWindow::backgroundColourId, windowBackground);

    ++attachGeneration;
    bool onWindow = false;

    for (auto* c = static_cast<juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (c->isOnDesktop() && c->getPeer() != nullptr)
            onWindow = true;

    if (onWindow)
    {
        if (openGL != nullptr && openGL->getRawContext() == nullptr)
            openGLShownSinceMs = juce::Time::getMillisecondCounterHiRes();

        markGraphCachesStale();
        repaint();
        schedulePostAttachRepaints (attachGeneration);
        return;
    }

    // Off the window: no gesture may stay open in the host, no drag may linger.
    openGLShownSinceMs = -1.0;
    cancelGraphDrag();
    graphBackground = graphInterior = curveImage = headerStrip = {};
    plates = {};
    markGraphCachesStale();
}

void SorrelQuillonEditor::markGraphCachesStale()
{
    graphBackgroundValid = false;
    platesValid = false;
    curveImageGeneration = -1;
    headerStripScale = 0.0f;
}

//==============================================================================
void SorrelQuillonEditor::showHeaderMenu()
{
    juce::PopupMenu menu, scales;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (aboutId, "About " + juce::String (JucePlugin_Name));

    juce::PopupMenu help;
    help.addItem (quickStartId, "Quick Start");
    help.addItem (tutorialId, "Tutorial");
    menu.addSubMenu ("Help", help);

    const float limit = GuiScale::limit (isStandalone (processor), maxScaleForCurrentDisplay());

    for (const auto& item : GuiScale::menuItems (limit, currentScale))
        scales.addItem (scaleIdBase + item.percent, juce::String (item.percent) + "%", true, item.ticked);

    menu.addSubMenu ("UI Scale", scales);

    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(), [safe = juce::Component::SafePointer<SorrelQuillonEditor> (this)] (int result) {
        if (safe == nullptr)
            return;

        if (result == aboutId)
        {
            safe->showAbout();
        }
        else if (result == quickStartId)
        {
            safe->showQuickStart();
        }
        else if (result == tutorialId)
        {
            safe->startTutorial();
        }
        else if (result > scaleIdBase)
        {
            safe->applyGuiScale (static_cast<float> (result - scaleIdBase) / 100.0f, true);
        }
    });
}

void SorrelQuillonEditor::showScaleMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lookAndFeel);
    const float limit = GuiScale::limit (isStandalone (processor), maxScaleForCurrentDisplay());

    for (const auto& item : GuiScale::menuItems (limit, currentScale))
        menu.addItem (item.percent, juce::String (item.percent) + "%", true, item.ticked);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (scaleButton),
                        [weak = juce::WeakReference<SorrelQuillonEditor> (this)] (int percent) {
                            if (weak != nullptr && percent > 0)
                                weak->applyGuiScale (static_cast<float> (percent) / 100.0f, true);
                        });
}

//==============================================================================
void SorrelQuillonEditor::resized()
{
    // On a window the design keeps its size; off screen (a snapshot) any size may be drawn.
    if ((getWidth() != designWidth || getHeight() != designHeight) && getPeer() != nullptr)
        refuseResize();

    layout = EditorLayout::compute (getLocalBounds(), overlayMode, listShown);
    mapping.plot = layout.graph.toFloat();

    for (size_t i = 0; i < bandKnobs.size(); ++i)
    {
        const auto& slot = layout.knobs[i];
        knobTitles[i].setBounds (slot.title);
        bandKnobs[i].setBounds (slot.knob);
        knobValues[i].setBounds (slot.value);
    }

    activeSwitch.setBounds (layout.active);
    isoButton.setBounds (layout.iso);
    resetButton.setBounds (layout.reset);
    listButton.setBounds (layout.list);
    scaleButton.setBounds (layout.scale);
    overlayButton.setBounds (layout.overlayButton);
    mixTitle.setBounds (layout.mixTitle);
    mixKnob.setBounds (layout.mixKnob);
    mixValue.setBounds (layout.mixValue);
    bandPanel.setBounds (layout.bandPanel);
    bandPanel.setVisible (layout.bandPanelVisible);
    bandList.setBounds (layout.bandViews);
    bandStrip.setBounds (layout.bandViews);
    viewStyleSwitch.setBounds (layout.viewStyle);
    helpButton.setBounds (layout.help);
    abSwitch.setBounds (layout.abSwitch);
    presetBar.setBounds (layout.presetBar);
    tutorial.setBounds (layout.tutorial);

    for (OverlayCard* card : { static_cast<OverlayCard*> (&saveCard), static_cast<OverlayCard*> (&aboutCard), static_cast<OverlayCard*> (&quickStartCard) })
        card->setBounds (getLocalBounds());

    updateStripVisibility();
    markGraphCachesStale();
}

void SorrelQuillonEditor::keepWindowOnDisplay()
{
    // Only the standalone's window is ours to move; a host places its own.
    auto* window = getTopLevelComponent();

    if (! isStandalone (processor) || window == this || window == nullptr || window->getPeer() == nullptr)
        return;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());

    if (display == nullptr)
        return;

    // The window grew from its top-left corner: it moves back inside the display's free area,
    // its frame included.
    auto area = display->userArea;

    if (const auto frame = window->getPeer()->getFrameSizeIfPresent())
        area = frame->subtractedFrom (area);

    const auto bounds = window->getBounds();
    const auto inside = bounds.constrainedWithin (area);

    if (inside.getPosition() != bounds.getPosition())
        window->setTopLeftPosition (inside.getPosition());
}

void SorrelQuillonEditor::refuseResize()
{
    // The design is scaled, never stretched: a resize from outside (a window manager, a host)
    // springs back to the design size, and the window follows; the scale menus choose how large
    // it is drawn. Once per interval at most, should the outside insist.
    const auto now = juce::Time::getMillisecondCounter();

    if (lastRefusedResizeMs != 0 && now - lastRefusedResizeMs < refusedResizeIntervalMs)
        return;

    lastRefusedResizeMs = now;
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SorrelQuillonEditor> (this)] {
        if (safe != nullptr)
            safe->setSize (designWidth, designHeight);
    });
}

float SorrelQuillonEditor::maxScaleForCurrentDisplay() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();

    if (display == nullptr)
        return GuiScale::maxScaleForDisplay (std::nullopt);

    return GuiScale::maxScaleForDisplay (display->userArea);
}

void SorrelQuillonEditor::setScaleFactor (float hostDisplayScale)
{
    // Hosts also call this with 1 when they open the editor; that must not undo the stored choice.
    if (hostDisplayScale > 0.0f && std::isfinite (hostDisplayScale))
        hostScale = hostDisplayScale;

    applyGuiScale (currentScale, false);
}

void SorrelQuillonEditor::applyGuiScale (float scale, bool store)
{
    currentScale = GuiScale::clamp (scale, GuiScale::limit (isStandalone (processor), maxScaleForCurrentDisplay()));

    if (processor.wrapperType == juce::AudioProcessor::wrapperType_AAX)
    {
        setTransform ({});
        juce::Desktop::getInstance().setGlobalScaleFactor (currentScale);
    }
    else
    {
        if (isStandalone (processor) && juce::Desktop::getInstance().getGlobalScaleFactor() != 1.0f)
            juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);

        // As the editor's own scale factor, so that a host resizing the window keeps it.
        AudioProcessorEditor::setScaleFactor (hostScale * currentScale);
    }

    if (auto* parent = getParentComponent())
        parent->childBoundsChanged (this);

    keepWindowOnDisplay();
    markGraphCachesStale();

    if (store)
        processor.getParameterState().state.setProperty (StateProperties::guiScale, static_cast<double> (currentScale), nullptr);

    repaint();
}
