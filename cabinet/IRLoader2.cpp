/*
 * Loads a user's WAV impulse response into an IrConvolver, either in one go in update or in
 * separate steps (readResponseFile, prepareResponse, then handOver or recordNoPath), so that a
 * loading thread can read and shape a file without touching the module. Reading turns every
 * failure into a reason in words. Preparing copies one or two channels, resampled to the host rate
 * when asked, into two zero-padded full-length buffers and fades out their end. The outcome goes
 * into atomics, with the result stored last. Each processing block first commits any pending
 * response, then convolves.
 */
#include "IRLoader2.h"

#include "ResponseShaping.h"
#include "WavReader.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

namespace halvorin
{

IRLoader2::IRLoader2() : FxBase ("Halvorin IRLoader 2", 1)
{
    // The rate comes first because it sets maxResponseSamples from the convolver's mode, which
    // later loads use as their length limit.
    IRLoader2::setSampleRate (defaultSampleRateHz);
    IRLoader2::clear();
    IRLoader2::initialise();
}

void IRLoader2::setSampleRate (float newSampleRateHz)
{
    FxBase::setSampleRate (newSampleRateHz);
    convolver.setMode (newSampleRateHz);
    // A response that is already loaded keeps its length until the next update or hand-over.
    maxResponseSamples = convolver.getResponseLength();
}

void IRLoader2::clear()
{
    convolver.clear();
}

void IRLoader2::initialise()
{
    numResponseChannels.store (1, std::memory_order_release);
    loadedResponseSamples.store (0, std::memory_order_relaxed);
    loadResult.store (LoadResult::noPath, std::memory_order_release);
    convolver.clearResponses();
}

void IRLoader2::reset()
{
    clear();
    initialise();
    // Order: input histories zeroed, responses silenced and nothing pending, then the partitioned
    // convolvers cleared completely.
    convolver.resetConvolvers();
}

namespace
{
/** Why the reader refused a path, as far as the file system tells. */
std::string refusalOf (const std::string& path)
{
    std::error_code error;
    // The error_code overload does not throw; a status query that fails leaves the status unknown,
    // and that is also reported as "no such file".
    const auto status = std::filesystem::status (std::filesystem::u8path (path), error);
    if (! std::filesystem::exists (status))
        return "no such file";
    if (! std::filesystem::is_regular_file (status))
        return "not a regular file";
    // Reached only for a regular file that the reader still refused without naming a reason.
    return "not a WAV file of integer PCM (16, 24 or 32 bits) or 32-bit float data of at most "
           + std::to_string (maxWavSampleCount) + " samples";
}
} // namespace

bool IRLoader2::readResponseFile (const std::string& path, WavData& wav, std::string& problem)
{
    try
    {
        if (readWav (path, wav))
            return true;
        // the reader names what it refused; a file it could not open at all is
        // described by what stands at the path
        const bool opened = wav.problem != WavProblem::none && wav.problem != WavProblem::unreadable;
        problem = opened ? describeWavProblem (wav) : refusalOf (path);
    }
    catch (const std::bad_alloc&)
    {
        problem = "too large to load";
    }
    // Whatever was partly read is dropped, so a caller never sees half a file.
    wav = WavData();
    return false;
}

IRLoader2::PreparedResponse IRLoader2::prepareResponse (const WavData& wav, float rateHz, int maxSamples, bool resample)
{
    PreparedResponse prepared;
    try
    {
        // Both sides always have full length and are zero beyond count, because loadResponses
        // copies maxResponseSamples from each side.
        const auto length = static_cast<std::size_t> (IrConvolver::maxResponseSamples);
        prepared.left.assign (length, 0.0);
        prepared.right.assign (length, 0.0);
        // A limit of zero or less still keeps one tap, and a limit above the convolver's maximum
        // is cut down to it.
        maxSamples = std::clamp (maxSamples, 1, IrConvolver::maxResponseSamples);

        // anything but mono is taken as interleaved pairs
        const bool twoChannels = wav.numChannels != 1;
        const int stride = twoChannels ? 2 : 1;
        // For example, a stereo file of 10001 samples gives 5000 frames, and the odd last sample
        // is never read.
        const std::int64_t frames = twoChannels ? wav.numSamples / 2 : wav.numSamples;

        int count = 0;
        if (resample)
        {
            // the host rate is taken in whole hertz
            const auto hostRateHz = static_cast<std::int64_t> (rateHz);
            const auto used = neededInputSamples (frames, wav.sampleRateHz, hostRateHz, maxSamples);
            const auto resampledChannel = [&] (int channel, std::vector<double>& destination) {
                std::vector<double> input (static_cast<std::size_t> (used));
                for (std::size_t j = 0; j < input.size(); ++j)
                    input[j] = wav.sampleAt (j * static_cast<std::size_t> (stride) + static_cast<std::size_t> (channel));
                const auto output = resampleResponse (std::move (input), frames, wav.sampleRateHz, hostRateHz, maxSamples);
                std::copy (output.begin(), output.end(), destination.begin());
                return static_cast<int> (output.size());
            };
            // The tap count is taken from the left side only.
            count = resampledChannel (0, prepared.left);
            if (twoChannels)
                resampledChannel (1, prepared.right);
        }
        else
        {
            // Without resampling, for example 5000 frames with a limit of 4096 keep 4096 taps.
            count = static_cast<int> (std::min<std::int64_t> (maxSamples, frames));
            for (std::size_t j = 0; j < static_cast<std::size_t> (count); ++j)
            {
                prepared.left[j] = wav.sampleAt (j * static_cast<std::size_t> (stride));
                if (twoChannels)
                    prepared.right[j] = wav.sampleAt (j * 2 + 1);
            }
        }

        // A mono response is faded before it is copied, so the right side is the same as the left.
        applyFadeOutWindow (prepared.left.data(), twoChannels ? prepared.right.data() : nullptr, count);
        if (! twoChannels)
            std::copy (prepared.left.begin(), prepared.left.begin() + count, prepared.right.begin());

        const auto isZero = [] (double x) { return x == 0.0; };
        // A silent response keeps zero channels, which handOver and update both treat as a failed
        // load.
        if (std::all_of (prepared.left.begin(), prepared.left.end(), isZero) && std::all_of (prepared.right.begin(), prepared.right.end(), isZero))
        {
            prepared.problem = "holds only silence";
            return prepared;
        }
        prepared.samples = count;
        prepared.channels = twoChannels ? 2 : 1;
    }
    catch (const std::bad_alloc&)
    {
        prepared.problem = "too large to load";
        prepared.samples = 0;
        prepared.channels = 0;
    }
    return prepared;
}

void IRLoader2::recordResult (LoadResult result, int channels, int samples)
{
    // With zero channels, the channel count from the last load is kept.
    if (channels > 0)
        numResponseChannels.store (channels, std::memory_order_release);
    loadedResponseSamples.store (samples, std::memory_order_relaxed);
    // Stored last with release, to pair with the acquire in getLoadResult: a thread that sees the
    // new result also sees the counts.
    loadResult.store (result, std::memory_order_release);
}

void IRLoader2::handOver (const PreparedResponse& response)
{
    loadProblem = response.problem;
    // On failure the convolver keeps what it was playing.
    if (response.channels <= 0)
    {
        recordResult (LoadResult::failed, 0, 0);
        return;
    }
    convolver.loadResponses (response.left.data(), response.right.data());
    recordResult (LoadResult::loaded, response.channels, response.samples);
}

void IRLoader2::recordNoPath()
{
    loadProblem.clear();
    recordResult (LoadResult::noPath, 0, 0);
}

void IRLoader2::update()
{
    PreparedResponse response;
    if (! path.empty())
    {
        WavData wav;
        if (readResponseFile (path, wav, response.problem))
            response = prepareResponse (wav, getSampleRate(), maxResponseSamples, resample);
    }
    loadProblem = response.problem;

    // A failed read, a silent file or a failed allocation all leave channels at 0, so each of them
    // counts as failed.
    const auto result = path.empty() ? LoadResult::noPath : response.channels > 0 ? LoadResult::loaded : LoadResult::failed;
    if (result != LoadResult::loaded)
    {
        // whatever a failed read left behind is not heard
        const std::vector<double> silence (static_cast<std::size_t> (IrConvolver::maxResponseSamples), 0.0);
        convolver.loadResponses (silence.data(), silence.data());
        numResponseChannels.store (1, std::memory_order_release);
        recordResult (result, 0, 0);
        return;
    }
    convolver.loadResponses (response.left.data(), response.right.data());
    recordResult (result, response.channels, response.samples);
}

void IRLoader2::processStereoBlock (float* left, float* right, int numSamples)
{
    // A response handed over since the last block is taken over before this block is convolved;
    // commit leaves it pending while a crossfade is running.
    convolver.commit();
    convolver.processStereo (left, right, numSamples);
}

void IRLoader2::processMonoBlock (float* samples, int numSamples)
{
    convolver.commit();
    convolver.processMono (samples, numSamples);
}

} // namespace halvorin
