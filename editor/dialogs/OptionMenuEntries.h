#pragma once

#include "TarselAlertComponent.h"

#include <functional>

namespace halvorin
{

/** Whether the platform's default application took a file or an address: told once,
    on the message thread, at once or a moment later (the desktop may take that long
    to find, or fail to find, an application). */
using OpenVerdict = std::function<void (bool opened)>;

/** Opens a file or URL with the platform's default application and tells the
    verdict; injectable, so tests never start an application. */
using SystemOpener = std::function<void (const juce::String& fileOrUrl, OpenVerdict verdict)>;

/** http(s) addresses through the desktop's opener or else the system's web browser;
    an absolute file path through the desktop's opener (xdg-open), which picks the
    file type's default application. Anything else is refused at once. The verdict
    is "not opened" when the opener ends with a failure (no application, no
    browser, no opener) within verdictMilliseconds, and "opened" when it succeeds or
    is still busy then (it may wait on the application it started). */
SystemOpener defaultSystemOpener (int verdictMilliseconds = 4000);

/** Documents/Tarsel/User Manuals/HalvorinBassAmp Manual.pdf (platform separators). */
juce::File userManualFile();

/** The copy a system install keeps below its prefix, share/doc/HalvorinBassAmp/,
    found from the running binary; an empty File when the binary lies in no install. */
juce::File installedManualFileFor (const juce::File& binary);

/** The sad-face message for a manual that is not there. */
juce::String manualMissingMessage (const juce::File& manual);
/** The messages when no application opened the manual or the website: they give
    the path or the address, which is put on the clipboard too. */
juce::String manualNotOpenedMessage (const juce::File& manual);
juce::String websiteNotOpenedMessage (const juce::String& address);

/** Opens the user manual: the one in the Documents folder, else the installed copy.
    When neither exists the alert tells the Documents path with the sad face; when no
    application opens it, the alert gives its path, also put on the clipboard. */
void openUserManual (TarselAlertComponent& alert, const SystemOpener& open);

/** The same with the installed copy given (tests give one of their own). */
void openUserManual (TarselAlertComponent& alert, const SystemOpener& open, const juce::File& installedCopy);

/** Opens the maker's website; when no browser opens it, the alert gives the
    address, also put on the clipboard. */
void openMakerWebsite (TarselAlertComponent& alert, const SystemOpener& open);

} // namespace halvorin
