#pragma once

// The window's colours as plain ARGB words: what the window draws in code (tooltips, the
// read-out bubble) takes the colours its pictures are painted in. Plain C++, so the
// picture generator can take them from here too.

#include <cstdint>

namespace halvorin::palette
{

constexpr std::uint32_t cream = 0xffeee3c2;    // legends and text
constexpr std::uint32_t creamDim = 0xffa89f86; // secondary text
constexpr std::uint32_t amber = 0xffffa930;    // the lamps' glow
constexpr std::uint32_t panel = 0xff161616;    // the faceplate's black
constexpr std::uint32_t panelEdge = 0xff050505;
constexpr std::uint32_t lampGreen = 0xff4bd25a; // the tuner's in-tune zone
constexpr std::uint32_t lampRed = 0xffe8302a;   // the tuner's flat and sharp lamps

} // namespace halvorin::palette
