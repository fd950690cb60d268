#pragma once

/** The editor's costs: the whole editor, one graph frame, one drag step, one band's response,
    an idle editor in a window. */
void registerEditorBenchmarks();
