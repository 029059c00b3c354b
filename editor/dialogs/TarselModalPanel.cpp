#include "TarselModalPanel.h"

namespace halvorin
{

TarselModalPanel::TarselModalPanel (const juce::String& name)
    : juce::Component (name)
{
}

void TarselModalPanel::setSuspendParent (bool shouldSuspend) noexcept { suspendParent = shouldSuspend; }

bool TarselModalPanel::getSuspendParent() const noexcept { return suspendParent; }

void TarselModalPanel::suspendParentIfNeeded()
{
    if (! suspendParent)
        return;
    if (auto* parent = getParentComponent(); parent != nullptr && parent->isCurrentlyModal (false))
        parent->exitModalState (0);
}

void TarselModalPanel::showModally()
{
    suspendParentIfNeeded();
    if (! isCurrentlyModal (false))
        enterModalState (false);
    setVisible (true);
    toFront (false);
    grabKeyboardFocus();
}

void TarselModalPanel::closeModally()
{
    // closing a panel that is not open leaves its parent alone: a parent that has closed
    // itself meanwhile must not become modal again, hidden, and block the whole window
    const bool wasOpen = isVisible() || isCurrentlyModal (false);
    exitModalState (0);
    if (suspendParent && wasOpen)
        if (auto* parent = getParentComponent(); parent != nullptr && ! parent->isCurrentlyModal (false))
            parent->enterModalState (true); // the parent's own default control gets the keys back
    setVisible (false);
}

} // namespace halvorin
