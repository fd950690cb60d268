#pragma once

/** The editor's painting costs: the whole editor, one graph frame, one band's response. */
void registerEditorBenchmarks();
