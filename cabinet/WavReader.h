#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace halvorin
{

/** Why the reader refused a file; none when it accepted it. */
enum class WavProblem
{
    none,
    unreadable,            // missing, empty, not a regular file
    notWave,               // no "RIFF"/"WAVE" at the start
    missingChunks,         // no "fmt " or no "data" chunk
    unsupportedFormat,     // neither integer PCM nor IEEE float (also as extensible subformat)
    unsupportedSampleSize, // not 16, 24 or 32 bits (8 and 64 bits included)
    brokenHeader,          // zero rate, channels or block align, or a frame too small for its samples
    noSamples,             // the data chunk announces or the file holds less than one frame
    tooLong,               // the file holds more than maxWavSampleCount samples
    nonFiniteSample,       // a float sample is NaN or infinite
    levelTooHigh,          // a sample beyond maxWavPeakLevel
};

/** What the WAV reader found: the header fields exactly as stored in the file and
    the samples of the first one or two channels, interleaved as in the file,
    scaled to -1..1 for integer data.

    A data chunk may announce more samples than the file holds (a truncated or
    forged file). Those missing at the end count as zero but are not stored, so a
    forged size costs nothing: samples holds at most numSamples values, and
    sampleAt reads all of them. */
struct WavData final
{
    bool loaded = false;
    std::int32_t numSamples = 0; // the used channels together, as announced (at most maxWavSampleCount)
    std::vector<double> samples; // those the file holds

    double sampleAt (std::size_t index) const noexcept { return index < samples.size() ? samples[index] : 0.0; }

    std::uint16_t audioFormat = 0;   // as stored: 1, 3 or 0xFFFE for the extensible form
    std::uint16_t numChannels = 0;   // as stored; samples keeps the first two of them
    std::uint32_t sampleRateHz = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataSizeBytes = 0;

    std::uint16_t sampleFormat = 0;  // 1 integer PCM or 3 float, the extensible subformat resolved
    std::uint16_t numChannelsUsed = 0; // 1 or 2: the channels kept in samples

    /** Set when the data chunk announces more frames than the file holds. */
    bool truncated = false;
    std::uint64_t announcedFrames = 0;
    std::uint64_t framesInFile = 0;

    WavProblem problem = WavProblem::none;
    /** With nonFiniteSample or levelTooHigh: the frame of the first offending sample. */
    std::uint64_t problemFrame = 0;
    /** With levelTooHigh: the magnitude of that sample. */
    double peakLevel = 0.0;

    bool usesFewerChannelsThanTheFile() const noexcept { return numChannels > numChannelsUsed; }
};

/** The reader refuses files that hold more samples (of the used channels) than
    this: 2^22, about 47 s of 44.1 kHz mono or 5.5 s of 384 kHz stereo (32 MB as
    doubles). The convolver keeps at most 8192 samples, and even resampling from
    384 kHz needs fewer than 80000 frames, so a longer file is no cabinet
    response. A header is easily forged, so the limit applies to what the file
    holds; a larger announced size reads as a truncated file. */
constexpr std::int32_t maxWavSampleCount = 1 << 22;

/** A peak above +60 dB full scale is no impulse response: convolving with it
    would put out a blast, so such files are refused. */
constexpr double maxWavPeakLevel = 1000.0;

/** Reads a WAV file of integer PCM (16, 24 or 32 bits) or 32-bit float data,
    in the plain or the extensible header form.

    Walks the chunk list from the start (each chunk's size and pad byte), so
    chunks such as LIST, bext, cue, smpl, fact or JUNK, before or after the
    data, are skipped whatever text they hold; only when the walk cannot find
    both "fmt " and "data" (a file with broken chunk sizes) does it scan the
    bytes for the missing tags. Files with more than two channels keep the first
    two.

    Refuses (result.problem says why) anything that is not a regular file,
    files without "RIFF"/"WAVE", without both a "fmt " and a "data" chunk, with
    a format other than PCM or float, a zero sample rate or block align, another
    sample size, more than maxWavSampleCount samples, a non-finite sample or a
    peak above maxWavPeakLevel. A data chunk that claims more than the file holds
    reads what exists, is marked truncated, and the missing samples are zero.

    The path is UTF-8. Allocates; never call it on the audio thread. */
bool readWav (const std::string& path, WavData& result);

/** Receives decoded samples read by read: numFrames frames of the used channels,
    interleaved and scaled as in WavData::samples. */
using WavBlockSink = std::function<void (const double* interleaved, std::size_t numFrames)>;

/** Reads a recording of any length the way readWav reads a response, but hands
    the samples to sink as they are decoded and keeps none: result gets the
    header fields and samples stays empty. It refuses what readWav refuses except
    for the length (numSamples is then capped at 2^31 - 1); a sample that is not
    finite or beyond maxWavPeakLevel ends the read with that problem, after the
    reads before it were delivered: a caller that must not act on part of a file
    streams it once with a sink that does nothing first. */
bool streamWav (const std::string& path, WavData& result, const WavBlockSink& sink);

/** True when readWav would accept the file. Decodes the samples to check their
    level but keeps none of them. */
bool checkWav (const std::string& path);

/** The same reader over a file image in memory. */
bool readWavFromMemory (const std::uint8_t* bytes, std::size_t numBytes, WavData& result);
bool checkWavFromMemory (const std::uint8_t* bytes, std::size_t numBytes);

/** One line of English for a refusal, e.g. "the file holds a sample that is not a
    number (frame 12)"; empty for an accepted file. */
std::string describeWavProblem (const WavData& result);

/** One line of English on how an accepted file was read when it was not read
    whole (only two of its channels used, or the file truncated); empty when
    there is nothing to say. */
std::string describeWavNotes (const WavData& result);

} // namespace halvorin
