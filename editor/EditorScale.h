#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace halvorin::editorscale
{

/** Every control's position is given in these coordinates; the window shows them scaled. */
constexpr int designWidth = 800;
constexpr int designHeight = 600;

/** The sizes the corner resizer snaps to, in percent of the window's own 800 x 600. */
constexpr std::array<int, 5> snapPercents { 75, 100, 125, 150, 200 };
constexpr int minimumPercent = 75;
constexpr int maximumPercent = 200;
constexpr int defaultPercent = 100;

/** The nearest of snapPercents to a scale (1.0 = 100 %); ties go to the smaller size. */
int nearestSnapPercent (double scale) noexcept;

/** A stored or host-given percentage made safe: 75..200, anything unreadable is 100. */
int limitPercent (int percent) noexcept;

/** Fixed aspect ratio within 75..200 %. Sizes asked for by the window's own corner or
    by a window manager snap to the nearest of snapPercents; a host that sets a size
    itself (plug-in wrappers read only the limits and the ratio) gets any size in the
    range, and the editor draws at whatever scale that size gives, so the two never fight. */
class ScaleConstrainer final : public juce::ComponentBoundsConstrainer
{
public:
    ScaleConstrainer();

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;
};

} // namespace halvorin::editorscale
