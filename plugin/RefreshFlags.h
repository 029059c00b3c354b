#pragma once

#include <atomic>

namespace halvorin
{

/** Requests the processor raises for the window, which polls and clears them on its
    timer: a request raised while the window reads is never lost, since the window
    clears each with exchange (false). */
struct RefreshFlags
{
    std::atomic<bool> presetNameChanged { false }, parametersChanged { false }, channelChanged { false },
        cabinetAChanged { false }, cabinetBChanged { false }, cabinetModeChanged { false },
        micAChanged { false }, micBChanged { false }, irPathChanged { false };
};

} // namespace halvorin
