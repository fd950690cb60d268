// Loads the built VST3 or LV2 bundle through JUCE's own plug-in hosting, the way a DAW does,
// and exercises it: identity, bus layouts, processing at every common rate and block size
// with hostile signals, parameters, state, re-preparation and the editor.
//
// usage: lusk-validate vst3 BUNDLE [automation-blocks]
//        lusk-validate lv2 BUNDLE URI [automation-blocks]

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>
#include <thread>

namespace
{
constexpr int expectedParameters = 491;
constexpr double expectedTailSeconds = 0.1;
constexpr int expectedLatencySamples = 4; // the oversampler's, kept in every mode and at every rate
constexpr double latencyWaitMs = 2000.0;
const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };
const int blockSizes[] = { 1, 7, 64, 512, 4096, 0 }; // 0: a random size every call
constexpr int samplesPerSignal = 4096;
constexpr int editorRounds = 20;

int failures = 0;
constexpr int numEqModes = 6;

/** Runs one named check, prints what it tested, how long it took and whether it passed. */
template <typename Body>
void check (const juce::String& name, Body&& body)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::String problem;

    try
    {
        problem = body();
    }
    catch (const std::exception& e)
    {
        problem = juce::String ("exception: ") + e.what();
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    std::cout << (problem.isEmpty() ? "PASS " : "FAIL ") << name << " (" << juce::String (seconds, 2) << " s)";

    if (problem.isNotEmpty())
    {
        std::cout << ": " << problem;
        ++failures;
    }

    std::cout << std::endl;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

enum class Signal
{
    silence,
    noise,
    dc,
    denormals,
    burst
};

void fill (juce::AudioBuffer<float>& buffer, Signal signal, juce::Random& random)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            float x = 0.0f;

            switch (signal)
            {
                case Signal::silence: break;
                case Signal::noise: x = random.nextFloat() * 2.0f - 1.0f; break;
                case Signal::dc: x = 1.0f; break;
                case Signal::denormals: x = (random.nextBool() ? 1.0f : -1.0f) * 1.0e-40f; break;
                case Signal::burst:
                {
                    const int kind = random.nextInt (3);
                    x = kind == 0 ? std::numeric_limits<float>::quiet_NaN() : (kind == 1 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
                    break;
                }
            }

            buffer.setSample (c, i, x);
        }
    }
}

/** The plug-in's own parameters: the host-side bypass parameter a wrapper may add is not one. */
juce::Array<juce::AudioProcessorParameter*> ownParameters (juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> list;

    for (auto* p : plugin.getParameters())
        if (p != plugin.getBypassParameter())
            list.add (p);

    return list;
}

constexpr int numBands = 121;
constexpr int firstBandSemitone = 4; // E0: C0 + 4

/** The band a band-name parameter ("E0", "F#3", "A4 Q" ...) belongs to, or -1. */
int bandOfName (const juce::String& name)
{
    static const juce::StringArray notes { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const auto note = name.upToFirstOccurrenceOf (" ", false, false);
    const auto pitch = note.trimCharactersAtEnd ("0123456789");
    const auto octave = note.substring (pitch.length());

    if (octave.isEmpty() || ! notes.contains (pitch))
        return -1;

    const int band = octave.getIntValue() * 12 + notes.indexOf (pitch) - firstBandSemitone;
    return band >= 0 && band < numBands ? band : -1;
}

/** A band's gain (0), Q (1), type (2) or slope (3) parameter, found by its name: formats may
    list parameters in their own order. */
juce::AudioProcessorParameter* bandParameter (const juce::Array<juce::AudioProcessorParameter*>& list, int band, int which)
{
    static const char* const suffixes[] = { "", " Q", " Type", " Slope" };

    for (auto* p : list)
    {
        const auto name = p->getName (64);

        if (bandOfName (name) == band && name.fromFirstOccurrenceOf (" ", true, false) == suffixes[which])
            return p;
    }

    return nullptr;
}

juce::AudioProcessorParameter* parameterNamed (const juce::Array<juce::AudioProcessorParameter*>& list, const juce::String& name)
{
    for (auto* p : list)
        if (p->getName (64) == name)
            return p;

    return nullptr;
}

/** Shapes a few bands so that every realisation runs while the signals go through. */
void shapeBands (juce::AudioPluginInstance& plugin)
{
    const auto list = ownParameters (plugin);
    juce::Random random (5);

    for (int band = 0; band < 121; band += 9)
    {
        bandParameter (list, band, 0)->setValueNotifyingHost (random.nextFloat());
        bandParameter (list, band, 2)->setValueNotifyingHost (static_cast<float> (band % 8) / 7.0f);
        bandParameter (list, band, 3)->setValueNotifyingHost (random.nextFloat());
    }
}

juce::AudioProcessor::BusesLayout layout (int in, int out)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (in));
    l.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (out));
    return l;
}

void processBlocks (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blocks, Signal signal, juce::Random& random)
{
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        fill (buffer, signal, random);
        plugin.processBlock (buffer, midi);
    }
}

/** Processes noise on its own thread, as a host's audio thread does, until destroyed. */
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& plugin, int blockSize, int pauseMs)
        : thread ([this, &plugin, blockSize, pauseMs] {
              juce::AudioBuffer<float> buffer (2, blockSize);
              juce::Random random (2);

              while (running.load())
              {
                  processBlocks (plugin, buffer, 1, Signal::noise, random);

                  if (! allFinite (buffer))
                      finite = false;

                  if (pauseMs > 0)
                      std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));
              }
          })
    {
    }

    ~AudioThread() { stop(); }

    /** Stops processing; true when every block came out finite. */
    bool stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();

        return finite.load();
    }

private:
    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::thread thread;
};

void validate (juce::AudioPluginInstance& plugin, const juce::PluginDescription& description, int automationBlocks)
{
    const bool isLv2 = description.pluginFormatName == "LV2";

    check ("identity: name, version, tail", [&]() -> juce::String {
        if (plugin.getName() != "LUSK EQ Rovedi")
            return "name is " + plugin.getName();
        if (description.version.isNotEmpty() && description.version != "1.0.12")
            return "version is " + description.version;
        // LV2 has no way to report a tail to the host.
        if (! isLv2 && std::abs (plugin.getTailLengthSeconds() - expectedTailSeconds) > 1e-6)
            return "tail is " + juce::String (plugin.getTailLengthSeconds());
        return {};
    });

    check (isLv2 ? "bus layouts: stereo accepted (LV2 ports are fixed), mono->stereo and 3 channels refused"
                 : "bus layouts: mono and stereo accepted, mono->stereo and 3 channels refused",
           [&]() -> juce::String {
               if (! isLv2 && ! plugin.checkBusesLayoutSupported (layout (1, 1)))
                   return "mono refused";
               if (! plugin.checkBusesLayoutSupported (layout (2, 2)))
                   return "stereo refused";
               if (plugin.checkBusesLayoutSupported (layout (1, 2)))
                   return "mono->stereo accepted";
               if (plugin.checkBusesLayoutSupported (layout (3, 3)))
                   return "3 channels accepted";
               if (! plugin.setBusesLayout (layout (2, 2)))
                   return "cannot set stereo";
               return {};
           });

    shapeBands (plugin);

    check ("processing: 6 rates x 6 block sizes x silence, noise, DC, denormals, NaN/Inf bursts, in all six EQ modes", [&]() -> juce::String {
        juce::Random random (11);
        const auto list = ownParameters (plugin);
        int rateIndex = 0;

        for (double rate : sampleRates)
        {
            // One EQ mode per rate, so all six run: the coloured ones add the oversampler.
            parameterNamed (list, "EQ Mode")->setValueNotifyingHost ((float) (rateIndex++ % numEqModes) / (float) (numEqModes - 1));

            for (int size : blockSizes)
            {
                const int maximum = size > 0 ? size : 1024;
                plugin.setRateAndBufferSizeDetails (rate, maximum);
                plugin.prepareToPlay (rate, maximum);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5); // a latency change reaches the host

                if (plugin.getLatencySamples() < 0 || plugin.getLatencySamples() > 64)
                    return "latency " + juce::String (plugin.getLatencySamples()) + " at " + juce::String (rate);

                for (auto signal : { Signal::silence, Signal::noise, Signal::dc, Signal::denormals, Signal::burst })
                {
                    for (int done = 0; done < samplesPerSignal;)
                    {
                        const int n = size > 0 ? size : 1 + random.nextInt (maximum);
                        juce::AudioBuffer<float> buffer (2, n);
                        processBlocks (plugin, buffer, 1, signal, random);
                        done += n;

                        if (signal != Signal::burst && ! allFinite (buffer))
                            return "non-finite output at " + juce::String (rate) + " Hz, block " + juce::String (n);
                    }

                    if (signal == Signal::burst)
                    {
                        // The burst still has to leave the latency's delay lines; one block
                        // after that the output must be finite again.
                        const int n = size > 0 ? size : maximum;
                        juce::AudioBuffer<float> after (2, n);

                        // A latency change reaches the host asynchronously, so the window
                        // never relies on the host having heard of it yet.
                        const int latency = std::max (plugin.getLatencySamples(), expectedLatencySamples);

                        for (int passed = 0; passed < latency; passed += n)
                            processBlocks (plugin, after, 1, Signal::noise, random);

                        processBlocks (plugin, after, 1, Signal::noise, random);

                        if (! allFinite (after))
                            return "no recovery after a NaN/Inf burst at " + juce::String (rate) + " Hz, block " + juce::String (n);
                    }
                }

                plugin.releaseResources();
            }
        }

        return {};
    });

    check ("latency: " + juce::String (expectedLatencySamples) + " samples reported at 48 kHz and measured from an impulse", [&]() -> juce::String {
        plugin.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::Random random (5);
        const auto start = juce::Time::getMillisecondCounterHiRes();

        // VST3 hears of it through a component restart on the message thread, LV2 through a
        // port the plug-in writes while it runs: process and pump messages until it arrives.
        while (plugin.getLatencySamples() != expectedLatencySamples
               && juce::Time::getMillisecondCounterHiRes() - start < latencyWaitMs)
        {
            processBlocks (plugin, buffer, 1, Signal::noise, random);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        if (plugin.getLatencySamples() != expectedLatencySamples)
            return "reported " + juce::String (plugin.getLatencySamples());

        // The number must be the delay an impulse takes through the plug-in: every parameter at
        // its default (flat bands, Normal mode), ramps run out on silence, then one impulse.
        for (auto* p : ownParameters (plugin))
            p->setValue (p->getDefaultValue());

        processBlocks (plugin, buffer, 20, Signal::silence, random);
        juce::AudioBuffer<float> impulse (2, 512);
        impulse.clear();
        impulse.setSample (0, 0, 1.0f);
        impulse.setSample (1, 0, 1.0f);
        juce::MidiBuffer midi;
        plugin.processBlock (impulse, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < impulse.getNumSamples(); ++i)
                if (std::abs (impulse.getSample (c, i) - (i == expectedLatencySamples ? 1.0f : 0.0f)) > 1e-6f)
                    return "the impulse is not delayed by the reported latency: channel " + juce::String (c) + ", sample "
                           + juce::String (i) + " is " + juce::String (impulse.getSample (c, i));

        return {};
    });

    check ("parameters: count, names, text round trips", [&]() -> juce::String {
        const auto list = ownParameters (plugin);

        if (list.size() != expectedParameters)
            return "count " + juce::String (list.size());

        for (int band = 0; band < numBands; ++band)
            for (int which = 0; which < 4; ++which)
                if (bandParameter (list, band, which) == nullptr)
                    return "band " + juce::String (band) + " lacks a parameter";

        for (const auto* name : { "Active", "Mix", "EQ Mode", "Console" })
            if (parameterNamed (list, name) == nullptr)
                return juce::String ("no parameter \"") + name + "\"";

        for (auto* p : list)
        {
            if (p->getName (128).isEmpty())
                return "a parameter without a name";

            for (float v : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
            {
                const auto text = p->getText (v, 128);
                const auto back = p->getValueForText (text);

                if (p->getText (back, 128) != text)
                    return p->getName (64) + ": \"" + text + "\" reads back as \"" + p->getText (back, 128) + "\"";
            }
        }

        return {};
    });

    check ("automation: every parameter random every block for " + juce::String (automationBlocks) + " blocks, plus rapid changes", [&]() -> juce::String {
        const auto list = ownParameters (plugin);
        juce::Random random (23);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        for (int b = 0; b < automationBlocks; ++b)
        {
            for (auto* p : list)
                if (p->getName (64) != "Active")
                    p->setValueNotifyingHost (random.nextFloat());

            fill (buffer, Signal::noise, random);
            plugin.processBlock (buffer, midi);

            if (! allFinite (buffer))
                return "non-finite output in block " + juce::String (b);
        }

        // Rapid: one band's gain moving on every single-sample block.
        juce::AudioBuffer<float> single (2, 1);
        for (int i = 0; i < 2000; ++i)
        {
            bandParameter (list, 60, 0)->setValueNotifyingHost (static_cast<float> (i % 100) / 99.0f);
            fill (single, Signal::noise, random);
            plugin.processBlock (single, midi);
        }

        for (auto* p : list)
            if (! (p->getValue() >= 0.0f && p->getValue() <= 1.0f))
                return p->getName (64) + " left its range";

        return allFinite (single) ? juce::String() : juce::String ("non-finite output under rapid automation");
    });

    check ("state: get -> set -> get identical, corrupted blobs ignored, restore while processing", [&]() -> juce::String {
        juce::MemoryBlock first, second;
        plugin.getStateInformation (first);
        plugin.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
        plugin.getStateInformation (second);

        if (first != second)
            return "state changed by a round trip";

        juce::Random random (31);

        for (int i = 0; i < 50; ++i)
        {
            juce::MemoryBlock corrupt (first);

            // A cut-off blob is unreadable and must change nothing; a blob with bytes overwritten
            // may still be a readable state, so it only must not break anything.
            const bool truncated = i % 2 == 0;

            if (truncated)
                corrupt.setSize (static_cast<size_t> (random.nextInt (static_cast<int> (first.getSize()))));
            else
                for (int k = 0; k < 16; ++k)
                    corrupt[static_cast<size_t> (random.nextInt (static_cast<int> (corrupt.getSize())))] = static_cast<char> (random.nextInt (256));

            plugin.setStateInformation (corrupt.getData(), static_cast<int> (corrupt.getSize()));

            if (truncated)
            {
                juce::MemoryBlock now;
                plugin.getStateInformation (now);

                if (now != first)
                    return "a blob cut to " + juce::String (corrupt.getSize()) + " bytes changed the state";
            }

            plugin.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
        }

        juce::MemoryBlock garbage (1000);
        random.fillBitsRandomly (garbage.getData(), garbage.getSize());
        plugin.setStateInformation (garbage.getData(), static_cast<int> (garbage.getSize()));
        juce::MemoryBlock after;
        plugin.getStateInformation (after);

        if (after != first)
            return "a corrupted blob changed the state";

        // The audio thread processes while this (the message) thread restores, as in a host:
        // hosting formats may need the message thread for a restore.
        AudioThread audio (plugin, 512, 0);

        for (int i = 0; i < 200; ++i)
        {
            plugin.setStateInformation (first.getData(), static_cast<int> (first.getSize()));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        return audio.stop() ? juce::String() : juce::String ("non-finite output while the state was restored");
    });

    check ("reset and re-prepare at another rate keep the settings", [&]() -> juce::String {
        const auto list = ownParameters (plugin);
        bandParameter (list, 30, 0)->setValueNotifyingHost (0.8f);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::Random random (8);
        processBlocks (plugin, buffer, 2, Signal::noise, random);

        // Compared as the plug-in saves them: a format's host may cache the raw value it sent
        // while the plug-in keeps the value snapped to its grid.
        juce::MemoryBlock before;
        plugin.getStateInformation (before);

        plugin.reset();
        plugin.releaseResources();
        plugin.setRateAndBufferSizeDetails (96000.0, 256);
        plugin.prepareToPlay (96000.0, 256);
        processBlocks (plugin, buffer, 20, Signal::noise, random);

        juce::MemoryBlock after;
        plugin.getStateInformation (after);

        if (after != before)
            return "the saved state changed across reset and re-prepare";

        return allFinite (buffer) ? juce::String() : juce::String ("non-finite output after re-preparing");
    });

    const auto editorCheck = "editor: open, resize, scale, close x" + juce::String (editorRounds) + " while processing";

    // LV2 UIs are created inside a native parent window straight away, which a second JUCE
    // copy cannot be given under Xvfb here; the editor is exercised through the VST3.
    if (! plugin.hasEditor() || isLv2)
    {
        std::cout << "SKIP " << editorCheck << (isLv2 ? ": LV2 UI needs a native parent window" : ": no editor") << std::endl;
        plugin.releaseResources();
        return;
    }

    check (editorCheck, [&]() -> juce::String {
        plugin.prepareToPlay (48000.0, 256);
        AudioThread audio (plugin, 256, 1);

        for (int round = 0; round < editorRounds; ++round)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());

            if (editor == nullptr)
            {
                audio.stop();
                return "no editor in round " + juce::String (round);
            }

            // The editor is resized and scaled but not put in a native window: JUCE's host
            // side cannot embed another JUCE copy's window under Xvfb without an X error.
            editor->setScaleFactor (round % 2 == 0 ? 1.5f : 1.0f);
            editor->setSize (editor->getWidth() + 10, editor->getHeight() + 10);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

            plugin.editorBeingDeleted (editor.get());
            editor.reset();
        }

        return audio.stop() ? juce::String() : juce::String ("non-finite output while editors came and went");
    });

    plugin.releaseResources();
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() < 2 || (args[0] != "vst3" && args[0] != "lv2") || (args[0] == "lv2" && args.size() < 3))
    {
        std::cerr << "usage: lusk-validate vst3 BUNDLE [automation-blocks] | lv2 BUNDLE URI [automation-blocks]" << std::endl;
        return 2;
    }

    const bool lv2 = args[0] == "lv2";
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
    const int automationBlocks = args.size() > (lv2 ? 3 : 2) ? args[lv2 ? 3 : 2].getIntValue() : 10000;

    juce::AudioPluginFormatManager formats;
    juce::OwnedArray<juce::PluginDescription> types;

    if (lv2)
    {
        auto* format = new juce::LV2PluginFormat();
        formats.addFormat (format);
        format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        format->findAllTypesForFile (types, args[2]);
    }
    else
    {
        auto* format = new juce::VST3PluginFormat();
        formats.addFormat (format);
        format->findAllTypesForFile (types, bundle.getFullPathName());
    }

    if (types.isEmpty())
    {
        std::cout << "FAIL load: no plug-in found in " << bundle.getFullPathName() << std::endl;
        return 1;
    }

    juce::String error;
    auto plugin = formats.createPluginInstance (*types[0], 48000.0, 512, error);

    if (plugin == nullptr)
    {
        std::cout << "FAIL load: " << error << std::endl;
        return 1;
    }

    std::cout << "PASS load " << types[0]->pluginFormatName << " " << types[0]->name << " " << types[0]->version << std::endl;
    validate (*plugin, *types[0], automationBlocks);
    plugin.reset();

    std::cout << (failures == 0 ? "all checks passed" : juce::String (failures) + " check(s) failed") << std::endl;
    return failures == 0 ? 0 : 1;
}
