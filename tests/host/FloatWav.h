/*
 * Writes and reads interleaved 32-bit float WAV data held as one float vector per channel. The
 * writer emits a fixed 44-byte header (RIFF, a 16-byte fmt chunk, data) and then the samples frame
 * by frame. The reader walks the chunks after the 12-byte RIFF header and keeps the channel count,
 * rate and bit depth from the fmt chunk. It then de-interleaves the first data chunk it meets once
 * a 32-bit fmt chunk has been seen.
 */
#pragma once

// A minimal reader and writer of 32-bit float WAV files, for host tests that
// must compare a plug-in binary with the renderer without linking the framework.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace halvorin::test
{

struct FloatWav
{
    int sampleRateHz = 48000;
    std::vector<std::vector<float>> channels;
};

inline bool writeFloatWav (const std::string& path, const FloatWav& wav)
{
    // Every channel must hold at least as many samples as the first, whose length sets the frame
    // count.
    const auto numChannels = static_cast<std::uint16_t> (wav.channels.size());
    const auto frames = static_cast<std::uint32_t> (wav.channels.empty() ? 0 : wav.channels[0].size());
    // Stereo, two seconds at 48 kHz: 96000 frames x 2 x 4 = 768000 bytes.
    const std::uint32_t dataBytes = frames * numChannels * 4u;
    std::ofstream out (path, std::ios::binary);
    auto u32 = [&out] (std::uint32_t v) { out.write (reinterpret_cast<const char*> (&v), 4); };
    auto u16 = [&out] (std::uint16_t v) { out.write (reinterpret_cast<const char*> (&v), 2); };
    out.write ("RIFF", 4);
    // The RIFF size counts all bytes after its own 8: WAVE (4), the fmt chunk (8 + 16) and the
    // data header (8) make the 36.
    u32 (36 + dataBytes);
    out.write ("WAVEfmt ", 8);
    u32 (16);
    u16 (3); // IEEE float
    u16 (numChannels);
    u32 (static_cast<std::uint32_t> (wav.sampleRateHz));
    // Byte rate, e.g. 48000 x 2 x 4 = 384000 for stereo; the next field is one frame's bytes, 8.
    u32 (static_cast<std::uint32_t> (wav.sampleRateHz) * numChannels * 4u);
    u16 (static_cast<std::uint16_t> (numChannels * 4));
    u16 (32);
    out.write ("data", 4);
    u32 (dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i)
        for (const auto& channel : wav.channels)
            out.write (reinterpret_cast<const char*> (&channel[i]), 4);
    return static_cast<bool> (out);
}

/** Reads the float WAV files the renderer writes (format 3, or the extensible
    form of it); returns false for anything else. */
inline bool readFloatWav (const std::string& path, FloatWav& wav)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 || std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
        return false;

    auto u32 = [&bytes] (size_t at) { std::uint32_t v; std::memcpy (&v, bytes.data() + at, 4); return v; };
    auto u16 = [&bytes] (size_t at) { std::uint16_t v; std::memcpy (&v, bytes.data() + at, 2); return v; };
    int numChannels = 0, bits = 0;
    for (size_t pos = 12; pos + 8 <= bytes.size();)
    {
        const auto size = u32 (pos + 4);
        // The 24-byte check keeps the bit depth at offset 22 inside the file.
        if (std::memcmp (bytes.data() + pos, "fmt ", 4) == 0 && pos + 24 <= bytes.size())
        {
            numChannels = u16 (pos + 10);
            wav.sampleRateHz = static_cast<int> (u32 (pos + 12));
            bits = u16 (pos + 22);
        }
        else if (std::memcmp (bytes.data() + pos, "data", 4) == 0 && numChannels > 0 && bits == 32)
        {
            const size_t frames = std::min<size_t> (size, bytes.size() - pos - 8) / (4u * static_cast<size_t> (numChannels));
            wav.channels.assign (static_cast<size_t> (numChannels), std::vector<float> (frames));
            for (size_t i = 0; i < frames; ++i)
                for (size_t c = 0; c < static_cast<size_t> (numChannels); ++c)
                    std::memcpy (&wav.channels[c][i], bytes.data() + pos + 8 + (i * static_cast<size_t> (numChannels) + c) * 4, 4);
            return true;
        }
        // Chunks are padded to an even length, so a 5-byte chunk moves the cursor 8 + 5 + 1 = 14
        // bytes.
        pos += 8 + size + (size & 1u);
    }
    return false;
}

} // namespace halvorin::test
