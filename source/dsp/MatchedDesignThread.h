#pragma once

#include "dsp/QuillonEngine.h"

/** "WREN MatchedBell": answers the engine's matched-design requests at background priority.
    An audio engine's worker polls the per-band mailboxes every 5 ms (the audio thread must not
    signal it); a display engine's worker sleeps until its engine wakes it with `notify()`. */
class QuillonEngine::MatchedDesignThread : public juce::Thread
{
public:
    MatchedDesignThread (QuillonEngine& owner, bool wokenByRequests);
    ~MatchedDesignThread() override;

    void run() override;

private:
    /** Answers every band whose newest request has no result yet; true if it designed anything. */
    bool scan();

    QuillonEngine& engine;
    const bool wokenByRequests;
    MatchedBellDesigner designer;
};
