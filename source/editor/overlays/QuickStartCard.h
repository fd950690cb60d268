#pragma once

#include "editor/overlays/OverlayCard.h"
#include "lookandfeel/QuillonLookAndFeel.h"

/** The Quick Start page: what the mouse, the knobs and the keys do, by section; a press anywhere
    closes it. */
class QuickStartCard : public OverlayCard
{
public:
    explicit QuickStartCard (const QuillonLookAndFeel& laf) : lookAndFeel (laf) {}

    void paint (juce::Graphics&) override;

private:
    const QuillonLookAndFeel& lookAndFeel;
};
