#pragma once

#include "dsp/QuillonEngine.h"

/** "WREN MatchedBell": answers the engine's matched-design requests at background priority,
    polling the per-band mailboxes every 5 ms. */
class QuillonEngine::MatchedDesignThread : public juce::Thread
{
public:
    explicit MatchedDesignThread (QuillonEngine& owner);
    ~MatchedDesignThread() override;

    void run() override;

private:
    /** Answers every band whose newest request has no result yet; true if it designed anything. */
    bool scan();

    QuillonEngine& engine;
    MatchedBellDesigner designer;
};
