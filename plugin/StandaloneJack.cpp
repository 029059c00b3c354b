// The framework's JACK device, compiled here rather than in the shared framework
// library (built with JUCE_JACK=0), so only the application carries it. The file is
// the framework's own implementation, included the way the framework's audio-device
// module includes it when JUCE_JACK is on; it calls libjack through dlopen/dlsym.

#include "StandaloneJack.h"

#include <dlfcn.h>
#include <jack/jack.h>

#include <string_view>

// the client name other JACK programs see and connect to: the product name, spaceless
#define JUCE_JACK_CLIENT_NAME "HalvorinBassAmp"
#include <juce_audio_devices/native/juce_linux_JackAudio.cpp>

namespace halvorin::standalone
{
namespace
{
    static_assert (std::string_view (JUCE_JACK_CLIENT_NAME) == std::string_view (jackClientName));

    void ignoreJackMessage (const char*) {}

    /** libjack writes its own errors to standard error (a scan without a server running
        prints several lines); the application says what went wrong in its own words. */
    class QuietJackDeviceType final : public juce::JackAudioIODeviceType
    {
    public:
        void scanForDevices() override
        {
            // loaded as the framework's scan would, so its scan finds the library open
            for (const char* name : { "libjack.so.0", "libjack.so" })
                if (juce::juce_libjackHandle == nullptr)
                    juce::juce_libjackHandle = dlopen (name, RTLD_LAZY);
            if (juce::juce_libjackHandle != nullptr)
            {
                juce::jack_set_error_function (ignoreJackMessage);
                using SetInfoFunction = void (*) (void (*) (const char*));
                if (auto* setInfo = reinterpret_cast<SetInfoFunction> (dlsym (juce::juce_libjackHandle, "jack_set_info_function")))
                    setInfo (ignoreJackMessage);
            }
            JackAudioIODeviceType::scanForDevices();
        }
    };
} // namespace

std::unique_ptr<juce::AudioIODeviceType> createJackDeviceType()
{
    return std::make_unique<QuietJackDeviceType>();
}

bool jackLibraryLoaded() noexcept { return juce::juce_libjackHandle != nullptr; }

} // namespace halvorin::standalone
