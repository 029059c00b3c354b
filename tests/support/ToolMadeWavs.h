#pragma once

// Impulse-response files as musicians have them: written at test time by sox and
// by libsndfile's command-line programs from a plain 32-bit float reference, in
// every form the reader accepts (plain and extensible headers, 16/24/32-bit
// integer and float, mono and stereo), plus a four-channel file and one whose
// metadata chunks come before the data. Nothing here is committed as a binary.

#include "cabinet/WavFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace halvorin::fixtures
{

/** A made file and what it must read as. */
struct ToolMadeWav
{
    std::string what;
    std::string path;
    int channelsInFile = 1;
    /** The reference samples of the (first two) channels, interleaved. */
    std::vector<double> expected;
    /** Largest difference the format's rounding allows against the reference. */
    double tolerance = 0.0;
    std::string command; // for failure messages
};

/** The reference response: a decaying resonance on the left and a darker,
    inverted, later one on the right, peaking near 0.9, so that a swapped,
    shifted or mixed channel shows. */
inline std::vector<std::vector<double>> referenceResponse (int numFrames)
{
    constexpr double twoPi = 6.283185307179586;
    std::vector<std::vector<double>> channels (2, std::vector<double> (static_cast<std::size_t> (numFrames)));
    for (int i = 0; i < numFrames; ++i)
    {
        const double t = i / 48000.0;
        channels[0][static_cast<std::size_t> (i)] = 0.9 * std::exp (-t * 900.0) * std::cos (twoPi * 2300.0 * t);
        const double u = (i < 7 ? 0.0 : (i - 7) / 48000.0);
        channels[1][static_cast<std::size_t> (i)] = i < 7 ? 0.0 : -0.7 * std::exp (-u * 500.0) * std::cos (twoPi * 700.0 * u);
    }
    return channels;
}

inline bool toolsAvailable (std::string& missing)
{
    for (const char* tool : { "sox", "sndfile-convert", "sndfile-metadata-set" })
        if (std::system ((std::string ("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0)
            missing += std::string (missing.empty() ? "" : ", ") + tool;
    return missing.empty();
}

inline Bytes readBytes (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return Bytes (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

/** Moves a file's chunks after "WAVE" into a new order: the named chunks first, in
    that order, then the extra ones, then everything else as it was. */
inline Bytes reorderChunks (const Bytes& file, const std::vector<std::string>& first, const Bytes& extraBeforeRest)
{
    std::vector<std::pair<std::string, Bytes>> chunks;
    for (std::size_t position = 12; position + 8 <= file.size();)
    {
        const std::uint32_t size = file[position + 4] | (file[position + 5] << 8) | (file[position + 6] << 16)
                                   | (static_cast<std::uint32_t> (file[position + 7]) << 24);
        const std::size_t end = std::min (file.size(), position + 8 + size + (size & 1u));
        chunks.emplace_back (std::string (file.begin() + static_cast<long> (position), file.begin() + static_cast<long> (position) + 4),
                             Bytes (file.begin() + static_cast<long> (position), file.begin() + static_cast<long> (end)));
        position = end;
    }
    Bytes body;
    appendTag (body, "WAVE");
    for (const auto& tag : first)
        for (const auto& [chunkTag, bytes] : chunks)
            if (chunkTag == tag)
                body.insert (body.end(), bytes.begin(), bytes.end());
    body.insert (body.end(), extraBeforeRest.begin(), extraBeforeRest.end());
    for (const auto& [chunkTag, bytes] : chunks)
        if (std::find (first.begin(), first.end(), chunkTag) == first.end())
            body.insert (body.end(), bytes.begin(), bytes.end());

    Bytes out;
    appendTag (out, "RIFF");
    append32 (out, static_cast<std::uint32_t> (body.size()));
    out.insert (out.end(), body.begin(), body.end());
    return out;
}

/** Makes the table in the folder. A command that fails leaves an entry whose
    path does not exist; the caller's read then fails with the command shown. */
inline std::vector<ToolMadeWav> makeToolMadeWavs (const TempFolder& folder, int numFrames = 600)
{
    const auto reference = referenceResponse (numFrames);
    std::vector<float> stereo, mono;
    for (int i = 0; i < numFrames; ++i)
    {
        stereo.push_back (static_cast<float> (reference[0][static_cast<std::size_t> (i)]));
        stereo.push_back (static_cast<float> (reference[1][static_cast<std::size_t> (i)]));
        mono.push_back (static_cast<float> (reference[0][static_cast<std::size_t> (i)]));
    }
    WavLayout floatLayout;
    floatLayout.audioFormat = 3;
    floatLayout.bitsPerSample = 32;
    floatLayout.sampleRateHz = 48000;
    floatLayout.numChannels = 2;
    const auto stereoSource = folder.write ("reference-stereo.wav", makeWav (floatLayout, floatSamples (stereo)));
    floatLayout.numChannels = 1;
    const auto monoSource = folder.write ("reference-mono.wav", makeWav (floatLayout, floatSamples (mono)));

    const auto expectedFor = [&] (int channels) {
        std::vector<double> values;
        for (int i = 0; i < numFrames; ++i)
            for (int c = 0; c < channels; ++c)
                values.push_back (static_cast<double> (static_cast<float> (reference[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)])));
        return values;
    };
    const auto quoted = [] (const std::string& path) { return "'" + path + "'"; };

    struct Encoding { const char* name; const char* soxArgs; const char* sndfileArg; double tolerance; };
    // integer data: half a step of rounding, plus the step the reader's
    // sign-dependent full scale adds at the top of the range
    const Encoding encodings[] {
        { "16-bit", "-e signed-integer -b 16", "-pcm16", 2.0 / 32768.0 },
        { "24-bit", "-e signed-integer -b 24", "-pcm24", 2.0 / 8388608.0 },
        { "32-bit integer", "-e signed-integer -b 32", "-pcm32", 1e-9 },
        // sox carries float samples through its 32-bit integer pipeline
        { "32-bit float", "-e floating-point -b 32", "-float32", 1e-7 },
    };

    std::vector<ToolMadeWav> table;
    const auto run = [&] (ToolMadeWav entry) {
        const auto status = std::system ((entry.command + " >/dev/null 2>&1").c_str());
        if (status != 0)
            std::filesystem::remove (entry.path);
        table.push_back (std::move (entry));
    };

    for (const auto& e : encodings)
    {
        for (int channels : { 1, 2 })
        {
            const std::string layoutName = channels == 1 ? "mono" : "stereo";
            const auto& source = channels == 1 ? monoSource : stereoSource;
            const std::string stem = std::string (e.sndfileArg + 1) + "-" + layoutName;

            ToolMadeWav soxFile { std::string ("sox ") + e.name + " " + layoutName, (folder.path / ("sox-" + stem + ".wav")).string(),
                                  channels, expectedFor (channels), e.tolerance, {} };
            // -D: no dither, so the only difference is rounding
            soxFile.command = "sox " + quoted (source) + " -D " + e.soxArgs + " " + quoted (soxFile.path);
            run (soxFile);

            for (const char* extension : { "wav", "wavex" })
            {
                ToolMadeWav sndfile { std::string ("libsndfile ") + extension + " " + e.name + " " + layoutName,
                                      (folder.path / ("sndfile-" + stem + "." + extension)).string(), channels,
                                      expectedFor (channels), e.tolerance, {} };
                sndfile.command = std::string ("sndfile-convert ") + e.sndfileArg + " " + quoted (source) + " " + quoted (sndfile.path);
                run (sndfile);
            }
        }
    }

    ToolMadeWav quad { "sox 24-bit four channels", (folder.path / "sox-quad.wav").string(), 4, expectedFor (2),
                       2.0 / 8388608.0, {} };
    quad.command = "sox " + quoted (stereoSource) + " -D -e signed-integer -b 24 " + quoted (quad.path) + " remix 1 2 2 1v0.5";
    run (quad);

    // metadata as a broadcast or sampler tool writes it, then moved before the
    // data together with a cue chunk and an odd-sized chunk of our own
    const auto plain = (folder.path / "sndfile-for-metadata.wav").string();
    ToolMadeWav tagged { "libsndfile 24-bit stereo with LIST/INFO \"data\", bext, cue and an odd chunk before the data",
                         (folder.path / "sndfile-metadata.wav").string(), 2, expectedFor (2), 2.0 / 8388608.0, {} };
    tagged.command = "sndfile-convert -pcm24 " + quoted (stereoSource) + " " + quoted (plain)
                     + " && sndfile-metadata-set --str-comment 'data chunk follows' --str-title 'odd' "
                       "--bext-description 'a data bass' "
                     + quoted (plain) + " " + quoted (tagged.path);
    run (tagged);
    if (std::filesystem::exists (tagged.path))
    {
        Bytes cue;
        append32 (cue, 1); // one cue point: its id and position, then the chunk it points into
        append32 (cue, 1);
        append32 (cue, 0);
        appendTag (cue, "data");
        for (int i = 0; i < 3; ++i)
            append32 (cue, 0); // chunk start, block start, sample offset
        auto extra = chunk ("cue ", cue);
        // odd size: the walk must skip its pad byte
        const auto odd = chunk ("afsp", textBytes ("AFspdate: 2026-12-13 data"));
        extra.insert (extra.end(), odd.begin(), odd.end());
        const auto reordered = reorderChunks (readBytes (tagged.path), { "fmt ", "LIST", "bext" }, extra);
        writeFile (tagged.path, reordered);
    }
    return table;
}

} // namespace halvorin::fixtures
