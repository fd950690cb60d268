#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

#include "editor/EditorLayout.h"
#include "editor/bands/BandListView.h"
#include "editor/bands/BandStripView.h"
#include "editor/bands/ViewStyleSwitch.h"
#include "editor/display/DisplayDriver.h"
#include "editor/display/QueuedInputPump.h"
#include "editor/graph/GraphView.h"
#include "editor/header/HeaderBar.h"
#include "editor/model/BandController.h"
#include "editor/overlays/AboutCard.h"
#include "editor/overlays/OverlayCard.h"
#include "editor/overlays/QuickStartCard.h"
#include "editor/overlays/SavePresetCard.h"
#include "editor/overlays/TutorialDemo.h"
#include "editor/overlays/TutorialOverlay.h"
#include "editor/panels/ControlPanel.h"
#include "editor/panels/RackBackground.h"
#include "lookandfeel/QuillonLookAndFeel.h"

class SorrelQuillonProcessor;
class PresetManager;

/** The plug-in's window: the composition of its panels over a 1280 x 720 design scaled by
    transform. It owns the band controller (the bands' one writer on the message thread), the
    look and feel, the presets, and its children: the graph, the control panel, the header, the
    band list and strip, the tutorial and the cards; it lays them out, follows the interface
    scale, and hands its display driver's tick to the panels. */
class SorrelQuillonEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int designWidth = 1280, designHeight = 720;

    explicit SorrelQuillonEditor (SorrelQuillonProcessor&);
    ~SorrelQuillonEditor() override;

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
    void driveDisplayFrame() { displayDriver.frame(); }

    /** Host change gestures begun by the editor; all are ended when the editor leaves its window. */
    GestureList& getGestures() noexcept { return bands.getGestures(); }
    /** The bands' one writer. */
    BandController& getBands() noexcept { return bands; }

    /** The live graph and its mouse. */
    GraphView& getGraph() noexcept { return graph; }

    /** The knobs, MIX, A/B and the panel's buttons. */
    ControlPanel& getControls() noexcept { return controls; }
    bool isListShown() const noexcept { return listShown; }
    BandListView& getBandList() noexcept { return bandList; }
    BandStripView& getBandStrip() noexcept { return bandStrip; }
    ViewStyleSwitch& getViewStyleSwitch() noexcept { return viewStyleSwitch; }
    void updateStripVisibility();

    const EditorLayout& getLayout() const noexcept { return layout; }
    bool isOverlayMode() const noexcept { return overlayMode; }
    bool hasOpenGLContext() const noexcept { return displayDriver.hasOpenGLContext(); }
    PresetManager& getPresetManager() noexcept { return *presets; }

    // Presets and A/B.
    void showSavePresetDialog();
    /** Saves under the typed name when `save` (a blank name keeps the overlay open), then closes. */
    void dismissSavePresetOverlay (bool save);
    bool isSaveOverlayOpen() const noexcept { return saveCard.isOpen(); }
    juce::Rectangle<float> getSaveCardBounds() const noexcept { return saveCard.getCardBounds(); }
    juce::TextEditor& getPresetNameEditor() noexcept { return saveCard.getNameEditor(); }
    juce::Button& getSavePresetButton() noexcept { return saveCard.getSaveButton(); }
    juce::Button& getCancelPresetButton() noexcept { return saveCard.getCancelButton(); }
    HeaderBar& getHeader() noexcept { return header; }
    /** Stores the current sound in its slot and recalls `slot`; the editor follows what it recalls. */
    void switchAbSlot (int slot);
    void copyAbSlot();

    // Tutorial, hover help and the cards.
    void startTutorial();
    TutorialOverlay& getTutorial() noexcept { return tutorial; }
    /** No tutorial starts by itself from this editor (off-screen pictures). */
    void suppressFirstRunTutorial() noexcept { firstRunTutorialSuppressed = true; }
    bool isTutorialDemoActive() const noexcept { return demo.isShown(); }
    void setHelpMode (bool on, bool persist);
    bool isHelpModeOn() const noexcept { return helpTooltips != nullptr; }
    juce::TooltipWindow* getHelpTooltipWindow() const noexcept { return helpTooltips.get(); }
    void showQuickStart();
    bool isQuickStartShown() const noexcept { return quickStartCard.isVisible(); }
    bool isAboutShown() const noexcept { return aboutCard.isVisible(); }
    void showAbout();

private:
    /** The shared tick: the knobs and readouts follow the parameters, the display engine takes
        the host's changes, the standalone follows its display's size. */
    void tick();
    void syncDisplayEngine();
    /** The display engine takes what the parameters now say; the graph repaints when that
        changed anything. Every edit path ends here, and so does the tick for the host's. */
    void showParameterChanges();
    void showHeaderMenu();
    void showScaleMenu();
    /** Every cached layer (graph, header, rack) is drawn again at the next paint. */
    void markLayersStale();
    /** After a scale change the standalone's window is moved, if need be, to lie wholly on its display. */
    void keepWindowOnDisplay();
    void refuseResize();

    // Band views and the panel's modes.
    void resetAllBands();
    void listClicked();
    void overlayClicked();
    void setUpBandViews();
    void viewStyleChosen (bool strip);
    /** Shows or hides the band list as the LIST button would. */
    void setListShown (bool shown);

    // Presets, A/B, tutorial and help set-up.
    void setUpHeader();
    /** After a preset load from the menu or the arrows. */
    void presetLoaded();
    void setUpSaveOverlay();
    void setUpControls();
    void applyInterfaceState();
    void setUpCards();
    /** Open menus close, so nothing stays above a card. */
    void closeMenus();
    /** Opens a card over the editor. */
    void openCard (OverlayCard&);
    void setUpTutorial();
    std::vector<TutorialOverlay::Step> tutorialSteps();
    void tutorialFinished();

    void setUpGraph();
    /** Ends every open gesture and forgets the graph's drag, carry and hover. */
    void cancelInteraction();
    void updateBandwidthShading();

    SorrelQuillonProcessor& processor;
    BandController bands { processor };
    QuillonLookAndFeel lookAndFeel;
    std::unique_ptr<PresetManager> presets;

    // Children, in stacking order.
    GraphView graph { processor, bands, lookAndFeel };
    ControlPanel controls { processor, bands, lookAndFeel };
    HeaderBar header { lookAndFeel };
    BandListView bandList;
    BandStripView bandStrip;
    ViewStyleSwitch viewStyleSwitch;
    TutorialOverlay tutorial;
    TutorialDemo demo { bands };
    SavePresetCard saveCard { lookAndFeel }; // above everything while shown, as are the two cards
    AboutCard aboutCard { lookAndFeel };
    QuickStartCard quickStartCard { lookAndFeel };
    bool stripStyle = true; // the console strip is the band view, not the list
    QueuedInputPump queuedInputPump;

    EditorLayout layout;
    bool overlayMode = false;
    bool listShown = false;
    float currentScale = 1.0f;
    float hostScale = 1.0f;
    bool sKeyLatch = false;

    int tickCount = 0;
    juce::uint32 lastRefusedResizeMs = 0;
    bool listShownBeforeTutorial = false, firstRunTutorialSuppressed = false;
    std::unique_ptr<juce::TooltipWindow> helpTooltips;

    RackBackground rack { lookAndFeel };

    DisplayDriver displayDriver { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SorrelQuillonEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SorrelQuillonEditor)
};
