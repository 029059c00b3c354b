#pragma once

#include "TarselModalPanel.h"
#include "editor/widgets/Tarsel2StateKickButton.h"

namespace halvorin
{

/** The about box: its picture, the version line and a close button. Hidden until the
    logo is clicked. */
class TarselSplashScreen : public TarselModalPanel,
                           public juce::Button::Listener
{
public:
    TarselSplashScreen();
    ~TarselSplashScreen() override;

    void setVersionText (const juce::String& text);
    juce::String getVersionText() const { return versionLabel_.getText(); }

    /** The version line the logo sets: "1.0.8 (64bit)". */
    static juce::String versionLine();

    void show();
    void close();

    juce::Button& getCloseButton() noexcept { return closeButton_; }

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    juce::Image background;
    Tarsel2StateKickButton closeButton_ { "closeButton_" };
    juce::Label versionLabel_;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarselSplashScreen)
};

} // namespace halvorin
