#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace halvorin::standalone
{

/** Audio devices named on the command line (--audio-system, --input, --output, --rate,
    --buffer); an empty name or a zero number leaves that part as it was chosen before. */
struct DeviceChoice
{
    juce::String audioSystem, input, output;
    double sampleRateHz = 0.0;
    int bufferSamples = 0;

    bool isEmpty() const noexcept;
};

/** The framework's device types, then JACK, each scanned once: what the application
    offers in its settings and lists with --list-devices. */
void addDeviceTypes (juce::AudioDeviceManager& manager);

/** For --list-devices: each audio system, its input and output devices, and the sample
    rates and buffer sizes of each. Opens each device briefly to ask (JACK devices are
    clients of the running server), so it runs off the audio thread, before any window. */
juce::String describeDevices (juce::AudioDeviceManager& manager);

/** Empty when everything the choice names exists (system, input, output, and the rate
    and buffer size on the device they leave chosen); otherwise a one-line message that
    says what does not and names the choices. stored is the setup kept from an earlier run. */
juce::String checkChoice (juce::AudioDeviceManager& manager, const juce::XmlElement* stored, const DeviceChoice& choice);

/** The stored setup with the choice written in, as if made in the settings window:
    naming another system starts from that system's default devices, naming another
    device drops the channel selection made for the old one. */
std::unique_ptr<juce::XmlElement> applyChoice (juce::AudioDeviceManager& manager, const juce::XmlElement* stored,
                                               const DeviceChoice& choice);

/** Opens the stored setup (none: the system's default devices). When it cannot be
    opened, the default devices are tried instead, and the stored setup stays the
    choice that is kept. The answer is empty when the setup opened; otherwise it says
    which device failed and what plays instead, in a few short lines. */
juce::String openDevices (juce::AudioDeviceManager& manager, int inputChannels, int outputChannels,
                          const juce::XmlElement* stored);

/** The time from a note played into the interface until it sounds from it. */
struct RoundTripLatency
{
    int inputSamples = 0, outputSamples = 0, pluginSamples = 0;
    double sampleRateHz = 0.0;

    int totalSamples() const noexcept { return inputSamples + outputSamples + pluginSamples; }
    double milliseconds() const noexcept;
};

/** The running device's input and output latency (a direction that reports none counts
    one buffer: the device fills or drains at least that much) and the plug-in's own. */
RoundTripLatency roundTripLatency (juce::AudioIODevice& device, int pluginLatencySamples);

/** "Round-trip latency 10.7 ms (512 samples at 48000 Hz: input 256, output 256, amp 0)" */
juce::String describeLatency (const RoundTripLatency& latency);

} // namespace halvorin::standalone
