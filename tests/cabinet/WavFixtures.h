#pragma once

// Writes small WAV images byte by byte, so the reader is tested on files whose
// every field we chose, including broken ones. Also used to make the fuzz corpus.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace halvorin::fixtures
{

using Bytes = std::vector<std::uint8_t>;

inline void append16 (Bytes& out, std::uint32_t value)
{
    out.push_back (static_cast<std::uint8_t> (value & 0xff));
    out.push_back (static_cast<std::uint8_t> ((value >> 8) & 0xff));
}

inline void append24 (Bytes& out, std::uint32_t value)
{
    append16 (out, value);
    out.push_back (static_cast<std::uint8_t> ((value >> 16) & 0xff));
}

inline void append32 (Bytes& out, std::uint32_t value)
{
    append16 (out, value);
    append16 (out, value >> 16);
}

inline void appendTag (Bytes& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back (static_cast<std::uint8_t> (tag[i]));
}

inline Bytes int16Samples (const std::vector<int>& values)
{
    Bytes out;
    for (auto v : values)
        append16 (out, static_cast<std::uint32_t> (v));
    return out;
}

/** Values are the raw 24-bit patterns (0xFFFFFF is -1). */
inline Bytes int24Samples (const std::vector<std::uint32_t>& values)
{
    Bytes out;
    for (auto v : values)
        append24 (out, v);
    return out;
}

inline Bytes int32Samples (const std::vector<std::int64_t>& values)
{
    Bytes out;
    for (auto v : values)
        append32 (out, static_cast<std::uint32_t> (v));
    return out;
}

inline Bytes floatSamples (const std::vector<float>& values)
{
    Bytes out;
    for (auto v : values)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &v, sizeof (bits));
        append32 (out, bits);
    }
    return out;
}

/** Header fields of a fixture; block align and data size follow from the others
    unless set. */
struct WavLayout
{
    std::uint16_t audioFormat = 1;
    std::uint16_t numChannels = 1;
    std::uint32_t sampleRateHz = 44100;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t blockAlign = 0;     // 0: channels x bytes per sample
    bool forceZeroBlockAlign = false;
    std::int64_t dataSizeBytes = -1;  // -1: the size of the sample bytes
    bool dataBeforeFormat = false;
    bool omitDataPadByte = false;     // as some writers do: an odd data chunk followed without its pad
    std::size_t junkPayloadBytes = 0; // > 0: an unknown chunk of that many zeros first
    bool extensible = false;          // the extensible form, audioFormat as its subformat
    std::uint16_t validBits = 0;      // extensible only; 0: bitsPerSample
    Bytes chunksBeforeFormat;         // whole chunks (see chunk()) placed as named
    Bytes chunksBeforeData;
    Bytes chunksAfterData;
};

/** A whole chunk: tag, size and payload, with the pad byte an odd size needs. */
inline Bytes chunk (const char* tag, const Bytes& payload)
{
    Bytes out;
    appendTag (out, tag);
    append32 (out, static_cast<std::uint32_t> (payload.size()));
    out.insert (out.end(), payload.begin(), payload.end());
    if (payload.size() % 2 != 0)
        out.push_back (0);
    return out;
}

inline Bytes textBytes (const std::string& text)
{
    return Bytes (text.begin(), text.end());
}

inline Bytes makeWav (const WavLayout& layout, const Bytes& sampleBytes)
{
    const std::uint16_t blockAlign = layout.forceZeroBlockAlign
                                         ? 0
                                         : layout.blockAlign != 0 ? layout.blockAlign
                                                                : static_cast<std::uint16_t> (layout.numChannels * layout.bitsPerSample / 8);

    Bytes format;
    format.reserve (48);
    appendTag (format, "fmt ");
    append32 (format, layout.extensible ? 40 : 16);
    append16 (format, layout.extensible ? 0xFFFE : layout.audioFormat);
    append16 (format, layout.numChannels);
    append32 (format, layout.sampleRateHz);
    append32 (format, layout.sampleRateHz * blockAlign);
    append16 (format, blockAlign);
    append16 (format, layout.bitsPerSample);
    if (layout.extensible)
    {
        append16 (format, 22);
        append16 (format, layout.validBits != 0 ? layout.validBits : layout.bitsPerSample);
        append32 (format, layout.numChannels == 1 ? 0x4u : layout.numChannels == 2 ? 0x3u : 0u); // speaker mask
        append16 (format, layout.audioFormat);
        for (std::uint8_t b : { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 })
            format.push_back (b);
    }

    Bytes data;
    data.reserve (8 + sampleBytes.size()); // also spares GCC 12 a false -Wstringop-overflow
    appendTag (data, "data");
    append32 (data, layout.dataSizeBytes >= 0 ? static_cast<std::uint32_t> (layout.dataSizeBytes)
                                            : static_cast<std::uint32_t> (sampleBytes.size()));
    data.insert (data.end(), sampleBytes.begin(), sampleBytes.end());
    if (sampleBytes.size() % 2 != 0 && (layout.dataBeforeFormat || ! layout.chunksAfterData.empty())
        && ! layout.omitDataPadByte)
        data.push_back (0);

    Bytes body;
    body.reserve (4 + 8 + layout.junkPayloadBytes + format.size() + data.size() + layout.chunksBeforeFormat.size()
                  + layout.chunksBeforeData.size() + layout.chunksAfterData.size());
    appendTag (body, "WAVE");
    if (layout.junkPayloadBytes > 0)
    {
        appendTag (body, "JUNK");
        append32 (body, static_cast<std::uint32_t> (layout.junkPayloadBytes));
        body.insert (body.end(), layout.junkPayloadBytes, 0);
    }
    const auto append = [&body] (const Bytes& part) { body.insert (body.end(), part.begin(), part.end()); };
    append (layout.chunksBeforeFormat);
    if (layout.dataBeforeFormat)
    {
        append (layout.chunksBeforeData);
        append (data);
        append (format);
    }
    else
    {
        append (format);
        append (layout.chunksBeforeData);
        append (data);
    }
    append (layout.chunksAfterData);

    Bytes file;
    file.reserve (8 + body.size());
    appendTag (file, "RIFF");
    append32 (file, static_cast<std::uint32_t> (body.size()));
    file.insert (file.end(), body.begin(), body.end());
    return file;
}

inline void writeFile (const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
}

/** A folder of its own below the system's temporary folder, removed with
    everything in it when the fixture ends. */
class TempFolder
{
public:
    TempFolder()
    {
        static std::atomic<int> counter { 0 };
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path = std::filesystem::temp_directory_path()
               / ("halvorin-wav-" + std::to_string (stamp) + "-" + std::to_string (counter++));
        std::filesystem::create_directories (path);
    }

    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    /** Writes the bytes into a file of that name and returns its UTF-8 path. */
    std::string write (const std::string& name, const Bytes& bytes) const
    {
        writeFile (path / name, bytes);
        return (path / name).u8string();
    }

    std::filesystem::path path;
};

} // namespace halvorin::fixtures
