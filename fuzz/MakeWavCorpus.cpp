// Writes the seed corpus of fuzz_wav: one small file per format the reader
// accepts (plain and extensible), per kind of chunk the walk meets and per way a
// file can be broken, so the fuzzer starts from inputs that reach every branch.
// Usage: make_wav_corpus OUTPUT_FOLDER

#include "WavFixtures.h"

#include <cstdio>
#include <limits>

using namespace halvorin::fixtures;

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        // Exit code 2 on a wrong argument count.
        return 2;
    }
    const std::filesystem::path folder (argv[1]);
    // The overload without an error code throws when the folder cannot be made; an existing folder
    // is fine.
    std::filesystem::create_directories (folder);

    // Six 16-bit values, including both extremes: six mono frames, or three stereo ones.
    const auto ramp16 = int16Samples ({ 0, 12000, 32767, -32768, -300, 5 });
    const auto save = [&] (const char* name, const WavLayout& layout, const Bytes& samples) {
        writeFile (folder / name, makeWav (layout, samples));
    };

    // Each group starts again from the default layout (layout = {}), so only the fields it sets
    // differ.
    WavLayout layout;
    save ("pcm16-mono.wav", layout, ramp16);
    layout.numChannels = 2;
    save ("pcm16-stereo.wav", layout, ramp16);
    layout.dataBeforeFormat = true;
    // Still stereo, since numChannels stays 2 from the line above.
    save ("pcm16-data-first.wav", layout, ramp16);
    layout = {};
    layout.junkPayloadBytes = 12;
    save ("pcm16-junk-chunk.wav", layout, ramp16);

    layout = {};
    layout.bitsPerSample = 24;
    save ("pcm24-mono.wav", layout, int24Samples ({ 0xFFFFFF, 0x7FFFFF, 0x800000, 0x000001 }));
    layout.numChannels = 2;
    save ("pcm24-stereo.wav", layout, int24Samples ({ 0xFFFFFF, 0x7FFFFF, 0x800000, 0x000001 }));

    layout = {};
    layout.bitsPerSample = 32;
    // The ll suffix is there because 2147483648 does not fit in an int before it is negated.
    save ("pcm32-mono.wav", layout, int32Samples ({ 2147483647, -2147483648ll, -1, 0 }));
    layout.audioFormat = 3;
    // 3.0 lies beyond full scale, which only float data may carry.
    save ("float32-mono.wav", layout, floatSamples ({ 0.5f, -1.0f, 1e-30f, 3.0f }));
    layout.numChannels = 2;
    save ("float32-stereo-nan-refused.wav", layout,
          floatSamples ({ std::numeric_limits<float>::quiet_NaN(), 0.25f, std::numeric_limits<float>::infinity(), -0.25f }));

    layout = {};
    layout.audioFormat = 3;
    // Float format code with the default 16-bit depth.
    save ("float-format-16-bit.wav", layout, ramp16);
    layout.bitsPerSample = 64;
    // Still float format; the 16 bytes make two 64-bit samples.
    save ("float64-refused.wav", layout, Bytes (16, 0x3f));
    layout = {};
    layout.bitsPerSample = 8;
    save ("pcm8-refused.wav", layout, Bytes { 0, 128, 255, 1 });

    layout = {};
    layout.forceZeroBlockAlign = true;
    save ("block-align-zero.wav", layout, ramp16);
    layout = {};
    layout.sampleRateHz = 0;
    save ("rate-zero.wav", layout, ramp16);
    layout = {};
    layout.dataSizeBytes = 4000;
    save ("data-longer-than-file.wav", layout, ramp16);
    layout.dataSizeBytes = 0xFFFFFFFFll;
    layout.numChannels = 2;
    layout.blockAlign = 1;
    // The largest size a 32-bit field holds, paired with a block alignment of 1 for two 16-bit
    // channels.
    save ("data-size-huge.wav", layout, ramp16);

    // the extensible form: each subformat and size, more channels than two, a
    // subformat that is refused
    const auto extensible = [] (std::uint16_t format, std::uint16_t bits, std::uint16_t channels) {
        WavLayout l;
        l.extensible = true;
        l.audioFormat = format;
        l.bitsPerSample = bits;
        l.numChannels = channels;
        return l;
    };
    save ("extensible-pcm16-stereo.wav", extensible (1, 16, 2), ramp16);
    save ("extensible-pcm24-mono.wav", extensible (1, 24, 1), int24Samples ({ 0xFFFFFF, 0x7FFFFF, 0x800000, 0x000001 }));
    layout = extensible (1, 32, 2);
    layout.validBits = 24;
    // Every value has a zero low byte (0x7FFFFF00, -256, 0, 256), as 24 valid bits in a 32-bit
    // container leave it.
    save ("extensible-pcm24-in-32.wav", layout, int32Samples ({ 0x7FFFFF00, -256, 0, 256 }));
    save ("extensible-float32-stereo.wav", extensible (3, 32, 2), floatSamples ({ 0.5f, -0.5f, 999.0f, -1e-20f }));
    // Six values over four channels make one whole frame and two values left over.
    save ("extensible-pcm16-4-channels.wav", extensible (1, 16, 4), ramp16);
    // Subformat code 2 is neither integer (1) nor float (3).
    save ("extensible-adpcm-refused.wav", extensible (2, 16, 1), ramp16);
    layout = {};
    layout.numChannels = 3;
    save ("pcm16-3-channels-plain.wav", layout, ramp16);

    // the chunk walk: chunks of every kind before and after the data, odd sizes
    // and their pad bytes, text that names "data" and "fmt "
    Bytes info;
    appendTag (info, "INFO");
    // The comment text holds the chunk names the walk looks for, inside a LIST payload that begins
    // with the INFO tag.
    const auto comment = chunk ("ICMT", textBytes ("data fmt  here"));
    info.insert (info.end(), comment.begin(), comment.end());
    const auto list = chunk ("LIST", info);
    Bytes fact;
    append32 (fact, 3);
    layout = {};
    layout.chunksBeforeFormat = list;
    // 41 bytes is an odd size, so a pad byte follows.
    layout.chunksBeforeData = chunk ("bext", Bytes (41, 0x20));
    const auto cue = chunk ("cue ", Bytes (28, 0));
    layout.chunksBeforeData.insert (layout.chunksBeforeData.end(), cue.begin(), cue.end());
    layout.chunksAfterData = chunk ("smpl", Bytes (36, 0));
    const auto factChunk = chunk ("fact", fact);
    layout.chunksAfterData.insert (layout.chunksAfterData.end(), factChunk.begin(), factChunk.end());
    save ("chunks-list-bext-cue-smpl-fact.wav", layout, ramp16);
    layout = {};
    layout.bitsPerSample = 24;
    layout.dataBeforeFormat = true;
    layout.chunksBeforeData = chunk ("JUNK", Bytes (3, 0));
    // Three 24-bit samples make nine bytes of data, an odd size placed before the fmt chunk.
    save ("chunks-odd-data-then-fmt.wav", layout, int24Samples ({ 1, 2, 3 }));
    layout.omitDataPadByte = true;
    save ("chunks-odd-data-without-pad.wav", layout, int24Samples ({ 1, 2, 3 }));
    layout = {};
    layout.junkPayloadBytes = 6;
    auto unprintable = makeWav (layout, ramp16);
    // Offset 12 directly follows the 12-byte RIFF header, so this is the first byte of the first
    // chunk's id.
    unprintable[12] = 0x01; // the walk gives up here and the scan takes over
    writeFile (folder / "chunks-broken-walk-scan-fallback.wav", unprintable);

    // levels: refused
    layout = {};
    layout.audioFormat = 3;
    layout.bitsPerSample = 32;
    save ("float32-level-above-60dB-refused.wav", layout, floatSamples ({ 0.5f, 1500.0f }));

    auto truncated = makeWav (WavLayout {}, ramp16);
    // 30 bytes ends inside the header, before any sample.
    truncated.resize (30);
    writeFile (folder / "truncated-header.wav", truncated);
    return 0;
}
