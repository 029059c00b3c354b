#include "OptionMenuEntries.h"

#include "plugin/MakerAddresses.h"
#include "plugin/PresetLibrary.h"

namespace halvorin
{

SystemOpener defaultSystemOpener()
{
    return [] (const juce::String& fileOrUrl) {
        if (fileOrUrl.startsWithIgnoreCase ("https://") || fileOrUrl.startsWithIgnoreCase ("http://"))
            return juce::URL (fileOrUrl).launchInDefaultBrowser();
        if (! juce::File::isAbsolutePath (fileOrUrl))
            return false;
        return juce::File (fileOrUrl).startAsProcess();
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
