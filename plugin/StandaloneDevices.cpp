/*
 * Builds, checks and opens the audio device setup of the standalone application, kept in the
 * framework's DEVICESETUP XML form. applyChoice combines a command-line DeviceChoice with a kept
 * setup; checkChoice runs it before the window opens, to refuse an unknown system, device, sample
 * rate or buffer size with the choices available. openDevices opens a kept setup with no silent
 * fallback, then tries the defaults, and returns a message for the user that is empty on success.
 * addDeviceTypes adds a JACK type to the framework's own, which describeDevices then lists;
 * roundTripLatency and describeLatency measure and word the delay. Names given by the user are
 * matched without regard to case or surrounding spaces.
 */
#include "StandaloneDevices.h"

#include "StandaloneJack.h"

namespace halvorin::standalone
{
namespace
{
    // the attribute names the framework's device manager keeps its chosen setup under
    constexpr const char* typeAttribute = "deviceType";
    constexpr const char* inputAttribute = "audioInputDeviceName";
    constexpr const char* outputAttribute = "audioOutputDeviceName";
    constexpr const char* bothAttribute = "audioDeviceName"; // older files: one name for both
    constexpr const char* inputChannelsAttribute = "audioDeviceInChans";
    constexpr const char* outputChannelsAttribute = "audioDeviceOutChans";
    // Rate and buffer size are kept as numbers; applyChoice writes them only when the choice gives
    // them.
    constexpr const char* rateAttribute = "audioDeviceRate";
    constexpr const char* bufferAttribute = "audioDeviceBufferSize";

    /** The listed spelling of a name given on the command line (case aside); empty when none matches. */
    juce::String listedName (const juce::StringArray& names, const juce::String& wanted)
    {
        // Both sides are trimmed and compared without case, so a wanted " hw:1 " returns the
        // listed "HW:1"; the first match wins.
        for (const auto& name : names)
            if (name.trim().equalsIgnoreCase (wanted.trim()))
                return name;
        return {};
    }

    // Each name is put in double quotes and the names are joined with commas, as in "hw:0",
    // "hw:1"; an empty list gives an empty string.
    juce::String quotedList (const juce::StringArray& names)
    {
        juce::StringArray quoted;
        for (const auto& name : names)
            quoted.add ("\"" + name + "\"");
        return quoted.joinIntoString (", ");
    }

    juce::StringArray typeNames (juce::AudioDeviceManager& manager)
    {
        juce::StringArray names;
        for (auto* type : manager.getAvailableDeviceTypes())
            names.add (type->getTypeName());
        return names;
    }

    juce::AudioIODeviceType* findType (juce::AudioDeviceManager& manager, const juce::String& name)
    {
        for (auto* type : manager.getAvailableDeviceTypes())
            if (type->getTypeName().equalsIgnoreCase (name.trim()))
                return type;
        return nullptr;
    }

    // An exact, case-sensitive match on the type name, unlike findType.
    bool isJack (const juce::AudioIODeviceType& type) { return type.getTypeName() == "JACK"; }

    /** Why a system lists no devices at all, where that can be told. */
    juce::String whyNoDevices (const juce::AudioIODeviceType& type)
    {
        if (! isJack (type))
            return "no devices found";
        // jackLibraryLoaded tells whether the library is missing or whether it loaded but found no
        // server to list devices from.
        return jackLibraryLoaded() ? "no JACK server is running" : "the JACK library is not installed";
    }

    juce::String defaultDeviceName (const juce::AudioIODeviceType& type, bool isInput)
    {
        const auto names = type.getDeviceNames (isInput);
        // getDefaultDeviceIndex can be -1, and StringArray returns an empty string for an index
        // out of range, so a system with no default gives an empty name.
        return names[type.getDefaultDeviceIndex (isInput)];
    }

    template <typename Number>
    juce::String numberList (const juce::Array<Number>& numbers)
    {
        juce::StringArray texts;
        for (auto number : numbers)
            texts.add (juce::String (juce::roundToInt (number)));
        return texts.joinIntoString (", ");
    }

    /** "ALSA input "A" and output "B"", "JACK device "system"" */
    juce::String describeSetup (const juce::String& typeName, const juce::String& input, const juce::String& output)
    {
        // The cases are tested in order: with both names empty the system alone is named; "hw:0"
        // for both gives device "hw:0"; input "hw:0" with no output gives input "hw:0".
        if (input.isEmpty() && output.isEmpty())
            return "audio system " + typeName;
        if (input == output)
            return typeName + " device \"" + input + "\"";
        if (input.isEmpty())
            return typeName + " output \"" + output + "\"";
        if (output.isEmpty())
            return typeName + " input \"" + input + "\"";
        return typeName + " input \"" + input + "\" and output \"" + output + "\"";
    }

    juce::String describeSetup (const juce::XmlElement& setup)
    {
        return describeSetup (setup.getStringAttribute (typeAttribute), setup.getStringAttribute (inputAttribute),
                              setup.getStringAttribute (outputAttribute));
    }

    // Framework errors can span several lines; only the first, trimmed, goes into a one-line
    // message.
    juce::String firstLine (const juce::String& text) { return text.upToFirstOccurrenceOf ("\n", false, false).trim(); }

    /** The named parts of the open device that run no channel: ALSA opens a device whose
        output cannot be had (another program holds it, a card is gone) with its input
        alone, and says nothing. JACK is left out: its ports run whether connected or not. */
    juce::String partsNotRunning (juce::AudioIODevice& device, const juce::AudioDeviceManager::AudioDeviceSetup& setup,
                                  int inputChannels, int outputChannels)
    {
        if (device.getTypeName() == "JACK")
            return {};
        juce::StringArray parts;
        // A part counts only when channels were asked for and a device was named; it is then not
        // running when no channel of it is active.
        if (inputChannels > 0 && setup.inputDeviceName.isNotEmpty() && device.getActiveInputChannels().isZero())
            parts.add ("input \"" + setup.inputDeviceName + "\"");
        if (outputChannels > 0 && setup.outputDeviceName.isNotEmpty() && device.getActiveOutputChannels().isZero())
            parts.add ("output \"" + setup.outputDeviceName + "\"");
        return parts.joinIntoString (" and ");
    }
} // namespace

bool DeviceChoice::isEmpty() const noexcept
{
    // A sample rate or buffer size of zero or less means that it was not given.
    return audioSystem.isEmpty() && input.isEmpty() && output.isEmpty() && sampleRateHz <= 0.0 && bufferSamples <= 0;
}

void addDeviceTypes (juce::AudioDeviceManager& manager)
{
    // asking for the list makes the framework create and scan its own types; a type
    // added before that would stop them from being created at all
    for (auto* type : manager.getAvailableDeviceTypes())
        if (isJack (*type))
            return;
    // Reached only when the framework's own types, created by the loop above, include no JACK; the
    // new type is scanned before it is added, so its device names are ready for listing and
    // checking.
    auto jack = createJackDeviceType();
    jack->scanForDevices();
    manager.addAudioDeviceType (std::move (jack));
}

juce::String describeDevices (juce::AudioDeviceManager& manager)
{
    juce::String text;
    for (auto* type : manager.getAvailableDeviceTypes())
    {
        text << type->getTypeName() << "\n";
        const auto inputs = type->getDeviceNames (true);
        const auto outputs = type->getDeviceNames (false);
        if (inputs.isEmpty() && outputs.isEmpty())
            text << "  (" << whyNoDevices (*type) << ")\n";

        for (const bool isInput : { true, false })
            for (const auto& name : isInput ? inputs : outputs)
            {
                // The label is padded so that input and output lines align.
                text << (isInput ? "  input  \"" : "  output \"") << name << "\": ";
                const std::unique_ptr<juce::AudioIODevice> device (
                    type->createDevice (isInput ? juce::String() : name, isInput ? name : juce::String()));
                const auto rates = device != nullptr ? device->getAvailableSampleRates() : juce::Array<double>();
                const auto sizes = device != nullptr ? device->getAvailableBufferSizes() : juce::Array<int>();
                // A device that could not be created, or that reports no sample rates, is listed
                // as unavailable rather than left out.
                if (rates.isEmpty())
                    text << "cannot be opened now (in use, or unplugged)\n";
                else
                    text << numberList (rates) << " Hz; buffer " << numberList (sizes) << " samples\n";
            }
    }
    return text;
}

juce::String checkChoice (juce::AudioDeviceManager& manager, const juce::XmlElement* stored, const DeviceChoice& choice)
{
    // The system is checked before applyChoice, which would otherwise quietly take another system
    // in place of an unknown one.
    if (choice.audioSystem.isNotEmpty() && findType (manager, choice.audioSystem) == nullptr)
        return "no audio system \"" + choice.audioSystem + "\" (choices: " + quotedList (typeNames (manager)) + ")";

    // Devices are checked within the system that the merged setup ends with, which is the chosen
    // one, else the kept one, else one found by applyChoice.
    const auto setup = applyChoice (manager, stored, choice);
    auto* type = findType (manager, setup->getStringAttribute (typeAttribute));
    if (type == nullptr)
        return "no audio system to choose devices from";

    for (const bool isInput : { true, false })
    {
        const auto& wanted = isInput ? choice.input : choice.output;
        const auto names = type->getDeviceNames (isInput);
        // The input is checked before the output, and the first unknown name is reported, as in:
        // no input "hw:9" in ALSA (choices: "hw:0", "hw:1").
        if (wanted.isEmpty() || listedName (names, wanted).isNotEmpty())
            continue;
        const juce::String direction = isInput ? "input" : "output";
        return "no " + direction + " \"" + wanted + "\" in " + type->getTypeName() + " ("
               + (names.isEmpty() ? whyNoDevices (*type) : "choices: " + quotedList (names)) + ")";
    }

    // With no rate or buffer size given, no device needs to be opened.
    if (choice.sampleRateHz <= 0.0 && choice.bufferSamples <= 0)
        return {};
    const auto input = setup->getStringAttribute (inputAttribute);
    const auto output = setup->getStringAttribute (outputAttribute);
    const std::unique_ptr<juce::AudioIODevice> device (type->createDevice (output, input));
    if (device == nullptr)
        return {}; // the device itself is reported when it cannot be opened
    const auto where = describeSetup (type->getTypeName(), input, output);
    // An empty list of rates or sizes skips the check, so a device that reports none is not
    // refused for it.
    if (const auto rates = device->getAvailableSampleRates();
        choice.sampleRateHz > 0.0 && ! rates.isEmpty() && ! rates.contains (choice.sampleRateHz))
        return "no sample rate " + juce::String (juce::roundToInt (choice.sampleRateHz)) + " Hz on " + where
               + " (choices: " + numberList (rates) + ")";
    if (const auto sizes = device->getAvailableBufferSizes();
        choice.bufferSamples > 0 && ! sizes.isEmpty() && ! sizes.contains (choice.bufferSamples))
        return "no buffer size " + juce::String (choice.bufferSamples) + " on " + where + " (choices: " + numberList (sizes) + ")";
    return {};
}

std::unique_ptr<juce::XmlElement> applyChoice (juce::AudioDeviceManager& manager, const juce::XmlElement* stored,
                                               const DeviceChoice& choice)
{
    // The kept element is copied, never changed; when it is missing or has another tag, a fresh
    // DEVICESETUP is started.
    auto setup = stored != nullptr && stored->hasTagName ("DEVICESETUP") ? std::make_unique<juce::XmlElement> (*stored)
                                                                          : std::make_unique<juce::XmlElement> ("DEVICESETUP");
    // An empty choice returns the copy as it was, leaving any older one-name attribute untouched.
    if (choice.isEmpty())
        return setup;

    // The older single name is split into input and output so that either side can be changed
    // alone.
    if (setup->hasAttribute (bothAttribute))
    {
        const auto both = setup->getStringAttribute (bothAttribute);
        setup->setAttribute (inputAttribute, both);
        setup->setAttribute (outputAttribute, both);
        setup->removeAttribute (bothAttribute);
    }

    const auto storedTypeName = setup->getStringAttribute (typeAttribute);
    // A chosen system takes priority over the kept one.
    auto* type = findType (manager, choice.audioSystem.isNotEmpty() ? choice.audioSystem : storedTypeName);
    if (type == nullptr)
    {
        // a first choice of devices alone: the system that lists them, else the first with any device
        for (auto* candidate : manager.getAvailableDeviceTypes())
            if ((choice.input.isNotEmpty() && listedName (candidate->getDeviceNames (true), choice.input).isNotEmpty())
                || (choice.output.isNotEmpty() && listedName (candidate->getDeviceNames (false), choice.output).isNotEmpty()))
                type = candidate;
        if (type == nullptr)
            for (auto* candidate : manager.getAvailableDeviceTypes())
                if (type == nullptr && (! candidate->getDeviceNames (true).isEmpty() || ! candidate->getDeviceNames (false).isEmpty()))
                    type = candidate;
        if (type == nullptr)
            type = manager.getAvailableDeviceTypes().getFirst();
    }
    if (type == nullptr)
        return setup;

    // When the system changes, the kept names, channels, rate and buffer size all belong to the
    // old system and are dropped.
    if (type->getTypeName() != storedTypeName)
    {
        // what was kept belongs to another system
        for (const auto* attribute : { inputAttribute, outputAttribute, inputChannelsAttribute, outputChannelsAttribute,
                                       rateAttribute, bufferAttribute })
            setup->removeAttribute (attribute);
        setup->setAttribute (typeAttribute, type->getTypeName());
    }

    for (const bool isInput : { true, false })
    {
        const auto* nameAttribute = isInput ? inputAttribute : outputAttribute;
        const auto& wanted = isInput ? choice.input : choice.output;
        // A wanted name takes its listed spelling, or stays as typed when it is not listed. With
        // nothing wanted, a missing name becomes the system's default, while a kept name is left
        // as it is, even an empty one for none.
        juce::String name = setup->getStringAttribute (nameAttribute);
        if (wanted.isNotEmpty())
        {
            const auto listed = listedName (type->getDeviceNames (isInput), wanted);
            name = listed.isNotEmpty() ? listed : wanted;
        }
        else if (! setup->hasAttribute (nameAttribute))
        {
            name = defaultDeviceName (*type, isInput);
        }
        // The kept channel choice belongs to the previous device, so it is dropped when the device
        // name changes.
        if (name != setup->getStringAttribute (nameAttribute))
            setup->removeAttribute (isInput ? inputChannelsAttribute : outputChannelsAttribute);
        setup->setAttribute (nameAttribute, name);
    }

    // A rate or buffer size replaces the kept one only when given; otherwise the kept value stays.
    if (choice.sampleRateHz > 0.0)
        setup->setAttribute (rateAttribute, choice.sampleRateHz);
    if (choice.bufferSamples > 0)
        setup->setAttribute (bufferAttribute, choice.bufferSamples);
    return setup;
}

juce::String openDevices (juce::AudioDeviceManager& manager, int inputChannels, int outputChannels,
                          const juce::XmlElement* stored)
{
    juce::String failure;
    if (stored != nullptr)
    {
        // with no fallback of the framework's own, so the failure can be told; the setup
        // stays the one kept, for when the interface is back
        const auto error = manager.initialise (inputChannels, outputChannels, stored, false);
        auto* device = manager.getCurrentAudioDevice();
        // Only an opened device can be asked which channels run; with none opened, silent stays
        // empty.
        const auto silent = device != nullptr ? partsNotRunning (*device, manager.getAudioDeviceSetup(), inputChannels, outputChannels)
                                              : juce::String();
        auto* type = findType (manager, stored->getStringAttribute (typeAttribute));
        const bool systemHasDevices = type != nullptr && ! (type->getDeviceNames (true).isEmpty() && type->getDeviceNames (false).isEmpty());
        // no device named while the system has some: "<< none >>" chosen for both, deliberately
        const bool noneChosen = stored->getStringAttribute (inputAttribute).isEmpty()
                                && stored->getStringAttribute (outputAttribute).isEmpty() && systemHasDevices;
        // Success needs no error, and either an opened device with every named part running, or no
        // device when none was chosen on purpose.
        if (error.isEmpty() && (device != nullptr ? silent.isEmpty() : noneChosen))
            return {};
        juce::String reason = firstLine (error);
        // When the system lists nothing at all, the reason that whyNoDevices gives, such as no
        // JACK server running, replaces the framework's own error.
        if (type != nullptr && ! systemHasDevices)
            reason = whyNoDevices (*type);
        // A device opened with a part not running is named by that part, as in "The ALSA output
        // "hw:1" could not be opened (in use, or unplugged)."; otherwise the whole kept setup is
        // named, with the reason when there is one.
        failure = silent.isNotEmpty()
                      ? "The " + stored->getStringAttribute (typeAttribute) + " " + silent + " could not be opened (in use, or unplugged)."
                      : "The " + describeSetup (*stored) + " could not be opened" + (reason.isNotEmpty() ? ": " + reason : juce::String()) + ".";
    }

    // without a kept setup the defaults are not kept either: they follow the system's
    const auto error = stored != nullptr ? manager.initialise (inputChannels, outputChannels, nullptr, false)
                                         : manager.initialiseWithDefaultDevices (inputChannels, outputChannels);
    // When the second attempt opens a device, any failure of the kept setup is still reported, on
    // a second line naming what plays instead.
    if (auto* device = manager.getCurrentAudioDevice(); device != nullptr && error.isEmpty())
    {
        if (failure.isEmpty())
            return {};
        const auto setup = manager.getAudioDeviceSetup();
        return failure + "\nPlaying through the " + describeSetup (device->getTypeName(), setup.inputDeviceName, setup.outputDeviceName)
               + " instead.";
    }

    if (failure.isEmpty())
    {
        auto* type = manager.getCurrentDeviceTypeObject();
        // Nothing was kept and nothing opened: with no system, or one that lists no devices, the
        // message points to the interface itself.
        if (type == nullptr || (type->getDeviceNames (true).isEmpty() && type->getDeviceNames (false).isEmpty()))
            return "No audio device was found: is the interface plugged in?";
        failure = "The default " + describeSetup (type->getTypeName(), defaultDeviceName (*type, true), defaultDeviceName (*type, false))
                  + " could not be opened" + (error.isNotEmpty() ? ": " + firstLine (error) : juce::String()) + ".";
    }
    // Neither the kept setup nor the defaults opened, so the message ends by telling the user
    // where to choose a device.
    return failure + "\nNo audio device is open: pick one in Options, Audio/MIDI Settings.";
}

double RoundTripLatency::milliseconds() const noexcept
{
    // A sample rate of zero or less gives 0 ms rather than a division by zero; for example, 288
    // samples at 48000 Hz give 6.0 ms.
    return sampleRateHz > 0.0 ? 1000.0 * totalSamples() / sampleRateHz : 0.0;
}

RoundTripLatency roundTripLatency (juce::AudioIODevice& device, int pluginLatencySamples)
{
    const int buffer = device.getCurrentBufferSizeSamples();
    RoundTripLatency latency;
    // A device that reports no latency is counted as one buffer in each direction: with a buffer
    // of 128 and a reported 0, the input counts as 128.
    latency.inputSamples = device.getInputLatencyInSamples() > 0 ? device.getInputLatencyInSamples() : buffer;
    latency.outputSamples = device.getOutputLatencyInSamples() > 0 ? device.getOutputLatencyInSamples() : buffer;
    // A negative plug-in latency is counted as zero.
    latency.pluginSamples = juce::jmax (0, pluginLatencySamples);
    latency.sampleRateHz = device.getCurrentSampleRate();
    return latency;
}

juce::String describeLatency (const RoundTripLatency& latency)
{
    // The milliseconds are shown with one decimal place and the rate is rounded, and the parts are
    // listed so that the reader can see what adds up to the total.
    return "Round-trip latency " + juce::String (latency.milliseconds(), 1) + " ms (" + juce::String (latency.totalSamples())
           + " samples at " + juce::String (juce::roundToInt (latency.sampleRateHz)) + " Hz: input "
           + juce::String (latency.inputSamples) + ", output " + juce::String (latency.outputSamples) + ", amp "
           + juce::String (latency.pluginSamples) + ")";
}

} // namespace halvorin::standalone
