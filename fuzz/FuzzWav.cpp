// Feeds arbitrary bytes to the WAV reader, in memory and through a real file,
// and checks what a caller relies on beyond "no crash": the check and the read
// agree, an accepted file stores no more than the announced number of samples,
// all finite, integer data stays within -1..1, and both entry points read the
// same.

#include "FuzzSupport.h"

#include "cabinet/WavReader.h"

#include <cmath>
#include <cstring>

using halvorin::fuzz::require;

namespace
{
bool sameHeader (const halvorin::WavData& a, const halvorin::WavData& b)
{
    return a.loaded == b.loaded && a.numSamples == b.numSamples && a.audioFormat == b.audioFormat
           && a.numChannels == b.numChannels && a.sampleRateHz == b.sampleRateHz && a.byteRate == b.byteRate
           && a.blockAlign == b.blockAlign && a.bitsPerSample == b.bitsPerSample && a.dataSizeBytes == b.dataSizeBytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const halvorin::fuzz::ScratchFile scratch ("halvorin-fuzz-wav");

    halvorin::WavData fromMemory;
    const bool read = halvorin::readWavFromMemory (data, size, fromMemory);
    require (read == halvorin::checkWavFromMemory (data, size), "check and read disagree");
    require (read == fromMemory.loaded, "loaded flag differs from the result");

    if (read)
    {
        require (fromMemory.numSamples > 0 && fromMemory.numSamples <= halvorin::maxWavSampleCount, "sample count out of range");
        require (fromMemory.samples.size() <= static_cast<std::size_t> (fromMemory.numSamples), "more samples than announced");
        require (fromMemory.samples.size() <= size, "more samples stored than the file holds");
        const bool integerData = fromMemory.audioFormat == 1 || fromMemory.bitsPerSample != 32;
        for (double x : fromMemory.samples)
        {
            require (std::isfinite (x), "non-finite sample");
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
