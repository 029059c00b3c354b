#include "IRLoader2.h"

#include "ResponseShaping.h"
#include "WavReader.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

namespace halvorin
{

IRLoader2::IRLoader2()
    : FxBase ("Halvorin IRLoader 2", 1),
      loadLeft (static_cast<std::size_t> (IrConvolver::maxResponseSamples), 0.0),
      loadRight (static_cast<std::size_t> (IrConvolver::maxResponseSamples), 0.0)
{
    IRLoader2::setSampleRate (defaultSampleRateHz);
    IRLoader2::clear();
    IRLoader2::initialise();
}

void IRLoader2::setSampleRate (float newSampleRateHz)
{
    FxBase::setSampleRate (newSampleRateHz);
    convolver.setMode (newSampleRateHz);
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
    convolver.resetConvolvers();
}

namespace
{
/** Why the reader refused a path, as far as the file system tells. */
std::string refusalOf (const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status (std::filesystem::u8path (path), error);
    if (! std::filesystem::exists (status))
        return "no such file";
    if (! std::filesystem::is_regular_file (status))
        return "not a regular file";
    return "not a WAV file of integer PCM (16, 24 or 32 bits) or 32-bit float data of at most "
           + std::to_string (maxWavSampleCount) + " samples";
}
} // namespace

int IRLoader2::loadResponseFromFile (int& count)
{
    count = 0;
    WavData wav;
    if (! readWav (path, wav))
    {
        // the reader names what it refused; a file it could not open at all is
        // described by what stands at the path
        const bool opened = wav.problem != WavProblem::none && wav.problem != WavProblem::unreadable;
        loadProblem = opened ? describeWavProblem (wav) : refusalOf (path);
        return 0;
    }

    // anything but mono is taken as interleaved pairs
    const bool twoChannels = wav.numChannels != 1;
    const int stride = twoChannels ? 2 : 1;
    const std::int64_t frames = twoChannels ? wav.numSamples / 2 : wav.numSamples;

    if (resample)
    {
        // the host rate is taken in whole hertz
        const auto hostRateHz = static_cast<std::int64_t> (getSampleRate());
        const auto used = neededInputSamples (frames, wav.sampleRateHz, hostRateHz, maxResponseSamples);
        const auto resampledChannel = [&] (int channel, std::vector<double>& destination) {
            std::vector<double> input (static_cast<std::size_t> (used));
            for (std::size_t j = 0; j < input.size(); ++j)
                input[j] = wav.sampleAt (j * static_cast<std::size_t> (stride) + static_cast<std::size_t> (channel));
            const auto output = resampleResponse (std::move (input), frames, wav.sampleRateHz, hostRateHz, maxResponseSamples);
            std::copy (output.begin(), output.end(), destination.begin());
            return static_cast<int> (output.size());
        };
        count = resampledChannel (0, loadLeft);
        if (twoChannels)
            resampledChannel (1, loadRight);
    }
    else
    {
        count = static_cast<int> (std::min<std::int64_t> (maxResponseSamples, frames));
        for (std::size_t j = 0; j < static_cast<std::size_t> (count); ++j)
        {
            loadLeft[j] = wav.sampleAt (j * static_cast<std::size_t> (stride));
            if (twoChannels)
                loadRight[j] = wav.sampleAt (j * 2 + 1);
        }
    }

    applyFadeOutWindow (loadLeft.data(), twoChannels ? loadRight.data() : nullptr, count);
    if (! twoChannels)
        std::copy (loadLeft.begin(), loadLeft.begin() + count, loadRight.begin());

    const auto isZero = [] (double x) { return x == 0.0; };
    if (std::all_of (loadLeft.begin(), loadLeft.end(), isZero) && std::all_of (loadRight.begin(), loadRight.end(), isZero))
    {
        loadProblem = "holds only silence";
        return 0;
    }
    return twoChannels ? 2 : 1;
}

void IRLoader2::update()
{
    std::fill (loadLeft.begin(), loadLeft.end(), 0.0);
    std::fill (loadRight.begin(), loadRight.end(), 0.0);

    loadProblem.clear();
    int channels = 0;
    int count = 0;
    if (! path.empty())
    {
        try
        {
            channels = loadResponseFromFile (count);
        }
        catch (const std::bad_alloc&)
        {
            loadProblem = "too large to load";
            channels = 0;
        }
    }

    const auto result = path.empty() ? LoadResult::noPath : channels > 0 ? LoadResult::loaded : LoadResult::failed;
    if (result != LoadResult::loaded)
    {
        // whatever a failed read left behind is not heard
        std::fill (loadLeft.begin(), loadLeft.end(), 0.0);
        std::fill (loadRight.begin(), loadRight.end(), 0.0);
        count = 0;
    }

    convolver.loadResponses (loadLeft.data(), loadRight.data());
    numResponseChannels.store (std::max (1, channels), std::memory_order_release);
    loadedResponseSamples.store (count, std::memory_order_relaxed);
    loadResult.store (result, std::memory_order_release);
}

void IRLoader2::processStereoBlock (float* left, float* right, int numSamples)
{
    convolver.commit();
    convolver.processStereo (left, right, numSamples);
}

void IRLoader2::processMonoBlock (float* samples, int numSamples)
{
    convolver.commit();
    convolver.processMono (samples, numSamples);
}

} // namespace halvorin
