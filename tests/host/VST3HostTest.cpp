// Loads the built VST3 bundle through the framework's own VST3 hosting and
// checks what a DAW sees of it: identity, buses, parameters, programs, audio.

#include "HostTestSupport.h"

#include "plugin/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace halvorin;
using namespace halvorin::test;

namespace
{
// The preamps' dither draws from a generator seeded with the clock in each process,
// so two processes agree only down to the dither's level, far below -120 dBFS.
constexpr float ditherTolerance = 1e-6f;
} // namespace

namespace
{
std::unique_ptr<juce::PluginDescription> describeBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, HALVORIN_VST3_PATH);
    if (found.size() != 1)
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*found[0]);
}

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (double rateHz, int blockSamples, int inputs, int outputs)
{
    auto description = describeBundle();
    if (description == nullptr)
        return nullptr;
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*description, rateHz, blockSamples, error);
    if (instance == nullptr)
        return nullptr;

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputs));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputs));
    if (! instance->setBusesLayout (layout))
        return nullptr;
    instance->prepareToPlay (rateHz, blockSamples);
    return instance;
}

/** The plug-in tells the host of a latency change through a restart request that
    reaches the host on its message thread, as it does in a DAW; a host queries the
    latency before activating, when the new rate is not yet prepared. */
void deliverMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const char* id)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (1024) == id)
            return parameter;
    return nullptr;
}

std::vector<std::vector<float>> processThrough (juce::AudioPluginInstance& plugin, const FloatWav& input, int blockSamples,
                                                bool hostBypassed = false)
{
    const int channels = std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const auto frames = static_cast<int> (input.channels[0].size());
    std::vector<std::vector<float>> output (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (frames)));
    juce::AudioBuffer<float> block (channels, blockSamples);
    juce::MidiBuffer midi;
    for (int start = 0; start < frames; start += blockSamples)
    {
        const int n = std::min (blockSamples, frames - start);
        block.setSize (channels, n, false, false, true);
        block.clear();
        for (int c = 0; c < plugin.getTotalNumInputChannels(); ++c)
            block.copyFrom (c, 0, input.channels[static_cast<size_t> (c)].data() + start, n);
        if (hostBypassed)
            plugin.processBlockBypassed (block, midi);
        else
            plugin.processBlock (block, midi);
        for (int c = 0; c < channels; ++c)
            std::copy (block.getReadPointer (c), block.getReadPointer (c) + n, output[static_cast<size_t> (c)].begin() + start);
    }
    return output;
}
} // namespace

TEST (VST3Host, DescribesNameVendorVersionCategoryAndBuses)
{
    auto description = describeBundle();
    ASSERT_NE (description, nullptr) << "no plug-in found in " << HALVORIN_VST3_PATH;
    EXPECT_EQ (description->name, "Halvorin Bass Amp");
    EXPECT_EQ (description->manufacturerName, "Tarsel");
    EXPECT_EQ (description->version, "1.0.8");
    EXPECT_EQ (description->category, "Fx|Distortion");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST (VST3Host, AcceptsTheThreeLayoutsAndRefusesOthers)
{
    auto plugin = loadPlugin (44100.0, 512, 2, 2);
    ASSERT_NE (plugin, nullptr);
    plugin->releaseResources(); // a host asks the plug-in about layouts only while it is inactive
    struct Case { int inputs; int outputs; bool accepted; };
    for (auto c : { Case { 2, 2, true }, Case { 1, 2, true }, Case { 1, 1, true }, Case { 2, 1, false }, Case { 6, 6, false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.inputs));
        layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (c.outputs));
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted) << c.inputs << " in, " << c.outputs << " out";
    }
}

TEST (VST3Host, ShowsFiftyNineParametersByIdWithDefaultTextsAndTwelvePrograms)
{
    auto plugin = loadPlugin (44100.0, 512, 2, 2);
    ASSERT_NE (plugin, nullptr);

    // the framework's wrapper adds its own host-bypass and program-change parameters
    EXPECT_EQ (plugin->getParameters().size(), numParameters + 2);
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable()[static_cast<size_t> (i)];
        auto* parameter = plugin->getParameters()[i];
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (1024), info.id) << "index " << i;
        EXPECT_NEAR (parameter->getValue(), info.defaultValue, 1e-7f) << info.id;
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String (parameterValueText (i, info.defaultValue))) << info.id;
        EXPECT_TRUE (parameter->isAutomatable()) << info.id;
    }

    EXPECT_EQ (plugin->getNumPrograms(), 12);
    EXPECT_EQ (plugin->getProgramName (0), "Classic Jbass");
    EXPECT_EQ (plugin->getProgramName (11), "Classic Jbass");
    // the limiter's look-ahead (21) and the oversampling filters' delay (4); the tail
    // adds the default cabinet's 4096 taps
    EXPECT_EQ (plugin->getLatencySamples(), 25);
    EXPECT_NEAR (plugin->getTailLengthSeconds(), (4096 + 25) / 44100.0, 1e-4);
}

// A host shows a stepped parameter as a toggle or a menu of these names and writes only
// the steps k / (steps - 1); the plug-in's own reading rules give each step its position.
TEST (VST3Host, SwitchesAndChoicesDeclareTheirStepsAndNames)
{
    auto plugin = loadPlugin (44100.0, 512, 2, 2);
    ASSERT_NE (plugin, nullptr);

    const std::vector<const char*> inputs { "Input L", "Input R", "Sum L + R", "Stereo" };
    const std::vector<const char*> cabinets { "D.I.", "German (1 x 12)", "California (4 x 10)", "Classic USA (8 x 10)" };
    const std::vector<const char*> microphones { "Dynamic 57", "Dynamic 112", "Dynamic 421", "Dynamic 441", "Condenser", "Ribbon" };
    const std::map<int, std::vector<const char*>> choices {
        { inChannel, inputs },    { ampType, { "Valve", "Fet", "Drive" } },
        { cabTypeA, cabinets },   { cabTypeB, cabinets },
        { micTypeA, microphones }, { micTypeB, microphones },
        { cabIrType, { "Mono", "Stereo" } },
        { micAngleA, { "Straight", "Angled" } }, { micAngleB, { "Straight", "Angled" } },
    };

    int stepped = 0;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& info = parameterTable()[static_cast<size_t> (i)];
        auto* parameter = plugin->getParameters()[i];
        ASSERT_NE (parameter, nullptr);
        std::vector<const char*> names;
        if (const auto choice = choices.find (i); choice != choices.end())
            names = choice->second;
        else if (info.kind == ParameterKind::switchOnOff)
            names = { "Off", "On" };

        if (names.empty())
        {
            EXPECT_FALSE (parameter->isDiscrete()) << info.id;
            continue;
        }
        ++stepped;
        EXPECT_TRUE (parameter->isDiscrete()) << info.id;
        ASSERT_EQ (parameter->getNumSteps(), static_cast<int> (names.size())) << info.id;
        const auto last = static_cast<float> (names.size() - 1);
        for (size_t k = 0; k < names.size(); ++k)
        {
            const float step = static_cast<float> (k) / last;
            EXPECT_EQ (parameter->getText (step, 1024), names[k]) << info.id << " step " << k;
            // the host's field reads the name back, in any case
            EXPECT_EQ (parameter->getValueForText (juce::String (names[k]).toUpperCase()), step) << info.id << " " << names[k];
        }
    }
    EXPECT_EQ (stepped, 23); // 17 switches and 6 choices
}

TEST (VST3Host, TypedValuesReadInTheDisplayUnit)
{
    auto plugin = loadPlugin (44100.0, 512, 2, 2);
    ASSERT_NE (plugin, nullptr);
    EXPECT_NEAR (parameterNamed (*plugin, "inputVol")->getValueForText ("5"), 0.5f, 1e-6f);
    EXPECT_NEAR (parameterNamed (*plugin, "gateThr")->getValueForText ("-20 dB"), 0.46415888f, 1e-6f);
    EXPECT_NEAR (parameterNamed (*plugin, "ampMidHighFreq")->getValueForText ("4.2 kHz"), 3700.0f / 4500.0f, 1e-6f);
    // a text the plug-in cannot read answers the value it has: the default here
    EXPECT_NEAR (parameterNamed (*plugin, "inputVol")->getValueForText ("loud"), 0.4688f, 1e-7f);
}

// Switched off or bypassed by the host, the input comes out bit for bit, as late as
// the rig's output, so the host's delay compensation keeps the track in place.
TEST (VST3Host, SwitchedOffOrBypassedPassesAudioBitForBitLaterByTheLatency)
{
    for (const bool hostBypassed : { false, true })
    {
        auto plugin = loadPlugin (48000.0, 512, 2, 2);
        ASSERT_NE (plugin, nullptr);
        if (! hostBypassed)
            parameterNamed (*plugin, "bypass")->setValue (0.0f);
        const auto input = hostTestInput (48000);
        const auto output = processThrough (*plugin, input, 512, hostBypassed);
        deliverMessages();
        const auto latency = static_cast<size_t> (plugin->getLatencySamples());
        ASSERT_EQ (latency, 27u);
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < output[c].size(); ++i)
                ASSERT_EQ (output[c][i], i < latency ? 0.0f : input.channels[c][i - latency])
                    << (hostBypassed ? "host bypass" : "power off") << ", channel " << c << ", sample " << i;
    }
}

TEST (VST3Host, WithModulesOffTheChainIsInputGainTimesTwoTimesOutputGain)
{
    auto plugin = loadPlugin (48000.0, 512, 2, 2);
    ASSERT_NE (plugin, nullptr);
    for (const char* id : { "gateOn", "ampOn", "geqOn", "cabOnA", "cabOnB", "limOn" })
        parameterNamed (*plugin, id)->setValue (0.0f);

    // the switches reach the plug-in with the next block and fade the modules out over 25 ms
    FloatWav silence;
    silence.channels.assign (2, std::vector<float> (12000, 0.0f));
    processThrough (*plugin, silence, 512);

    const auto input = hostTestInput (48000);
    const auto output = processThrough (*plugin, input, 512);
    const float gain = 2.0f * 0.4688f * 2.0f * 0.5468f;
    // the default input mode processes the left input in mono and copies it to both
    // outputs, later by the reported latency
    deliverMessages();
    const auto latency = static_cast<size_t> (plugin->getLatencySamples());
    ASSERT_EQ (latency, 27u);
    for (size_t i = 0; i + latency < input.channels[0].size(); i += 13)
    {
        ASSERT_NEAR (output[0][i + latency], input.channels[0][i] * gain, 1e-6f) << i;
        ASSERT_NEAR (output[1][i + latency], input.channels[0][i] * gain, 1e-6f) << i;
    }
}

// A host delays every other track by the reported latency: the plug-in's output
// must then line up with them sample for sample in every state, and the latency
// must never change while it plays.
TEST (VST3Host, AClickLeavesExactlyTheReportedLatencyLaterInEveryState)
{
    struct Rate { double rateHz; int latency; }; // the limiter's look-ahead and 4 for the oversampling
    struct State { const char* name; float limiter; float oversampled; float power; bool hostBypassed; };
    const State states[] = {
        { "on", 1.0f, 0.0f, 1.0f, false },          { "limiter off", 0.0f, 0.0f, 1.0f, false },
        { "oversampled", 1.0f, 1.0f, 1.0f, false }, { "oversampled, limiter off", 0.0f, 1.0f, 1.0f, false },
        { "power off", 1.0f, 1.0f, 0.0f, false },   { "host bypass", 0.0f, 0.0f, 1.0f, true },
    };
    for (const auto rate : { Rate { 44100.0, 25 }, Rate { 48000.0, 27 }, Rate { 96000.0, 51 } })
    {
        for (const auto& state : states)
        {
            SCOPED_TRACE (std::to_string (rate.rateHz) + " Hz, " + state.name);
            auto plugin = loadPlugin (rate.rateHz, 256, 2, 2);
            ASSERT_NE (plugin, nullptr);
            deliverMessages();
            EXPECT_EQ (plugin->getLatencySamples(), rate.latency);
            for (const char* id : { "gateOn", "ampOn", "geqOn", "cabOnA", "cabOnB" })
                parameterNamed (*plugin, id)->setValue (0.0f);
            parameterNamed (*plugin, "limOn")->setValue (state.limiter);
            parameterNamed (*plugin, "hiq")->setValue (state.oversampled);
            parameterNamed (*plugin, "bypass")->setValue (state.power);

            // the switches fade the modules (and the rig) out over 25 ms
            FloatWav silence;
            silence.channels.assign (2, std::vector<float> (static_cast<size_t> (rate.rateHz / 10), 0.0f));
            processThrough (*plugin, silence, 256, state.hostBypassed);
            deliverMessages();
            EXPECT_EQ (plugin->getLatencySamples(), rate.latency); // the switches changed nothing

            FloatWav click;
            click.channels.assign (2, std::vector<float> (2048, 0.0f));
            click.channels[0][300] = click.channels[1][300] = 0.25f;
            const auto output = processThrough (*plugin, click, 256, state.hostBypassed);
            for (const auto& channel : output)
            {
                const auto peak = std::max_element (channel.begin(), channel.end(), [] (float a, float b) { return std::fabs (a) < std::fabs (b); });
                EXPECT_EQ (peak - channel.begin(), 300 + rate.latency);
                EXPECT_GT (std::fabs (*peak), 0.1f);
            }
        }
    }
}

TEST (VST3Host, DefaultSettingsGiveTheSameSamplesAsTheRenderer)
{
    const auto folder = juce::File::createTempFile ("vst3-host");
    ASSERT_TRUE (folder.createDirectory());
    const auto in = folder.getChildFile ("in.wav").getFullPathName().toStdString();
    const auto out = folder.getChildFile ("out.wav").getFullPathName().toStdString();

    const auto input = hostTestInput (48000);
    ASSERT_TRUE (writeFloatWav (in, input));
    ASSERT_EQ (runRenderer (HALVORIN_RENDER_PATH, in, out, 256), 0);
    FloatWav rendered;
    ASSERT_TRUE (readFloatWav (out, rendered));

    auto plugin = loadPlugin (48000.0, 256, 2, 2);
    ASSERT_NE (plugin, nullptr);
    const auto output = processThrough (*plugin, input, 256);
    deliverMessages();
    ASSERT_EQ (rendered.channels.size(), 2u);
    // the renderer's file lines up with the input: the host's output less its latency
    const auto latency = static_cast<size_t> (plugin->getLatencySamples());
    ASSERT_GT (rendered.channels[0].size(), output[0].size());
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = latency; i < output[c].size(); ++i)
            ASSERT_NEAR (output[c][i], rendered.channels[c][i - latency], ditherTolerance) << "channel " << c << ", sample " << i;
    folder.deleteRecursively();
}

TEST (VST3Host, StateSavedByTheHostRestoresTheSettingsInANewInstance)
{
    auto plugin = loadPlugin (48000.0, 256, 2, 2);
    ASSERT_NE (plugin, nullptr);
    plugin->setCurrentProgram (4);
    parameterNamed (*plugin, "ampGain")->setValueNotifyingHost (0.8125f);
    parameterNamed (*plugin, "micTypeA")->setValueNotifyingHost (0.8f);
    parameterNamed (*plugin, "gateOn")->setValueNotifyingHost (1.0f);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = loadPlugin (48000.0, 256, 2, 2);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // the document carries five decimals and choice positions
    EXPECT_NEAR (parameterNamed (*restored, "ampGain")->getValue(), 0.8125f, 1e-5f);
    EXPECT_NEAR (parameterNamed (*restored, "micTypeA")->getValue(), 0.8f, 1e-6f);
    EXPECT_EQ (parameterNamed (*restored, "micTypeA")->getCurrentValueAsText(), "Condenser");
    EXPECT_EQ (parameterNamed (*restored, "gateOn")->getValue(), 1.0f);
    EXPECT_EQ (restored->getProgramName (4), "Classic Jbass");
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
