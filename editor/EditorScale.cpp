/*
 * Converts between window sizes and whole percentages of the 800 x 600 design size.
 * offeredPercents and nearestSnapPercent choose the sizes the corner resizer may land on.
 * largestFittingPercent finds the largest percent that a screen's usable area can hold.
 * ScaleConstrainer first lets the framework apply its limits and aspect ratio, then replaces the
 * result with the nearest offered size.
 */
#include "EditorScale.h"

#include <cmath>
#include <cstdlib>

namespace halvorin::editorscale
{

std::vector<int> offeredPercents (int largestPercent)
{
    // With a largest percent of 160 the offer is {75, 100, 125, 150, 160}. With 200 it is {75,
    // 100, 125, 150, 200}, since 200 is not below itself and is added only once. With 0,
    // limitPercent makes it 100, giving {75, 100}.
    largestPercent = limitPercent (largestPercent);
    std::vector<int> offered;
    for (const int candidate : snapPercents)
        if (candidate < largestPercent)
            offered.push_back (candidate);
    offered.push_back (largestPercent);
    return offered;
}

int nearestSnapPercent (double scale, int largestPercent) noexcept
{
    const double percent = scale * 100.0;
    int best = defaultPercent;
    // A distance of -1 marks "no candidate yet". The strict < keeps the earlier, smaller size on a
    // tie: 112.5 % is 12.5 from both 100 and 125, and stays at 100.
    double bestDistance = -1.0;
    for (const int candidate : offeredPercents (largestPercent))
    {
        const double distance = std::abs (percent - candidate);
        if (bestDistance < 0.0 || distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

int limitPercent (int percent) noexcept
{
    // Zero or negative becomes 100; other values are clamped, so 250 → 200 and 50 → 75.
    return percent <= 0 ? defaultPercent : juce::jlimit (minimumPercent, maximumPercent, percent);
}

int largestFittingPercent (juce::Rectangle<int> usableArea, juce::BorderSize<int> frame) noexcept
{
    // Example: a 1920 × 1040 usable area with a 30-pixel title bar leaves 1010 in height. 1010 ×
    // 100 / 600 = 168 by height and 240 by width, so 168 %. A negative room clamps up to 75.
    const int roomWidth = usableArea.getWidth() - frame.getLeftAndRight();
    const int roomHeight = usableArea.getHeight() - frame.getTopAndBottom();
    // whole percents, rounded down: the window at that size is never a pixel too large
    const int byWidth = roomWidth * 100 / designWidth;
    const int byHeight = roomHeight * 100 / designHeight;
    return juce::jlimit (minimumPercent, maximumPercent, juce::jmin (byWidth, byHeight));
}

ScaleConstrainer::ScaleConstrainer()
{
    // The ratio is 800 / 600 ≈ 1.333, so height always follows width.
    setFixedAspectRatio (static_cast<double> (designWidth) / designHeight);
    setLargestPercent (maximumPercent);
}

void ScaleConstrainer::setLargestPercent (int percent)
{
    largestPercent = limitPercent (percent);
    // At 200 % the limits run from 600 × 450 (75 %) up to 1600 × 1200.
    setSizeLimits (designWidth * minimumPercent / 100, designHeight * minimumPercent / 100,
                   designWidth * largestPercent / 100, designHeight * largestPercent / 100);
}

void ScaleConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                    const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                    bool isStretchingBottom, bool isStretchingRight)
{
    // The framework applies size limits and aspect ratio first; the snap below then replaces that
    // result.
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
    // Only the width chooses the size. For example, 1010 pixels is 126.25 %, which snaps to 125,
    // giving 1000 × 750.
    const int percent = nearestSnapPercent (static_cast<double> (bounds.getWidth()) / designWidth, largestPercent);
    const int width = designWidth * percent / 100;
    const int height = designHeight * percent / 100;
    // keep the edge that is not being dragged where it was
    const int x = isStretchingLeft ? bounds.getRight() - width : bounds.getX();
    const int y = isStretchingTop ? bounds.getBottom() - height : bounds.getY();
    bounds = { x, y, width, height };
}

} // namespace halvorin::editorscale
