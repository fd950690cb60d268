#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** The host change gestures the editor has begun and not yet ended. Whatever happens to the
    editor (a drag interrupted by leaving the window, the editor closing), every gesture that
    was begun is ended, newest first. */
class GestureList
{
public:
    ~GestureList() { endAll(); }

    /** Begins a gesture on `parameter` unless one is already open on it. */
    void begin (juce::AudioProcessorParameter& parameter);

    /** Ends the gesture on `parameter`, if one is open. */
    void end (juce::AudioProcessorParameter& parameter);

    void endAll();

    bool isOpen (const juce::AudioProcessorParameter& parameter) const;
    bool isEmpty() const noexcept { return open.empty(); }

private:
    std::vector<juce::AudioProcessorParameter*> open;
};
