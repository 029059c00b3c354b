#pragma once

#include "MessageText.h"
#include "TarselModalPanel.h"
#include "editor/widgets/Tarsel2StateKickButton.h"

namespace halvorin
{

/** The editor's message box: the dialog picture, an icon, a centred message (wrapped
    to fit whole, never cut) and one (OK) or two (OK, CANCEL) picture buttons. It lives hidden inside its owner and is
    shown modally; it keeps its last message, icon and layout until shown again. */
class TarselAlertComponent : public TarselModalPanel,
                             public juce::Button::Listener
{
public:
    enum Layout { okOnly = 1, okCancel = 2 };
    enum Icon { warningIcon = 1, smileIcon = 3, sadIcon = 4 };

    explicit TarselAlertComponent (const juce::String& componentName = "alert");
    ~TarselAlertComponent() override;

    virtual void setMessage (const juce::String& text);

    /** Layout 1: OK alone, centred; layout 2: OK and CANCEL. Another layout value
        leaves the buttons as they are. An icon number other than 1, 3 or 4 shows the
        warning triangle; the icon picture is loaded only when the number changes. */
    virtual void show (int layout, int iconNumber);
    virtual void close();

    virtual void okPressed();      // closes
    virtual void cancelPressed();  // closes

    juce::String getMessage() const;
    MessageText& getMessageText() noexcept { return titleText_; }
    int getIconNumber() const noexcept { return iconNumber; }
    /** How many times an icon picture has been loaded (for checking that showing with
        an unchanged icon number keeps the picture it has). */
    int getIconLoadCount() const noexcept { return iconLoads; }
    const juce::Image& getIconPicture() const noexcept { return icon; }

    juce::Button& getOkButton() noexcept { return okButton; }
    juce::Button& getCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    static constexpr int dialogWidth = 486, dialogHeight = 200;

private:
    void loadIcon (int number);

    juce::Image background, icon;
    int iconNumber = warningIcon;
    int iconLoads = 0;
    MessageText titleText_ { "titleText_" };
    Tarsel2StateKickButton okButton { "OK" };
    Tarsel2StateKickButton cancelButton { "CANCEL" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarselAlertComponent)
};

} // namespace halvorin
