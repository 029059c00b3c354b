/*
 * Drives the impulse-response load panel and the check for a response chosen from the IR menu.
 * Both paths test the path length against maxPathCharacters, then ask the WAV reader to accept the
 * file, and only then change the processor's IR path. A refusal shows an alert and leaves the
 * assignment alone. After an assignment, raiseIrRequests sets the processor's refresh flags, and
 * the editor's skip-refresh flag is set because the menu already shows the file. The panel opens
 * in the assigned file's folder while that file exists, and otherwise in the user's documents
 * folder.
 */
#include "TarselHalvorinIrBrowser.h"

#include "TarselIrMenu.h"
#include "cabinet/WavReader.h"
#include "plugin/EditorInterface.h"

namespace halvorin
{

namespace
{
    // Called after each successful assignment, from the panel and from the menu alike. It only
    // raises flags and loads nothing itself.
    void raiseIrRequests (EditorInterface& processor)
    {
        auto& flags = processor.getRefreshFlags();
        flags.parametersChanged = true;
        flags.irPathChanged = true;
    }

    // The start folder used at construction and whenever the assigned file is relative or gone.
    juce::File documentsFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    }
} // namespace

// The base is set up as a one-file load panel filtered by the IR menu's WAV pattern, starting in
// the documents folder. show() later moves the start to the assigned file's folder.
TarselHalvorinIrBrowser::TarselHalvorinIrBrowser (EditorInterface& owner, TarselIrMenu& menu,
                                                  TarselAlertComponent& editorAlertForMenuChecks)
    : TarselFileBrowser ("irBrowser_", openOneFile, loadTitle, loadPicture, documentsFolder(), TarselIrMenu::wavPattern),
      processor (owner),
      irMenu (menu),
      editorAlert (editorAlertForMenuChecks)
{
    // The panel's alert starts with the unrecognised-format text. okPressed swaps in the too-long
    // text when needed and sets the first text back for a reader refusal.
    alert_.setMessage (unrecognisedMessage);
    alert_.setSuspendParent (true);
    alert_.setBounds (77, 130, 486, 200);
    addChildComponent (alert_);
}

TarselHalvorinIrBrowser::~TarselHalvorinIrBrowser() = default;

bool TarselHalvorinIrBrowser::checkWav (const juce::File& file)
{
    // The :: prefix reaches the namespace-level reader check rather than recursing into this
    // static of the same name. The full path is passed as a std::string.
    return ::halvorin::checkWav (file.getFullPathName().toStdString());
}

bool TarselHalvorinIrBrowser::hasWavExtension (const juce::String& path)
{
    // The test is case-insensitive, so "take.WAV" passes. Whether the file exists and whether its
    // format is usable are checked elsewhere.
    return path.getLastCharacters (3).equalsIgnoreCase ("wav");
}

void TarselHalvorinIrBrowser::show()
{
    const auto assigned = processor.getIrPath();
    // A relative path, or one whose file has vanished, falls back to the documents folder.
    const bool assignedExists = juce::File::isAbsolutePath (assigned) && juce::File (assigned).existsAsFile();
    setStartFolder (assignedExists ? juce::File (assigned).getParentDirectory() : documentsFolder());
    TarselFileBrowser::show();
}

void TarselHalvorinIrBrowser::okPressed()
{
    const auto file = getSelectedFile();
    const auto path = file.getFullPathName();

    // The length test comes first, so a path of 260 characters or more gets its own message even
    // when the file itself would be accepted.
    if (path.length() >= maxPathCharacters)
    {
        alert_.setMessage (browserTooLongMessage);
        alert_.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
        return;
    }

    // With nothing selected, a folder, a missing file or another extension, the click is ignored
    // silently.
    if (path.isEmpty() || ! file.existsAsFile() || ! hasWavExtension (path))
        return;

    if (! checkWav (file))
    {
        // The message is reset here because the too-long branch may have replaced it.
        alert_.setMessage (unrecognisedMessage);
        alert_.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
        return;
    }

    processor.setIrPath (path);
    irMenu.setFilePath (path);
    // The flag is one-shot: it is set once, then the pointer is dropped, so later loads leave it
    // alone until the editor sets it again.
    if (skipRefresh != nullptr)
    {
        *skipRefresh = true;
        skipRefresh = nullptr;
    }
    raiseIrRequests (processor);
    close();
}

bool TarselHalvorinIrBrowser::assignFromMenu (const juce::String& path, bool& skipRefreshFlag)
{
    // Refusals go to the editor's alert rather than the panel's, because this path runs from the
    // menu and the step buttons, not from the panel.
    const auto refuse = [this] (const char* message)
    {
        editorAlert.setMessage (message);
        editorAlert.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
        // the refused file never shows as the one that plays
        irMenu.refreshResponse();
        return false;
    };
    if (path.length() >= maxPathCharacters)
        return refuse (menuTooLongMessage);
    // Unlike okPressed, there is no existence or extension test here. A relative path is refused
    // up front, and otherwise the reader check alone decides.
    if (! juce::File::isAbsolutePath (path) || ! checkWav (juce::File (path)))
        return refuse (unrecognisedMessage);

    processor.setIrPath (path);
    skipRefreshFlag = true; // the menu already shows the file
    raiseIrRequests (processor);
    // The menu's colour and state text are refreshed so they follow the new assignment.
    irMenu.refreshResponse();
    return true;
}

} // namespace halvorin
