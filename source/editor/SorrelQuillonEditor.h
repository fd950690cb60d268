#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <map>
#include <memory>

#include "editor/EditorLayout.h"
#include "editor/bands/BandListView.h"
#include "editor/bands/BandStripView.h"
#include "editor/bands/ViewStyleSwitch.h"
#include "editor/display/FramePacer.h"
#include "editor/display/QueuedInputPump.h"
#include "editor/graph/GraphMapping.h"
#include "editor/graph/HighlightLevels.h"
#include "editor/graph/MarkerDots.h"
#include "editor/graph/RadialFilterMenu.h"
#include "editor/graph/ResponseCache.h"
#include "editor/header/AbSwitch.h"
#include "editor/header/PresetBar.h"
#include "editor/model/BandController.h"
#include "editor/overlays/AboutCard.h"
#include "editor/overlays/OverlayCard.h"
#include "editor/overlays/QuickStartCard.h"
#include "editor/overlays/SavePresetCard.h"
#include "editor/overlays/TutorialOverlay.h"
#include "editor/panels/LuskBandPanel.h"
#include "lookandfeel/QuillonLookAndFeel.h"

class SorrelQuillonProcessor;
class PresetManager;

/** The plug-in's window: the rack background and header, the live EQ graph (summed response,
    per-band fills, markers, spectrum) and the interface scale, over a 1280 x 720 design scaled
    by transform. Runs a 30 Hz tick that keeps the display engine in step with the parameters
    and paces its graph repaints from the display's vertical blank.

    Construction, the tick, the window life cycle, layout, scale and menus are in
    SorrelQuillonEditor.cpp; the control panel in SorrelQuillonEditorControls.cpp; the mouse and
    keys on the graph in SorrelQuillonEditorMouse.cpp; painting in SorrelQuillonEditorPaint.cpp
    (rack, header, cards), SorrelQuillonEditorGraph.cpp (graph layers) and
    SorrelQuillonEditorMarkers.cpp (markers, readout, carry visuals); display driving in
    SorrelQuillonEditorDisplay.cpp; presets, the save overlay and A/B in
    SorrelQuillonEditorPresets.cpp; the tutorial, hover help and Quick Start in
    SorrelQuillonEditorHelp.cpp. */
class SorrelQuillonEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1280, designHeight = 720;

    explicit SorrelQuillonEditor (SorrelQuillonProcessor&);
    ~SorrelQuillonEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    /** The S key went down or up: isolate toggles once per press, however long it is held. */
    void handleIsolateKey (bool down);
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void applyGuiScale (float scale, bool store);
    /** The host's display scale (what a VST3 or LV2 host reports for a dense display). The
        user's choice from the scale menus applies on top of it, so neither replaces the other. */
    void setScaleFactor (float hostDisplayScale) override;
    float maxScaleForCurrentDisplay() const;
    float getCurrentScale() const noexcept { return currentScale; }

    /** One frame step: analysis, highlight easing, the graph repaint decision. */
    void driveDisplayFrame();
    void schedulePostAttachRepaints (int generation);

    /** The band the knobs and the readout show. */
    int getShownBand() const noexcept;
    void updateVisualBandReadout();

    /** The plot rectangle the graph was last painted into (provisional before the first paint). */
    juce::Rectangle<float> getPlotBounds() const noexcept { return mapping.plot; }
    float freqToX (double hz) const noexcept { return mapping.freqToX (hz); }
    static juce::String roundedFreqString (double hz) { return GraphMapping::roundedFreqString (hz); }

    /** Host change gestures begun by the editor; all are ended when the editor leaves its window. */
    GestureList& getGestures() noexcept { return bands.getGestures(); }
    /** The bands' one writer. */
    BandController& getBands() noexcept { return bands; }

    // Graph interaction.
    /** The band a carried band would land on with the pointer at x. */
    int findDragDestinationBand (float mouseX) const;
    /** Carries a band's whole setting to the first free band from `to` onwards (in the direction
        from -> to); returns where it ended, or `from` when nothing moved. */
    int moveBandSettings (int from, int to);
    void carryDragVisuals (int from, int to);
    void showFilterTypeMenu (int band);
    /** The band under a point of the plot (nearest within 14 pixels), or -1. */
    int bandAt (juce::Point<float>) const;
    /** A band no setting lives on: flat Bell in the display engine, and not an anchor. */
    bool isFreeBand (int band) const;
    bool isAnchorBand (int band) const;
    /** A band whose setting a drag has just carried off: left out of the drawn sum. */
    bool isCarriedAway (int band) const noexcept { return dragBand >= 0 && band != dragBand && carryMarks[static_cast<size_t> (band)]; }
    int getDragBand() const noexcept { return dragBand; }
    int getHoverBand() const noexcept { return hoverBand; }
    RadialFilterMenu* getFilterTypeMenu() const noexcept { return filterMenu.get(); }
    const std::array<int, 6>& getAnchorBands() const noexcept { return anchors; }

    // Control panel.
    enum BandKnob
    {
        selectKnob,
        gainKnob,
        slopeKnob,
        qKnob
    };
    juce::Slider& getBandKnob (BandKnob k) noexcept { return bandKnobs[static_cast<size_t> (k)]; }
    juce::Label& getBandKnobValue (BandKnob k) noexcept { return knobValues[static_cast<size_t> (k)]; }
    juce::Slider& getMixKnob() noexcept { return mixKnob; }
    juce::Label& getMixValue() noexcept { return mixValue; }
    juce::Button& getIsoButton() noexcept { return isoButton; }
    juce::Button& getActiveSwitch() noexcept { return activeSwitch; }
    juce::Button& getResetButton() noexcept { return resetButton; }
    juce::Button& getListButton() noexcept { return listButton; }
    juce::Button& getOverlayButton() noexcept { return overlayButton; }
    juce::Button& getScaleButton() noexcept { return scaleButton; }
    bool isListShown() const noexcept { return listShown; }
    BandListView& getBandList() noexcept { return bandList; }
    BandStripView& getBandStrip() noexcept { return bandStrip; }
    ViewStyleSwitch& getViewStyleSwitch() noexcept { return viewStyleSwitch; }
    bool isIsolating() const noexcept { return isolateLatch; }
    void syncKnobsToSelectedBand();
    void updateStripVisibility();
    /** Refreshes the knobs' value texts when anything they show changed. */
    void updateValueReadouts();

    const EditorLayout& getLayout() const noexcept { return layout; }
    bool isOverlayMode() const noexcept { return overlayMode; }
    bool hasOpenGLContext() const noexcept { return openGL != nullptr; }
    /** A drag on the graph, in the band list or in the band strip is shaping or carrying a band. */
    bool isInteracting() const noexcept { return dragBand >= 0 || bandList.isDragging() || bandStrip.isDragging(); }
    /** The drawn curve is still easing towards the bands' response. */
    bool isCurveAnimating() const noexcept { return curveAnimating; }
    /** The next frame draws the curve at the bands' response instead of easing the rest of the way. */
    void snapCurve()
    {
        curveSnap = true;
        repaint();
    }
    PresetManager& getPresetManager() noexcept { return *presets; }

    // Presets and A/B (SorrelQuillonEditorPresets.cpp).
    void showPresetMenu();
    /** The preset menu: a section per category, the current preset ticked, "Save Preset..." last. */
    juce::PopupMenu buildPresetMenu();
    void showSavePresetDialog();
    /** Saves under the typed name when `save` (a blank name keeps the overlay open), then closes. */
    void dismissSavePresetOverlay (bool save);
    bool isSaveOverlayOpen() const noexcept { return saveCard.isOpen(); }
    juce::Rectangle<float> getSaveCardBounds() const noexcept { return saveCard.getCardBounds(); }
    juce::TextEditor& getPresetNameEditor() noexcept { return saveCard.getNameEditor(); }
    juce::Button& getSavePresetButton() noexcept { return saveCard.getSaveButton(); }
    juce::Button& getCancelPresetButton() noexcept { return saveCard.getCancelButton(); }
    PresetBar& getPresetBar() noexcept { return presetBar; }
    AbSwitch& getAbSwitch() noexcept { return abSwitch; }
    /** Stores the current sound in its slot and recalls `slot`; the editor follows what it recalls. */
    void switchAbSlot (int slot);
    void copyAbSlot();

    // Tutorial, hover help and Quick Start (SorrelQuillonEditorHelp.cpp).
    void startTutorial();
    TutorialOverlay& getTutorial() noexcept { return tutorial; }
    /** No tutorial starts by itself from this editor (off-screen pictures). */
    void suppressFirstRunTutorial() noexcept { firstRunTutorialSuppressed = true; }
    void tutorialDemoBell();
    void tutorialDemoCuts();
    /** Ends the demonstration: the display engine takes every band from the parameters again. */
    void tutorialDemoReset();
    bool isTutorialDemoActive() const noexcept { return bands.isPreviewing(); }
    void setHelpMode (bool on, bool persist);
    bool isHelpModeOn() const noexcept { return helpTooltips != nullptr; }
    juce::TooltipWindow* getHelpTooltipWindow() const noexcept { return helpTooltips.get(); }
    juce::Button& getHelpButton() noexcept { return helpButton; }
    void showQuickStart();
    bool isQuickStartShown() const noexcept { return quickStartCard.isVisible(); }
    bool isAboutShown() const noexcept { return aboutCard.isVisible(); }
    void showAbout();

private:
    class RepaintWatchdog;

    void timerCallback() override;
    void syncDisplayEngine();
    /** The display engine takes what the parameters now say; the graph repaints when that
        changed anything. Every edit path ends here, and so does the tick for the host's. */
    void showParameterChanges();
    void showHeaderMenu();
    void showScaleMenu();
    void markGraphCachesStale();
    /** After a scale change the standalone's window is moved, if need be, to lie wholly on its display. */
    void keepWindowOnDisplay();
    void refuseResize();
    void setUpOpenGL();
    /** Falls back to software painting when the OpenGL context has not come up in time, or
        came up on a software rasteriser. */
    void checkOpenGLStarted();
    /** Once the context runs: asks its driver what renders, and switches vertical sync off. */
    void configureOpenGLOnce();
    void fallBackToSoftware();

    // Painting (SorrelQuillonEditorPaint.cpp).
    void paintBackground (juce::Graphics&);
    void paintHeader (juce::Graphics&, juce::Rectangle<int> header);
    void drawHeaderStrip (juce::Graphics&, juce::Rectangle<int> header, float physicalScale) const;
    void paintEQGraph (juce::Graphics&, juce::Rectangle<int> area);
    void paintGraphBackground (juce::Graphics&, juce::Rectangle<int> area);
    void paintSpectrum (juce::Graphics&);
    void buildSpectrumPaths();
    void paintCurveLayer (juce::Graphics&);

    /** The curve layer's paths, and the rectangle they cover. */
    struct CurvePaths
    {
        struct BandFill
        {
            int band;
            juce::Path path;
        };

        juce::Path line, sumFill;
        std::vector<BandFill> bandFills;
        juce::Rectangle<int> bounds;
        bool interacting = false;
    };

    CurvePaths buildCurvePaths (bool interacting) const;
    void drawCurve (juce::Graphics&, const CurvePaths&) const;
    void paintMarkers (juce::Graphics&);
    void paintDbScale (juce::Graphics&);
    void paintReadout (juce::Graphics&);
    void paintControlPanel (juce::Graphics&);
    void paintBandwidthShading (juce::Graphics&);
    void paintCarryVisuals (juce::Graphics&);
    /** Whether a carry (in progress, or fading after its drop) is drawn; advances the fade. */
    bool carryVisualsShowing (double nowMs);
    juce::Colour anchorShade (int anchor) const;

    // Control panel (SorrelQuillonEditorControls.cpp).
    void setUpBandKnobs();
    void setUpButtons();
    void setUpMixKnob();
    void setUpListButton();
    void configureEditKnobs();
    void writeShownBand (BandKnob, float value);
    void beginKnobGesture (BandKnob);
    void endKnobGesture();
    void selectKnobChanged();
    void resetAllBands();
    void listClicked();
    void overlayClicked();
    void toggleIsolate();
    void setUpBandViews();
    void viewStyleChosen (bool strip);
    void repaintGraph();
    /** Shows or hides the band list as the LIST button would. */
    void setListShown (bool shown);

    // Presets, A/B, tutorial and help set-up.
    void setUpPresetBar();
    /** After a preset load from the menu or the arrows. */
    void presetLoaded();
    void setUpSaveOverlay();
    void setUpAbSwitch();
    void applyInterfaceState();
    void setUpHelpButton();
    void setUpCards();
    /** Open menus close, so nothing stays above a card. */
    void closeMenus();
    /** Opens a card over the editor. */
    void openCard (OverlayCard&);
    void setUpTutorial();
    std::vector<TutorialOverlay::Step> tutorialSteps();
    void tutorialFinished();
    /** The graph and the shown band view draw the bands as the display engine now holds them. */
    void redrawDemoBands();

    // Graph interaction (SorrelQuillonEditorMouse.cpp).
    void startDrag (int band, float mouseY);
    void shapeGain (const juce::MouseEvent&);
    void shapeQ (const juce::MouseEvent&, float dy);
    bool tryInstantCut (float dy);
    void carryTo (int destination, float mouseY);
    void finishDrag();
    /** Ends every open gesture and forgets the graph's drag, carry and hover. */
    void cancelGraphDrag();
    void clearNearZeroGains();
    const juce::Image& glowSprite (juce::Colour colour, float intensity, float scale);
    bool isBandShaped (int band) const;
    float curveYAt (float x) const;

    SorrelQuillonProcessor& processor;
    BandController bands { processor };
    QuillonLookAndFeel lookAndFeel;
    std::unique_ptr<PresetManager> presets;

    // Children, in stacking order.
    std::array<juce::Slider, EditorLayout::numBandKnobs> bandKnobs;
    std::array<juce::Label, EditorLayout::numBandKnobs> knobTitles, knobValues;
    juce::ToggleButton activeSwitch;
    juce::TextButton isoButton { "ISO" }, resetButton { "RESET" };
    juce::TextButton helpButton { "?" };
    AbSwitch abSwitch;
    juce::TextButton scaleButton { juce::String::fromUTF8 ("\xe2\xa4\xa2") };
    juce::TextButton overlayButton;
    LuskBandPanel bandPanel;
    juce::Slider mixKnob;
    juce::Label mixTitle, mixValue;
    PresetBar presetBar;
    juce::TextButton listButton { juce::String::fromUTF8 ("\xe2\x89\xa1") };
    BandListView bandList;
    BandStripView bandStrip;
    ViewStyleSwitch viewStyleSwitch;
    TutorialOverlay tutorial;
    SavePresetCard saveCard { lookAndFeel }; // above everything while shown, as are the two cards
    AboutCard aboutCard { lookAndFeel };
    QuickStartCard quickStartCard { lookAndFeel };
    std::unique_ptr<RadialFilterMenu> filterMenu;
    bool stripStyle = true; // the console strip is the band view, not the list
    QueuedInputPump queuedInputPump;

    std::unique_ptr<juce::SliderParameterAttachment> selectAttachment, mixAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> activeAttachment;
    int lastSelectValue = 0;
    bool qKnobDragging = false;
    bool selectTurnedByHand = false;                   // between SELECT's drag start and end (a drag or a wheel step)
    juce::RangedAudioParameter* knobGesture = nullptr; // the band parameter GAIN, SLOPE or Q is turning
    int knobGestureGeneration = 0;

    /** What the value texts showed last: shown band, GAIN, slope, Q, MIX. */
    struct Readout
    {
        int band = -1;
        float gain = 0.0f, slope = 0.0f, q = 0.0f, mix = 0.0f;
        bool operator== (const Readout& o) const { return band == o.band && gain == o.gain && slope == o.slope && q == o.q && mix == o.mix; }
    } shownReadout;

    EditorLayout layout;
    GraphMapping mapping;
    bool overlayMode = false;
    bool listShown = false;
    float currentScale = 1.0f;
    float hostScale = 1.0f;
    int hoverBand = -1, dragBand = -1;

    // Drag state (graph interaction).
    int originBand = -1;
    bool qDrag = false;
    float dragStartY = 0.0f, startGain = 0.0f, startQ = 0.0f, dragGain = 0.0f, startCurveY = 0.0f;
    float gainScale = 1.0f; // how much of a band's gain shows at its own centre
    int carryGeneration = 0, responseGenerationAtCarry = -1, responseGenerationAtGainWrite = -1;
    std::array<bool, QuillonEngine::numBands> carryMarks {};
    bool isolateLatch = false, sKeyLatch = false;
    std::array<int, 6> anchors {};

    // Carry visuals after a drop.
    float carryWavePhase = 0.0f, carryFade = 0.0f;
    double carryFadeStartMs = 0.0;
    int carryFadeOrigin = -1, carryFadeDestination = -1;
    int tickCount = 0;
    juce::uint32 lastRefusedResizeMs = 0;
    int attachGeneration = 0;
    double displayEngineRate = 0.0;
    std::vector<int> presetMenuEntries; // list index of each preset menu item, by item ID - 1
    bool listShownBeforeTutorial = false, firstRunTutorialSuppressed = false;
    std::unique_ptr<juce::TooltipWindow> helpTooltips;

    const std::atomic<float>* selectedBandParam = nullptr;

    std::unique_ptr<juce::Drawable> logo;
    juce::Image mark;

    // Graph caches.
    ResponseCache responses;
    std::vector<float> displayCurve;
    double lastCurvePaintMs = -1.0;
    bool curveAnimating = false;
    juce::Image graphBackground, graphInterior, curveImage, headerStrip;
    juce::Rectangle<float> graphInteriorBounds;
    juce::Rectangle<int> graphBackgroundArea, headerStripArea;
    float graphBackgroundScale = 0.0f, headerStripScale = 0.0f;
    bool graphBackgroundValid = false;
    int curveImageGeneration = -1, curveImageShownBand = -1, curveImageDragBand = -1;
    bool curveImageInteracting = false;
    bool curveSnap = false; // set when a band's settings moved: the curve jumps instead of easing
    juce::Colour curveImageColour;
    float curveImageScale = 0.0f;
    juce::Rectangle<int> curveImageArea;
    juce::Path spectrumLine, spectrumFill;
    std::vector<double> spectrumHz;
    float spectrumHzWidth = 0.0f;
    int spectrumPathFrame = -1;
    juce::Rectangle<float> spectrumPathPlot;
    std::array<juce::Image, 3> plates; // left, right, middle
    float platesScale = 0.0f;
    bool platesValid = false;
    std::map<juce::int64, juce::Image> glowSprites;
    MarkerDots dots;
    std::array<float, QuillonEngine::numBands> markerRadius {};

    // Display driving (SorrelQuillonEditorDisplay.cpp).
    FramePacer pacer;
    HighlightLevels highlights;
    bool highlightsMoving = false;
    bool spectrumIdle = true;
    std::unique_ptr<juce::OpenGLContext> openGL;
    static constexpr double openGLStartTimeoutMs = 2000.0;
    double openGLShownSinceMs = -1.0; // when the editor went on a window with a context still to start
    bool openGLConfigured = false;
    /** Set on the context's thread once its renderer is known: a CPU rasteriser or not. */
    enum class GlRenderer
    {
        unknown,
        hardware,
        cpu
    };
    std::shared_ptr<std::atomic<GlRenderer>> openGLRenderer = std::make_shared<std::atomic<GlRenderer>> (GlRenderer::unknown);
    std::unique_ptr<juce::VBlankAttachment> vblank;
    int vblankCount = 0;
    std::unique_ptr<RepaintWatchdog> watchdog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SorrelQuillonEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorrelQuillonEditor)
};
