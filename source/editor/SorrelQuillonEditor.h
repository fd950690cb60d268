#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <map>
#include <memory>

#include "editor/EditorLayout.h"
#include "editor/FramePacer.h"
#include "editor/GestureList.h"
#include "editor/GraphMapping.h"
#include "editor/HighlightLevels.h"
#include "editor/ResponseCache.h"
#include "lookandfeel/QuillonLookAndFeel.h"

class SorrelQuillonProcessor;
class PresetManager;

/** The plug-in's window: the rack background and header, the live EQ graph (summed response,
    per-band fills, markers, spectrum) and the interface scale, over a 1280 x 720 design scaled
    by transform. Runs a 30 Hz tick that keeps the display engine in step with the parameters
    and paces its graph repaints from the display's vertical blank.

    Construction, the tick, the window life cycle, layout, scale and menus are in
    SorrelQuillonEditor.cpp; painting in SorrelQuillonEditorPaint.cpp; display driving in
    SorrelQuillonEditorDisplay.cpp. */
class SorrelQuillonEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int designWidth = 1280, designHeight = 720;

    explicit SorrelQuillonEditor (SorrelQuillonProcessor&);
    ~SorrelQuillonEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    void applyGuiScale (float scale, bool store);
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
    GestureList& getGestures() noexcept { return gestures; }

    const EditorLayout& getLayout() const noexcept { return layout; }
    bool isOverlayMode() const noexcept { return overlayMode; }
    bool hasOpenGLContext() const noexcept { return openGL != nullptr; }
    /** A drag on the graph is shaping or carrying a band. */
    bool isInteracting() const noexcept { return dragBand >= 0; }
    /** The drawn curve is still easing towards the bands' response. */
    bool isCurveAnimating() const noexcept { return curveAnimating; }
    PresetManager& getPresetManager() noexcept { return *presets; }

    void paintOverlayCard (juce::Graphics&, juce::Rectangle<float> card) const;
    void paintOverlaySeparator (juce::Graphics&, float centreX, float y, float halfWidth) const;

private:
    class RepaintWatchdog;

    void timerCallback() override;
    void syncDisplayEngine();
    void showHeaderMenu();
    void showScaleMenu();
    void markGraphCachesStale();
    void setUpOpenGL();
    void configureVsyncOnce();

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
    void paintAboutCard (juce::Graphics&);
    const juce::Image& glowSprite (juce::Colour colour, float intensity, float scale);
    bool isBandShaped (int band) const;
    float curveYAt (float x) const;

    SorrelQuillonProcessor& processor;
    QuillonLookAndFeel lookAndFeel;
    std::unique_ptr<PresetManager> presets;

    juce::TextButton scaleButton { juce::String::fromUTF8 ("\xe2\xa4\xa2") };

    EditorLayout layout;
    GraphMapping mapping;
    bool overlayMode = false;
    bool listShown = false;
    float currentScale = 1.0f;
    int hoverBand = -1, dragBand = -1;
    int tickCount = 0;
    int attachGeneration = 0;
    double displayEngineRate = 0.0;
    bool showAbout = false;
    GestureList gestures;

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
    std::array<float, QuillonEngine::numBands> markerRadius {};

    // Display driving (SorrelQuillonEditorDisplay.cpp).
    FramePacer pacer;
    HighlightLevels highlights;
    bool highlightsMoving = false;
    bool spectrumIdle = true;
    std::unique_ptr<juce::OpenGLContext> openGL;
    bool vsyncConfigured = false;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    int vblankCount = 0;
    std::unique_ptr<RepaintWatchdog> watchdog;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SorrelQuillonEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorrelQuillonEditor)
};
