// Writes the seed corpus of fuzz_wav: one small file per format the reader
// accepts and per way a file can be broken, so the fuzzer starts from inputs
// that reach every branch. Usage: make_wav_corpus OUTPUT_FOLDER

#include "WavFixtures.h"

#include <cstdio>
#include <limits>

using namespace halvorin::fixtures;

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder (argv[1]);
    std::filesystem::create_directories (folder);

    const auto ramp16 = int16Samples ({ 0, 12000, 32767, -32768, -300, 5 });
    const auto save = [&] (const char* name, const WavLayout& layout, const Bytes& samples) {
        writeFile (folder / name, makeWav (layout, samples));
    };

    WavLayout layout;
    save ("pcm16-mono.wav", layout, ramp16);
    layout.numChannels = 2;
    save ("pcm16-stereo.wav", layout, ramp16);
    layout.dataBeforeFormat = true;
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
    save ("pcm32-mono.wav", layout, int32Samples ({ 2147483647, -2147483648ll, -1, 0 }));
    layout.audioFormat = 3;
    save ("float32-mono.wav", layout, floatSamples ({ 0.5f, -1.0f, 1e-30f, 3.0f }));
    layout.numChannels = 2;
    save ("float32-stereo-nan.wav", layout,
          floatSamples ({ std::numeric_limits<float>::quiet_NaN(), 0.25f, std::numeric_limits<float>::infinity(), -0.25f }));

    layout = {};
    layout.audioFormat = 3;
    save ("float-format-16-bit.wav", layout, ramp16);
    layout.bitsPerSample = 64;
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
    save ("data-size-huge.wav", layout, ramp16);
    layout = {};
    layout.audioFormat = 0xFFFE;
    save ("extensible-refused.wav", layout, ramp16);

    auto truncated = makeWav (WavLayout {}, ramp16);
    truncated.resize (30);
    writeFile (folder / "truncated-header.wav", truncated);
    return 0;
}
