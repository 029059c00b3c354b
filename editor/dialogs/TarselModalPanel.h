#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorin
{

/** A panel shown modally inside the editor or inside another panel.

    While a panel is modal, clicks anywhere else in the editor are blocked. A panel
    that lives inside another modal panel (a confirmation inside a browser, the alert
    inside the new-folder prompt) switches suspend-parent on: showing it takes the
    modal state away from its parent, closing it hands the state back, so the parent
    is modal again once the inner panel is gone. */
class TarselModalPanel : public juce::Component
{
public:
    explicit TarselModalPanel (const juce::String& componentName = {});

    void setSuspendParent (bool shouldSuspend) noexcept;
    bool getSuspendParent() const noexcept;

protected:
    /** The parent leaves its modal state when the flag is on and it is modal; then this
        panel enters the modal state (unless it already is), becomes visible and takes
        the keyboard focus. */
    void showModally();

    /** This panel leaves its modal state; the parent re-enters its own when the flag is
        on and it is not modal; then this panel is hidden. Closing a panel that is not
        open changes nothing. */
    void closeModally();

    /** The suspend-parent half of showModally only (for a panel that orders the rest
        of its showing itself). */
    void suspendParentIfNeeded();

private:
    bool suspendParent = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarselModalPanel)
};

} // namespace halvorin
