/*
 * Wraps juce::FileBrowserComponent in a picture-drawn modal panel with its own OK and Cancel
 * buttons, plus New Folder in save mode. The constructor clamps the mode, loads pictures and calls
 * build(). build() creates the wildcard filter and the browser for the mode's flags, then lays out
 * the children. show() clears the selection, refreshes, shows modally and starts a timer whose
 * callback enables OK for a usable selection in one-file modes. close() hides the panel and stops
 * the timer. OK and Cancel only close here; the press handlers are virtual.
 */
#include "TarselFileBrowser.h"

#include "editor/EditorPictures.h"

namespace halvorin
{

namespace
{
    // Any code not listed, including an unknown one, gets the OK picture.
    pictures::Picture buttonPictureFor (int code) noexcept
    {
        switch (code)
        {
            case TarselFileBrowser::cancelPicture:    return pictures::Picture::buttonCancel;
            case TarselFileBrowser::savePicture:      return pictures::Picture::buttonSave;
            case TarselFileBrowser::loadPicture:      return pictures::Picture::buttonLoad;
            case TarselFileBrowser::newFolderPicture: return pictures::Picture::buttonNewFolder;
            default:                                  return pictures::Picture::buttonOk;
        }
    }

    void setButtonPicture (Tarsel2StateKickButton& button, int code)
    {
        const auto picture = buttonPictureFor (code);
        // The button's two pictures are loaded as indices 1 and 2 of the same picture.
        button.setPicture (pictures::loadPicture (picture, 1), pictures::loadPicture (picture, 2));
    }
} // namespace

int TarselFileBrowser::flagsForMode (int mode) noexcept
{
    using B = juce::FileBrowserComponent;
    switch (mode)
    {
        case openSeveralFiles:    return B::openMode | B::canSelectFiles | B::canSelectMultipleItems;
        case openFilesAndFolders: return B::openMode | B::canSelectFiles | B::canSelectDirectories | B::canSelectMultipleItems;
        case openOneFolder:       return B::openMode | B::canSelectDirectories;
        // Save mode asks the framework to warn before an existing file is overwritten.
        case saveOneFile:         return B::saveMode | B::canSelectFiles | B::warnAboutOverwriting;
        case openOneFile:
        // A mode outside 1 to 5 falls back to opening one file.
        default:                  return B::openMode | B::canSelectFiles;
    }
}

// A mode of 0 or 7 becomes openOneFile. A blank pattern becomes "*"; otherwise the pattern is kept
// as given, spaces included.
TarselFileBrowser::TarselFileBrowser (const juce::String& name, int browserMode, int titlePicture, int okPicture,
                                      const juce::File& folderToStartIn, const juce::String& pattern)
    : TarselModalPanel (name),
      mode (browserMode < openOneFile || browserMode > saveOneFile ? openOneFile : browserMode),
      startFolder (folderToStartIn),
      filePattern (pattern.trim().isEmpty() ? juce::String ("*") : pattern)
{
    background = pictures::loadPicture (pictures::Picture::browserBackground);
    // Any title code other than saveAsTitle draws the load title.
    title = pictures::loadPicture (titlePicture == saveAsTitle ? pictures::Picture::titleSaveAs : pictures::Picture::titleLoad);
    setButtonPicture (okButton, okPicture);
    setButtonPicture (cancelButton, cancelPicture);
    // build() reads mode and filePattern, so it must run after both are set.
    build (flagsForMode (mode));
    setSize (panelWidth, panelHeight);
    setVisible (false);
}

TarselFileBrowser::~TarselFileBrowser()
{
    stopTimer();
    if (browser != nullptr)
        browser->removeListener (this);
}

void TarselFileBrowser::build (int browserFlags)
{
    const bool canSelectFiles = (browserFlags & juce::FileBrowserComponent::canSelectFiles) != 0;
    // In folder-only mode the filter gets an empty file pattern. filter is declared before
    // browser, so it is destroyed after the browser that points at it.
    filter = std::make_unique<juce::WildcardFileFilter> (canSelectFiles ? filePattern : juce::String(), "*", "files");
    browser = std::make_unique<juce::FileBrowserComponent> (browserFlags, startFolder, filter.get(), nullptr);
    // A start folder that does not exist yet (the preset library before its first save)
    // is taken by the framework for a file to select: its name must not become a
    // ready-made file name.
    if (! startFolder.isDirectory())
        browser->setFileName ({});
    browser->addListener (this);
    // The browser sits below the 50-pixel title strip and above the button row at y 435.
    browser->setBounds (0, 50, 640, 375);
    // the "file:" legend beside the name field: the framework's dark text would be
    // lost on the panel's dark picture
    for (auto* child : browser->getChildren())
        if (auto* legend = dynamic_cast<juce::Label*> (child))
            legend->setColour (juce::Label::textColourId, legendColour());
    addAndMakeVisible (*browser);

    titleText_.setName ("titleText_");
    titleText_.setJustificationType (juce::Justification::centred);
    titleText_.setColour (juce::Label::textColourId, juce::Colours::white);
    titleText_.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleText_);

    okButton.setBounds (375, 435, 108, 30);
    cancelButton.setBounds (494, 435, 108, 30);
    okButton.addListener (this);
    cancelButton.addListener (this);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    // The New Folder button and dialog exist only in save mode; in other modes both pointers stay
    // null.
    if (mode == saveOneFile)
    {
        newFolderButton = std::make_unique<Tarsel2StateKickButton> ("NEW FOLDER");
        setButtonPicture (*newFolderButton, newFolderPicture);
        newFolderButton->setBounds (37, 435, 108, 30);
        newFolderButton->addListener (this);
        addAndMakeVisible (*newFolderButton);

        newFolderComponent_ = std::make_unique<TarselNewFolderComponent> (*browser);
        newFolderComponent_->setSuspendParent (true);
        addChildComponent (*newFolderComponent_);
    }
}

void TarselFileBrowser::setStartFolder (const juce::File& folder)
{
    startFolder = folder;
    // A folder that does not exist is remembered, but the browser keeps its current root.
    if (folder.isDirectory())
        browser->setRoot (folder);
}

juce::File TarselFileBrowser::getSelectedFile() const
{
    // Only the first selected item is returned, even in multi-select modes.
    return browser->getSelectedFile (0);
}

juce::TextEditor* TarselFileBrowser::findNameField() const
{
    // the framework's browser has one text field of its own: the file name
    for (auto* child : browser->getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
            return field;
    return nullptr;
}

juce::String TarselFileBrowser::getTypedName() const
{
    if (const auto* field = findNameField())
        return field->getText();
    // Without a name field, the selected file's name stands in.
    return browser->getSelectedFile (0).getFileName();
}

void TarselFileBrowser::show()
{
    // Clearing the selection keeps an earlier choice from enabling OK.
    browser->deselectAllFiles();
    titleText_.setBoundsRelative (0.0f, 0.01f, 1.0f, 0.1f);
    browser->refresh();
    if (newFolderComponent_ != nullptr)
        newFolderComponent_->setBounds (77, 130, 486, 200);
    showModally();
    // Running the check at once sets OK's state before the first 200 ms tick.
    timerCallback();
    startTimer (timerPeriodMs);
}

void TarselFileBrowser::close()
{
    closeModally();
    stopTimer();
}

void TarselFileBrowser::okPressed()
{
    close();
}

void TarselFileBrowser::cancelPressed()
{
    close();
}

void TarselFileBrowser::newFolderPressed()
{
    // The dialog opens only while the browser's current root exists as a folder.
    if (newFolderComponent_ != nullptr && browser->getRoot().isDirectory())
        newFolderComponent_->show();
}

void TarselFileBrowser::setButtonEnabled (juce::Button& button, bool shouldBeEnabled)
{
    button.setEnabled (shouldBeEnabled);
    // A disabled button is drawn at half opacity.
    button.setAlpha (shouldBeEnabled ? 1.0f : 0.5f);
}

void TarselFileBrowser::timerCallback()
{
    // Only the one-file modes are checked. In the other modes OK keeps whatever state it had.
    if (mode == openOneFile)
    {
        const auto file = getSelectedFile();
        setButtonEnabled (okButton, file.existsAsFile());
    }
    else if (mode == saveOneFile)
    {
        // In save mode OK depends on the browser's own validity check of the current file.
        setButtonEnabled (okButton, browser->currentFileIsValid());
    }
}

void TarselFileBrowser::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat());
    else
        g.fillAll (juce::Colours::darkgrey);
    if (title.isValid())
        g.drawImageAt (title, (getWidth() - title.getWidth()) / 2, 12);
}

void TarselFileBrowser::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        okPressed();
    else if (button == &cancelButton)
        cancelPressed();
    else if (button == newFolderButton.get())
        newFolderPressed();
}

} // namespace halvorin
