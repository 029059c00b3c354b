// The processor's host state, presets, programs and A/B channels: what the host
// saves and restores, what a preset load does to the active channel, and what the
// host is told.

#include "ProcessorTestSupport.h"

#include "plugin/PresetLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <set>
#include <thread>

// The plug-in's factory, declared here so the tests build the processor the same way a host does.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

using namespace halvorin;
using namespace halvorin::test;

namespace
{
// Creates the processor through the factory, downcasts it to the concrete type, and sets a
// stereo-in, stereo-out layout before anything else, matching the two-channel input the audio
// tests feed it.
std::unique_ptr<HalvorinBassAmpAudioProcessor> makeProcessor()
{
    std::unique_ptr<HalvorinBassAmpAudioProcessor> processor (dynamic_cast<HalvorinBassAmpAudioProcessor*> (createPluginFilter()));
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor->setBusesLayout (layout);
    return processor;
}

constexpr double rateHz = 48000.0;
constexpr int blockSamples = 256;

// Gives the processor its rate and block size, prepares it, and then runs finishResponseWork so
// any pending response work is done before the first block is processed.
void prepare (HalvorinBassAmpAudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (rateHz, blockSamples);
    processor.prepareToPlay (rateHz, blockSamples);
    processor.finishResponseWork();
}

// The host-state patch as text; comparing two of these strings compares every encoded value,
// reference and path in one step.
juce::String hostStateText (const HalvorinBassAmpAudioProcessor& processor)
{
    return processor.createPatch (PatchKind::hostState)->toString();
}

juce::MemoryBlock saveState (HalvorinBassAmpAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restoreState (HalvorinBassAmpAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

/** A value for slot s, channel c and parameter i that differs between slots and
    channels and that the document carries exactly (positions, five decimals). */
float distinctValue (int s, int c, int i)
{
    const auto& info = parameterTable()[static_cast<size_t> (i)];
    // A running index that differs for each slot, channel and parameter: slot 3, channel B (c =
    // 1), parameter 5 gives (6 + 1) * 7 + 5 = 54.
    const int n = (s * 2 + c) * 7 + i;
    switch (info.kind)
    {
        // Switches alternate with n: 54 is even, so that switch is on.
        case ParameterKind::switchOnOff: return n % 2 == 0 ? 1.0f : 0.0f;
        // A choice takes position n modulo its number of positions and decodes it the way a loaded
        // patch would, so the value is one the document can carry exactly.
        case ParameterKind::choiceCeil: return decodePatchValue (i, juce::String (n % (info.choiceDivisions + 1)));
        // These choices take one of three positions: n = 54 gives position 0.
        case ParameterKind::choiceFloor2: return decodePatchValue (i, juce::String (n % 3));
        case ParameterKind::continuous: break;
    }
    // Continuous values get a five-decimal fraction in [0, 1): slot 0, channel A, parameter 1
    // gives 1613 % 100000 / 100000 = 0.01613, and slot 0, channel B, parameter 0 gives 0.04099.
    return static_cast<float> (((s * 2 + c) * 4099 + i * 1613) % 100000 / 100000.0);
}

/** Fills every slot and channel with its own values, references and paths, and
    leaves slot 7, channel B current with settings that make sound. */
void fillEverySlot (HalvorinBassAmpAudioProcessor& processor)
{
    // The slot is made current and then the channel selected before the writes, because
    // setParameter, setPresetPath and setIrPath act on the current slot's active channel.
    for (int s = 0; s < programCount; ++s)
        for (int c = 0; c < 2; ++c)
        {
            processor.setCurrentProgram (s);
            processor.selectChannel (c);
            for (int i = 0; i < numParameters; ++i)
                processor.setParameter (i, distinctValue (s, c, i));
            processor.setPresetPath ("Bass/slot " + juce::String (s) + (c == 0 ? " A" : " B") + ".zelp");
            processor.setIrPath ("/impulses/" + juce::String (s) + "-" + juce::String (c) + ".wav");
        }

    // Leaves slot 7, channel B current, which the restore checks read back as the current program
    // and channel.
    processor.setCurrentProgram (7);
    processor.selectChannel (1);
    processor.setIrPath ({}); // an impulse response that cannot load would silence the comparison
    // These four parameters on slot 7, channel B are overwritten with fixed values in place of
    // their distinct ones.
    for (auto [index, value] : { std::pair { bypass, 1.0f }, { inputVol, 0.5f }, { outputVol, 0.5f }, { dryWet, 0.75f } })
        processor.setParameter (index, value);
}

/** Records which parameters the host was told about, and display refreshes. */
class HostSpy final : public juce::AudioProcessorListener
{
public:
    // Registers on construction and unregisters on destruction, so a spy declared in a test stops
    // receiving calls when the test's scope ends.
    explicit HostSpy (juce::AudioProcessor& observed) : processor (observed) { processor.addListener (this); }
    ~HostSpy() override { processor.removeListener (this); }

    // Every call is counted, repeats of the same index included, so notifications can exceed
    // notified.size(); lastValue keeps only the latest value for each index.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        notified.insert (index);
        lastValue[static_cast<size_t> (index)] = value;
        ++notifications;
    }
    // Counts whole-processor change calls, which the tests treat as display refreshes.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++displayRefreshes; }

    std::set<int> notified;
    std::array<float, numParameters> lastValue {};
    int notifications = 0;
    int displayRefreshes = 0;

private:
    juce::AudioProcessor& processor;
};

// Resets the nine refresh flags so that a later check sees only what the step under test set.
void clearFlags (HalvorinBassAmpAudioProcessor& processor)
{
    auto& f = processor.getRefreshFlags();
    for (auto* flag : { &f.presetNameChanged, &f.parametersChanged, &f.channelChanged, &f.cabinetAChanged, &f.cabinetBChanged,
                        &f.cabinetModeChanged, &f.micAChanged, &f.micBChanged, &f.irPathChanged })
        flag->store (false);
}

// The patch's Properties child, which holds the value items and the version and product attributes
// the preset tests rewrite.
juce::XmlElement& propertiesOf (juce::XmlElement& document) { return *document.getChildByName ("Properties"); }

// Linear search of Properties for the item whose property attribute equals id; nullptr when no
// item matches.
juce::XmlElement* valueElementFor (juce::XmlElement& document, const char* id)
{
    for (auto* item : propertiesOf (document).getChildIterator())
        if (item->getStringAttribute ("property") == id)
            return item;
    return nullptr;
}

// 55 Hz at 0.4 on the left and 82.5 Hz at 0.3 on the right, so the two channels carry different
// signals.
std::vector<std::vector<float>> bassInput (int numSamples)
{
    auto left = sine (numSamples, 55.0, rateHz, 0.4f);
    auto right = sine (numSamples, 82.5, rateHz, 0.3f);
    return { left, right };
}
} // namespace

//==============================================================================
TEST (HostState, RestoringASavedStateReproducesEverySlotChannelReferenceAndPath)
{
    auto original = makeProcessor();
    fillEverySlot (*original);
    // A single saved block has to carry all slots and both channels, not only the current one.
    const auto block = saveState (*original);

    auto restored = makeProcessor();
    restoreState (*restored, block);

    // every value in its encoded form, every reference and path, the current slot and channel
    EXPECT_EQ (hostStateText (*restored), hostStateText (*original));
    // fillEverySlot left slot 7, channel B current, and the restore must bring back that
    // selection.
    EXPECT_EQ (restored->getCurrentProgram(), 7);
    EXPECT_EQ (restored->getActiveChannel(), 1);
    for (int s = 0; s < programCount; ++s)
    {
        restored->setCurrentProgram (s);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (restored->getPresetPath (c), "Bass/slot " + juce::String (s) + (c == 0 ? " A" : " B") + ".zelp");
            // Slot 7, channel B had its path cleared by fillEverySlot, so it restores empty rather
            // than following the pattern.
            const auto expectedPath = s == 7 && c == 1 ? juce::String() : "/impulses/" + juce::String (s) + "-" + juce::String (c) + ".wav";
            EXPECT_EQ (restored->getIrPath (c), expectedPath);
        }
        // getParameter reads the active channel, so only that channel's ampGain is compared per
        // slot; fillEverySlot's overrides on slot 7, channel B leave ampGain alone, so the
        // distinct value still holds there.
        EXPECT_EQ (restored->getParameter (ampGain), distinctValue (s, restored->getActiveChannel(), ampGain)) << "slot " << s;
    }
}

TEST (HostState, ARestoredInstanceProcessesAudioLikeTheOriginal)
{
    auto original = makeProcessor();
    fillEverySlot (*original);
    auto restored = makeProcessor();
    restoreState (*restored, saveState (*original));
    // Every current value has to match before processing, so an audio mismatch below points at
    // processing state rather than a value the restore got wrong.
    for (int i = 0; i < numParameters; ++i)
        ASSERT_EQ (restored->getCurrentValue (i), original->getCurrentValue (i)) << parameterTable()[static_cast<size_t> (i)].id;

    // Both processors are prepared the same way and fed the same second of input, so their outputs
    // have to match sample for sample.
    prepare (*original);
    prepare (*restored);
    const auto input = bassInput (48000);
    const auto expected = process (*original, input, blockSamples);
    const auto actual = process (*restored, input, blockSamples);
    ASSERT_EQ (actual, expected);

    double energy = 0.0;
    for (float x : expected[0])
        energy += static_cast<double> (x) * x;
    EXPECT_GT (energy, 1.0); // the comparison is not between two silences
}

TEST (HostState, StateBytesAreTheFrameworksWrappingAndReadAlikeByItsOwnReader)
{
    auto processor = makeProcessor();
    fillEverySlot (*processor);
    const auto block = saveState (*processor);

    // Our reader and the framework's reader must parse the same bytes into equivalent elements;
    // passing false to isEquivalentTo makes attribute order count as well.
    const auto ours = readHostStateBytes (block.getData(), block.getSize());
    const auto frameworks = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (ours, nullptr);
    ASSERT_NE (frameworks, nullptr);
    EXPECT_TRUE (ours->isEquivalentTo (frameworks.get(), false));
    EXPECT_EQ (ours->getTagName(), "tarselPatch");
}

TEST (HostState, DataThatIsNoStateOfOursChangesNothing)
{
    auto processor = makeProcessor();
    fillEverySlot (*processor);
    processor->setCurrentProgram (4);
    const auto before = hostStateText (*processor);
    const auto good = saveState (*processor);

    // Six inputs none of which is a usable state: a foreign root tag, the right root with no
    // Properties, plain text, half a good state, zero bytes, and a null pointer with a size.
    juce::MemoryBlock foreignRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("otherPatch"), foreignRoot);
    juce::MemoryBlock noProperties;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("tarselPatch"), noProperties);
    const char garbage[] = "not a state at all, just some bytes a host kept";

    HostSpy host (*processor);
    restoreState (*processor, foreignRoot);
    restoreState (*processor, noProperties);
    processor->setStateInformation (garbage, sizeof (garbage));
    processor->setStateInformation (good.getData(), static_cast<int> (good.getSize() / 2)); // truncated
    processor->setStateInformation (good.getData(), 0);
    processor->setStateInformation (nullptr, 100);

    EXPECT_EQ (hostStateText (*processor), before);
    EXPECT_EQ (processor->getCurrentProgram(), 4);
    // No notification at all shows that none of these inputs was even partly applied.
    EXPECT_EQ (host.notifications, 0);

    // Called directly, a null document reports patchNotLoaded, and a foreign root read as host
    // state reports patchHostStateRead while the state text stays unchanged.
    EXPECT_EQ (processor->loadPatch (nullptr, PatchKind::hostState), patchNotLoaded);
    EXPECT_EQ (processor->loadPatch (std::make_unique<juce::XmlElement> ("otherPatch"), PatchKind::hostState), patchHostStateRead);
    EXPECT_EQ (hostStateText (*processor), before);
}

//==============================================================================
// The tuner's reference pitch and its mute switch belong to the session, not to a sound:
// the host state keeps them, presets never do.
TEST (HostState, TheTunersReferenceAndMuteTravelWithTheHostStateAndOlderStatesOpenAtTheirDefaults)
{
    struct Case { double referenceHz; bool mute; double restoredHz; };
    // Each case sets a reference and mute, saves and restores them; 500 Hz comes back as 466 Hz,
    // the highest reference among the cases.
    const Case cases[] { { 432.5, true, 432.5 }, { 415.0, false, 415.0 }, { 466.0, true, 466.0 }, { 500.0, true, 466.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.referenceHz << " Hz, mute " << c.mute);
        auto original = makeProcessor();
        original->setTunerReferenceHz (c.referenceHz);
        original->setMutedWhileTuning (c.mute);
        const auto saved = saveState (*original);

        auto restored = makeProcessor();
        // The restoring instance starts at other values, so a match cannot come from values it
        // already held.
        restored->setTunerReferenceHz (450.0);
        restored->setMutedWhileTuning (! c.mute);
        restoreState (*restored, saved);
        EXPECT_EQ (restored->getTunerReferenceHz(), c.restoredHz);
        EXPECT_EQ (restored->isMutedWhileTuning(), c.mute);
    }

    // a state written before the tuner existed: the standard pitch and no mute,
    // whatever the instance had before
    auto source = makeProcessor();
    source->setTunerReferenceHz (430.0);
    source->setMutedWhileTuning (true);
    const auto saved = saveState (*source);
    // The older state is made by removing the two tuner attributes from a real saved state and
    // wrapping it again in the framework's binary form.
    auto document = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (document, nullptr);
    ASSERT_TRUE (document->hasAttribute ("tunerReferenceHz"));
    ASSERT_TRUE (document->hasAttribute ("tunerMute"));
    document->removeAttribute ("tunerReferenceHz");
    document->removeAttribute ("tunerMute");
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*document, older);

    auto processor = makeProcessor();
    // Starting at 450 Hz with mute on shows that restoring an older state replaces these with the
    // defaults rather than keeping them.
    processor->setTunerReferenceHz (450.0);
    processor->setMutedWhileTuning (true);
    restoreState (*processor, older);
    EXPECT_EQ (processor->getTunerReferenceHz(), 440.0);
    EXPECT_FALSE (processor->isMutedWhileTuning());
}

TEST (PresetLoading, APresetFileNeitherCarriesNorChangesTheTunersSettings)
{
    auto source = makeProcessor();
    source->setTunerReferenceHz (432.0);
    source->setMutedWhileTuning (true);
    source->setParameter (ampGain, 0.7f);
    // A scratch file with the preset extension, deleted when it goes out of scope.
    const juce::TemporaryFile file (".zelp");
    ASSERT_TRUE (PresetLibrary::savePreset (*source, file.getFile()));
    // The case-insensitive search covers any spelling of a tuner attribute or element in the saved
    // file.
    EXPECT_FALSE (file.getFile().loadFileAsString().containsIgnoreCase ("tuner"));

    auto processor = makeProcessor();
    // This reference has to survive the preset load unchanged.
    processor->setTunerReferenceHz (446.0);
    EXPECT_EQ (PresetLibrary::loadPreset (*processor, file.getFile()), patchLoaded);
    EXPECT_EQ (processor->getParameter (ampGain), 0.7f); // the preset did load
    EXPECT_EQ (processor->getTunerReferenceHz(), 446.0);
    EXPECT_FALSE (processor->isMutedWhileTuning());
}

//==============================================================================
TEST (PresetLoading, APresetWrittenFromChannelBLandsInTheActiveChannelA)
{
    auto processor = makeProcessor();
    // The preset is written while channel B is active with its own gain and impulse response path.
    processor->selectChannel (1);
    processor->setParameter (ampGain, 0.7f);
    processor->setIrPath ("/impulses/b.wav");
    auto preset = processor->createPatch (PatchKind::preset);

    processor->selectChannel (0);
    processor->setParameter (ampGain, 0.2f);
    // Loaded while channel A is active, the preset lands in A without switching channels; both the
    // stored and the current value show B's gain.
    EXPECT_EQ (processor->loadPatch (std::move (preset), PatchKind::preset), patchLoaded);

    EXPECT_EQ (processor->getActiveChannel(), 0);
    EXPECT_EQ (processor->getParameter (ampGain), 0.7f);
    EXPECT_EQ (processor->getCurrentValue (ampGain), 0.7f);
    EXPECT_EQ (processor->getIrPath(), "/impulses/b.wav");
}

TEST (PresetLoading, VersionOneTurnsResamplingOffAndNewerVersionsReportCodeFour)
{
    auto source = makeProcessor();
    source->setParameter (autoResample, 1.0f);
    source->setParameter (ampGain, 0.8f);

    auto processor = makeProcessor();
    auto oldPreset = source->createPatch (PatchKind::preset);
    // Rewriting the version attribute to 1.0 makes the loader turn autoResample off although the
    // preset stores it as on; the other values still load.
    propertiesOf (*oldPreset).setAttribute ("presetVersion", "1.0");
    EXPECT_EQ (processor->loadPatch (std::move (oldPreset), PatchKind::preset), patchLoaded);
    EXPECT_EQ (processor->getParameter (autoResample), 0.0f); // although its block says "true"
    EXPECT_EQ (processor->getParameter (ampGain), 0.8f);

    auto newerPreset = source->createPatch (PatchKind::preset);
    // A version above the processor's own reports patchFromNewerVersion but still applies the
    // preset.
    propertiesOf (*newerPreset).setAttribute ("presetVersion", "2.5");
    EXPECT_EQ (processor->loadPatch (std::move (newerPreset), PatchKind::preset), patchFromNewerVersion);
    EXPECT_EQ (processor->getParameter (autoResample), 1.0f); // applied all the same
}

TEST (PresetLoading, APresetOfAnotherProductChangesNothing)
{
    auto source = makeProcessor();
    fillEverySlot (*source);
    auto foreign = source->createPatch (PatchKind::preset);
    // Changing only the product attribute is enough for the whole preset to be refused.
    propertiesOf (*foreign).setAttribute ("deviceProductID", "com.example.otheramp");

    auto processor = makeProcessor();
    // A non-empty path here makes the unchanged-state check also cover the impulse response path.
    processor->setIrPath ("/impulses/keep.wav");
    const auto before = hostStateText (*processor);
    HostSpy host (*processor);
    clearFlags (*processor);

    EXPECT_EQ (processor->loadPatch (std::move (foreign), PatchKind::preset), patchFromOtherProduct);
    EXPECT_EQ (hostStateText (*processor), before);
    EXPECT_EQ (host.notifications, 0);
    EXPECT_FALSE (processor->getRefreshFlags().parametersChanged.load());
    // A null preset reports patchNotLoaded.
    EXPECT_EQ (processor->loadPatch (nullptr, PatchKind::preset), patchNotLoaded);
}

TEST (PresetLoading, APresetWithoutAnImpulseResponseKeepsTheCurrentPath)
{
    auto source = makeProcessor();
    auto preset = source->createPatch (PatchKind::preset);
    auto& properties = propertiesOf (*preset);
    // Removing the Text child leaves the preset with no impulse response path entry.
    properties.removeChildElement (properties.getChildByName ("Text"), true);

    auto processor = makeProcessor();
    processor->setIrPath ("/impulses/keep.wav");
    clearFlags (*processor);
    EXPECT_EQ (processor->loadPatch (std::move (preset), PatchKind::preset), patchLoaded);
    EXPECT_EQ (processor->getIrPath(), "/impulses/keep.wav");
    EXPECT_FALSE (processor->getRefreshFlags().irPathChanged.load());

    // The source processor's path is empty, and loading that empty path clears the current one and
    // sets both flags.
    auto withPath = source->createPatch (PatchKind::preset); // an empty path is a path: it clears
    EXPECT_EQ (processor->loadPatch (std::move (withPath), PatchKind::preset), patchLoaded);
    EXPECT_EQ (processor->getIrPath(), "");
    EXPECT_TRUE (processor->getRefreshFlags().irPathChanged.load());
    EXPECT_TRUE (processor->getRefreshFlags().parametersChanged.load());
}

TEST (PresetLoading, ChoicesSnapToTheirPositionsAndNumbersToFiveDecimals)
{
    auto source = makeProcessor();
    // A choice at 0.2 is written as position 1 and reads back as 1/3; 0.123456 is written rounded
    // to 0.12346.
    source->setParameter (inChannel, 0.2f);
    source->setParameter (ampGain, 0.123456f);
    auto preset = source->createPatch (PatchKind::preset);
    EXPECT_EQ (valueElementFor (*preset, "inChannel")->getAllSubText(), "1");
    EXPECT_EQ (valueElementFor (*preset, "ampGain")->getAllSubText(), "0.12346");

    // differsFromPatch compares encoded values: 0.123456 encodes to the preset's 0.12346, so they
    // match, while 0.12348 keeps its own five decimals and differs.
    EXPECT_FALSE (source->differsFromPatch (std::make_unique<juce::XmlElement> (*preset)));
    source->setParameter (ampGain, 0.12348f);
    EXPECT_TRUE (source->differsFromPatch (std::make_unique<juce::XmlElement> (*preset)));

    auto processor = makeProcessor();
    EXPECT_EQ (processor->loadPatch (std::move (preset), PatchKind::preset), patchLoaded);
    EXPECT_EQ (processor->getParameter (inChannel), 1.0f / 3.0f);
    EXPECT_EQ (processor->getParameter (ampGain), 0.12346f);
}

TEST (PresetLoading, ElementOrderInsideTheSettingsDoesNotMatter)
{
    auto source = makeProcessor();
    fillEverySlot (*source);
    auto preset = source->createPatch (PatchKind::preset);
    const auto expected = preset->toString();

    auto& properties = propertiesOf (*preset);
    std::vector<juce::XmlElement*> items;
    // Children are detached without deleting them (false) so the same elements can be added back
    // in a new order.
    while (auto* item = properties.getFirstChildElement())
    {
        properties.removeChildElement (item, false);
        items.push_back (item);
    }
    // A fixed seed keeps the shuffle the same on every run.
    std::mt19937 random (20240611);
    std::shuffle (items.begin(), items.end(), random);
    for (auto* item : items)
        properties.addChildElement (item);
    // Checks that the shuffle really moved something; an unchanged order would let the test pass
    // without testing anything.
    ASSERT_NE (preset->toString(), expected);

    auto processor = makeProcessor();
    EXPECT_EQ (processor->loadPatch (std::move (preset), PatchKind::preset), patchLoaded);
    // Saving again gives the original text, so loading reads the elements by name and saving
    // writes them in a fixed order whatever order they were read in.
    EXPECT_EQ (processor->createPatch (PatchKind::preset)->toString(), expected);
}

TEST (PresetLoading, APresetLoadTellsTheHostOfEveryParameterItCarries)
{
    auto source = makeProcessor();
    source->setParameter (ampGain, 0.66f);
    auto processor = makeProcessor();
    HostSpy host (*processor);
    EXPECT_EQ (processor->loadPatch (source->createPatch (PatchKind::preset), PatchKind::preset), patchLoaded);
    // Every parameter index is reported at least once, not only the one that changed.
    EXPECT_EQ (host.notified.size(), static_cast<size_t> (numParameters));
    EXPECT_EQ (host.lastValue[ampGain], 0.66f);
}

//==============================================================================
TEST (Programs, OutOfRangeProgramChangesChangeNothing)
{
    auto processor = makeProcessor();
    fillEverySlot (*processor);
    processor->setCurrentProgram (3);
    const auto before = hostStateText (*processor);
    HostSpy host (*processor);
    clearFlags (*processor);

    // 12 and -1 lie outside the slots; both calls have to leave the program, the state, the host
    // and the name flag untouched.
    processor->setCurrentProgram (12);
    processor->setCurrentProgram (-1);

    EXPECT_EQ (processor->getCurrentProgram(), 3);
    EXPECT_EQ (hostStateText (*processor), before);
    EXPECT_EQ (host.notifications, 0);
    EXPECT_FALSE (processor->getRefreshFlags().presetNameChanged.load());
}

TEST (Programs, ProgramNamesAreTheReferencesFileNamesWithoutExtension)
{
    auto processor = makeProcessor();
    // A fresh processor gives every slot the same default reference name; out-of-range indices
    // return an empty name.
    for (int i = 0; i < programCount; ++i)
        EXPECT_EQ (processor->getProgramName (i), "Classic Jbass");
    EXPECT_EQ (processor->getProgramName (12), "");
    EXPECT_EQ (processor->getProgramName (-1), "");

    processor->setCurrentProgram (5);
    // Only the file name counts, without folders, and only the last extension is removed:
    // Warm.v2.zelp becomes Warm.v2, and a name with no extension stays as it is.
    const auto fullPath = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Elsewhere").getChildFile ("Deep.zelp");
    processor->setPresetPath (fullPath.getFullPathName());
    EXPECT_EQ (processor->getProgramName (5), "Deep");
    processor->setPresetPath ("Bass" + juce::File::getSeparatorString() + "Warm.v2.zelp");
    EXPECT_EQ (processor->getProgramName (5), "Warm.v2");
    processor->setPresetPath ("No Extension");
    EXPECT_EQ (processor->getProgramName (5), "No Extension");
    processor->setPresetPath ({}); // the preset folder's own name: never an empty program name
    EXPECT_EQ (processor->getProgramName (5), "HalvorinBassAmp");

    // Channel B was never given a reference, so slot 5's name falls back to the default while B is
    // active.
    processor->selectChannel (1); // the name follows the active channel's reference
    EXPECT_EQ (processor->getProgramName (5), "Classic Jbass");
    EXPECT_EQ (processor->getProgramName (4), "Classic Jbass");
}

TEST (Programs, AProgramChangeAppliesTheSlotAndTellsTheHostOfAllParameters)
{
    auto processor = makeProcessor();
    fillEverySlot (*processor);
    processor->setCurrentProgram (0);
    HostSpy host (*processor);
    clearFlags (*processor);

    // Going from slot 0 to slot 3 must send every parameter with slot 3's values for the active
    // channel and raise all four refresh flags.
    processor->setCurrentProgram (3);

    ASSERT_EQ (host.notified.size(), static_cast<size_t> (numParameters));
    const int channel = processor->getActiveChannel();
    for (int i = 0; i < numParameters; ++i)
    {
        EXPECT_EQ (host.lastValue[static_cast<size_t> (i)], distinctValue (3, channel, i));
        EXPECT_EQ (processor->getCurrentValue (i), distinctValue (3, channel, i));
    }
    auto& flags = processor->getRefreshFlags();
    EXPECT_TRUE (flags.irPathChanged.load() && flags.parametersChanged.load() && flags.channelChanged.load() && flags.presetNameChanged.load());
}

//==============================================================================
TEST (Channels, SwitchingChannelsAppliesTheOtherChannelAndTellsTheHost)
{
    auto processor = makeProcessor();
    HostSpy host (*processor);
    clearFlags (*processor);

    processor->selectChannel (1); // a fresh B equals A: the defaults again
    EXPECT_EQ (processor->getActiveChannel(), 1);
    EXPECT_EQ (host.notified.size(), static_cast<size_t> (numParameters));
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (host.lastValue[static_cast<size_t> (i)], parameterTable()[static_cast<size_t> (i)].defaultValue);
    EXPECT_GE (host.displayRefreshes, 1);
    EXPECT_TRUE (processor->getRefreshFlags().presetNameChanged.load());
    EXPECT_TRUE (processor->getRefreshFlags().parametersChanged.load());

    processor->setParameter (ampGain, 0.9f);
    processor->selectChannel (0);
    // Channel A was never edited, so it still holds ampGain's starting value, 0.375; B keeps its
    // own 0.9.
    EXPECT_EQ (processor->getCurrentValue (ampGain), 0.375f);
    processor->selectChannel (1);
    EXPECT_EQ (processor->getCurrentValue (ampGain), 0.9f);

    // A channel index beyond B is ignored and leaves B active.
    processor->selectChannel (2); // no such channel
    EXPECT_EQ (processor->getActiveChannel(), 1);
}

TEST (Channels, CopyThenEditThenSwitchGivesTheValuesAtTheCopyAndKeepsTheReference)
{
    auto processor = makeProcessor();
    processor->selectChannel (1);
    processor->setPresetPath ("B's own.zelp");
    processor->selectChannel (0);
    processor->setParameter (ampGain, 0.6f);
    processor->setIrPath ("/impulses/a.wav");
    processor->setPresetPath ("A's own.zelp");

    clearFlags (*processor);
    // Copying A into B while A stays active changes nothing that is playing, so no refresh flag is
    // raised.
    processor->copyChannel (0, 1);
    auto& flags = processor->getRefreshFlags();
    EXPECT_FALSE (flags.parametersChanged.load() || flags.presetNameChanged.load() || flags.channelChanged.load() || flags.irPathChanged.load());
    EXPECT_EQ (processor->getActiveChannel(), 0);

    // Editing A after the copy does not reach B, which keeps the 0.6 and the impulse response path
    // it had at the copy.
    processor->setParameter (ampGain, 0.9f);
    processor->selectChannel (1);
    EXPECT_EQ (processor->getParameter (ampGain), 0.6f);
    EXPECT_EQ (processor->getCurrentValue (ampGain), 0.6f);
    EXPECT_EQ (processor->getIrPath(), "/impulses/a.wav");
    // The copy carries values and the impulse response path, but each channel keeps its own preset
    // reference.
    EXPECT_EQ (processor->getPresetPath(), "B's own.zelp");
    EXPECT_EQ (processor->getPresetPath (0), "A's own.zelp");
}

TEST (Channels, TheOtherChannelsImpulseResponseIsTakenAtTheNextTimerTick)
{
    auto processor = makeProcessor();
    prepare (*processor);
    processor->selectChannel (1);
    processor->setIrPath ("/impulses/only-on-b.wav");
    processor->selectChannel (0);
    processor->finishResponseWork();
    using Status = HalvorinBassAmpAudioProcessor::UserIrStatus;
    // Channel A has no impulse response path, so its status stays none after the path is set on B.
    EXPECT_EQ (processor->getUserIrStatus(), Status::none);

    // the file is tried at the tick; it does not exist, so the stage stays out of the chain
    processor->selectChannel (1);
    // Selecting B alone does not try the file; the attempt happens only when finishResponseWork
    // runs.
    EXPECT_EQ (processor->getUserIrStatus(), Status::none);
    processor->finishResponseWork();
    EXPECT_EQ (processor->getUserIrStatus(), Status::failed);
    EXPECT_FALSE (processor->isUserIrActive());

    processor->selectChannel (0);
    processor->finishResponseWork();
    // Back on A, which has no path, the status returns to none and no user impulse response is
    // active.
    EXPECT_EQ (processor->getUserIrStatus(), Status::none);
    EXPECT_FALSE (processor->isUserIrActive());
}

//==============================================================================
// A host may restore a state while the audio thread runs. The restore writes the
// slots and then applies them value by value; blocks processed meanwhile see a
// mix of old and new settings, never a torn value. ThreadSanitizer runs this too.
TEST (HostStateThreads, BlocksProcessedDuringRestoresStayFinite)
{
    auto first = makeProcessor();
    fillEverySlot (*first);
    const auto stateA = saveState (*first);
    auto second = makeProcessor();
    // The second state differs from the first in level, hiq, amp type and current slot, so
    // alternating restores change the sound.
    second->setParameter (inputVol, 0.9f);
    second->setParameter (hiq, 1.0f);
    second->setParameter (ampType, 1.0f);
    second->setCurrentProgram (2);
    const auto stateB = saveState (*second);

    auto processor = makeProcessor();
    prepare (*processor);
    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };

    // The audio thread processes the same sine block over and over until told to stop, recording
    // any non-finite output sample in an atomic flag.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, blockSamples);
        juce::MidiBuffer midi;
        const auto input = sine (blockSamples, 55.0, rateHz, 0.8f);
        while (running.load())
        {
            // The input is copied in before each block because processBlock writes its output into
            // the same buffer.
            buffer.copyFrom (0, 0, input.data(), blockSamples);
            buffer.copyFrom (1, 0, input.data(), blockSamples);
            processor->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSamples; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        finite = false;
            blocks.fetch_add (1);
        }
    });

    // the message thread's side: restores, preset loads, channel switches and timer ticks
    for (int round = 0; round < 40; ++round)
    {
        // Alternates between the two states, then loads a preset, switches channel and runs the
        // pending response work, all while blocks are being processed.
        restoreState (*processor, round % 2 == 0 ? stateA : stateB);
        processor->finishResponseWork();
        processor->loadPatch (first->createPatch (PatchKind::preset), PatchKind::preset);
        processor->selectChannel (round % 2);
        processor->finishResponseWork();
    }
    // Ending on state A gives a known final state to compare against the first processor.
    restoreState (*processor, stateA);
    // Makes sure the audio thread has processed at least 50 blocks before it is told to stop.
    while (blocks.load() < 50)
        std::this_thread::yield();
    running = false;
    audio.join();

    EXPECT_TRUE (finite.load());
    EXPECT_EQ (hostStateText (*processor), hostStateText (*first));
}

// A host's randomised-state check writes any value to a switch or a choice and expects
// to read back what it saved and restored: the value stored is the step that plays.
TEST (HostState, SwitchesAndChoicesStoreTheStepTheyPlayAndRestoreItExactly)
{
    struct Case { int index; float written; float stored; };
    // Each row gives a value written by the host and the step it has to store: ampType keeps only
    // 0, 0.5 or 1, so 0.74 and 0.99 both store 0.5; micType rounds up to fifths, so 0.55 stores
    // 0.6 and 0.01 stores 0.2.
    const Case cases[] = {
        { bypass, 0.08f, 1.0f },      { bypass, 0.0f, 0.0f },       { gateOn, 1.0e-6f, 1.0f },  { hiq, 0.5f, 1.0f },
        { cabIrType, 0.3f, 1.0f },    { micAngleB, 0.7f, 1.0f },    { limOn, 0.0f, 0.0f },
        { inChannel, 0.1f, 1.0f / 3.0f }, { inChannel, 0.5f, 2.0f / 3.0f }, { inChannel, 0.9f, 1.0f },
        { ampType, 0.3f, 0.0f },      { ampType, 0.74f, 0.5f },     { ampType, 0.99f, 0.5f },   { ampType, 1.0f, 1.0f },
        { cabTypeA, 0.34f, 2.0f / 3.0f }, { cabTypeB, 0.01f, 1.0f / 3.0f },
        { micTypeA, 0.55f, 0.6f },    { micTypeB, 0.01f, 0.2f },    { micTypeB, 0.81f, 1.0f },
        // a host's six printed digits of a step stay that step
        { cabTypeA, 0.666667f, 2.0f / 3.0f },
        // continuous values are kept as written (the document keeps five decimals)
        { ampGain, 0.25f, 0.25f },    { micAxisA, 0.5f, 0.5f },
    };

    auto processor = makeProcessor();
    prepare (*processor);
    for (const auto& c : cases)
    {
        auto& parameter = processor->getParameterObject (c.index);
        // Written through the parameter object as a host does; both the object and the processor
        // must then report the snapped step, not the written value.
        parameter.setValue (c.written); // as a host writes it
        EXPECT_EQ (parameter.getValue(), c.stored) << parameterTable()[static_cast<size_t> (c.index)].id << " = " << c.written;
        EXPECT_EQ (processor->getParameter (c.index), c.stored) << parameterTable()[static_cast<size_t> (c.index)].id;

        // A fresh instance for each row restores the saved state, so the stored step must also
        // survive saving and restoring exactly.
        auto restored = makeProcessor();
        restoreState (*restored, saveState (*processor));
        EXPECT_EQ (restored->getParameterObject (c.index).getValue(), c.stored)
            << parameterTable()[static_cast<size_t> (c.index)].id << " = " << c.written << " after a restore";
    }
}
