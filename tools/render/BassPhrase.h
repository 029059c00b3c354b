#pragma once

#include <vector>

namespace halvorin::render
{

/** How the string is set in motion. */
enum class PluckStyle
{
    finger, // the soft, wide flesh of a fingertip: a round, dark attack
    pick    // a plectrum: a narrow, quick release with more upper partials
};

/** A few seconds of an electric bass as a DI box delivers it: a fingerstyle line in
    E from E1 up to G3 at 96 beats per minute, peaking near -6 dBFS, with most of its
    energy below 1 kHz.

    Each note is a plucked string synthesised mode by mode: a stiff string whose
    partials decay faster the higher they are, plucked at one point (so partials with
    a node there are missing) and heard through a magnetic pickup at another, which
    senses the string's velocity there. The fretting finger lifting ends a note with
    a quick damping. Since every mode is a continuous-time oscillator sampled at the
    requested rate, the phrase is the same music at every sample rate; modes above
    0.45 of the rate are left out. Deterministic: the same rate always gives the
    same samples. */
std::vector<float> synthesiseBassPhrase (double sampleRateHz, PluckStyle style = PluckStyle::finger);

/** Length of the phrase in seconds, at every rate. */
double bassPhraseSeconds() noexcept;

} // namespace halvorin::render
