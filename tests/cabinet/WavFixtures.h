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
    std::size_t junkPayloadBytes = 0; // > 0: an unknown chunk of that many zeros first
};

inline Bytes makeWav (const WavLayout& layout, const Bytes& sampleBytes)
{
    const std::uint16_t blockAlign = layout.forceZeroBlockAlign
                                         ? 0
                                         : layout.blockAlign != 0 ? layout.blockAlign
                                                                : static_cast<std::uint16_t> (layout.numChannels * layout.bitsPerSample / 8);

    Bytes format;
    format.reserve (24);
    appendTag (format, "fmt ");
    append32 (format, 16);
    append16 (format, layout.audioFormat);
    append16 (format, layout.numChannels);
    append32 (format, layout.sampleRateHz);
    append32 (format, layout.sampleRateHz * blockAlign);
    append16 (format, blockAlign);
    append16 (format, layout.bitsPerSample);

    Bytes data;
    data.reserve (8 + sampleBytes.size()); // also spares GCC 12 a false -Wstringop-overflow
    appendTag (data, "data");
    append32 (data, layout.dataSizeBytes >= 0 ? static_cast<std::uint32_t> (layout.dataSizeBytes)
                                            : static_cast<std::uint32_t> (sampleBytes.size()));
    data.insert (data.end(), sampleBytes.begin(), sampleBytes.end());

    Bytes body;
    body.reserve (4 + 8 + layout.junkPayloadBytes + format.size() + data.size());
    appendTag (body, "WAVE");
    if (layout.junkPayloadBytes > 0)
    {
        appendTag (body, "JUNK");
        append32 (body, static_cast<std::uint32_t> (layout.junkPayloadBytes));
        body.insert (body.end(), layout.junkPayloadBytes, 0);
    }
    const auto& first = layout.dataBeforeFormat ? data : format;
    const auto& second = layout.dataBeforeFormat ? format : data;
    body.insert (body.end(), first.begin(), first.end());
    body.insert (body.end(), second.begin(), second.end());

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
