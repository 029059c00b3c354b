#include "OptionMenuEntries.h"

#include "plugin/MakerAddresses.h"
#include "plugin/PresetLibrary.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <spawn.h>
 #include <sys/wait.h>
extern char** environ;
#endif

namespace halvorin
{

namespace
{
#if JUCE_LINUX || JUCE_BSD
    /** Hands a document to the desktop's opener. The path travels as an argument, never
        as shell text, and a document is never run as a program (as a generic opener
        does with any file that has its executable bit, common on shared drives). The
        short-lived shell starts the opener in the background and ends at once, so no
        child of the host is left behind. */
    bool openDocumentWithDesktop (const juce::String& path)
    {
        const char* arguments[] = { "/bin/sh", "-c", "xdg-open \"$1\" >/dev/null 2>&1 &", "sh", path.toRawUTF8(), nullptr };
        pid_t shell = 0;
        if (posix_spawn (&shell, "/bin/sh", nullptr, nullptr, const_cast<char* const*> (arguments), environ) != 0)
            return false;
        int status = 0;
        while (waitpid (shell, &status, 0) < 0 && errno == EINTR)
        {
        }
        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
#else
    bool openDocumentWithDesktop (const juce::String& path) { return juce::File (path).startAsProcess(); }
#endif
}

SystemOpener defaultSystemOpener()
{
    return [] (const juce::String& fileOrUrl) {
        if (fileOrUrl.startsWithIgnoreCase ("https://") || fileOrUrl.startsWithIgnoreCase ("http://"))
            return juce::URL (fileOrUrl).launchInDefaultBrowser();
        if (! juce::File::isAbsolutePath (fileOrUrl))
            return false;
        return openDocumentWithDesktop (fileOrUrl);
    };
}

juce::File userManualFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Tarsel")
        .getChildFile ("User Manuals")
        .getChildFile ("HalvorinBassAmp Manual.pdf");
}

juce::File installedManualFileFor (const juce::File& binary)
{
    // the factory presets sit in <prefix>/share/HalvorinBassAmp/presets, the manual in
    // <prefix>/share/doc/HalvorinBassAmp
    const auto presets = PresetLibrary::sharedFactoryPresetsFor (binary);
    if (presets == juce::File())
        return {};
    return presets.getParentDirectory().getParentDirectory().getChildFile ("doc/HalvorinBassAmp/HalvorinBassAmp Manual.pdf");
}

juce::String manualMissingMessage (const juce::File& manual)
{
    return "User manual on: \"" + manual.getFullPathName() + "\" not available.";
}

void openUserManual (TarselAlertComponent& alert, const SystemOpener& open, const juce::File& installedCopy)
{
    const auto documentsCopy = userManualFile();
    for (const auto& manual : { documentsCopy, installedCopy })
    {
        if (manual != juce::File() && manual.existsAsFile())
        {
            if (open)
                open (manual.getFullPathName());
            return;
        }
    }
    alert.setMessage (manualMissingMessage (documentsCopy));
    alert.show (TarselAlertComponent::okOnly, TarselAlertComponent::sadIcon);
}

void openUserManual (TarselAlertComponent& alert, const SystemOpener& open)
{
    openUserManual (alert, open, installedManualFileFor (juce::File::getSpecialLocation (juce::File::currentExecutableFile)));
}

void openMakerWebsite (const SystemOpener& open)
{
    if (open)
        open (makerWebsite());
}

} // namespace halvorin
