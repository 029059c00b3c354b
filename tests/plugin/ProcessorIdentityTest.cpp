/*
 * Builds processors through createPluginFilter, the factory function a host calls, and checks what
 * the processor tells a host. The checks cover name and build constants, MIDI and precision flags,
 * the bus layouts it accepts, program names, parameter access by index, refresh flags, and
 * releasing before and between preparations. Each test makes its own processor, and none is
 * prepared except in the last test, so the answers checked are the unprepared ones.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using namespace halvorin;
using halvorin::test::makePreparedProcessor;

// Only declared here: the definition comes from the plug-in code linked into the test program.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
std::unique_ptr<HalvorinBassAmpAudioProcessor> makeProcessor()
{
    // If the factory's object is not this class, dynamic_cast yields null, and the first test's
    // ASSERT_NE stops on that.
    return std::unique_ptr<HalvorinBassAmpAudioProcessor> (dynamic_cast<HalvorinBassAmpAudioProcessor*> (createPluginFilter()));
}

// One input bus and one output bus, each with JUCE's canonical set for the count: 1 is mono, 2 is
// stereo, and 0 gives a disabled bus.
juce::AudioProcessor::BusesLayout layoutOf (int inputs, int outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
    return layout;
}
} // namespace

TEST (ProcessorIdentity, ShowsNameVendorVersionAndFixedAnswers)
{
    auto processor = makeProcessor();
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ (processor->getName(), "Halvorin Bass Amp");
    EXPECT_STREQ (JucePlugin_Manufacturer, "Tarsel");
    EXPECT_STREQ (JucePlugin_VersionString, "1.0.8");
    EXPECT_STREQ (JucePlugin_Vst3Category, "Fx|Distortion");
    // before preparation: the default cabinet's 4096 taps and the latency at 44100 Hz
    // (the limiter's look-ahead, 21, and the oversampling filters' delay, 4)
    EXPECT_DOUBLE_EQ (processor->getTailLengthSeconds(), (4096 + 25) / 44100.0);
    EXPECT_FALSE (processor->acceptsMidi());
    EXPECT_FALSE (processor->producesMidi());
    EXPECT_FALSE (processor->silenceInProducesSilenceOut());
    EXPECT_FALSE (processor->supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor->getLatencySamples(), 25);
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getInputChannelName (0), "1");
    EXPECT_EQ (processor->getOutputChannelName (1), "2");
    EXPECT_TRUE (processor->isInputChannelStereoPair (0));
}

TEST (ProcessorIdentity, AcceptsStereoMonoToStereoAndMonoOnly)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2); // stereo is the default
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);

    struct Case { int inputs; int outputs; bool accepted; };
    // Only stereo to stereo, mono to stereo and mono to mono pass; a downmix, six-channel buses
    // and a disabled input are refused.
    for (auto c : { Case { 2, 2, true }, Case { 1, 2, true }, Case { 1, 1, true }, Case { 2, 1, false },
                    Case { 6, 6, false }, Case { 2, 6, false }, Case { 0, 2, false } })
    {
        EXPECT_EQ (processor->checkBusesLayoutSupported (layoutOf (c.inputs, c.outputs)), c.accepted)
            << c.inputs << " in, " << c.outputs << " out";
    }
}

TEST (ProcessorIdentity, TwelveProgramsNamedAfterTheDefaultPreset)
{
    auto processor = makeProcessor();
    EXPECT_EQ (processor->getNumPrograms(), 12);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (processor->getProgramName (i), "Classic Jbass");
    // Indexes outside 0..11 give an empty name.
    EXPECT_EQ (processor->getProgramName (12), "");
    EXPECT_EQ (processor->getProgramName (-1), "");

    // The name becomes the preset file's name without folder or extension:
    // "/somewhere/else/Deep.zelp" gives "Deep".
    processor->setPresetPath ("/somewhere/else/Deep.zelp");
    EXPECT_EQ (processor->getProgramName (0), "Deep");
}

TEST (ProcessorIdentity, ParametersByIndexIgnoreOutOfRangeAndNeverClamp)
{
    auto processor = makeProcessor();
    // Both counts agree, so 59 is the first index past the end in the reads below.
    EXPECT_EQ (processor->getNumParameters(), 59);
    EXPECT_EQ (processor->getParameters().size(), 59);
    EXPECT_EQ (processor->getParameterName (10), "ampGain");
    EXPECT_EQ (processor->getParameterName (59), "");
    EXPECT_EQ (processor->getParameterName (-1), "");
    // Out-of-range reads give 0 and empty text.
    EXPECT_EQ (processor->getParameter (59), 0.0f);
    EXPECT_EQ (processor->getParameterDefaultValue (2), 0.4688f);
    EXPECT_EQ (processor->getParameterDefaultValue (-3), 0.0f);
    EXPECT_EQ (processor->getParameterText (59), "");

    auto& flags = processor->getRefreshFlags();
    // Cleared first, so only the writes below can raise it.
    flags.parametersChanged = false;
    processor->setParameter (59, 0.3f);
    processor->setParameter (-1, 0.3f);
    // Writes to out-of-range indexes are dropped and raise nothing.
    EXPECT_FALSE (flags.parametersChanged.load());

    processor->setParameter (inputVol, 1.5f); // limited to the travel
    // 1.5 is stored as 1.0 and shown at the top of the parameter's text.
    EXPECT_EQ (processor->getParameter (inputVol), 1.0f);
    EXPECT_EQ (processor->getParameterText (inputVol), "10.00");
    EXPECT_TRUE (flags.parametersChanged.load());

    // the host's parameter objects carry the same IDs, names, defaults and texts
    auto* objectParameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor->getParameters()[micAxisA]);
    ASSERT_NE (objectParameter, nullptr);
    EXPECT_EQ (objectParameter->paramID, "micAxisA");
    // The argument is the longest name the host can show; the ID is shorter, so it comes back
    // whole.
    EXPECT_EQ (objectParameter->getName (100), "micAxisA");
    EXPECT_EQ (objectParameter->getDefaultValue(), 0.1094f);
    EXPECT_EQ (objectParameter->getCurrentValueAsText(), "Cap: 22%, Edge: 78%");
    EXPECT_TRUE (objectParameter->isAutomatable());
    EXPECT_FALSE (objectParameter->isDiscrete());
}

// A cabinet or microphone switch raises its flag whenever it is written, so the host's own resends
// still lead to a refresh.
TEST (ProcessorIdentity, CabinetParametersRaiseTheirRefreshFlagsEvenWhenUnchanged)
{
    auto processor = makeProcessor();
    auto& flags = processor->getRefreshFlags();
    struct Case { int index; std::atomic<bool>* flag; };
    for (auto c : { Case { cabIrType, &flags.cabinetModeChanged }, Case { cabOnA, &flags.cabinetAChanged },
                    Case { cabTypeA, &flags.cabinetAChanged }, Case { micTypeA, &flags.micAChanged },
                    Case { micAngleA, &flags.micAChanged }, Case { cabOnB, &flags.cabinetBChanged },
                    Case { cabTypeB, &flags.cabinetBChanged }, Case { micTypeB, &flags.micBChanged },
                    Case { micAngleB, &flags.micBChanged } })
    {
        *c.flag = false;
        // Writing back the current value, so that a flag raised only on a change would fail here.
        processor->setParameter (c.index, processor->getParameter (c.index));
        // The failing case is named by its table ID.
        EXPECT_TRUE (c.flag->load()) << parameterTable()[static_cast<size_t> (c.index)].id;
    }

    flags.micAChanged = false;
    processor->setParameter (micAxisA, 0.3f);
    // The microphone axis is not in that set: its write leaves micAChanged down.
    EXPECT_FALSE (flags.micAChanged.load());
}

TEST (ProcessorIdentity, ReleaseBeforePrepareAndTwiceIsHarmless)
{
    auto processor = makeProcessor();
    processor->releaseResources();
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);
    juce::MidiBuffer midi;
    // Processed before any prepareToPlay.
    processor->processBlock (buffer, midi); // never prepared: the audio passes untouched
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);

    processor->prepareToPlay (44100.0, 64);
    processor->releaseResources();
    processor->releaseResources();
    // After a double release, a new preparation at another rate and block size must still work.
    processor->prepareToPlay (48000.0, 128);
    EXPECT_EQ (processor->getWorkBufferSamples(), 16384);
}
