/*
 * Builds and runs the plug-in's editor window. The constructor reads the interface choices stored
 * as properties in the parameter state's tree (overlay mode, help mode, scale, band view style),
 * wires the graph, control panel, header, band views, tutorial and cards through callbacks, and
 * starts the display driver last. The driver's frame callback advances the graph, and its tick
 * callback runs tick(), which keeps the knobs, readouts, band views and display engine in step
 * with the parameters. The LIST and OVERLAY modes exclude each other, and both feed
 * EditorLayout::compute in resized(). Scale changes go through applyGuiScale, and edits, presets
 * and A/B recalls end in showParameterChanges so the graph follows the parameters.
 */
#include "editor/SorrelQuillonEditor.h"

#include "dsp/FrequencyTable.h"
#include "editor/GuiScale.h"
#include "editor/PaintSupport.h"
#include "editor/overlays/FirstRunMarker.h"
#include "presets/PresetManager.h"
#include "processor/ParameterLayout.h"
#include "processor/SorrelQuillonProcessor.h"
#include "processor/StateProperties.h"

namespace
{
// tick() tests tickCount against this modulus before incrementing it, so the display check runs at
// tickCount 0, 10, 20 and so on.
constexpr int scaleFollowTicks = 10; // the standalone re-checks its display this often
// Scale differences at or below this count as equal, so a stored 1.005 is treated as 1 and nothing
// is rescaled.
constexpr float scaleTolerance = 0.01f;
constexpr float editorEqMode = 0.8f; // normalised: mode 4 of 0..5, Rovedi Clean
// Used by syncDisplayEngine whenever the processor reports a rate of zero or less.
constexpr double fallbackSampleRate = 44100.0;
// After answering one outside resize, refuseResize ignores further ones that arrive within this
// many milliseconds.
constexpr juce::uint32 refusedResizeIntervalMs = 500;
constexpr int tooltipDelayMs = 350;
constexpr int firstRunDelayMs = 450; // the first editor ever opened starts the tutorial after this
// Set on the top-level window in parentHierarchyChanged, so it shows behind the scaled design.
const juce::Colour windowBackground { 0xFF08080A };

// Result ids for the header menu. Scale items are scaleIdBase plus their percent, so 125% returns
// 1125, and the callback tests that range last with result > scaleIdBase.
enum HeaderMenuIds
{
    aboutId = 2,
    quickStartId = 3,
    tutorialId = 5,
    scaleIdBase = 1000
};

// Only the standalone moves its own window, follows the display's size and resets the desktop's
// global scale.
bool isStandalone (const juce::AudioProcessor& processor) { return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone; }
} // namespace

SorrelQuillonEditor::SorrelQuillonEditor (SorrelQuillonProcessor& p) : AudioProcessorEditor (p), processor (p)
{
    auto& parameters = processor.getParameterState();
    auto& state = parameters.state;
    // Read before setUpControls, which sets the OVERLAY button from it, and before the first
    // layout.
    overlayMode = static_cast<bool> (state.getProperty (StateProperties::luskOverlay, false));

    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    // The editor is always sized to the design; any stored scale is applied afterwards as a
    // factor, not as a new size.
    setSize (designWidth, designHeight);

    setUpGraph();
    setUpControls();

    // A new editor shows slot A first and slides to the processor's slot.
    controls.getAbSwitch().showSlot (processor.getAbSlots().getCurrentSlot());

    const bool helpMode = static_cast<bool> (state.getProperty (StateProperties::helpMode, false));
    controls.getHelpButton().setToggleState (helpMode, juce::dontSendNotification);
    // persist is false here, so restoring the stored value does not write it back.
    setHelpMode (helpMode, false);

    // A missing property yields 1.0, which the test below skips.
    const auto storedScale = static_cast<float> (static_cast<double> (state.getProperty (StateProperties::guiScale, 1.0)));

    // The stored scale is applied with store false because it already comes from the state.
    if (std::abs (storedScale - 1.0f) > scaleTolerance)
        applyGuiScale (storedScale, false);

    // The editor has no control for the EQ mode: it always opens in Rovedi Clean.
    if (auto* mode = parameters.getParameter (ParameterLayout::Ids::eqMode))
        mode->setValueNotifyingHost (editorEqMode);

    // The list is scanned before the name stored in the state is adopted, and both happen before
    // setUpHeader hands the manager to the header.
    presets = std::make_unique<PresetManager> (processor);
    presets->rescan();

    presets->adoptPresetNamedInState();

    setUpHeader();

    setUpSaveOverlay();
    setUpBandViews();

    // Focus lets Tab and S reach keyPressed and keyStateChanged.
    setWantsKeyboardFocus (true);
    setUpTutorial();
    setUpCards();

    // The graph advances by the high-resolution millisecond time of each frame.
    displayDriver.onFrame = [this] { graph.frame (juce::Time::getMillisecondCounterHiRes()); };
    displayDriver.onTick = [this] { tick(); };
    // When drawing falls back to software, the graph drops its OpenGL context and every cached
    // layer is rebuilt for the new renderer.
    displayDriver.onSoftwareFallback = [this] {
        graph.setOpenGLContext (nullptr);
        markLayersStale();
        repaint();
    };
    displayDriver.start();
    // The graph is given whatever context the started driver holds; onSoftwareFallback clears it
    // again if the driver falls back.
    graph.setOpenGLContext (displayDriver.getOpenGLContext());
    repaint();
}

SorrelQuillonEditor::~SorrelQuillonEditor()
{
    // The teardown order matters. Menus close, and the driver stops so no frame or tick reaches
    // members that are being destroyed. Open host gestures end, and the look and feel is detached
    // before the lookAndFeel member goes.
    juce::PopupMenu::dismissAllActiveMenus();
    displayDriver.stop();
    bands.getGestures().endAll();
    setLookAndFeel (nullptr);
}

//==============================================================================
void SorrelQuillonEditor::setUpGraph()
{
    // The graph asks through these whether the list or the strip is mid-drag; it holds no
    // reference to either view.
    graph.isListDragging = [this] { return bandList.isDragging(); };
    graph.isStripDragging = [this] { return bandStrip.isDragging(); };
    graph.onShownBandChanged = [this] { controls.showShownBand(); };
    // Once a graph drag ends, the knobs catch up at once instead of waiting for the next tick,
    // which skips them during a drag.
    graph.onDragEnded = [this] { controls.syncKnobsToShownBand(); };
    // Graph edits end in showParameterChanges, the same path that presets and A/B use.
    graph.onParametersWritten = [this] { showParameterChanges(); };
    addAndMakeVisible (graph); // the first child: below every control, as the graph is drawn
}

// Used whenever the sound under the mouse changes or the editor leaves its window; both the
// graph's drag and the knobs' gesture are dropped.
void SorrelQuillonEditor::cancelInteraction()
{
    graph.cancelDrag();
    controls.forgetKnobGesture();
}

void SorrelQuillonEditor::tick()
{
    // A negative drag band means no drag. While one is in progress, the knobs are left alone so
    // they do not fight it.
    if (graph.getInteraction().getDragBand() < 0)
        controls.syncKnobsToShownBand();

    // The editor sits inside the standalone's window, never on the desktop itself.
    if (isStandalone (processor) && tickCount % scaleFollowTicks == 0 && getPeer() != nullptr)
    {
        // The interface shrinks on a smaller display and grows back up to the stored choice.
        const auto stored = static_cast<float> (static_cast<double> (processor.getParameterState().state.getProperty (StateProperties::guiScale, 1.0)));
        // Example: a stored 1.5 on a display that allows only 1.25 gives 1.25, and back on a
        // larger display it returns to 1.5. store is false, so the user's choice stays in the
        // state.
        const float target = std::min (stored, maxScaleForCurrentDisplay());

        if (std::abs (target - currentScale) > scaleTolerance)
            applyGuiScale (target, false);
    }

    // These run on every tick, so parameter changes from the host reach the knobs, readouts and
    // band views within one tick.
    controls.showShownBand();
    controls.updateValueReadouts();
    syncDisplayEngine();
    bandList.tick();
    bandStrip.tick();

    // While the tutorial shows, it takes keyboard focus back on every tick.
    if (tutorial.isVisible())
        tutorial.holdKeyboardFocus();

    // tickCount advances here, after the display check. The header repaints on every other tick,
    // and not at all while the graph is being worked.
    if (++tickCount % 2 == 1 && ! graph.isInteracting())
        header.repaint();
}

void SorrelQuillonEditor::syncDisplayEngine()
{
    const double rate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : fallbackSampleRate;
    // A true result means the bands were prepared for a new rate, so the graph's cached responses
    // are invalid.
    const bool prepared = bands.followSampleRate (rate);

    if (prepared)
        graph.invalidateResponses();

    // The band being dragged on the graph is the graph's to set; the tutorial's demonstration
    // bands are drawn until it ends them.
    if (bands.syncFromParameters (prepared))
        graph.repaintGraph();
}

void SorrelQuillonEditor::showParameterChanges()
{
    // This is the short path that skips the sample-rate check in syncDisplayEngine.
    if (bands.syncFromParameters())
        graph.repaintGraph();
}

//==============================================================================
bool SorrelQuillonEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Tab is the LIST button: it also takes the editor out of overlay mode.
    if (key.getKeyCode() == juce::KeyPress::tabKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        setListShown (! listShown);
        return true;
    }

    // S acts when it goes down (keyStateChanged), once however long it is held.
    const auto character = key.getTextCharacter();
    const int code = key.getKeyCode();
    // Both the typed character and the key code are compared, and a match by either counts.
    const bool isS = character == 's' || character == 'S' || code == 's' || code == 'S';
    // Plain S is claimed here but acts in keyStateChanged; S with Ctrl, Alt or Command is left
    // unhandled.
    return isS && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
}

bool SorrelQuillonEditor::keyStateChanged (bool)
{
    const bool down = juce::KeyPress::isKeyCurrentlyDown ('s') || juce::KeyPress::isKeyCurrentlyDown ('S');
    // True only for the first state change of a press, before handleIsolateKey sets the latch;
    // repeats while the key is held return false.
    const bool toggles = down && ! sKeyLatch;
    handleIsolateKey (down);
    return toggles;
}

// Example: down, down, down, up, down toggles isolate twice, because only a down with the latch
// clear toggles.
void SorrelQuillonEditor::handleIsolateKey (bool down)
{
    if (! down)
    {
        sKeyLatch = false;
        return;
    }

    if (! sKeyLatch)
    {
        sKeyLatch = true;
        controls.toggleIsolate();
    }
}

//==============================================================================
void SorrelQuillonEditor::parentHierarchyChanged()
{
    // Only a separate top-level window, such as the standalone's, is given the background colour.
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        top->setColour (juce::ResizableWindow::backgroundColourId, windowBackground);

    bool onWindow = false;

    // The editor counts as on a window if it or any ancestor is on the desktop with a peer.
    for (auto* c = static_cast<juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (c->isOnDesktop() && c->getPeer() != nullptr)
            onWindow = true;

    // The driver is told on every hierarchy change, on or off the window.
    displayDriver.windowChanged (onWindow);

    if (onWindow)
    {
        // A new window may bring a new renderer or scale, so every cached layer is redrawn.
        markLayersStale();
        repaint();
        return;
    }

    // Off the window: no gesture may stay open in the host, no drag may linger.
    cancelInteraction();
    // Off the window the cached images are released, and the layers are marked stale so they are
    // rebuilt on return.
    graph.releaseImages();
    header.releaseImages();
    rack.release();
    markLayersStale();
}

void SorrelQuillonEditor::markLayersStale()
{
    graph.markCachesStale();
    rack.markStale();
    header.markCachesStale();
}

//==============================================================================
void SorrelQuillonEditor::showHeaderMenu()
{
    // The menu is rebuilt on each opening, so the scale items reflect the current display limit
    // and scale.
    juce::PopupMenu menu, scales;
    menu.setLookAndFeel (&lookAndFeel);
    menu.addItem (aboutId, "About " + juce::String (JucePlugin_Name));

    juce::PopupMenu help;
    help.addItem (quickStartId, "Quick Start");
    help.addItem (tutorialId, "Tutorial");
    menu.addSubMenu ("Help", help);

    // This limit is computed exactly as applyGuiScale computes it, so a chosen item meets the same
    // clamp.
    const float limit = GuiScale::limit (isStandalone (processor), maxScaleForCurrentDisplay());

    for (const auto& item : GuiScale::menuItems (limit, currentScale))
        scales.addItem (scaleIdBase + item.percent, juce::String (item.percent) + "%", true, item.ticked);

    menu.addSubMenu ("UI Scale", scales);

    // The callback runs later, so the SafePointer checks that the editor still exists. A dismissed
    // menu returns 0, which matches no branch.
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
            // Example: 1125 gives 125 / 100 = 1.25, which is stored because the user chose it.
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

    // Here the item ids are the percents themselves. A dismissed menu's 0 is ignored and 150
    // becomes 1.5, and the weak reference skips the call if the editor is gone.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (controls.getScaleButton()),
                        [weak = juce::WeakReference<SorrelQuillonEditor> (this)] (int percent) {
                            if (weak != nullptr && percent > 0)
                                weak->applyGuiScale (static_cast<float> (percent) / 100.0f, true);
                        });
}

//==============================================================================
void SorrelQuillonEditor::paint (juce::Graphics& g)
{
    // The graph's frame is opaque inside its rounded corners, and the header strip is opaque:
    // nothing beneath them is drawn.
    juce::Graphics::ScopedSaveState state (g);
    // The saved state restores the clip when paint returns, so the exclusions affect only the rack
    // drawn here.
    g.excludeClipRegion (PaintSupport::opaqueGraphInterior (layout.graphArea));
    g.excludeClipRegion (layout.headerStrip);
    rack.paint (g, getLocalBounds());
}

void SorrelQuillonEditor::resized()
{
    // On a window the design keeps its size; off screen (a snapshot) any size may be drawn.
    if ((getWidth() != designWidth || getHeight() != designHeight) && getPeer() != nullptr)
        refuseResize();

    // The layout depends on the overlay and list modes, which is why every mode handler calls
    // resized().
    layout = EditorLayout::compute (getLocalBounds(), overlayMode, listShown);
    graph.setBounds (getLocalBounds());
    graph.setArea (layout.graphArea, layout.graph);
    // The graph gets a band panel area only in overlay mode; otherwise it gets an empty rectangle.
    graph.setBandPanelArea (overlayMode ? layout.bandPanel : juce::Rectangle<int>());

    controls.setBounds (getLocalBounds());
    controls.setLayout (layout, overlayMode);
    bandList.setBounds (layout.bandViews);
    bandStrip.setBounds (layout.bandViews);
    viewStyleSwitch.setBounds (layout.viewStyle);
    header.setBounds (layout.header);
    header.setLayout (layout.headerStrip, layout.presetBar);
    tutorial.setBounds (layout.tutorial);

    // The cards cover the whole editor, so a press anywhere reaches them.
    for (OverlayCard* card : { static_cast<OverlayCard*> (&saveCard), static_cast<OverlayCard*> (&aboutCard), static_cast<OverlayCard*> (&quickStartCard) })
        card->setBounds (getLocalBounds());

    updateStripVisibility();
    markLayersStale();
}

void SorrelQuillonEditor::keepWindowOnDisplay()
{
    // Only the standalone's window is ours to move; a host places its own.
    auto* window = getTopLevelComponent();

    // Nothing moves unless this is the standalone, the editor has a separate top-level window, and
    // that window has a peer.
    if (! isStandalone (processor) || window == this || window == nullptr || window->getPeer() == nullptr)
        return;

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());

    if (display == nullptr)
        return;

    // The window grew from its top-left corner: it moves back inside the display's free area,
    // its frame included.
    auto area = display->userArea;

    // When the peer knows its frame, the area shrinks by that frame, so the title bar stays on
    // screen too.
    if (const auto frame = window->getPeer()->getFrameSizeIfPresent())
        area = frame->subtractedFrom (area);

    const auto bounds = window->getBounds();
    // constrainedWithin keeps the size and shifts the position. Example: a window 600 wide at x
    // 1800, on a 1920-wide area, moves to x 1320.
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

    // A zero stamp means nothing has been refused yet. The unsigned subtraction survives the
    // counter wrapping. Example: after a refusal at 10000, a request at 10300 is ignored and one
    // at 10600 is answered.
    if (lastRefusedResizeMs != 0 && now - lastRefusedResizeMs < refusedResizeIntervalMs)
        return;

    lastRefusedResizeMs = now;
    // The design size is restored asynchronously rather than inside the running resized(), and the
    // SafePointer skips it if the editor is gone.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SorrelQuillonEditor> (this)] {
        if (safe != nullptr)
            safe->setSize (designWidth, designHeight);
    });
}

float SorrelQuillonEditor::maxScaleForCurrentDisplay() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // A showing editor measures the display it is on; a hidden one uses the primary display.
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

    // Reapplying with store false combines the new host scale with the user's scale without
    // storing anything.
    applyGuiScale (currentScale, false);
}

void SorrelQuillonEditor::applyGuiScale (float scale, bool store)
{
    // The clamp comes first, so currentScale never passes the display limit and the graph learns
    // the clamped value.
    currentScale = GuiScale::clamp (scale, GuiScale::limit (isStandalone (processor), maxScaleForCurrentDisplay()));
    graph.setInterfaceScale (currentScale);

    if (processor.wrapperType == juce::AudioProcessor::wrapperType_AAX)
    {
        // Under AAX the editor's own transform is cleared and the whole desktop is scaled instead.
        setTransform ({});
        juce::Desktop::getInstance().setGlobalScaleFactor (currentScale);
    }
    else
    {
        // The standalone puts any global scale back to 1, so only the editor's own factor scales
        // it.
        if (isStandalone (processor) && juce::Desktop::getInstance().getGlobalScaleFactor() != 1.0f)
            juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);

        // As the editor's own scale factor, so that a host resizing the window keeps it.
        AudioProcessorEditor::setScaleFactor (hostScale * currentScale);
    }

    // Telling the parent lets a wrapping window take the new scaled size.
    if (auto* parent = getParentComponent())
        parent->childBoundsChanged (this);

    // The window moves only after its new size is known.
    keepWindowOnDisplay();
    markLayersStale();

    // Only scale-menu choices pass store as true; scales taken from the display or the state are
    // never written back.
    if (store)
        processor.getParameterState().state.setProperty (StateProperties::guiScale, static_cast<double> (currentScale), nullptr);

    repaint();
}

//==============================================================================
// The control panel's wiring, the band list and strip, and the panel's modes: LIST, OVERLAY
// and the band view style.

void SorrelQuillonEditor::setUpControls()
{
    controls.onBandEdited = [this] { graph.repaintGraph(); };
    controls.moveBand = [this] (int from, int to) { return graph.moveBand (from, to); };
    controls.onShadingChanged = [this] { updateBandwidthShading(); };
    controls.getResetButton().onClick = [this] { resetAllBands(); };
    controls.getListButton().onClick = [this] { listClicked(); };
    controls.getOverlayButton().setToggleState (overlayMode, juce::dontSendNotification);
    controls.getOverlayButton().onClick = [this] { overlayClicked(); };
    controls.getScaleButton().onClick = [this] { showScaleMenu(); };
    controls.getHelpButton().onClick = [this] { setHelpMode (controls.getHelpButton().getToggleState(), true); };
    controls.getAbSwitch().onSwitch = [this] (int slot) { switchAbSlot (slot); };
    controls.getAbSwitch().onCopy = [this] { copyAbSlot(); };
    addAndMakeVisible (controls);
}

void SorrelQuillonEditor::updateStripVisibility()
{
    // The knobs hide while band views are shown, and stripStyle picks which one of list and strip
    // is visible. The newly visible view refreshes at once rather than on its next tick.
    controls.setKnobsVisible (! listShown);
    bandStrip.setVisible (listShown && stripStyle);
    bandList.setVisible (listShown && ! stripStyle);
    viewStyleSwitch.setVisible (listShown && ! overlayMode);

    if (listShown && stripStyle)
        bandStrip.refreshNow();
    else if (listShown)
        bandList.refreshNow();
}

void SorrelQuillonEditor::setUpBandViews()
{
    // A generic lambda wires both view types the same way: shared controller, look and feel, and
    // selection and edit callbacks.
    const auto wire = [this] (auto& view) {
        view.bands = &bands;
        view.lookAndFeel = &lookAndFeel;
        view.getSelectedBand = [this] { return bands.shownBand(); };
        view.onSelectBand = [this] (int band) {
            // Each press and wheel step in a view asks; only a change reaches the host.
            if (band == bands.shownBand())
                return;

            bands.select (band);
            graph.repaintGraph();
        };
        view.onBandEdited = [this] (int) { graph.redrawCurve(); };
        view.moveBand = [this] (int from, int to) {
            // The graph performs the move and returns where the band landed; the selection follows
            // it only if it actually moved.
            const int landed = graph.moveBand (from, to);

            if (landed != from)
                bands.select (landed);

            graph.redrawCurve();
            return landed;
        };
        // Added hidden; updateStripVisibility decides which view shows.
        addChildComponent (view);
    };

    wire (bandList);
    wire (bandStrip);

    stripStyle = static_cast<bool> (processor.getParameterState().state.getProperty (StateProperties::bandViewStyle, true));
    viewStyleSwitch.setStripStyle (stripStyle);
    viewStyleSwitch.onToggle = [this] (bool strip) { viewStyleChosen (strip); };
    addChildComponent (viewStyleSwitch);
}

void SorrelQuillonEditor::viewStyleChosen (bool strip)
{
    stripStyle = strip;
    processor.getParameterState().state.setProperty (StateProperties::bandViewStyle, strip, nullptr);

    // Choosing a style also shows the band views, setting the LIST button without firing its
    // onClick.
    if (! listShown)
    {
        listShown = true;
        controls.getListButton().setToggleState (true, juce::dontSendNotification);
    }

    updateStripVisibility();
    resized();
    repaint (layout.bandViews.expanded (24, 30));
}

//==============================================================================
void SorrelQuillonEditor::resetAllBands()
{
    bands.resetAll();
    graph.resetAnchors();
    repaint();
}

void SorrelQuillonEditor::listClicked()
{
    // Turning LIST on in overlay mode leaves overlay first and stores that; overlayClicked does
    // the mirror.
    if (overlayMode && controls.getListButton().getToggleState())
    {
        overlayMode = false;
        controls.getOverlayButton().setToggleState (false, juce::dontSendNotification);
        processor.getParameterState().state.setProperty (StateProperties::luskOverlay, false, nullptr);
        markLayersStale();
        repaint();
    }

    // The button's toggle state decides, which is why setListShown sets it before calling this.
    listShown = controls.getListButton().getToggleState();
    updateStripVisibility();
    resized();
    repaint();
}

void SorrelQuillonEditor::overlayClicked()
{
    const bool on = controls.getOverlayButton().getToggleState();

    // Turning OVERLAY on hides the list and sets the LIST button without firing its handler.
    if (on && listShown)
    {
        listShown = false;
        controls.getListButton().setToggleState (false, juce::dontSendNotification);
        updateStripVisibility();
    }

    overlayMode = on;
    // The toggle is set again so the button matches whatever path called this, including
    // applyInterfaceState.
    controls.getOverlayButton().setToggleState (on, juce::dontSendNotification);
    processor.getParameterState().state.setProperty (StateProperties::luskOverlay, on, nullptr);
    markLayersStale();
    resized();
    repaint();
}

void SorrelQuillonEditor::updateBandwidthShading()
{
    using Bandwidth = GraphView::Bandwidth;
    // Isolating takes priority over turning Q; with neither, the shading is hidden.
    graph.setBandwidthShading (controls.isIsolating() ? Bandwidth::isolated : (controls.isTurningQ() ? Bandwidth::turning : Bandwidth::hidden));
}

//==============================================================================
// Presets, the save card, and A/B.

void SorrelQuillonEditor::setUpHeader()
{
    // The manager exists by now, because the constructor creates it before calling this.
    header.setPresetManager (presets.get());
    header.onSave = [this] { showSavePresetDialog(); };
    header.onPresetLoaded = [this] { presetLoaded(); };
    header.onHeaderMenu = [this] { showHeaderMenu(); };
    addAndMakeVisible (header);
}

void SorrelQuillonEditor::setUpSaveOverlay()
{
    saveCard.onDismiss = [this] (bool save) { dismissSavePresetOverlay (save); };
    addChildComponent (saveCard);
}

void SorrelQuillonEditor::presetLoaded()
{
    // A different sound under the hand: no drag or carry of the last one survives.
    cancelInteraction();
    // The graph follows the loaded parameters, and the preset bar repaints with the new name.
    showParameterChanges();
    repaint();
    header.getPresetBar().repaint();
}

void SorrelQuillonEditor::showSavePresetDialog()
{
    if (presets == nullptr)
        return;

    closeMenus();
    // The card opens with the current preset name filled in.
    saveCard.open (presets->getCurrentName());
    repaint();
}

void SorrelQuillonEditor::dismissSavePresetOverlay (bool save)
{
    if (presets == nullptr)
        return;

    if (save)
    {
        const auto name = saveCard.getTypedName();

        // A blank name saves nothing and keeps the card open, with focus back in the name field.
        if (name.isEmpty())
        {
            saveCard.focusName();
            return;
        }

        // A failed write leaves the previous name, list and files as they were.
        presets->saveUserPreset (name);
    }

    saveCard.close();

    // Focus returns to the editor only while it is on screen, so Tab and S work again.
    if (isShowing())
        grabKeyboardFocus();

    header.getPresetBar().repaint();
    repaint();
}

//==============================================================================
void SorrelQuillonEditor::switchAbSlot (int slot)
{
    auto& slots = processor.getAbSlots();
    // The bands are then synced with the prepared flag set, and interface state is reapplied only
    // when switchTo reports true.
    const bool recalled = slots.switchTo (slot, processor.getParameterState());
    bands.syncFromParameters (true);
    // The preset name that came with the slot's state is adopted, so the header shows it.
    presets->adoptPresetNamedInState();
    controls.getAbSwitch().showSlot (slots.getCurrentSlot());

    if (recalled)
        applyInterfaceState();

    // Drags and gestures made on the previous sound are dropped, and the graph recomputes its
    // responses.
    cancelInteraction();
    showParameterChanges();
    graph.invalidateResponses();
    repaint();
    header.getPresetBar().repaint();
}

void SorrelQuillonEditor::copyAbSlot() { processor.getAbSlots().copyToOther (processor.getParameterState()); }

void SorrelQuillonEditor::applyInterfaceState()
{
    // A recalled slot brings its own overlay mode, band view style and scale.
    const auto& state = processor.getParameterState().state;
    // Missing properties fall back to overlay off and strip style on, the same defaults the
    // constructor and setUpBandViews use.
    const bool overlay = static_cast<bool> (state.getProperty (StateProperties::luskOverlay, false));
    const bool strip = static_cast<bool> (state.getProperty (StateProperties::bandViewStyle, true));

    if (strip != stripStyle)
    {
        stripStyle = strip;
        viewStyleSwitch.setStripStyle (strip);
    }

    if (overlay != overlayMode)
    {
        // overlayClicked reads the button, so the button is set first. overlayClicked then stores
        // the mode and hides the list if needed.
        controls.getOverlayButton().setToggleState (overlay, juce::dontSendNotification);
        overlayClicked();
    }

    const auto scale = static_cast<float> (static_cast<double> (state.getProperty (StateProperties::guiScale, 1.0)));

    // The recalled scale is applied without storing, since it came from the state.
    if (std::abs (scale - currentScale) > 0.01f)
        applyGuiScale (scale, false);

    // Visibility and layout are refreshed last, which covers a style change that overlayClicked
    // did not handle.
    updateStripVisibility();
    resized();
}

//==============================================================================
// Teaching aids: the guided tutorial, hover help (the "?" latch) and the cards.

void SorrelQuillonEditor::setHelpMode (bool on, bool persist)
{
    if (on)
    {
        // The tooltip window exists only while help is on, and isHelpModeOn reads exactly that
        // pointer; turning help on twice keeps the same window.
        if (helpTooltips == nullptr)
        {
            helpTooltips = std::make_unique<juce::TooltipWindow> (this, tooltipDelayMs);
            helpTooltips->setAlwaysOnTop (true);
        }
    }
    else
    {
        helpTooltips.reset();
    }

    // Only the help button persists the mode; the constructor restores it with false.
    if (persist)
        processor.getParameterState().state.setProperty (StateProperties::helpMode, on, nullptr);
}

void SorrelQuillonEditor::setUpCards()
{
    // "Click anywhere to close": the press closes the card and goes no further.
    for (OverlayCard* card : { static_cast<OverlayCard*> (&aboutCard), static_cast<OverlayCard*> (&quickStartCard) })
    {
        // Each card captures its own pointer, hides itself on any press, and returns focus if the
        // editor is on screen.
        card->onPress = [this, card] (juce::Point<float>) {
            card->setVisible (false);

            if (isShowing())
                grabKeyboardFocus();
        };
        addChildComponent (*card);
    }
}

void SorrelQuillonEditor::closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    graph.closeFilterTypeMenu();
}

void SorrelQuillonEditor::openCard (OverlayCard& card)
{
    closeMenus();
    card.show();
}

void SorrelQuillonEditor::showAbout() { openCard (aboutCard); }

void SorrelQuillonEditor::showQuickStart() { openCard (quickStartCard); }

//==============================================================================
void SorrelQuillonEditor::setUpTutorial()
{
    // Demo band changes refresh the shown band view and redraw the curve.
    demo.onBandsChanged = [this] {
        if (listShown)
            updateStripVisibility();

        graph.redrawCurve();
    };
    // When the demo ends, the graph drops the responses it computed for the demo bands.
    demo.onEnded = [this] { graph.invalidateResponses(); };
    tutorial.setLookAndFeelPointer (&lookAndFeel);
    tutorial.setSteps (tutorialSteps());
    tutorial.onClose = [this] { tutorialFinished(); };
    addChildComponent (tutorial);

    // The first run is offered only while no marker exists; tutorialFinished writes one.
    if (FirstRunMarker::exists())
        return;

    // The delayed start checks that the editor still exists and that suppressFirstRunTutorial was
    // not called in the meantime.
    juce::Timer::callAfterDelay (firstRunDelayMs, [weak = juce::WeakReference<SorrelQuillonEditor> (this)] {
        if (weak != nullptr && ! weak->firstRunTutorialSuppressed)
            weak->startTutorial();
    });
}

std::vector<TutorialOverlay::Step> SorrelQuillonEditor::tutorialSteps()
{
    // These lambdas read layout and controls when called, not when built, so they follow the
    // current scale and modes; the graph spot is its area inset by 6 pixels.
    const auto graphSpot = [this] { return layout.graphArea.reduced (6); };
    const auto endDemo = [this] { demo.end(); };

    // The fifth step hides the list and the sixth shows it; the sixth's last callable returns an
    // empty rectangle while the list is hidden.
    return {
        { "121 bands. Zero phase problems.",
          "Using physics, we calculated how sound travels through space and chose the exact frequencies that align with it. The result: none of the "
          "phase problems of typical digital EQs - no hollowness, no weak low end, no lost dynamics. Just musicality.",
          graphSpot,
          endDemo,
          {} },
        { "Work the graph",
          "Click to select, drag to shape - like this boost. Drag sideways to move a band (it carries its settings and hops over others). "
          "Right-click a band for filter types.",
          graphSpot,
          [this] { demo.end(); demo.showBell(); },
          {} },
        { "Instant cuts",
          "Drag DOWN below 60 Hz for a rumble-killing Low Cut, or grab the top above 16 kHz for a High Shelf - down to tuck the air, up to lift it. "
          "Both are on screen now.",
          graphSpot,
          [this] { demo.end(); demo.showBell(); demo.showCuts(); },
          {} },
        { "A / B",
          "Two full setting slots. Click the other letter to compare instantly; right-click copies your current sound across.",
          [this] { return controls.getAbSwitch().getBounds().expanded (8); },
          {},
          {} },
        { "The band controls",
          "SELECT moves through bands (and carries a shaped one with it). GAIN, SLOPE and Q sculpt whichever band is selected.",
          [this] { return controls.getBandKnob (ControlPanel::selectKnob).getBounds().getUnion (controls.getBandKnob (ControlPanel::qKnob).getBounds()).expanded (8, 22); },
          [this] { if (listShown) setListShown (false); },
          {} },
        { "The band list",
          "Press TAB - or this button - and every band becomes an editable row: click one to select it, drag its numbers, switch type in place. "
          "Prefer knobs? The little switch flips it into a console channel strip - same bands, two lenses.",
          [this] { return controls.getListButton().getBounds().expanded (6); },
          [this] { if (! listShown) setListShown (true); },
          [this] { return listShown ? layout.bandViews.expanded (8) : juce::Rectangle<int>(); } },
        { "Isolate",
          "ISO - or the S key - auditions the selected band by itself. Press it again to come back.",
          [this] { return controls.getIsoButton().getBounds().expanded (6); },
          {},
          {} },
        { "Help & size",
          "Latch ? and hover anything for an explanation. The arrows resize the whole plugin for your display.",
          [this] { return controls.getHelpButton().getBounds().getUnion (controls.getScaleButton().getBounds()).expanded (6); },
          {},
          {} },
        { "This menu",
          "Right-click the header any time for Help (Quick Start and this tutorial) and UI Scale.",
          [this] { return juce::Rectangle<int> (48, 0, getWidth() - 96, 50); },
          {},
          {} },
    };
}

void SorrelQuillonEditor::startTutorial()
{
    // A visible tutorial is not restarted, so the delayed first-run start and the menu cannot
    // collide.
    if (tutorial.isVisible())
        return;

    // Saved so tutorialFinished can undo steps that show or hide the list.
    listShownBeforeTutorial = listShown;
    tutorial.setBounds (getLocalBounds());
    tutorial.start();
}

void SorrelQuillonEditor::tutorialFinished()
{
    // The demo bands end before the list returns to its state from before the tutorial.
    demo.end();

    if (listShown != listShownBeforeTutorial)
        setListShown (listShownBeforeTutorial);

    // Failing to write it only means the tour is offered again next time.
    FirstRunMarker::write();

    if (isShowing())
        grabKeyboardFocus();
}

void SorrelQuillonEditor::setListShown (bool shown)
{
    // Sets the LIST button silently and then runs the click handler, so showing the list also
    // leaves overlay mode.
    controls.getListButton().setToggleState (shown, juce::dontSendNotification);
    listClicked();
}
