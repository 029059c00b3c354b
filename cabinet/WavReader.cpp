#include "WavReader.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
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
constexpr std::size_t formatFieldsBytes = 24; // "fmt ", size and the six fields we read
constexpr std::size_t dataHeaderBytes = 8;    // "data" and its size
constexpr std::size_t scanChunkBytes = 1 << 16;
constexpr std::size_t sampleChunkBytes = 3 * 4 * 4096; // whole samples of 2, 3 and 4 bytes

/** Finds the first "fmt " and the first "data" by a byte-wise scan from the file
    start rather than by walking the chunk list: files whose chunk sizes are
    wrong are still read, and unknown chunks need no understanding. */
bool findChunks (ByteSource& source, std::uint64_t& formatPosition, std::uint64_t& dataPosition)
{
    bool haveFormat = false;
    bool haveData = false;
    std::vector<std::uint8_t> buffer (scanChunkBytes);
    const auto fileBytes = source.size();

    // consecutive windows overlap by three bytes so a tag across their seam is seen
    for (std::uint64_t start = 0; start + 4 <= fileBytes && ! (haveFormat && haveData); start += scanChunkBytes - 3)
    {
        const auto got = source.read (start, buffer.data(), scanChunkBytes);
        for (std::size_t i = 0; i + 4 <= got && ! (haveFormat && haveData); ++i)
        {
            if (! haveFormat && hasTag (buffer.data() + i, "fmt "))
            {
                haveFormat = true;
                formatPosition = start + i;
            }
            else if (! haveData && hasTag (buffer.data() + i, "data"))
            {
                haveData = true;
                dataPosition = start + i;
            }
        }
        if (got < scanChunkBytes)
            break;
    }
    return haveFormat && haveData;
}

/** The header steps shared by reading and checking. On success the header fields
    of the result are filled and sampleCount is the number of samples to read. */
bool readHeader (ByteSource& source, WavData& result, std::int64_t& sampleCount, std::uint64_t& samplesPosition)
{
    std::uint8_t head[12] {};
    if (source.size() == 0 || source.read (0, head, sizeof (head)) != sizeof (head))
        return false;
    if (! hasTag (head, "RIFF") || ! hasTag (head + 8, "WAVE"))
        return false;

    std::uint64_t formatPosition = 0;
    std::uint64_t dataPosition = 0;
    if (! findChunks (source, formatPosition, dataPosition))
        return false;

    std::uint8_t format[formatFieldsBytes] {};
    if (source.read (formatPosition, format, sizeof (format)) != sizeof (format))
        return false;
    result.audioFormat = littleEndian16 (format + 8);
    result.numChannels = littleEndian16 (format + 10);
    result.sampleRateHz = littleEndian32 (format + 12);
    result.byteRate = littleEndian32 (format + 16);
    result.blockAlign = littleEndian16 (format + 20);
    result.bitsPerSample = littleEndian16 (format + 22);

    if (result.audioFormat != formatIntegerPcm && result.audioFormat != formatIeeeFloat)
        return false;
    // a response without a rate cannot be resampled, and dividing by it would fault
    if (result.sampleRateHz == 0)
        return false;

    std::uint8_t data[dataHeaderBytes] {};
    if (source.read (dataPosition, data, sizeof (data)) != sizeof (data))
        return false;
    result.dataSizeBytes = littleEndian32 (data + 4);
    samplesPosition = dataPosition + dataHeaderBytes;

    if (result.blockAlign == 0)
        return false;
    // 64-bit: a forged size times 65535 channels must not wrap into a plausible count
    sampleCount = static_cast<std::int64_t> (result.dataSizeBytes / result.blockAlign) * result.numChannels;
    return sampleCount > 0 && sampleCount <= maxWavSampleCount;
}

bool isSupportedSampleSize (std::uint16_t bitsPerSample) noexcept
{
    return bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
}

/** Integer samples use the full scale of each sign, so both extremes read as
    exactly -1 and +1. */
double scaledInteger (std::int64_t k, double negativeFullScale, double positiveFullScale) noexcept
{
    return k <= 0 ? static_cast<double> (k) / negativeFullScale : static_cast<double> (k) / positiveFullScale;
}

double decodeSample (const std::uint8_t* p, std::uint16_t bitsPerSample, std::uint16_t audioFormat) noexcept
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
            if (audioFormat == formatIeeeFloat)
            {
                float value = 0.0f;
                std::memcpy (&value, &bits, sizeof (value));
                return std::isfinite (value) ? static_cast<double> (value) : 0.0;
            }
            const auto k = bits >= 0x80000000u ? static_cast<std::int64_t> (bits) - 0x100000000ll
                                               : static_cast<std::int64_t> (bits);
            return scaledInteger (k, 2147483648.0, 2147483647.0);
        }
    }
}

bool readFrom (ByteSource& source, WavData& result)
{
    result = WavData {};

    std::int64_t sampleCount = 0;
    std::uint64_t samplesPosition = 0;
    if (! readHeader (source, result, sampleCount, samplesPosition) || ! isSupportedSampleSize (result.bitsPerSample))
        return false;

    const std::uint64_t bytesPerSample = result.bitsPerSample / 8u;
    const std::uint64_t fileBytes = source.size();
    const std::uint64_t wantedBytes = static_cast<std::uint64_t> (sampleCount) * bytesPerSample;
    const std::uint64_t presentBytes = samplesPosition < fileBytes ? fileBytes - samplesPosition : 0;
    const std::uint64_t bytesToRead = wantedBytes < presentBytes ? wantedBytes : presentBytes;

    try
    {
        result.samples.resize (static_cast<std::size_t> (bytesToRead / bytesPerSample));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    std::vector<std::uint8_t> buffer (sampleChunkBytes);
    std::size_t sampleIndex = 0;
    for (std::uint64_t done = 0; done < bytesToRead;)
    {
        const auto remaining = bytesToRead - done;
        const auto wanted = static_cast<std::size_t> (remaining < sampleChunkBytes ? remaining : sampleChunkBytes);
        const auto got = source.read (samplesPosition + done, buffer.data(), wanted);

        for (std::size_t offset = 0; offset + bytesPerSample <= got; offset += bytesPerSample)
            result.samples[sampleIndex++] = decodeSample (buffer.data() + offset, result.bitsPerSample, result.audioFormat);

        if (got < wanted)
        {
            // the file shrank while we read it: keep what arrived
            result.samples.resize (sampleIndex);
            break;
        }
        done += got;
    }

    result.numSamples = static_cast<std::int32_t> (sampleCount);
    result.loaded = true;
    return true;
}

bool checkFrom (ByteSource& source)
{
    WavData header;
    std::int64_t sampleCount = 0;
    std::uint64_t samplesPosition = 0;
    return readHeader (source, header, sampleCount, samplesPosition) && isSupportedSampleSize (header.bitsPerSample);
}
} // namespace

bool readWav (const std::string& path, WavData& result)
{
    FileSource source (path);
    return readFrom (source, result);
}

bool checkWav (const std::string& path)
{
    FileSource source (path);
    return checkFrom (source);
}

bool readWavFromMemory (const std::uint8_t* bytes, std::size_t numBytes, WavData& result)
{
    MemorySource source (bytes, numBytes);
    return readFrom (source, result);
}

bool checkWavFromMemory (const std::uint8_t* bytes, std::size_t numBytes)
{
    MemorySource source (bytes, numBytes);
    return checkFrom (source);
}

} // namespace halvorin
