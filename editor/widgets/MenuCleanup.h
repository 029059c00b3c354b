#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace halvorin
{

/** The result handler of one of the window's popup menus: the window is drawn again
    where the menu lay before the choice is acted on. The menu is a window of its own;
    when it goes, the plug-in's window is not always told to redraw what it covered, and
    its rows would stay on screen above a browser or question the choice opens. */
inline std::function<void (int)> redrawingWhereTheMenuLay (juce::Component& target, std::function<void (int)> choice)
{
    juce::Component::SafePointer<juce::Component> window (target.getTopLevelComponent());
    return [window, choice = std::move (choice)] (int result)
    {
        if (auto* shown = window.getComponent())
            shown->repaint();
        choice (result);
    };
}

} // namespace halvorin
