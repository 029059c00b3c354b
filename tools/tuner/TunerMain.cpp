// halvorin-tuner: the note of a WAV recording every 50 ms, found by the pitch
// detector of the plug-in's tuner.

#include "cabinet/WavReader.h"
#include "dsp/PitchDetector.h"
#include "dsp/Tuner.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace halvorin;

/** As the renderer's. */
enum ExitCode : int
{
    exitSuccess = 0,
    exitFailure = 1,       // unreadable or refused input, a failed write
    exitBadCommandLine = 2,
};

// Printed to standard error before the message when parsing fails, and to standard output ahead of
// the help text for --help.
const char* const usage = "usage: halvorin-tuner IN.wav [--reference HZ] [--help]\n";

const char* const help =
    "Prints the note of a recording of a bass every 50 ms, found by the pitch detector\n"
    "of the plug-in's tuner: the time in seconds, the nearest note, the frequency of its\n"
    "lowest partial and its deviation in cents, or '-' when no single note sounds.\n"
    "\n"
    "  IN.wav            16-, 24- or 32-bit integer or 32-bit float WAV, any length;\n"
    "                    a stereo file is read as the mean of its two channels\n"
    "  --reference HZ    the pitch of A4, 415 to 466 (default 440)\n"
    "  --help            this text\n"
    "\n"
    "Exit codes: 0 success, 1 bad input, 2 bad command line.\n";

// Filled by parse; referenceHz keeps the tuner's default unless --reference gives a value that
// passed the range check.
struct Options
{
    std::string inputPath;
    double referenceHz = Tuner::defaultReferenceHz;
    bool showHelp = false;
};

/** Parses the command line; on failure returns the one-line message. */
std::string parse (int argc, char** argv, Options& options)
{
    // After a bare "--", every later argument, even one starting with '-', is taken as the input
    // path.
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (! optionsEnded && arg == "--")
            optionsEnded = true;
        else if (! optionsEnded && (arg == "--help" || arg == "-h"))
            options.showHelp = true;
        else if (! optionsEnded && arg == "--reference")
        {
            // Refused when --reference is the last argument, since no value follows it.
            if (i + 1 == argc)
                return "--reference needs a pitch in Hz";
            const char* text = argv[++i];
            char* end = nullptr;
            errno = 0;
            const double value = std::strtod (text, &end);
            // The whole text must be a number: "440Hz" fails because end stops at 'H', an empty
            // value leaves end at text, ERANGE sets errno, and NaN fails the negated range test.
            if (end == text || *end != 0 || errno != 0 || ! (value >= Tuner::minReferenceHz && value <= Tuner::maxReferenceHz))
                return "--reference must be a pitch from 415 to 466 Hz, not '" + std::string (text) + "'";
            options.referenceHz = value;
        }
        else if (! optionsEnded && arg.size() > 1 && arg[0] == '-')
            return "unknown option '" + arg + "'";
        else if (options.inputPath.empty())
            options.inputPath = arg;
        else
            return "one input file only ('" + options.inputPath + "' and '" + arg + "' given)";
    }
    // --help alone needs no input file, but any error found earlier in the loop is still returned
    // before help is considered.
    if (options.inputPath.empty() && ! options.showHelp)
        return "no input file given";
    return {};
}

// Writes the prefixed message to standard error and hands back the code, so callers can return it
// straight from main.
int fail (const std::string& message, int exitCode)
{
    std::fprintf (stderr, "halvorin-tuner: %s\n", message.c_str());
    return exitCode;
}

void printReading (double seconds, double frequencyHz, double referenceHz)
{
    const auto reading = describePitch (frequencyHz, referenceHz);
    if (! reading.hasNote)
    {
        std::printf ("%.3f  -\n", seconds);
        return;
    }
    // rounded first, so a deviation that prints as zero prints as +0.0
    const double cents = std::round (reading.cents * 10.0) / 10.0;
    // The last step turns -0.0 into 0.0: for example, -0.04 cents rounds to -0.0, which compares
    // equal to 0.0, so it prints as +0.0 instead of -0.0.
    std::printf ("%.3f  %s  %.2f Hz  %+.1f cents\n", seconds, reading.name, frequencyHz, cents == 0.0 ? 0.0 : cents);
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (const auto problem = parse (argc, argv, options); ! problem.empty())
    {
        std::fputs (usage, stderr);
        return fail (problem, exitBadCommandLine);
    }
    if (options.showHelp)
    {
        std::fputs (usage, stdout);
        std::fputs (help, stdout);
        return exitSuccess;
    }

    // a whole pass first, so a file refused part way prints no readings
    const std::string name = "'" + options.inputPath + "'";
    WavData wav;
    // The empty callback discards the samples; only the header checks and the full read decide
    // success here.
    if (! streamWav (options.inputPath, wav, [] (const double*, std::size_t) {}))
        return fail ("cannot read " + name + ": " + describeWavProblem (wav), exitFailure);
    // The negated form also rejects a rate that fails both comparisons, not only one outside the
    // range.
    if (! (wav.sampleRateHz >= PitchDetector::minSampleRateHz && wav.sampleRateHz <= PitchDetector::maxSampleRateHz))
        return fail ("cannot read " + name + ": its sample rate " + std::to_string (wav.sampleRateHz)
                         + " Hz is outside 8000 to 768000 Hz",
                     exitFailure);
    if (const auto notes = describeWavNotes (wav); ! notes.empty())
        std::fprintf (stderr, "halvorin-tuner: warning: %s: %s\n", name.c_str(), notes.c_str());

    PitchDetector detector;
    const double rateHz = wav.sampleRateHz;
    detector.prepare (rateHz);

    // one analysis at the end of every 50 ms of input; the steps are whole samples
    // rounded from exact times, so they never drift at rates such as 44100 Hz
    std::vector<float> step;
    // Room for the longest rounded step plus one, so push_back should not reallocate during the
    // stream.
    step.reserve (static_cast<std::size_t> (std::ceil (PitchDetector::analysisIntervalSeconds * rateHz)) + 1);
    long long frame = 0;
    long long stepIndex = 1;
    // For example, at 22050 Hz step 1 ends at llround(1102.5) = 1103 and step 2 at 2205, giving
    // steps of 1103 and then 1102 samples.
    const auto stepEnd = [rateHz] (long long index) {
        return std::llround (static_cast<double> (index) * PitchDetector::analysisIntervalSeconds * rateHz);
    };
    long long nextEnd = stepEnd (stepIndex);
    const int channels = wav.numChannelsUsed;

    const bool read = streamWav (options.inputPath, wav, [&] (const double* interleaved, std::size_t numFrames) {
        for (std::size_t i = 0; i < numFrames; ++i)
        {
            // Mixes each frame to the mean of the used channels before it goes to the detector.
            double sum = 0.0;
            for (int c = 0; c < channels; ++c)
                sum += interleaved[i * static_cast<std::size_t> (channels) + static_cast<std::size_t> (c)];
            step.push_back (static_cast<float> (sum / channels));
            // Samples after the last complete step are never analysed, so a trailing partial 50 ms
            // prints nothing.
            if (++frame == nextEnd)
            {
                detector.process (step.data(), static_cast<int> (step.size()));
                // Cleared once the detector has the samples, so each process call gets only the
                // samples since the previous analysis.
                step.clear();
                // The printed time is the end of the step, at index times 50 ms.
                printReading (static_cast<double> (stepIndex) * PitchDetector::analysisIntervalSeconds, detector.analyse(),
                              options.referenceHz);
                nextEnd = stepEnd (++stepIndex);
            }
        }
    });
    // The second pass can still fail after some readings have already been printed.
    if (! read)
        return fail ("cannot read " + name + ": " + describeWavProblem (wav), exitFailure);
    // Checked at the end, so a write error from any earlier printf still leads to exit code 1.
    if (std::fflush (stdout) != 0 || std::ferror (stdout))
        return fail ("cannot write the readings", exitFailure);
    return exitSuccess;
}
