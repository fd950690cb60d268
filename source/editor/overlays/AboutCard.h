#pragma once

#include "editor/overlays/OverlayCard.h"
#include "lookandfeel/QuillonLookAndFeel.h"

/** The About card: the product's name and version over a veil; a press anywhere closes it. */
class AboutCard : public OverlayCard
{
public:
    explicit AboutCard (const QuillonLookAndFeel& laf) : lookAndFeel (laf) {}

    void paint (juce::Graphics&) override;

private:
    const QuillonLookAndFeel& lookAndFeel;
};
