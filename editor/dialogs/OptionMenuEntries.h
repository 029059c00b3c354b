#pragma once

#include "TarselAlertComponent.h"

#include <functional>

namespace halvorin
{

/** Opens a file or URL with the platform's default application; injectable for tests. */
using SystemOpener = std::function<bool (const juce::String& fileOrUrl)>;

/** http(s) addresses through the default web browser; an absolute file path through
    the desktop's opener (xdg-open), which picks the file type's default application.
    Anything else is refused (false). */
SystemOpener defaultSystemOpener();

/** Documents/Tarsel/User Manuals/HalvorinBassAmp Manual.pdf (platform separators). */
juce::File userManualFile();

/** The copy a system install keeps below its prefix, share/doc/HalvorinBassAmp/,
    found from the running binary; an empty File when the binary lies in no install. */
juce::File installedManualFileFor (const juce::File& binary);

/** The sad-face message for a manual that is not there. */
juce::String manualMissingMessage (const juce::File& manual);

/** Opens the user manual: the one in the Documents folder, else the installed copy.
    When neither exists the alert tells the Documents path with the sad face. */
void openUserManual (TarselAlertComponent& alert, const SystemOpener& open);

/** The same with the installed copy given (tests give one of their own). */
void openUserManual (TarselAlertComponent& alert, const SystemOpener& open, const juce::File& installedCopy);

void openMakerWebsite (const SystemOpener& open);

} // namespace halvorin
