#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace halvorin::standalone
{

/** The name the application's JACK client registers with; its ports are in_1, in_2 ...
    and out_1, out_2 ..., one for each channel of the JACK clients chosen as its input and
    output devices, which it connects them to when it opens. */
constexpr const char* jackClientName = "HalvorinBassAmp";

/** The framework's JACK device type, compiled into the application alone: the plug-in
    formats share a framework library built without JACK, since a plug-in never opens
    an audio device. The JACK library is loaded when the type first scans, so the
    application runs where JACK is not installed (the type then lists no devices). */
std::unique_ptr<juce::AudioIODeviceType> createJackDeviceType();

/** Whether a scan found and loaded the JACK library (libjack.so.0). */
bool jackLibraryLoaded() noexcept;

} // namespace halvorin::standalone
