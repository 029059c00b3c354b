#include "TarselIrMenu.h"

namespace halvorin
{

TarselIrMenu::TarselIrMenu (const juce::String& name)
    : TarselOptionMenuTree (name)
{
    setRecursive (false);
    setFilePattern ("*.wav");
    setFilePath ({});
}

void TarselIrMenu::setFilePath (const juce::String& fullPath)
{
    const auto path = toPlatformSeparators (fullPath);
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
    {
        setRootFolder ({});
        TarselOptionMenuTree::setCurrentFile ({});
        setColour (juce::Label::textColourId, missingColour());
        showText (path.isEmpty() ? juce::String (loadPrompt)
                                 : juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension());
        return;
    }

    const juce::File file (path);
    setRootFolder (file.getParentDirectory().getFullPathName());
    TarselOptionMenuTree::setCurrentFile (file.getFileName());

    const bool found = wasCurrentFileFound();
    setColour (juce::Label::textColourId, found ? presentColour() : missingColour());
    showText (found ? getItemName (getCurrentItemId() - 1) : file.getFileNameWithoutExtension());
}

} // namespace halvorin
