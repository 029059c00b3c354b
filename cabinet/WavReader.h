#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvorin
{

/** What the WAV reader found: the header fields exactly as stored in the file and
    the samples, all channels interleaved as in the file, scaled to -1..1 for
    integer data.

    A data chunk may announce more samples than the file holds. Those missing at
    the end count as zero but are not stored, so a forged size costs nothing:
    samples holds at most numSamples values, and sampleAt reads all of them. */
struct WavData final
{
    bool loaded = false;
    std::int32_t numSamples = 0; // all channels together, as announced
    std::vector<double> samples; // those the file holds

    double sampleAt (std::size_t index) const noexcept { return index < samples.size() ? samples[index] : 0.0; }

    std::uint16_t audioFormat = 0;
    std::uint16_t numChannels = 0;
    std::uint32_t sampleRateHz = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataSizeBytes = 0;
};

/** The reader refuses files that announce more samples than this: 2^22, about
    47 s of 44.1 kHz mono or 5.5 s of 384 kHz stereo (32 MB as doubles). The
    convolver keeps at most 8192 samples, and even resampling from 384 kHz needs
    fewer than 80000 frames, so a longer file is no cabinet response. A header is
    easily forged, so the samples actually stored are bounded by the file size
    as well. */
constexpr std::int32_t maxWavSampleCount = 1 << 22;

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
