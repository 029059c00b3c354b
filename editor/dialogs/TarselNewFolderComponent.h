#pragma once

#include "TarselAlertComponent.h"

namespace halvorin
{

/** The new-folder prompt of a browser panel: the typed name becomes a folder in the
    browser's current folder. A name a common file system refuses is refused with the
    reason (the preset library's one rule for names), and so is a folder whose real
    location lies outside the allowed root, when one is set. Return clicks OK,
    Escape CANCEL; OK stays disabled while nothing is typed. Problems are told
    through its own alert, after which the prompt is modal again. */
class TarselNewFolderComponent : public TarselModalPanel,
                                 public juce::Button::Listener,
                                 public juce::TextEditor::Listener,
                                 private juce::Timer
{
public:
    explicit TarselNewFolderComponent (juce::FileBrowserComponent& browserWhoseFolderReceivesIt);
    ~TarselNewFolderComponent() override;

    void show();
    void close();

    /** Where folders may be made (real locations compared); none when empty. */
    void setAllowedRoot (const juce::File& folder) { allowedRoot = folder; }

    /** The OK action: creates the folder, or tells why not. */
    void okPressed();

    /** OK enabled at full opacity when text is typed, disabled at half opacity when not
        (what the 200 ms timer does). */
    void updateOkButton();

    juce::TextEditor& getTextEditor() noexcept { return textEditor_; }
    juce::Button& getOkButton() noexcept { return okButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }
    TarselAlertComponent& getAlert() noexcept { return alertComponent_; }
    const juce::Label& getPrompt() const noexcept { return titleText_; }

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

private:
    void timerCallback() override;

    juce::FileBrowserComponent& browser;
    juce::File allowedRoot;
    juce::Image background;
    juce::Label titleText_;
    juce::TextEditor textEditor_;
    Tarsel2StateKickButton okButton { "OK" };
    Tarsel2StateKickButton cancelButton { "CANCEL" };
    TarselAlertComponent alertComponent_ { "alertComponent_" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarselNewFolderComponent)
};

} // namespace halvorin
