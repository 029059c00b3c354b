#include "TarselHalvorinPresetBrowser.h"

#include "TarselHalvorinPresetMenu.h"
#include "plugin/EditorInterface.h"
#include "plugin/PresetLibrary.h"

namespace halvorin
{

TarselHalvorinPresetBrowser::TarselHalvorinPresetBrowser (EditorInterface& owner,
                                                          TarselHalvorinPresetMenu& menu, const juce::File& root)
    : TarselFileBrowser ("savePresetBrowser_", saveOneFile, saveAsTitle, savePicture, root,
                         PresetLibrary::presetFilePattern),
      processor (owner),
      presetMenu (menu),
      presetRoot (root),
      overwriteComponent_ (&owner, &menu, *this)
{
    overwriteComponent_.setSuspendParent (true);
    overwriteComponent_.setFailureAlert (&alert_);
    overwriteComponent_.setTopLeftPosition (77, 130);
    addChildComponent (overwriteComponent_);

    alert_.setSuspendParent (true);
    alert_.setTopLeftPosition (77, 130);
    addChildComponent (alert_);
}

TarselHalvorinPresetBrowser::~TarselHalvorinPresetBrowser() = default;

bool TarselHalvorinPresetBrowser::isInsidePresetRoot (const juce::File& file) const
{
    return file.isAChildOf (presetRoot);
}

void TarselHalvorinPresetBrowser::show()
{
    // The root may only now exist (created just before the browser opens).
    const auto folder = getFileBrowser().getRoot();
    if (folder != presetRoot && ! isInsidePresetRoot (folder))
        setStartFolder (presetRoot);
    TarselFileBrowser::show();
}

void TarselHalvorinPresetBrowser::timerCallback()
{
    auto& fileBrowser = getFileBrowser();
    const auto folder = fileBrowser.getRoot();
    const bool folderInside = folder == presetRoot || isInsidePresetRoot (folder);
    const bool fileInside = isInsidePresetRoot (getSelectedFile());

    if (auto* newFolder = getNewFolderButton())
        setButtonEnabled (*newFolder, folderInside);
    setButtonEnabled (getOkButton(), folderInside && fileInside && fileBrowser.currentFileIsValid());
}

void TarselHalvorinPresetBrowser::okPressed()
{
    const auto selected = getSelectedFile();
    auto path = selected.getFullPathName();

    // Only inside the preset root, and only a name, not the folder being shown.
    if (path.isNotEmpty() && isInsidePresetRoot (selected) && selected != getFileBrowser().getRoot())
    {
        if (! path.endsWith (PresetLibrary::presetFileExtension))
            path << PresetLibrary::presetFileExtension;
        const juce::File target (path);

        if (target.existsAsFile())
        {
            overwriteComponent_.setTargetPath (path);
            overwriteComponent_.setMessage (TarselHalvorinOverwriteComponent::questionFor (target.getRelativePathFrom (presetRoot)));
            overwriteComponent_.show (TarselAlertComponent::okCancel, TarselAlertComponent::warningIcon);
        }
        else if (! target.isDirectory())
        {
            if (presetMenu.savePreset (processor, path))
            {
                processor.setPresetPath (presetMenu.getCurrentFile());
                getFileBrowser().refresh();
                close();
            }
            else
            {
                alert_.setMessage (TarselHalvorinOverwriteComponent::saveFailedMessage (path));
                alert_.show (TarselAlertComponent::okOnly, TarselAlertComponent::warningIcon);
            }
        }
    }
}

void TarselHalvorinPresetBrowser::cancelPressed()
{
    close();
}

} // namespace halvorin
