// Where the processor meets its editor: the only place that knows both, so the processor's code
// never includes the editor's.
#include "editor/SorrelQuillonEditor.h"
#include "processor/SorrelQuillonProcessor.h"

juce::AudioProcessorEditor* SorrelQuillonProcessor::createEditor()
{
    return new SorrelQuillonEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SorrelQuillonProcessor();
}
