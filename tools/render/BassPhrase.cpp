#include "BassPhrase.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace halvorin::render
{

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Note
{
    double startBeats;
    double lengthBeats; // until the fretting finger lifts
    int midiNote;
    double velocity;    // 0..1
};

constexpr double tempoBpm = 96.0;
constexpr double phraseBeats = 9.0;

// Two bars of eighths in E, from the open low string (E1, MIDI 28, 41.2 Hz) up a
// run to G3 (MIDI 55, 196 Hz) and back down to a long low E; a ghosted repeat and
// uneven velocities keep it from sounding like a sequencer.
constexpr Note phrase[] = {
    { 0.0, 0.45, 28, 1.0 },   { 0.5, 0.35, 28, 0.55 }, { 1.0, 0.45, 40, 0.9 },   { 1.5, 0.45, 38, 0.8 },
    { 2.0, 0.9, 35, 0.95 },   { 3.0, 0.45, 31, 0.85 }, { 3.5, 0.45, 33, 0.8 },   { 4.0, 0.45, 35, 0.95 },
    { 4.5, 0.45, 38, 0.8 },   { 5.0, 0.45, 40, 0.9 },  { 5.5, 0.45, 43, 0.85 },  { 6.0, 0.22, 47, 0.75 },
    { 6.25, 0.22, 50, 0.75 }, { 6.5, 0.22, 52, 0.8 },  { 6.75, 0.22, 55, 0.85 }, { 7.0, 1.6, 28, 1.0 },
};

/** The string, the player and the instrument. Positions are shares of the vibrating
    length, measured from the bridge. */
struct StringModel
{
    double inharmonicity = 1.5e-4;   // B of a roundwound bass string: f_n = n f0 sqrt(1 + B n^2)
    double baseDampingPerS = 1.1;    // air and the string's own losses (E1 rings for about 6 s)
    double dampingPerHzSquared = 6.0e-6; // losses that grow with frequency: 1 kHz lasts 0.15 s
    double mutedDampingPerS = 60.0;  // the fretting finger lifted: gone in about 0.1 s
    double pickupPosition = 0.185;   // a neck pickup
};

struct Excitation
{
    double pluckPosition;  // where the string is plucked
    double contactHz;      // the attack's roll-off: a wide soft finger, or a quick pick
};

Excitation excitationFor (PluckStyle style)
{
    return style == PluckStyle::finger ? Excitation { 0.23, 1200.0 } : Excitation { 0.12, 2500.0 };
}

// Partials above this carry nothing a DI bass needs, and the phrase stays the same
// at every rate from about 13 kHz up.
constexpr double highestPartialHz = 6000.0;
constexpr double highestPartialShareOfRate = 0.45;
constexpr int maxPartials = 80;
// after the finger lifts, a note is followed until it has died away
constexpr double releaseSeconds = 0.12;
// brings the phrase's peak to about -6 dBFS at every rate (a fixed gain, so every
// rate gets the same phrase, not each its own normalisation)
constexpr double outputGain = 0.516;

double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

/** Adds one note, partial by partial. Each partial is a decaying rotation sampled at
    the exact note times, so the note starts between samples when it must. */
void pluck (std::vector<double>& out, double sampleRateHz, const Note& note, const StringModel& string,
            const Excitation& excitation)
{
    const double secondsPerBeat = 60.0 / tempoBpm;
    const double startSeconds = note.startBeats * secondsPerBeat;
    const double muteSeconds = startSeconds + note.lengthBeats * secondsPerBeat;
    const double endSeconds = muteSeconds + releaseSeconds;
    const auto first = static_cast<std::size_t> (std::ceil (startSeconds * sampleRateHz));
    const auto mute = static_cast<std::size_t> (std::ceil (muteSeconds * sampleRateHz));
    const auto end = std::min (out.size(), static_cast<std::size_t> (std::ceil (endSeconds * sampleRateHz)));
    const double fundamentalHz = midiToHz (note.midiNote);
    const double highestHz = std::min (highestPartialHz, highestPartialShareOfRate * sampleRateHz);

    for (int n = 1; n <= maxPartials; ++n)
    {
        const double nd = static_cast<double> (n);
        const double hz = nd * fundamentalHz * std::sqrt (1.0 + string.inharmonicity * nd * nd);
        if (hz > highestHz)
            break;

        // A string plucked into a triangle at position b holds partial n with the
        // displacement sin(n pi b) / n^2; the pickup senses velocity (times n) at its
        // own position; the finger's or pick's contact smooths the corner of the
        // triangle, a low-pass on the partials.
        const double shape = std::sin (nd * pi * excitation.pluckPosition) / (nd * nd);
        const double pickup = nd * std::sin (nd * pi * string.pickupPosition);
        const double contact = 1.0 / (1.0 + (hz / excitation.contactHz) * (hz / excitation.contactHz));
        const double amplitude = note.velocity * shape * pickup * contact;
        if (amplitude == 0.0)
            continue;

        const double omega = 2.0 * pi * hz;
        const double ringing = string.baseDampingPerS + string.dampingPerHzSquared * hz * hz;
        const double muted = ringing + string.mutedDampingPerS;
        const std::complex<double> ringStep = std::exp (std::complex<double> (-ringing, omega) / sampleRateHz);
        const std::complex<double> muteStep = std::exp (std::complex<double> (-muted, omega) / sampleRateHz);

        // a string released from rest: its velocity starts at zero, a sine
        const double lead = static_cast<double> (first) / sampleRateHz - startSeconds;
        std::complex<double> z = amplitude * std::exp (std::complex<double> (-ringing, omega) * lead);
        for (std::size_t i = first; i < end; ++i)
        {
            out[i] += z.imag();
            z *= i < mute ? ringStep : muteStep;
        }
    }
}
} // namespace

double bassPhraseSeconds() noexcept
{
    return phraseBeats * 60.0 / tempoBpm;
}

std::vector<float> synthesiseBassPhrase (double sampleRateHz, PluckStyle style)
{
    std::vector<double> sum (static_cast<std::size_t> (std::ceil (bassPhraseSeconds() * sampleRateHz)), 0.0);
    const StringModel string;
    const auto excitation = excitationFor (style);
    for (const auto& note : phrase)
        pluck (sum, sampleRateHz, note, string, excitation);

    std::vector<float> out (sum.size());
    std::transform (sum.begin(), sum.end(), out.begin(), [] (double x) { return static_cast<float> (outputGain * x); });
    return out;
}

} // namespace halvorin::render
