/*
 * Checks that the processor's state travels in JUCE's binary XML envelope (magic, little-endian
 * length, UTF-8 text, trailing zero) and that restoring it brings back every parameter and root
 * property. It also checks that a rejected blob changes nothing and that random, cut or hostile
 * blobs never push a value out of range. The StateTest fixture owns one processor: scramble moves
 * it to reproducible non-default values so that any restore can be seen, and Snapshot records
 * parameters and root properties for comparison before and after. A last test restores from a
 * second thread while processBlock runs and checks only that the output stays finite.
 */
#include <gtest/gtest.h>

#include "support/XmlAssertionGuard.h"

#include <iostream>
#include <sstream>
#include <thread>

#include "processor/SorrelQuillonProcessor.h"

namespace
{
// Root properties that must survive a round trip; after a restore, each must be present on the
// state.
const char* const interfaceProperties[] = { "luskOverlay", "helpMode", "guiScale", "bandViewStyle", "wrenPresetName" };

/** Every parameter value and every root property: what a restore must keep or change. */
struct Snapshot
{
    // Normalised 0..1 values in getParameters order, so equality compares them index by index.
    std::vector<float> values;
    // Copied from the root ValueTree, so it also holds the routing strings set as properties.
    juce::NamedValueSet properties;

    explicit Snapshot (SorrelQuillonProcessor& p)
    {
        for (auto* param : p.getParameters())
            values.push_back (param->getValue());

        const auto& state = p.getParameterState().state;

        for (int i = 0; i < state.getNumProperties(); ++i)
            properties.set (state.getPropertyName (i), state.getProperty (state.getPropertyName (i)));
    }

    // Floats are compared exactly, so a value that comes back even slightly off after a round trip
    // makes two snapshots differ.
    bool operator== (const Snapshot& other) const { return values == other.values && properties == other.properties; }
};

juce::MemoryBlock stateOf (SorrelQuillonProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** Raw bytes in the binary XML envelope; the length field may be made to lie. */
juce::MemoryBlock envelopeBytes (const std::string& bytes, juce::uint32 magic = 0x21324356, int lengthAdjust = 0)
{
    // Writes 4 bytes of magic, 4 bytes of length, the text, then a zero byte.
    juce::MemoryOutputStream out;
    out.writeInt (static_cast<int> (magic)); // JUCE streams write little-endian
    // The length field is the text size plus one plus lengthAdjust; for example, a 10-byte text
    // with no adjustment gives 11.
    out.writeInt (static_cast<int> (bytes.size()) + 1 + lengthAdjust);
    out.write (bytes.data(), bytes.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock envelope (const juce::String& xmlText, juce::uint32 magic = 0x21324356, int lengthAdjust = 0)
{
    return envelopeBytes (xmlText.toStdString(), magic, lengthAdjust);
}

class StateTest : public ::testing::Test
{
protected:
    /** Moves every parameter and property away from its default, reproducibly. */
    void scramble (int seed)
    {
        // A fixed seed makes each scramble repeatable, so tests that call it twice with different
        // seeds get two known, different states.
        juce::Random random (seed);

        // Only values a parameter can hold: booleans and steps snap, so anything else would not survive saving.
        for (auto* param : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (ranged->convertFrom0to1 (random.nextFloat())));

        // A ValueTree copy shares its data with the processor's state, so the properties set below
        // change the processor itself.
        auto state = processor.getParameterState().state;
        state.setProperty ("luskOverlay", random.nextBool(), nullptr);
        state.setProperty ("helpMode", random.nextBool(), nullptr);
        state.setProperty ("guiScale", 1.25, nullptr);
        state.setProperty ("bandViewStyle", random.nextInt (2), nullptr);
        // The '&' makes the writer escape the value and the reader unescape it.
        state.setProperty ("wrenPresetName", "Vocal & Air " + juce::String (seed), nullptr);
    }

    void restore (const juce::MemoryBlock& block) { processor.setStateInformation (block.getData(), static_cast<int> (block.getSize())); }

    SorrelQuillonProcessor processor;
};

TEST_F (StateTest, EnvelopeIsJucesBinaryXml)
{
    const auto block = stateOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // Eight header bytes plus the terminating zero is the smallest possible block.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The processor's own blocks store the text length without the terminating zero, so the block
    // is 9 bytes longer than this field.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // Reading from offset 8 skips the header; the trailing zero ends the string.
    const auto xml = juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8)));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    // One child element per parameter; the hostile-value case below relies on the same 491.
    EXPECT_EQ (xml->getNumChildElements(), 491);
}

TEST_F (StateTest, RoundTripRestoresEveryParameterAndProperty)
{
    scramble (11);
    const Snapshot saved (processor);
    const auto block = stateOf (processor);

    SorrelQuillonProcessor other;
    other.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    // A fresh processor must match the scrambled one on every value and property.
    EXPECT_TRUE (Snapshot (other) == saved);

    for (auto* name : interfaceProperties)
        EXPECT_TRUE (other.getParameterState().state.hasProperty (name)) << name;
}

TEST_F (StateTest, RejectedBlobsChangeNothing)
{
    scramble (5);
    // The valid blob holds seed 5's values while the processor is moved to seed 6, so a bad blob
    // that was wrongly accepted would show up as a change.
    const auto valid = stateOf (processor);
    const auto validText = juce::String::fromUTF8 (static_cast<const char*> (valid.getData()) + 8);
    scramble (6);
    const Snapshot before (processor);

    // Header only, with no text after it.
    juce::MemoryBlock eightBytes (valid.getData(), 8);
    juce::MemoryBlock zeroLength (valid);
    // The header claims zero bytes although the text follows it.
    zeroLength[4] = zeroLength[5] = zeroLength[6] = zeroLength[7] = 0;

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    // The last two cases are well-formed XML whose root tag is not PARAMETERS.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", eightBytes },
        { "wrong magic", envelope (validText, 0x21324357) },
        { "zero length", zeroLength },
        { "truncated", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "not xml", envelope ("this is not a state") },
        { "preset root", envelope ("<WrenPreset name=\"x\"><Band index=\"3\" gain=\"6\"/></WrenPreset>") },
        { "other root", envelope (validText.replace ("PARAMETERS", "PARAMETERZ")) },
    };

    for (const auto& c : cases)
    {
        restore (c.blob);
        EXPECT_TRUE (Snapshot (processor) == before) << c.what;
    }

    // A null pointer with a nonzero size must be ignored as well.
    processor.setStateInformation (nullptr, 100);
    EXPECT_TRUE (Snapshot (processor) == before);
}

TEST_F (StateTest, LowerCaseRootAndOverlongLengthAreAccepted)
{
    scramble (21);
    const auto valid = stateOf (processor);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (valid.getData()) + 8);
    const Snapshot saved (processor);

    scramble (22);
    // The root tag is matched without regard to case.
    restore (envelope (text.replace ("<PARAMETERS", "<parameters").replace ("</PARAMETERS>", "</parameters>")));
    EXPECT_EQ (Snapshot (processor).values, saved.values);

    scramble (23);
    // A length longer than the blob does not cause rejection; the text still restores in full.
    restore (envelope (text, 0x21324356, 1000)); // claims more bytes than the blob holds
    EXPECT_EQ (Snapshot (processor).values, saved.values);
}

TEST_F (StateTest, ParametersMissingFromTheDocumentKeepTheirValues)
{
    scramble (31);
    const float gain = processor.getParameterState().getParameter ("band10")->getValue();
    // Only band11 appears in the document, so band10 must keep its scrambled value.
    restore (envelope ("<PARAMETERS><PARAM id=\"band11\" value=\"6.0\"/></PARAMETERS>"));
    EXPECT_EQ (processor.getParameterState().getParameter ("band10")->getValue(), gain);
    EXPECT_FLOAT_EQ (processor.getParameterState().getRawParameterValue ("band11")->load(), 6.0f);
}

TEST_F (StateTest, RoutingStringsReachBothEngines)
{
    // In bandBypass only '1' bypasses; '0' and 'x' do not. In bandChannel '1' gives mid, '2' gives
    // side, and bands past the string's end stay on both channels.
    restore (envelope ("<PARAMETERS bandBypass=\"01x1\" bandChannel=\"12\"/>"));

    // The same routing must reach the audio engine and the display engine.
    for (auto* engine : { &processor.getAudioEngine(), &processor.getDisplayEngine() })
    {
        EXPECT_FALSE (engine->isBandBypassed (0));
        EXPECT_TRUE (engine->isBandBypassed (1));
        EXPECT_FALSE (engine->isBandBypassed (2));
        EXPECT_TRUE (engine->isBandBypassed (3));
        EXPECT_FALSE (engine->isBandBypassed (4));
        EXPECT_EQ (engine->getBandChannelMode (0), QuillonEngine::midOnly);
        EXPECT_EQ (engine->getBandChannelMode (1), QuillonEngine::sideOnly);
        EXPECT_EQ (engine->getBandChannelMode (2), QuillonEngine::bothChannels);
        // The count covers bands not set to both channels: here bands 0 and 1.
        EXPECT_EQ (engine->getNumChannelModeBands(), 2);
    }

    // Digits above '2' clamp to side. A restore without bandBypass clears every bypass, which the
    // loop below checks.
    restore (envelope ("<PARAMETERS bandChannel=\"9a\"/>")); // clamped high and low; bypass absent
    auto& engine = processor.getAudioEngine();
    EXPECT_EQ (engine.getBandChannelMode (0), QuillonEngine::sideOnly);
    EXPECT_EQ (engine.getBandChannelMode (1), QuillonEngine::sideOnly); // 'a' lies above '9'
    EXPECT_EQ (engine.getNumChannelModeBands(), 2);

    for (int band = 0; band < QuillonEngine::numBands; ++band)
        EXPECT_FALSE (engine.isBandBypassed (band));

    // A character below '0' clamps to both channels, so no band is counted.
    restore (envelope ("<PARAMETERS bandChannel=\"-\"/>")); // below '0'
    EXPECT_EQ (engine.getBandChannelMode (0), QuillonEngine::bothChannels);
    EXPECT_EQ (engine.getNumChannelModeBands(), 0);
}

TEST_F (StateTest, RandomAndMutatedBlobsNeverCrashOrLeaveRange)
{
    scramble (41);
    const auto valid = stateOf (processor);
    const auto validText = juce::String::fromUTF8 (static_cast<const char*> (valid.getData()) + 8);
    juce::Random random (1234);
    constexpr int iterations = 10000;

    // An ASSERT inside the lambda only leaves the lambda; HasFatalFailure below is what stops the
    // loop.
    const auto checkRanges = [this] {
        for (auto* param : processor.getParameters())
        {
            const float v = param->getValue();
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << param->getName (50);
        }
    };

    const XmlAssertionGuard guard;

    for (int i = 0; i < iterations; ++i)
    {
        juce::MemoryBlock blob;

        switch (i % 5)
        {
            // Only this case compares snapshots: the other cases may legitimately restore values,
            // so for them only the ranges are checked.
            case 0: // noise, sometimes with a valid magic
            {
                blob.setSize (static_cast<size_t> (random.nextInt (64)));
                random.fillBitsRandomly (blob.getData(), blob.getSize());
                if (blob.getSize() >= 4 && random.nextBool())
                    blob.copyFrom (valid.getData(), 0, 4); // the right magic
                const Snapshot before (processor);
                restore (blob);
                // Without a parsable PARAMETERS document nothing may change.
                EXPECT_TRUE (Snapshot (processor) == before) << i;
                break;
            }
            // The cut length runs from 0 to one byte short of the whole blob.
            case 1: // a valid document cut anywhere
                blob = valid;
                blob.setSize (static_cast<size_t> (random.nextInt (static_cast<int> (valid.getSize()))));
                restore (blob);
                break;
            case 2: // bytes flipped inside a valid blob
                blob = valid;
                for (int k = 0; k < 1 + random.nextInt (8); ++k)
                    blob[static_cast<size_t> (random.nextInt (static_cast<int> (blob.getSize())))] = static_cast<char> (random.nextInt (256));
                restore (blob);
                break;
            // Each hostile value is followed by a second PARAM with the same id and value 3; only
            // range and finiteness are checked.
            case 3: // hostile values
            {
                const char* values[] = { "nan", "inf", "-inf", "1e39", "-1e39", "", "12abc", "0x10", "-0" };
                // 491 is the parameter count that EnvelopeIsJucesBinaryXml asserts.
                const auto id = processor.getParameters()[random.nextInt (491)];
                const auto paramId = dynamic_cast<juce::AudioProcessorParameterWithID*> (id)->getParameterID();
                restore (envelope ("<PARAMETERS><PARAM id=\"" + paramId + "\" value=\"" + values[random.nextInt (9)]
                                   + "\"/><PARAM id=\"" + paramId + "\" value=\"3\"/></PARAMETERS>"));
                break;
            }
            default: // deep nesting and odd structure
            {
                // Invalid UTF-8 bytes in the routing strings, then up to 199 PARAM elements that
                // are opened and never closed.
                std::string text ("<PARAMETERS bandChannel=\"\xff\xfe\" bandBypass=\"\xc3\">");
                const int depth = random.nextInt (200);
                for (int d = 0; d < depth; ++d)
                    text += "<PARAM id=\"band" + std::to_string (random.nextInt (130)) + "\" value=\"" + std::to_string (random.nextInt (100) - 50) + "\">";
                restore (envelopeBytes (text));
                break;
            }
        }

        checkRanges();

        // Stops after the first out-of-range value instead of repeating the failure for every
        // remaining iteration.
        if (HasFatalFailure())
            break;
    }
}

TEST (StateConcurrency, RestoringWhileTheAudioThreadProcesses)
{
    // A host may restore state from its own thread while audio runs. Nothing may break and the
    // output must stay finite (the sanitizer builds run this under ThreadSanitizer).
    SorrelQuillonProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    SorrelQuillonProcessor source;
    // The shaped blob differs from the defaults in a band gain and in routing every one of the 121
    // bands to mid, so each alternating restore changes something.
    source.getParameterState().getParameter ("band40")->setValueNotifyingHost (0.9f);
    source.getParameterState().state.setProperty ("bandChannel", juce::String::repeatedString ("1", 121), nullptr);
    juce::MemoryBlock shaped, flat;
    source.getStateInformation (shaped);
    // The processor's own default state, used as the other blob.
    processor.getStateInformation (flat);

    std::atomic<bool> running { true };
    // Restores as fast as it can, alternating between the two blobs, until the audio loop
    // finishes.
    std::thread host ([&] {
        for (int i = 0; running.load(); ++i)
        {
            const auto& blob = i % 2 == 0 ? shaped : flat;
            processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        }
    });

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    juce::Random random (3);
    bool finite = true;

    // 400 blocks of 256 samples at 48 kHz cover about 2.1 seconds of audio while restores run.
    for (int block = 0; block < 400; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                finite = finite && std::isfinite (buffer.getSample (c, i));
    }

    running = false;
    // Joining before the check is required; a std::thread destroyed while still joinable
    // terminates the program.
    host.join();
    EXPECT_TRUE (finite);
}
} // namespace
