#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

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

/** The nearest of the offered sizes to a scale (1.0 = 100 %); ties go to the smaller size.
    Offered are the snap sizes up to largestPercent, and largestPercent itself. */
int nearestSnapPercent (double scale, int largestPercent = maximumPercent) noexcept;

/** A stored or host-given percentage made safe: 75..200, anything unreadable is 100. */
int limitPercent (int percent) noexcept;

/** The largest percent (75..200) at which the window, with the frame around it (a title
    bar, the application's own bars), fits inside a screen's usable area. A screen too
    small even for 75 % still gets 75 %: the window is never drawn smaller than that. */
int largestFittingPercent (juce::Rectangle<int> usableArea, juce::BorderSize<int> frame) noexcept;

/** The sizes offered up to a largest percent: the snap sizes below it, then the largest. */
std::vector<int> offeredPercents (int largestPercent);

/** Fixed aspect ratio within 75 % and the largest size that fits the window's screen.
    Sizes asked for by the window's own corner or by a window manager snap to the nearest
    offered size; a host that sets a size itself (plug-in wrappers read only the limits and
    the ratio) gets any size in the range, and the editor draws at whatever scale that size
    gives, so the two never fight. */
class ScaleConstrainer final : public juce::ComponentBoundsConstrainer
{
public:
    ScaleConstrainer();

    /** The largest size offered, in percent (limited to 75..200); 200 until a screen is known. */
    void setLargestPercent (int percent);
    int getLargestPercent() const noexcept { return largestPercent; }

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;

private:
    int largestPercent = maximumPercent;
};

} // namespace halvorin::editorscale
