/*
 * Draws the plug-in's editor off screen into a PNG file for a command-line tool. run parses the
 * arguments into Options and then calls snapshot. snapshot checks the file paths, sets up the
 * processor through SessionSetup, and prepares it at the audio file's sample rate. It then feeds
 * it up to 20 seconds of audio and waits for its matched designs. draw builds an editor, puts it
 * into the requested views, and pumps the message loop frame by frame until the curve settles
 * before capturing it. Each error is thrown as a Failure whose code becomes the exit code, with 0
 * on success and a JSON line describing the written PNG.
 */
#include "render/Snapshot.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#include "editor/SorrelQuillonEditor.h"
#include "editor/display/DisplayEnvironment.h"
#include "processor/SorrelQuillonProcessor.h"
#include "processor/StateProperties.h"
#include "render/FileTarget.h"
#include "render/InputAudio.h"
#include "render/OutputFile.h"
#include "render/RenderOptions.h"
#include "render/SessionSetup.h"

namespace Snapshot
{
namespace
{
using Failure = SessionSetup::Failure;
// The exit code for a picture written, as the help text promises.
constexpr int success = 0;

// Used when no --audio is given or the file cannot be opened.
constexpr double defaultSampleRate = 48000.0;
// The block size both for prepareToPlay and for each block fed from the audio file.
constexpr int blockSize = 512;
constexpr double maxAudioSeconds = 20.0; // the spectrum shows the last fraction of a second anyway
// The time limit, in milliseconds, handed to settleMatchedDesigns.
constexpr int matchedDesignTimeoutMs = 10000;
// At most 200 frames of about 16 ms each are drawn, which is roughly 3.2 seconds before the loop
// gives up waiting for the curve.
constexpr int maxSettleFrames = 200;
constexpr int frameMs = 16;
constexpr int minFrames = 6; // past the editor's first ticks (every 33 ms)
constexpr float minScale = 0.5f, maxScale = 4.0f;
constexpr int minSize = 64, maxSize = 8192;

// Everything parse reads from the command line, with defaults for the options that were not given.
struct Options
{
    juce::File output, stateFile, audio;
    juce::String preset;
    std::vector<RenderOptions::ParameterSetting> settings;
    float scale = 1.0f;
    bool overlay = false;
    // The value -1 means no menu is open.
    int menuBand = -1; // the band whose type menu is open, as a right click leaves it
    enum class BandView
    {
        none,
        list,
        strip
    } bandView = BandView::none;
    int width = SorrelQuillonEditor::designWidth, height = SorrelQuillonEditor::designHeight;
    // The value -1 means the tutorial is closed; 0..8 is the step shown.
    int tutorialStep = -1;
    bool helpMode = false, quickStart = false, saveOverlay = false;
    bool showHelp = false;
};

juce::String usage()
{
    return "usage: lusk-eq-snapshot [options] OUT.png\n"
           "  Draws the LUSK EQ Rovedi editor off screen (software rendering) into a PNG.\n"
           "options:\n"
           "  --preset NAME|FILE   apply a preset by name (factory or user, any case), or a .wrenpreset file\n"
           "  --state FILE         restore a saved plug-in state first\n"
           "  --set ID=VALUE       set a parameter in its own units (repeatable), after --state and --preset\n"
           "  --scale S            pixels per design pixel, 0.5..4 (default 1)\n"
           "  --overlay            the overlay layout\n"
           "  --menu BAND          the filter-type menu open on band 0..120, as a right click opens it\n"
           "  --list, --strip      the band list or the console strip shown in place of the knobs\n"
           "  --tutorial-step N    the tutorial open at step 0..8, with its demonstration bands\n"
           "  --help-mode          hover help on, with the GAIN knob's tip showing\n"
           "  --quick-start        the Quick Start page\n"
           "  --save-overlay       the save-preset card open\n"
           "  --audio FILE         run a WAV, AIFF or FLAC file through the processor first, so the\n"
           "                       spectrum shows (its first 20 seconds)\n"
           "  --size WxH           the editor's size in design pixels (default 1280x720)\n"
           "  --help               show this text\n"
           "exit codes: 0 the picture was written; 1 a file could not be read or written; 2 the\n"
           "  command line is wrong. Prints {\"file\", \"width\", \"height\"} of the PNG on success.\n";
}

// Only digits and dots are accepted, so "1.5" passes while "-1", "+2" and "1e2" fail; the isfinite
// test rejects anything that does not convert to a finite value.
bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    value = trimmed.getDoubleValue();
    return trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789.") && std::isfinite (value);
}

// The processor is needed only so that --set can check ids and values against its parameters.
// Every mistake is thrown as a usage error.
Options parse (const juce::StringArray& args, const juce::AudioProcessor& processor)
{
    Options options;
    juce::StringArray positional;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto fail = [] (const juce::String& message) { return Failure { SessionSetup::usageError, message }; };

    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];
        // This consumes the following argument and advances i past it, so the loop does not read a
        // value as an option; an option at the end of the list fails.
        const auto next = [&]() -> juce::String {
            if (i + 1 >= args.size())
                throw fail (arg + " needs a value");
            return args[++i];
        };

        // --help returns at once, so the remaining arguments, and even a missing OUT.png, are
        // never checked.
        if (arg == "--help" || arg == "-h")
        {
            options.showHelp = true;
            return options;
        }

        if (arg == "--preset")
            options.preset = next();
        else if (arg == "--state")
            options.stateFile = cwd.getChildFile (next());
        else if (arg == "--audio")
            options.audio = cwd.getChildFile (next());
        else if (arg == "--overlay")
            options.overlay = true;
        else if (arg == "--list" || arg == "--strip")
        {
            // Giving both is refused, and so is giving either of them twice.
            if (options.bandView != Options::BandView::none)
                throw fail ("--list and --strip exclude each other");
            options.bandView = arg == "--list" ? Options::BandView::list : Options::BandView::strip;
        }
        else if (arg == "--menu")
        {
            const auto text = next().trim();
            // This requires digits only and at most three characters, so "0120" fails; the number
            // must also not exceed QuillonEngine::numBands - 1.
            if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 3 || text.getIntValue() > QuillonEngine::numBands - 1)
                throw fail ("--menu must be a band number from 0 to 120");
            options.menuBand = text.getIntValue();
        }
        else if (arg == "--tutorial-step")
        {
            const auto text = next().trim();
            // Exactly one digit from 0 to 8 is allowed.
            if (text.length() != 1 || ! text.containsOnly ("012345678"))
                throw fail ("--tutorial-step must be a step number from 0 to 8");
            options.tutorialStep = text.getIntValue();
        }
        else if (arg == "--help-mode")
            options.helpMode = true;
        else if (arg == "--quick-start")
            options.quickStart = true;
        else if (arg == "--save-overlay")
            options.saveOverlay = true;
        else if (arg == "--set")
        {
            // On success parseSetting appends to options.settings; its error text is passed on as
            // a usage error.
            if (const auto result = RenderOptions::parseSetting (next(), processor, options.settings); ! result.ok)
                throw fail (result.error);
        }
        else if (arg == "--scale")
        {
            double scale = 0.0;
            // For example "2" passes, "0.25" fails the range and "-1" fails the digit test.
            if (! parseNumber (next(), scale) || scale < minScale || scale > maxScale)
                throw fail ("--scale must be a number from 0.5 to 4");
            options.scale = static_cast<float> (scale);
        }
        else if (arg == "--size")
        {
            const auto text = next();
            // The text is split at the first lower-case 'x', so "1280x720" gives 1280 and 720;
            // "1280" leaves h empty and "1280X720" leaves a letter in w, and both are rejected.
            const auto w = text.upToFirstOccurrenceOf ("x", false, false), h = text.fromFirstOccurrenceOf ("x", false, false);
            if (! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789") || w.isEmpty() || h.isEmpty()
                || w.getIntValue() < minSize || h.getIntValue() < minSize || w.getIntValue() > maxSize || h.getIntValue() > maxSize)
                throw fail ("--size must be WxH, each from 64 to 8192, e.g. 1280x720");
            options.width = w.getIntValue();
            options.height = h.getIntValue();
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
            throw fail ("unknown option '" + arg + "'");
        else
            positional.add (arg);
    }

    // Exactly one file name is required.
    if (positional.size() != 1)
        throw fail ("expected one OUT.png, got " + juce::String (positional.size()) + " file name(s)");

    options.output = cwd.getChildFile (positional[0]);

    if (! options.output.hasFileExtension ("png"))
        throw fail ("OUT must end in .png: " + options.output.getFullPathName());

    return options;
}

/** Runs (the start of) an audio file through the processor, so its output reaches the analyzer. */
void feedAudio (const juce::File& file, SorrelQuillonProcessor& processor)
{
    auto opened = InputAudio::open (file);

    if (opened.reader == nullptr)
        throw Failure { SessionSetup::readError, "cannot read " + file.getFullPathName() + ": " + opened.error };

    auto& reader = *opened.reader;
    // At most two channels are read.
    const int channels = static_cast<int> (std::min (2u, reader.numChannels));
    // Audio is limited to 20 seconds at the file's own rate, for example 960000 frames at 48 kHz.
    const auto frames = std::min (reader.lengthInSamples, static_cast<juce::int64> (maxAudioSeconds * reader.sampleRate));
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // The audio is fed in blocks of 512 frames with a shorter last block, so 1000 frames become
    // 512 followed by 488.
    for (juce::int64 position = 0; position < frames; position += blockSize)
    {
        const int n = static_cast<int> (std::min<juce::int64> (blockSize, frames - position));
        // The buffer is resized to each block's length without reallocating, so the processor sees
        // the real frame count.
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        reader.read (&buffer, 0, n, position, true, channels > 1);

        // A mono file is copied into the right channel, so the processor always receives a stereo
        // pair.
        if (channels == 1)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);

        processor.processBlock (buffer, midi);
    }
}

// The file is opened here only to read its rate; if it cannot be read, the default rate is used
// and feedAudio then reports the error.
double sampleRateOf (const juce::File& audio)
{
    if (audio == juce::File())
        return defaultSampleRate;

    const auto opened = InputAudio::open (audio);
    return opened.reader != nullptr ? opened.reader->sampleRate : defaultSampleRate;
}

juce::Image draw (SorrelQuillonProcessor& processor, const Options& options)
{
    // The band view style is stored in the state before the editor is created, as true for the
    // strip and false for the list.
    if (options.bandView != Options::BandView::none)
        processor.getParameterState().state.setProperty (StateProperties::bandViewStyle, options.bandView == Options::BandView::strip, nullptr);

    // The editor that createEditor returns is owned here and is deleted when draw returns.
    std::unique_ptr<SorrelQuillonEditor> editor (static_cast<SorrelQuillonEditor*> (processor.createEditor()));
    editor->suppressFirstRunTutorial();
    editor->setSize (options.width, options.height);

    if (options.bandView != Options::BandView::none)
        editor->getControls().getListButton().triggerClick(); // delivered by the first frame's message loop

    if (options.tutorialStep >= 0)
    {
        // Step N is reached by starting the tutorial and calling next N times.
        editor->startTutorial();

        for (int step = 0; step < options.tutorialStep; ++step)
            editor->getTutorial().next();
    }

    if (options.quickStart)
        editor->showQuickStart();

    if (options.saveOverlay)
        editor->showSavePresetDialog();

    if (options.helpMode)
    {
        // The button's toggle and the editor's help mode are set separately, so both show the help
        // as on.
        editor->getControls().getHelpButton().setToggleState (true, juce::dontSendNotification);
        editor->setHelpMode (true, false);
    }

    juce::Image image;

    // Frames until the curve has settled, as a window would show them; the message loop runs
    // between them, so the editor's tick brings the display engine in first.
    for (int frame = 0; frame < maxSettleFrames; ++frame)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (frameMs);
        editor->driveDisplayFrame();
        // An image is captured on every frame, so the last one is kept even if the curve never
        // settles within the frame limit.
        image = editor->createComponentSnapshot (editor->getLocalBounds(), true, options.scale);

        // The loop stops only once the curve is still and at least seven frames (indices 0 to 6)
        // have run.
        if (! editor->getGraph().isCurveAnimating() && frame >= minFrames)
            break;
    }

    // The last fraction of a pixel: where the easing stopped depends on frame timing, and the
    // same settings must always give the same picture.
    editor->getGraph().snapCurve();
    editor->driveDisplayFrame();
    image = editor->createComponentSnapshot (editor->getLocalBounds(), true, options.scale);

    // The GAIN knob's tip is shown only when the editor has a help tooltip window.
    if (auto* tips = editor->getHelpTooltipWindow())
    {
        auto& gain = editor->getControls().getBandKnob (ControlPanel::gainKnob);
        tips->displayTip (editor->localPointToGlobal (gain.getBounds().getCentre()), gain.getTooltip());
        image = editor->createComponentSnapshot (editor->getLocalBounds(), true, options.scale);
    }

    if (options.menuBand >= 0)
    {
        // The band is selected first, and a pass of the message loop lets the editor follow that
        // change before the menu opens.
        if (auto* selected = processor.getParameterState().getParameter ("selectedBand"))
            selected->setValueNotifyingHost (selected->convertTo0to1 (static_cast<float> (options.menuBand)));

        juce::MessageManager::getInstance()->runDispatchLoopUntil (frameMs);
        editor->getGraph().showFilterTypeMenu (options.menuBand);
        image = editor->createComponentSnapshot (editor->getLocalBounds(), true, options.scale);
    }

    // The processor is told the editor is going before the unique_ptr deletes it.
    processor.editorBeingDeleted (editor.get());
    return image;
}

int snapshot (const Options& options, SorrelQuillonProcessor& processor, std::ostream& out)
{
    const auto target = FileTarget::of (options.output);

    // Refuses an output that is the same file as the state or audio input, before anything is
    // applied or written.
    for (const auto& input : { options.stateFile, options.audio })
        if (input != juce::File() && FileTarget::of (input).isSameFileAs (target))
            throw Failure { SessionSetup::usageError, "OUT.png must differ from " + input.getFullPathName() };

    // The session is applied before the writability check, so a bad preset name is reported ahead
    // of an unwritable output.
    SessionSetup::apply ({ options.stateFile, options.preset, options.settings }, processor);

    if (const auto reason = target.whyNotWritable(); reason.isNotEmpty())
        throw Failure { SessionSetup::readError, "cannot write " + options.output.getFullPathName() + ": " + reason };

    processor.getParameterState().state.setProperty (StateProperties::luskOverlay, options.overlay, nullptr);
    // The processor is prepared at the audio file's rate, or at 48 kHz when there is no usable
    // audio.
    processor.prepareToPlay (sampleRateOf (options.audio), blockSize);

    if (options.audio != juce::File())
        feedAudio (options.audio, processor);

    processor.settleMatchedDesigns (matchedDesignTimeoutMs);

    const auto image = draw (processor, options);
    juce::MemoryOutputStream png;

    // The PNG is encoded in memory first and then handed to OutputFile, which writes it and then
    // commits it.
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        throw Failure { SessionSetup::readError, "cannot encode the picture as PNG" };

    OutputFile file (target);

    if (! file.write (png.getMemoryBlock()) || ! file.commit())
        throw Failure { SessionSetup::readError, "cannot write " + options.output.getFullPathName() + ": " + file.getError() };

    // JSON::toString quotes and escapes the path, so any file name gives a valid JSON line.
    out << "{\"file\":" << juce::JSON::toString (options.output.getFullPathName()).toStdString() << ",\"width\":" << image.getWidth()
        << ",\"height\":" << image.getHeight() << "}" << std::endl;
    return success;
}
} // namespace

int run (const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    // Off screen: software rendering, whatever the environment says.
    setenv (DisplayEnvironment::softwareRenderingVariable, "", 1);

    // The processor is created before parsing because --set is checked against its parameters.
    SorrelQuillonProcessor processor;

    try
    {
        const auto options = parse (args, processor);

        if (options.showHelp)
        {
            out << usage().toStdString();
            return success;
        }

        return snapshot (options, processor, out);
    }
    catch (const Failure& failure)
    {
        // Only usage errors add the "(see --help)" hint; the Failure's code becomes the exit code.
        err << "lusk-eq-snapshot: " << failure.message.toStdString() << (failure.code == SessionSetup::usageError ? " (see --help)" : "") << std::endl;
        return failure.code;
    }
}
} // namespace Snapshot
