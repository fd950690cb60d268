#pragma once

#include <functional>

#include "editor/model/BandController.h"

/** The tutorial's demonstration bands: a bell a user can see, then a low cut and a high shelf.
    They are only drawn (the display engine previews them), never written to the parameters, and
    ending the demonstration brings every band back from the parameters. */
class TutorialDemo
{
public:
    explicit TutorialDemo (BandController& b) : bands (b) {}

    void showBell();
    void showCuts();
    /** Ends the demonstration, if one is shown. */
    void end();
    bool isShown() const noexcept { return bands.isPreviewing(); }

    /** The bands drawn changed: the graph and the shown band view draw them again. */
    std::function<void()> onBandsChanged;
    /** The demonstration ended: the display engine holds the parameters' bands again. */
    std::function<void()> onEnded;

private:
    void changed();

    BandController& bands;
};
