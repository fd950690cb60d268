#pragma once

#include "editor/SorrelQuillonEditor.h"

/** Keeps frames coming at about 30 Hz when the platform delivers no vertical blanks: a tick
    that finds no vertical blank since the last one drives the frame itself. */
class SorrelQuillonEditor::RepaintWatchdog : public juce::Timer
{
public:
    static constexpr int intervalMs = 33;

    explicit RepaintWatchdog (SorrelQuillonEditor& e) : editor (e) { startTimer (intervalMs); }
    ~RepaintWatchdog() override { stopTimer(); }

    void timerCallback() override
    {
        if (editor.vblankCount == lastSeen && editor.isShowing())
            editor.driveDisplayFrame();

        lastSeen = editor.vblankCount;
    }

private:
    SorrelQuillonEditor& editor;
    int lastSeen = -1;
};
