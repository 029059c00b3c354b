#pragma once

#include <functional>
#include <memory>

namespace halvorin
{

/** A message-thread timer that its owner may destroy from any thread without
    taking the message manager's lock.

    The timer lives on in a small object of its own until the message thread is
    done with it: the owner's destructor waits out a tick that is running (ticks
    are short), detaches the callback so no later tick reaches the owner, stops
    the timer and leaves the object's deletion to the message thread, which may be
    about to call it. */
class DetachableTimer final
{
public:
    DetachableTimer (std::function<void()> tick, int periodMs);
    ~DetachableTimer();

    DetachableTimer (const DetachableTimer&) = delete;
    DetachableTimer& operator= (const DetachableTimer&) = delete;

private:
    class Ticker;
    std::shared_ptr<Ticker> ticker;
};

} // namespace halvorin
