#include "EditorScale.h"

#include <cmath>
#include <cstdlib>

namespace halvorin::editorscale
{

int nearestSnapPercent (double scale) noexcept
{
    const double percent = scale * 100.0;
    int best = defaultPercent;
    double bestDistance = -1.0;
    for (const int candidate : snapPercents)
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
    return percent <= 0 ? defaultPercent : juce::jlimit (minimumPercent, maximumPercent, percent);
}

ScaleConstrainer::ScaleConstrainer()
{
    setFixedAspectRatio (static_cast<double> (designWidth) / designHeight);
    setSizeLimits (designWidth * minimumPercent / 100, designHeight * minimumPercent / 100,
                   designWidth * maximumPercent / 100, designHeight * maximumPercent / 100);
}

void ScaleConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                    const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                                    bool isStretchingBottom, bool isStretchingRight)
{
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                   isStretchingBottom, isStretchingRight);
    const int percent = nearestSnapPercent (static_cast<double> (bounds.getWidth()) / designWidth);
    const int width = designWidth * percent / 100;
    const int height = designHeight * percent / 100;
    // keep the edge that is not being dragged where it was
    const int x = isStretchingLeft ? bounds.getRight() - width : bounds.getX();
    const int y = isStretchingTop ? bounds.getBottom() - height : bounds.getY();
    bounds = { x, y, width, height };
}

} // namespace halvorin::editorscale
