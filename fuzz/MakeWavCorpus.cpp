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
    const auto save = [&] (const char* name, const WavSpec& spec, const Bytes& samples) {
        writeFile (folder / name, makeWav (spec, samples));
    };

    WavSpec spec;
    save ("pcm16-mono.wav", spec, ramp16);
    spec.numChannels = 2;
    save ("pcm16-stereo.wav", spec, ramp16);
    spec.dataBeforeFormat = true;
    save ("pcm16-data-first.wav", spec, ramp16);
    spec = {};
    spec.junkPayloadBytes = 12;
    save ("pcm16-junk-chunk.wav", spec, ramp16);

    spec = {};
    spec.bitsPerSample = 24;
    save ("pcm24-mono.wav", spec, int24Samples ({ 0xFFFFFF, 0x7FFFFF, 0x800000, 0x000001 }));
    spec.numChannels = 2;
    save ("pcm24-stereo.wav", spec, int24Samples ({ 0xFFFFFF, 0x7FFFFF, 0x800000, 0x000001 }));

    spec = {};
    spec.bitsPerSample = 32;
    save ("pcm32-mono.wav", spec, int32Samples ({ 2147483647, -2147483648ll, -1, 0 }));
    spec.audioFormat = 3;
    save ("float32-mono.wav", spec, floatSamples ({ 0.5f, -1.0f, 1e-30f, 3.0f }));
    spec.numChannels = 2;
    save ("float32-stereo-nan.wav", spec,
          floatSamples ({ std::numeric_limits<float>::quiet_NaN(), 0.25f, std::numeric_limits<float>::infinity(), -0.25f }));

    spec = {};
    spec.audioFormat = 3;
    save ("float-format-16-bit.wav", spec, ramp16);
    spec.bitsPerSample = 64;
    save ("float64-refused.wav", spec, Bytes (16, 0x3f));
    spec = {};
    spec.bitsPerSample = 8;
    save ("pcm8-refused.wav", spec, Bytes { 0, 128, 255, 1 });

    spec = {};
    spec.forceZeroBlockAlign = true;
    save ("block-align-zero.wav", spec, ramp16);
    spec = {};
    spec.sampleRateHz = 0;
    save ("rate-zero.wav", spec, ramp16);
    spec = {};
    spec.dataSizeBytes = 4000;
    save ("data-longer-than-file.wav", spec, ramp16);
    spec.dataSizeBytes = 0xFFFFFFFFll;
    spec.numChannels = 2;
    spec.blockAlign = 1;
    save ("data-size-huge.wav", spec, ramp16);
    spec = {};
    spec.audioFormat = 0xFFFE;
    save ("extensible-refused.wav", spec, ramp16);

    auto truncated = makeWav (WavSpec {}, ramp16);
    truncated.resize (30);
    writeFile (folder / "truncated-header.wav", truncated);
    return 0;
}
