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
    exitModalState (0);
    if (suspendParent)
        if (auto* parent = getParentComponent(); parent != nullptr && ! parent->isCurrentlyModal (false))
            parent->enterModalState (true); // the parent's own default control gets the keys back
    setVisible (false);
}

} // namespace halvorin
