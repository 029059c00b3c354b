#pragma once

#include "editor/dialogs/TarselModalPanel.h"
#include "editor/dialogs/TarselNewFolderComponent.h"
#include "editor/widgets/Tarsel2StateKickButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvorin
{

/** A picture-drawn panel around the framework's file browser, shown modally inside
    the editor. OK is enabled only while the selection can be used (checked every
    200 ms); in save mode a New Folder button opens the new-folder dialog. */
class TarselFileBrowser : public TarselModalPanel,
                          public juce::Button::Listener,
                          public juce::FileBrowserListener,
                          private juce::Timer
{
public:
    enum Mode
    {
        openOneFile = 1,
        openSeveralFiles = 2,
        openFilesAndFolders = 3,
        openOneFolder = 4,
        saveOneFile = 5
    };
    enum TitlePicture { saveAsTitle = 1, loadTitle = 2 };
    enum ButtonPicture { cancelPicture = 3, savePicture = 5, loadPicture = 6, newFolderPicture = 8 };

    static constexpr int panelWidth = 640;
    static constexpr int panelHeight = 480;
    static constexpr int timerPeriodMs = 200;
    /** The colour of the browser's own legends ("file:") on the panel's dark picture. */
    static juce::Colour legendColour() { return juce::Colour (0xffe8e8e8); }

    /** The framework's browser flags for a mode (1 to 5). */
    static int flagsForMode (int mode) noexcept;

    TarselFileBrowser (const juce::String& componentName, int mode, int titlePicture, int okPicture,
                       const juce::File& startFolder, const juce::String& filePattern);
    ~TarselFileBrowser() override;

    virtual void show();
    virtual void close();
    virtual void okPressed();
    virtual void cancelPressed();
    virtual void newFolderPressed();

    void setStartFolder (const juce::File& folder);
    juce::File getStartFolder() const { return startFolder; }
    int getMode() const noexcept { return mode; }

    /** The file the browser would act on: the typed name in save mode, the selection otherwise. */
    juce::File getSelectedFile() const;
    /** The text of the file-name field as typed (save mode), before the framework
        turns it into a file: "a/b" or "../x" stay visible as what they are. */
    juce::String getTypedName() const;

    juce::FileBrowserComponent& getFileBrowser() noexcept { return *browser; }
    juce::Button& getOkButton() noexcept { return okButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }
    /** Null unless in save mode. */
    juce::Button* getNewFolderButton() noexcept { return newFolderButton.get(); }
    TarselNewFolderComponent* getNewFolderComponent() noexcept { return newFolderComponent_.get(); }
    juce::Label& getTitleLabel() noexcept { return titleText_; }

    /** One run of the 200 ms check (public so tests need not wait for the timer). */
    void timerCallback() override;

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    void selectionChanged() override {}
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}

protected:
    static void setButtonEnabled (juce::Button& button, bool shouldBeEnabled);

private:
    void build (int browserFlags);
    juce::TextEditor* findNameField() const;

    int mode;
    juce::File startFolder;
    juce::String filePattern;
    juce::Image background, title;
    juce::Label titleText_;
    std::unique_ptr<juce::WildcardFileFilter> filter;
    std::unique_ptr<juce::FileBrowserComponent> browser;
    Tarsel2StateKickButton okButton { "OK" }, cancelButton { "CANCEL" };
    std::unique_ptr<Tarsel2StateKickButton> newFolderButton;
    std::unique_ptr<TarselNewFolderComponent> newFolderComponent_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarselFileBrowser)
};

} // namespace halvorin
