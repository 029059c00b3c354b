#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvorin
{

/** What the WAV reader found: the header fields exactly as stored in the file and
    the samples, all channels interleaved as in the file, scaled to -1..1 for
    integer data. */
struct WavData final
{
    bool loaded = false;
    std::int32_t numSamples = 0; // all channels together
    std::vector<double> samples;

    std::uint16_t audioFormat = 0;
    std::uint16_t numChannels = 0;
    std::uint32_t sampleRateHz = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataSizeBytes = 0;
};

/** The reader refuses files that announce more samples than this: one minute of
    384 kHz stereo, far beyond any impulse response, and about 370 MB as doubles.
    A header is easily forged, so this bounds what a hostile file can make us
    allocate. */
constexpr std::int32_t maxWavSampleCount = 60 * 384000 * 2;

/** Reads a WAV file of integer PCM (16, 24 or 32 bits) or 32-bit float data.

    Refuses anything that is not a regular file (a directory or a pipe would
    block or fail on reading), files without "RIFF"/"WAVE", without both a
    "fmt " and a "data" chunk, with a format other than PCM or float, a zero
    sample rate or block align, another sample size, or more than
    maxWavSampleCount samples. A data chunk that claims more than the file holds
    reads what exists; the missing samples are zero. Non-finite float samples
    read as zero, so a broken file cannot poison the convolution.

    The path is UTF-8. Allocates; never call it on the audio thread. */
bool readWav (const std::string& path, WavData& result);

/** True when readWav would accept the file; reads no samples. */
bool checkWav (const std::string& path);

/** The same reader over a file image in memory. */
bool readWavFromMemory (const std::uint8_t* bytes, std::size_t numBytes, WavData& result);
bool checkWavFromMemory (const std::uint8_t* bytes, std::size_t numBytes);

} // namespace halvorin
