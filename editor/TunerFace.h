#pragma once

// The tuner panel's face: where its picture puts the scale, the lamps and the fields,
// and where the panel draws the needle, the note and the numbers over them. Plain C++:
// the picture generator draws the face from the same numbers.

#include <algorithm>
#include <cmath>

namespace halvorin::tunerface
{

struct Box
{
    float x, y, width, height;
};

constexpr float width = 400.0f, height = 230.0f;

/** The sunken meter window holding the scale, the needle and the note. */
constexpr Box meter { 20.0f, 26.0f, 360.0f, 150.0f };

/** The scale: an arc of +-50 cents around a pivot hidden below the meter window. */
constexpr float pivotX = 200.0f, pivotY = 218.0f;
constexpr float scaleRadius = 160.0f;
constexpr float fullScaleCents = 50.0f;
constexpr float fullScaleDegrees = 45.0f;
/** Within this many cents the note counts as in tune: the scale's centre zone. */
constexpr float centreZoneCents = 2.0f;
/** The needle runs from here out over the scale, clear of the note below it. */
constexpr float needleInnerRadius = 100.0f, needleOuterRadius = 166.0f;

/** The note's name, large, under the needle's sweep. */
constexpr Box note { 130.0f, 124.0f, 140.0f, 48.0f };
/** The flat and sharp lamps either side of the note: triangles pointing to the centre. */
constexpr float flatLampX = 108.0f, sharpLampX = 292.0f, lampY = 160.0f, lampHalfSize = 7.0f;

/** The read-outs below the meter. */
constexpr Box frequencyField { 150.0f, 182.0f, 100.0f, 22.0f };
constexpr Box referenceField { 286.0f, 182.0f, 70.0f, 22.0f };

/** The needle's angle for a deviation, in radians clockwise from straight up; beyond
    the scale's ends it rests against them. */
inline float needleRadians (double cents) noexcept
{
    const auto limited = static_cast<float> (std::clamp (cents, -static_cast<double> (fullScaleCents), static_cast<double> (fullScaleCents)));
    return limited / fullScaleCents * fullScaleDegrees * 3.14159265358979f / 180.0f;
}

/** A point at a radius from the pivot along a needle angle. */
struct Point
{
    float x, y;
};
inline Point alongNeedle (float radians, float radius) noexcept
{
    return { pivotX + radius * std::sin (radians), pivotY - radius * std::cos (radians) };
}

} // namespace halvorin::tunerface
