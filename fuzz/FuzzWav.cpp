// Feeds arbitrary bytes to the WAV reader, in memory and through a real file,
// and checks what a caller relies on beyond "no crash": the check and the read
// agree, an accepted file stores no more than the announced number of samples
// and no more than the file holds, of one or two channels, all finite and
// within the level limit, integer data within -1..1, a refusal names its
// reason, the truncation mark matches the counts, and both entry points read
// the same. The seeds (make_wav_corpus) and the dictionary (wav.dict) lead it
// into the chunk walk and the extensible form.

#include "FuzzSupport.h"

#include "cabinet/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using halvorin::fuzz::require;

namespace
{
bool sameHeader (const halvorin::WavData& a, const halvorin::WavData& b)
{
    return a.loaded == b.loaded && a.numSamples == b.numSamples && a.audioFormat == b.audioFormat
           && a.numChannels == b.numChannels && a.sampleRateHz == b.sampleRateHz && a.byteRate == b.byteRate
           && a.blockAlign == b.blockAlign && a.bitsPerSample == b.bitsPerSample && a.dataSizeBytes == b.dataSizeBytes
           && a.sampleFormat == b.sampleFormat && a.numChannelsUsed == b.numChannelsUsed && a.truncated == b.truncated
           && a.announcedFrames == b.announcedFrames && a.framesInFile == b.framesInFile && a.problem == b.problem
           && a.problemFrame == b.problemFrame;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const halvorin::fuzz::ScratchFile scratch ("halvorin-fuzz-wav");

    halvorin::WavData fromMemory;
    const bool read = halvorin::readWavFromMemory (data, size, fromMemory);
    require (read == halvorin::checkWavFromMemory (data, size), "check and read disagree");
    require (read == fromMemory.loaded, "loaded flag differs from the result");
    require (read == (fromMemory.problem == halvorin::WavProblem::none), "problem code disagrees with the result");
    require (read == halvorin::describeWavProblem (fromMemory).empty(), "a refusal without a reason");

    if (read)
    {
        require (fromMemory.numSamples > 0 && fromMemory.numSamples <= halvorin::maxWavSampleCount, "sample count out of range");
        require (fromMemory.samples.size() <= static_cast<std::size_t> (fromMemory.numSamples), "more samples than announced");
        require (fromMemory.samples.size() <= size, "more samples stored than the file holds");
        require (fromMemory.numChannelsUsed == 1 || fromMemory.numChannelsUsed == 2, "neither one nor two channels used");
        require (fromMemory.numChannelsUsed == std::min<int> (fromMemory.numChannels, 2), "used channels differ from the file's");
        require (fromMemory.samples.size() % fromMemory.numChannelsUsed == 0, "a partial frame stored");
        require (fromMemory.samples.size()
                     == std::min (fromMemory.framesInFile, fromMemory.announcedFrames) * fromMemory.numChannelsUsed,
                 "stored frames differ from the frames announced and held");
        require (fromMemory.truncated == (fromMemory.framesInFile < fromMemory.announcedFrames),
                 "truncation mark disagrees with the counts");
        require (fromMemory.sampleFormat == 1 || fromMemory.sampleFormat == 3, "accepted an unknown sample format");
        const bool integerData = fromMemory.sampleFormat == 1 || fromMemory.bitsPerSample != 32;
        for (double x : fromMemory.samples)
        {
            require (std::isfinite (x), "non-finite sample");
            require (std::fabs (x) <= halvorin::maxWavPeakLevel, "sample beyond the level limit");
            require (! integerData || std::fabs (x) <= 1.0, "integer sample beyond full scale");
        }
    }
    else
    {
        require (fromMemory.samples.empty(), "refused file left samples behind");
    }

    if (scratch.write (data, size))
    {
        halvorin::WavData fromFile;
        require (halvorin::readWav (scratch.getPath(), fromFile) == read, "file and memory readers disagree");
        require (sameHeader (fromFile, fromMemory), "file and memory headers differ");
        require (fromFile.samples.size() == fromMemory.samples.size()
                     && (fromFile.samples.empty()
                         || std::memcmp (fromFile.samples.data(), fromMemory.samples.data(),
                                         fromFile.samples.size() * sizeof (double)) == 0),
                 "file and memory samples differ");
    }
    return 0;
}
