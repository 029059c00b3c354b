#include "BassPhrase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace halvorin::render
{

namespace
{
struct Note
{
    double startBeats;
    double lengthBeats;
    int midiNote;
    double velocity; // 0..1
};

constexpr double tempoBpm = 104.0;

// E1 = MIDI 28 (41.2 Hz), the open low string of a four-string bass.
constexpr Note phrase[] = {
    { 0.0, 0.9, 28, 1.0 },  { 1.0, 0.45, 28, 0.7 }, { 1.5, 0.45, 31, 0.8 }, { 2.0, 0.9, 33, 0.9 },
    { 3.0, 0.45, 35, 0.8 }, { 3.5, 0.2, 28, 0.4 },  { 4.0, 0.9, 36, 1.0 },  { 5.0, 0.45, 35, 0.7 },
    { 5.5, 0.45, 33, 0.8 }, { 6.0, 1.4, 31, 0.9 },  { 7.5, 0.45, 33, 0.6 }, { 8.0, 2.5, 28, 1.0 },
};

double midiToHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

/** A plucked string: a Karplus-Strong loop whose damping filter darkens the
    tone as it decays, excited by a short low-passed noise burst (the finger). */
void pluck (std::vector<float>& out, double sampleRateHz, const Note& note, std::uint32_t& noiseState)
{
    const double secondsPerBeat = 60.0 / tempoBpm;
    const auto start = static_cast<size_t> (note.startBeats * secondsPerBeat * sampleRateHz);
    const auto length = static_cast<size_t> (note.lengthBeats * secondsPerBeat * sampleRateHz);
    const auto releaseSamples = static_cast<size_t> (0.03 * sampleRateHz);

    const double periodSamples = sampleRateHz / midiToHz (note.midiNote);
    const auto delaySamples = static_cast<size_t> (periodSamples);
    const double fraction = periodSamples - static_cast<double> (delaySamples);
    std::vector<double> loop (delaySamples + 2, 0.0);

    // excitation: noise through a one-pole low-pass, so the attack is a finger, not a pick
    double smoothed = 0.0;
    for (auto& sample : loop)
    {
        noiseState = noiseState * 1664525u + 1013904223u;
        const double white = static_cast<double> (noiseState >> 8) / 8388608.0 - 1.0;
        smoothed += 0.35 * (white - smoothed);
        sample = smoothed * note.velocity;
    }

    size_t position = 0;
    double previous = 0.0;
    for (size_t i = 0; i < length + releaseSamples && start + i < out.size(); ++i)
    {
        const size_t next = (position + 1) % loop.size();
        const double current = loop[position] * (1.0 - fraction) + loop[next] * fraction;
        const double damped = 0.996 * (0.5 * current + 0.5 * previous);
        previous = current;
        loop[position] = damped;
        position = next;

        double envelope = 1.0;
        if (i >= length) // the fretting finger lifts: a fast mute
            envelope = 1.0 - static_cast<double> (i - length) / static_cast<double> (releaseSamples);
        out[start + i] += static_cast<float> (0.9 * current * envelope);
    }
}
} // namespace

std::vector<float> synthesiseBassPhrase (double sampleRateHz)
{
    const double secondsPerBeat = 60.0 / tempoBpm;
    const double totalSeconds = 11.0 * secondsPerBeat;
    std::vector<float> out (static_cast<size_t> (totalSeconds * sampleRateHz), 0.0f);

    std::uint32_t noiseState = 0x2545F491u;
    for (const auto& note : phrase)
        pluck (out, sampleRateHz, note, noiseState);

    // a DI signal peaks well below full scale
    float peak = 0.0f;
    for (float s : out)
        peak = std::max (peak, std::fabs (s));
    if (peak > 0.0f)
        for (auto& s : out)
            s *= 0.5f / peak;
    return out;
}

} // namespace halvorin::render
