/*
 * Builds the stereo signal that host tests feed both to the plug-in and to the renderer, and runs
 * the renderer on a file through the shell, waiting for it to finish.
 */
#pragma once

#include "FloatWav.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace halvorin::test
{

/** Two seconds of a stereo test signal with bass-like content on both sides. */
inline FloatWav hostTestInput (int rateHz)
{
    FloatWav wav;
    wav.sampleRateHz = rateHz;
    const int frames = 2 * rateHz;
    wav.channels.assign (2, std::vector<float> (static_cast<size_t> (frames)));
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double> (i) / rateHz;
        // The envelope restarts every half second, decaying from 1 to about 0.37, so the signal
        // repeats as plucked notes.
        const double envelope = std::exp (-2.0 * std::fmod (t, 0.5));
        // The left peak stays under 0.4 x 1.3 = 0.52, the right under 0.3.
        wav.channels[0][static_cast<size_t> (i)] = static_cast<float> (0.4 * envelope * (std::sin (2.0 * M_PI * 55.0 * t) + 0.3 * std::sin (2.0 * M_PI * 165.0 * t)));
        wav.channels[1][static_cast<size_t> (i)] = static_cast<float> (0.3 * envelope * std::sin (2.0 * M_PI * 73.4 * t));
    }
    return wav;
}

/** Renders a WAV file through halvorin-render; returns its exit code. */
inline int runRenderer (const std::string& rendererPath, const std::string& in, const std::string& out, int blockSamples,
                        const std::string& extraArguments = {})
{
    // Only the renderer's standard output is discarded; its errors still reach the test log.
    const auto command = "'" + rendererPath + "' -i '" + in + "' -o '" + out + "' --block " + std::to_string (blockSamples)
                       + " " + extraArguments + " > /dev/null";
    return std::system (command.c_str());
}

} // namespace halvorin::test
