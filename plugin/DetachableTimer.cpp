#include "DetachableTimer.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace halvorin
{

class DetachableTimer::Ticker final : public juce::Timer
{
public:
    explicit Ticker (std::function<void()> callback) : tick (std::move (callback)) {}

    void timerCallback() override
    {
        const std::lock_guard<std::mutex> lock (tickLock);
        if (tick)
            tick();
    }

    void detach()
    {
        {
            const std::lock_guard<std::mutex> lock (tickLock);
            tick = nullptr;
        }
        stopTimer(); // safe from any thread; a tick already under way finds no callback
    }

private:
    std::mutex tickLock;
    std::function<void()> tick;
};

DetachableTimer::DetachableTimer (std::function<void()> tick, int periodMs) : ticker (std::make_shared<Ticker> (std::move (tick)))
{
    ticker->startTimer (periodMs);
}

DetachableTimer::~DetachableTimer()
{
    ticker->detach();
    auto* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager == nullptr || manager->isThisTheMessageThread())
        return;
    // The message thread may hold the ticker between taking it from the timer list
    // and calling it: a message keeps it alive until that thread has handled it (or,
    // at shutdown, dropped it), and deletes it then.
    juce::MessageManager::callAsync ([keptUntilHandled = ticker] {});
}

} // namespace halvorin
