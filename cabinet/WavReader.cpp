#include "WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>

namespace halvorin
{
namespace
{
/** Random access to the bytes of a WAV image, whether a file or memory. Reads
    may come up short (a file that shrinks while we read it); callers treat
    missing header bytes as a broken file and missing samples as zero. */
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    /** Copies up to count bytes from the offset; returns how many it copied. */
    virtual std::size_t read (std::uint64_t offset, std::uint8_t* destination, std::size_t count) = 0;
};

class MemorySource final : public ByteSource
{
public:
    MemorySource (const std::uint8_t* data, std::size_t numBytes) : bytes (data), length (numBytes) {}

    std::uint64_t size() const override { return length; }

    std::size_t read (std::uint64_t offset, std::uint8_t* destination, std::size_t count) override
    {
        if (bytes == nullptr || offset >= length)
            return 0;
        const auto available = static_cast<std::size_t> (length - offset);
        const auto copied = count < available ? count : available;
        std::memcpy (destination, bytes + offset, copied);
        return copied;
    }

private:
    const std::uint8_t* bytes;
    std::size_t length;
};

class FileSource final : public ByteSource
{
public:
    /** Opens only regular files: opening a FIFO blocks until a writer appears,
        and a directory "opens" on some systems and then fails every read. */
    explicit FileSource (const std::string& utf8Path)
    {
        std::error_code error;
        const auto path = std::filesystem::u8path (utf8Path);
        if (! std::filesystem::is_regular_file (std::filesystem::status (path, error)) || error)
            return;

        stream.open (path, std::ios::binary);
        if (! stream.is_open())
            return;

        stream.seekg (0, std::ios::end);
        const auto end = stream.tellg();
        if (end > 0)
            length = static_cast<std::uint64_t> (end);
    }

    std::uint64_t size() const override { return length; }

    std::size_t read (std::uint64_t offset, std::uint8_t* destination, std::size_t count) override
    {
        if (offset >= length)
            return 0;
        stream.clear();
        stream.seekg (static_cast<std::streamoff> (offset), std::ios::beg);
        if (! stream)
            return 0;
        stream.read (reinterpret_cast<char*> (destination), static_cast<std::streamsize> (count));
        const auto copied = stream.gcount();
        stream.clear();
        return copied > 0 ? static_cast<std::size_t> (copied) : 0;
    }

private:
    std::ifstream stream;
    std::uint64_t length = 0;
};

std::uint16_t littleEndian16 (const std::uint8_t* p) noexcept
{
    return static_cast<std::uint16_t> (p[0] | (p[1] << 8));
}

std::uint32_t littleEndian32 (const std::uint8_t* p) noexcept
{
    return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8)
           | (static_cast<std::uint32_t> (p[2]) << 16) | (static_cast<std::uint32_t> (p[3]) << 24);
}

bool hasTag (const std::uint8_t* p, const char* tag) noexcept
{
    return std::memcmp (p, tag, 4) == 0;
}

constexpr std::uint16_t formatIntegerPcm = 1;
constexpr std::uint16_t formatIeeeFloat = 3;
constexpr std::uint16_t formatExtensible = 0xFFFE;
constexpr std::size_t chunkHeaderBytes = 8;   // tag and size
constexpr std::size_t plainFormatBytes = 16;  // the six fields every form has
constexpr std::size_t extensibleFormatBytes = 40;
constexpr std::size_t scanChunkBytes = 1 << 16;
constexpr std::size_t sampleChunkBytes = 3 * 4 * 4096; // whole samples of 2, 3 and 4 bytes

/** The subformat GUID of the extensible form: its first two bytes carry the plain
    format code, the other fourteen are the same for PCM and float. */
constexpr std::uint8_t extensibleGuidTail[14] { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };

struct ChunkPositions
{
    bool haveFormat = false;
    bool haveData = false;
    std::uint64_t formatPosition = 0; // of the chunk header
    std::uint64_t formatSize = 0;
    std::uint64_t dataPosition = 0;
};

bool isChunkTag (const std::uint8_t* p) noexcept
{
    for (int i = 0; i < 4; ++i)
        if (p[i] < 0x20 || p[i] > 0x7E)
            return false;
    return true;
}

/** Walks the chunk list after "WAVE": each chunk is its tag, its size and its
    payload, padded to an even length. Stops at the end of the file, at bytes
    that are no chunk tag, or at a chunk that runs past the end (a truncated data
    chunk is still found). The first "fmt " and "data" count. */
void walkChunks (ByteSource& source, ChunkPositions& chunks)
{
    const auto fileBytes = source.size();
    std::uint64_t position = 12;
    bool previousSizeOdd = false;
    while (position + chunkHeaderBytes <= fileBytes && ! (chunks.haveFormat && chunks.haveData))
    {
        std::uint8_t header[chunkHeaderBytes] {};
        if (source.read (position, header, sizeof (header)) != sizeof (header) || ! isChunkTag (header))
        {
            // some writers leave out the pad byte after an odd-sized chunk
            if (! previousSizeOdd || source.read (position - 1, header, sizeof (header)) != sizeof (header)
                || ! isChunkTag (header))
                return;
            --position;
        }
        const std::uint64_t size = littleEndian32 (header + 4);
        previousSizeOdd = (size & 1u) != 0;

        if (! chunks.haveFormat && hasTag (header, "fmt "))
        {
            chunks.haveFormat = true;
            chunks.formatPosition = position;
            chunks.formatSize = size;
        }
        else if (! chunks.haveData && hasTag (header, "data"))
        {
            chunks.haveData = true;
            chunks.dataPosition = position;
        }
        // 64-bit sums: a size near 2^32 cannot wrap the position back into the file
        position += chunkHeaderBytes + size + (size & 1u);
    }
}

/** The fallback for files whose chunk sizes are wrong: finds the first "fmt " and
    "data" not yet found by a byte-wise scan from the file start. */
void scanForChunks (ByteSource& source, ChunkPositions& chunks)
{
    std::vector<std::uint8_t> buffer (scanChunkBytes);
    const auto fileBytes = source.size();

    // consecutive windows overlap by three bytes so a tag across their seam is seen
    for (std::uint64_t start = 0; start + 4 <= fileBytes && ! (chunks.haveFormat && chunks.haveData);
         start += scanChunkBytes - 3)
    {
        const auto got = source.read (start, buffer.data(), scanChunkBytes);
        for (std::size_t i = 0; i + 4 <= got && ! (chunks.haveFormat && chunks.haveData); ++i)
        {
            if (! chunks.haveFormat && hasTag (buffer.data() + i, "fmt "))
            {
                chunks.haveFormat = true;
                chunks.formatPosition = start + i;
                chunks.formatSize = 0; // unknown: a scanned chunk's size is not trusted
            }
            else if (! chunks.haveData && hasTag (buffer.data() + i, "data"))
            {
                chunks.haveData = true;
                chunks.dataPosition = start + i;
            }
        }
        if (got < scanChunkBytes)
            break;
    }
}

bool fail (WavData& result, WavProblem problem)
{
    result.problem = problem;
    return false;
}

bool isSupportedSampleSize (std::uint16_t bitsPerSample) noexcept
{
    return bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
}

/** How much a read may hold: the impulse-response cap, or none for a stream. */
enum class SampleCap
{
    impulseResponse,
    none,
};

/** Where the samples are and how many of them to read. */
struct SampleLayout
{
    std::uint64_t position = 0;       // of the first frame
    std::uint64_t framesToRead = 0;   // those the file holds, at most the announced ones
    std::uint64_t bytesPerSample = 0; // the container size
};

/** The header steps shared by reading and checking. On success the header fields
    of the result are filled, and so is the layout. */
bool readHeader (ByteSource& source, WavData& result, SampleLayout& layout, SampleCap cap)
{
    std::uint8_t head[12] {};
    if (source.size() == 0)
        return fail (result, WavProblem::unreadable);
    if (source.read (0, head, sizeof (head)) != sizeof (head) || ! hasTag (head, "RIFF") || ! hasTag (head + 8, "WAVE"))
        return fail (result, WavProblem::notWave);

    ChunkPositions chunks;
    walkChunks (source, chunks);
    if (! (chunks.haveFormat && chunks.haveData))
        scanForChunks (source, chunks);
    if (! (chunks.haveFormat && chunks.haveData))
        return fail (result, WavProblem::missingChunks);

    std::uint8_t format[chunkHeaderBytes + extensibleFormatBytes] {};
    const auto formatBytes = source.read (chunks.formatPosition, format, sizeof (format));
    if (formatBytes < chunkHeaderBytes + plainFormatBytes)
        return fail (result, WavProblem::missingChunks);
    const std::uint8_t* fields = format + chunkHeaderBytes;
    result.audioFormat = littleEndian16 (fields);
    result.numChannels = littleEndian16 (fields + 2);
    result.sampleRateHz = littleEndian32 (fields + 4);
    result.byteRate = littleEndian32 (fields + 8);
    result.blockAlign = littleEndian16 (fields + 12);
    result.bitsPerSample = littleEndian16 (fields + 14);
    result.sampleFormat = result.audioFormat;

    if (result.audioFormat == formatExtensible)
    {
        // the subformat names the real one; a walked chunk must be long enough to hold it
        const bool complete = formatBytes == sizeof (format)
                              && (chunks.formatSize == 0 || chunks.formatSize >= extensibleFormatBytes);
        if (! complete || std::memcmp (fields + 26, extensibleGuidTail, sizeof (extensibleGuidTail)) != 0)
            return fail (result, WavProblem::unsupportedFormat);
        result.sampleFormat = littleEndian16 (fields + 24);
    }
    if (result.sampleFormat != formatIntegerPcm && result.sampleFormat != formatIeeeFloat)
        return fail (result, WavProblem::unsupportedFormat);
    if (! isSupportedSampleSize (result.bitsPerSample))
        return fail (result, WavProblem::unsupportedSampleSize);

    layout.bytesPerSample = result.bitsPerSample / 8u;
    result.numChannelsUsed = result.numChannels < 2 ? result.numChannels : std::uint16_t { 2 };
    // a response without a rate cannot be resampled, and dividing by it would fault;
    // a frame must hold the samples read from it
    if (result.sampleRateHz == 0 || result.numChannels == 0 || result.blockAlign == 0
        || result.blockAlign < result.numChannelsUsed * layout.bytesPerSample)
        return fail (result, WavProblem::brokenHeader);

    std::uint8_t data[chunkHeaderBytes] {};
    if (source.read (chunks.dataPosition, data, sizeof (data)) != sizeof (data))
        return fail (result, WavProblem::missingChunks);
    result.dataSizeBytes = littleEndian32 (data + 4);
    layout.position = chunks.dataPosition + chunkHeaderBytes;

    // what the file holds bounds the read, never the announced size
    const std::uint64_t fileBytes = source.size();
    const std::uint64_t presentBytes = layout.position < fileBytes ? fileBytes - layout.position : 0;
    result.announcedFrames = result.dataSizeBytes / result.blockAlign;
    // the last frame needs only the bytes of the samples used, not its whole block
    const std::uint64_t usedFrameBytes = result.numChannelsUsed * layout.bytesPerSample;
    result.framesInFile = presentBytes < usedFrameBytes ? 0 : (presentBytes - usedFrameBytes) / result.blockAlign + 1;
    result.truncated = result.framesInFile < result.announcedFrames;
    layout.framesToRead = result.truncated ? result.framesInFile : result.announcedFrames;

    // a file cut before its first frame holds no response at all
    if (result.announcedFrames == 0 || result.framesInFile == 0)
        return fail (result, WavProblem::noSamples);
    if (cap == SampleCap::impulseResponse && layout.framesToRead * result.numChannelsUsed > static_cast<std::uint64_t> (maxWavSampleCount))
        return fail (result, WavProblem::tooLong);

    const auto announcedSamples = result.announcedFrames * result.numChannelsUsed;
    const auto countLimit = cap == SampleCap::impulseResponse ? static_cast<std::uint64_t> (maxWavSampleCount)
                                                              : static_cast<std::uint64_t> (std::numeric_limits<std::int32_t>::max());
    const auto cappedSamples = std::min<std::uint64_t> (announcedSamples, countLimit);
    result.numSamples = static_cast<std::int32_t> (cappedSamples - cappedSamples % result.numChannelsUsed);
    return true;
}

/** Integer samples use the full scale of each sign, so both extremes read as
    exactly -1 and +1. */
double scaledInteger (std::int64_t k, double negativeFullScale, double positiveFullScale) noexcept
{
    return k <= 0 ? static_cast<double> (k) / negativeFullScale : static_cast<double> (k) / positiveFullScale;
}

double decodeSample (const std::uint8_t* p, std::uint16_t bitsPerSample, std::uint16_t sampleFormat) noexcept
{
    switch (bitsPerSample)
    {
        case 16:
            return scaledInteger (static_cast<std::int16_t> (littleEndian16 (p)), 32768.0, 32767.0);

        case 24:
        {
            std::int64_t k = static_cast<std::int64_t> (p[0]) | (static_cast<std::int64_t> (p[1]) << 8)
                             | (static_cast<std::int64_t> (p[2]) << 16);
            if (k >= 0x800000)
                k -= 0x1000000;
            return scaledInteger (k, 8388608.0, 8388607.0);
        }

        default:
        {
            const auto bits = littleEndian32 (p);
            if (sampleFormat == formatIeeeFloat)
            {
                float value = 0.0f;
                std::memcpy (&value, &bits, sizeof (value));
                return static_cast<double> (value);
            }
            const auto k = bits >= 0x80000000u ? static_cast<std::int64_t> (bits) - 0x100000000ll
                                               : static_cast<std::int64_t> (bits);
            return scaledInteger (k, 2147483648.0, 2147483647.0);
        }
    }
}

/** Decodes the samples of the used channels, checks each one's level and, when
    keep is set, stores them; a sink gets them read by read instead. */
bool readSamples (ByteSource& source, WavData& result, const SampleLayout& layout, bool keep,
                  const WavBlockSink* sink = nullptr)
{
    if (keep)
    {
        try
        {
            result.samples.reserve (static_cast<std::size_t> (layout.framesToRead * result.numChannelsUsed));
        }
        catch (const std::bad_alloc&)
        {
            return fail (result, WavProblem::tooLong);
        }
    }

    // whole frames per read, so no frame straddles two reads
    const std::uint64_t frameBytes = result.blockAlign;
    const std::uint64_t framesPerRead = std::max<std::uint64_t> (1, sampleChunkBytes / frameBytes);
    const std::uint64_t usedFrameBytes = result.numChannelsUsed * layout.bytesPerSample;
    std::vector<std::uint8_t> buffer (static_cast<std::size_t> (framesPerRead * frameBytes));
    std::vector<double> block;
    if (sink != nullptr)
        block.reserve (static_cast<std::size_t> (framesPerRead * result.numChannelsUsed));

    for (std::uint64_t frame = 0; frame < layout.framesToRead;)
    {
        const auto frames = std::min (framesPerRead, layout.framesToRead - frame);
        const auto wanted = static_cast<std::size_t> (frames * frameBytes);
        const auto got = source.read (layout.position + frame * frameBytes, buffer.data(), wanted);

        for (std::uint64_t offset = 0; offset + usedFrameBytes <= got; offset += frameBytes, ++frame)
        {
            for (std::uint64_t channel = 0; channel < result.numChannelsUsed; ++channel)
            {
                const double value = decodeSample (buffer.data() + offset + channel * layout.bytesPerSample,
                                                   result.bitsPerSample, result.sampleFormat);
                if (! std::isfinite (value) || std::fabs (value) > maxWavPeakLevel)
                {
                    result.problemFrame = frame;
                    result.peakLevel = std::fabs (value);
                    result.samples.clear();
                    return fail (result, std::isfinite (value) ? WavProblem::levelTooHigh : WavProblem::nonFiniteSample);
                }
                if (keep)
                    result.samples.push_back (value);
                if (sink != nullptr)
                    block.push_back (value);
            }
        }
        if (sink != nullptr && ! block.empty())
        {
            (*sink) (block.data(), block.size() / result.numChannelsUsed);
            block.clear();
        }

        if (got < wanted)
        {
            // the file shrank while we read it: keep what arrived
            result.truncated = result.truncated || frame < layout.framesToRead;
            break;
        }
    }

    return true;
}

bool readFrom (ByteSource& source, WavData& result, bool keepSamples)
{
    result = WavData {};
    SampleLayout layout;
    if (! readHeader (source, result, layout, SampleCap::impulseResponse) || ! readSamples (source, result, layout, keepSamples))
    {
        std::vector<double>().swap (result.samples);
        return false;
    }
    result.loaded = true;
    return true;
}
} // namespace

bool readWav (const std::string& path, WavData& result)
{
    FileSource source (path);
    return readFrom (source, result, true);
}

bool streamWav (const std::string& path, WavData& result, const WavBlockSink& sink)
{
    FileSource source (path);
    result = WavData {};
    SampleLayout layout;
    if (! readHeader (source, result, layout, SampleCap::none) || ! readSamples (source, result, layout, false, &sink))
        return false;
    result.loaded = true;
    return true;
}

bool checkWav (const std::string& path)
{
    FileSource source (path);
    WavData header;
    return readFrom (source, header, false);
}

bool readWavFromMemory (const std::uint8_t* bytes, std::size_t numBytes, WavData& result)
{
    MemorySource source (bytes, numBytes);
    return readFrom (source, result, true);
}

bool checkWavFromMemory (const std::uint8_t* bytes, std::size_t numBytes)
{
    MemorySource source (bytes, numBytes);
    WavData header;
    return readFrom (source, header, false);
}

std::string describeWavProblem (const WavData& result)
{
    switch (result.problem)
    {
        case WavProblem::none: return {};
        case WavProblem::unreadable: return "the file cannot be read";
        case WavProblem::notWave: return "the file is not a WAV file";
        case WavProblem::missingChunks: return "the file lacks its format or data chunk";
        case WavProblem::unsupportedFormat: return "the samples are neither integer PCM nor 32-bit float";
        case WavProblem::unsupportedSampleSize:
            return "samples of " + std::to_string (result.bitsPerSample) + " bits are not supported (16, 24 or 32 only)";
        case WavProblem::brokenHeader: return "the format chunk is broken (no rate, no channels or a wrong block size)";
        case WavProblem::noSamples: return "the file holds no samples";
        case WavProblem::tooLong:
            return "the file is too long for an impulse response (more than " + std::to_string (maxWavSampleCount)
                   + " samples)";
        case WavProblem::nonFiniteSample:
            return "the file holds a sample that is not a finite number (frame " + std::to_string (result.problemFrame) + ")";
        case WavProblem::levelTooHigh:
        {
            char level[32];
            std::snprintf (level, sizeof (level), "%+.1f", 20.0 * std::log10 (result.peakLevel));
            return std::string ("the level is absurd: a peak of ") + level + " dB full scale (frame "
                   + std::to_string (result.problemFrame) + "), above the +60 dB limit";
        }
    }
    return {};
}

std::string describeWavNotes (const WavData& result)
{
    std::string notes;
    if (result.loaded && result.usesFewerChannelsThanTheFile())
        notes = "only the first 2 of its " + std::to_string (result.numChannels) + " channels are used";
    if (result.loaded && result.truncated)
    {
        if (! notes.empty())
            notes += "; ";
        notes += "the file is truncated: it holds " + std::to_string (result.framesInFile) + " of "
                 + std::to_string (result.announcedFrames) + " announced frames, the rest count as zero";
    }
    return notes;
}

} // namespace halvorin
