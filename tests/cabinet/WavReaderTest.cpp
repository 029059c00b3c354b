#include "cabinet/WavReader.h"

#include "WavFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>

#ifndef _WIN32
  #include <fcntl.h>
  #include <sys/stat.h>
  #include <unistd.h>
#endif

using namespace halvorin;
using namespace halvorin::fixtures;

namespace
{
struct ReadCase
{
    const char* what;
    WavLayout layout;
    Bytes sampleBytes;
    std::vector<double> expected;
};

// Expected values follow the reader's scaling: integers are divided by the
// full scale of their sign, so both extremes read as exactly -1 and +1.
std::vector<ReadCase> supportedFiles()
{
    WavLayout int16Mono;
    WavLayout int16Stereo;
    int16Stereo.numChannels = 2;
    WavLayout int24Mono;
    int24Mono.bitsPerSample = 24;
    WavLayout int24Stereo = int24Mono;
    int24Stereo.numChannels = 2;
    WavLayout int32Mono;
    int32Mono.bitsPerSample = 32;
    WavLayout float32Mono;
    float32Mono.audioFormat = 3;
    float32Mono.bitsPerSample = 32;
    WavLayout float32Stereo = float32Mono;
    float32Stereo.numChannels = 2;
    WavLayout float16 = int16Mono;
    float16.audioFormat = 3;
    WavLayout dataFirst = int16Mono;
    dataFirst.dataBeforeFormat = true;
    WavLayout afterJunk = int16Stereo;
    afterJunk.junkPayloadBytes = 10;

    return {
        { "16-bit mono", int16Mono, int16Samples ({ 0, 32767, -32768, 16384, -1 }),
          { 0.0, 1.0, -1.0, 16384.0 / 32767.0, -1.0 / 32768.0 } },
        { "16-bit stereo", int16Stereo, int16Samples ({ 100, -100, 32767, -32768 }),
          { 100.0 / 32767.0, -100.0 / 32768.0, 1.0, -1.0 } },
        { "24-bit mono", int24Mono, int24Samples ({ 0x000000, 0x7FFFFF, 0x800000, 0xFFFFFF, 0x400000 }),
          { 0.0, 1.0, -1.0, -1.0 / 8388608.0, 4194304.0 / 8388607.0 } },
        { "24-bit stereo", int24Stereo, int24Samples ({ 0x000001, 0xFFFFFE }), { 1.0 / 8388607.0, -2.0 / 8388608.0 } },
        { "32-bit integer mono", int32Mono, int32Samples ({ 2147483647, -2147483648ll, -1, 1073741824 }),
          { 1.0, -1.0, -1.0 / 2147483648.0, 1073741824.0 / 2147483647.0 } },
        { "32-bit float mono", float32Mono, floatSamples ({ 0.25f, -1.5f, 1e-3f }),
          { 0.25, -1.5, static_cast<double> (1e-3f) } },
        { "32-bit float stereo", float32Stereo, floatSamples ({ 0.5f, -0.5f, 2.0f, 0.0f }), { 0.5, -0.5, 2.0, 0.0 } },
        { "float format with 16 bits reads integers", float16, int16Samples ({ 32767, -16384 }),
          { 1.0, -16384.0 / 32768.0 } },
        { "data chunk before fmt chunk", dataFirst, int16Samples ({ -32768, 32767 }), { -1.0, 1.0 } },
        { "unknown chunk before fmt", afterJunk, int16Samples ({ 1, 2 }), { 1.0 / 32767.0, 2.0 / 32767.0 } },
    };
}
} // namespace

TEST (WavReader, ReadsEverySupportedFormatWithItsScaling)
{
    TempFolder folder;
    for (const auto& c : supportedFiles())
    {
        SCOPED_TRACE (c.what);
        const auto path = folder.write ("case.wav", makeWav (c.layout, c.sampleBytes));

        EXPECT_TRUE (checkWav (path));
        WavData wav;
        ASSERT_TRUE (readWav (path, wav));
        EXPECT_TRUE (wav.loaded);
        EXPECT_EQ (wav.numChannels, c.layout.numChannels);
        EXPECT_EQ (wav.sampleRateHz, c.layout.sampleRateHz);
        EXPECT_EQ (wav.bitsPerSample, c.layout.bitsPerSample);
        EXPECT_EQ (wav.dataSizeBytes, c.sampleBytes.size());
        ASSERT_EQ (wav.numSamples, static_cast<int> (c.expected.size()));
        ASSERT_EQ (wav.samples.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (wav.samples[i], c.expected[i]) << "sample " << i; // exact: one division each
    }
}

TEST (WavReader, A24BitAllOnesSampleReadsAsMinusOneStep)
{
    WavLayout layout;
    layout.bitsPerSample = 24;
    const auto file = makeWav (layout, int24Samples ({ 0xFFFFFF }));
    WavData wav;
    ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav));
    EXPECT_EQ (wav.samples.at (0), -1.0 / 8388608.0);
}

TEST (WavReader, RefusesUnsupportedFormatsAndSampleSizes)
{
    struct Case { const char* what; std::uint16_t format; std::uint16_t bits; };
    for (auto c : { Case { "8-bit", 1, 8 }, Case { "64-bit float", 3, 64 }, Case { "64-bit integer", 1, 64 },
                    Case { "12-bit", 1, 12 }, Case { "ADPCM", 2, 16 }, Case { "extensible", 0xFFFE, 16 } })
    {
        SCOPED_TRACE (c.what);
        WavLayout layout;
        layout.audioFormat = c.format;
        layout.bitsPerSample = c.bits;
        layout.blockAlign = 8;
        const auto file = makeWav (layout, Bytes (64, 0x11));
        WavData wav;
        EXPECT_FALSE (checkWavFromMemory (file.data(), file.size()));
        EXPECT_FALSE (readWavFromMemory (file.data(), file.size(), wav));
        EXPECT_FALSE (wav.loaded);
    }
}

TEST (WavReader, RefusesBrokenHeaders)
{
    const auto good = makeWav (WavLayout {}, int16Samples ({ 1, 2, 3, 4 }));

    auto notRiff = good;
    notRiff[0] = 'X';
    auto notWave = good;
    notWave[8] = 'w';
    auto noData = good;
    noData[36] = 'D';
    auto noFormat = good;
    noFormat[12] = 'F';
    WavLayout dataFirst;
    dataFirst.dataBeforeFormat = true;
    const auto formatLast = makeWav (dataFirst, int16Samples ({ 1, 2, 3, 4 }));

    WavLayout zeroAlign;
    zeroAlign.forceZeroBlockAlign = true;
    WavLayout zeroChannels;
    zeroChannels.numChannels = 0;
    zeroChannels.blockAlign = 2;
    WavLayout zeroRate;
    zeroRate.sampleRateHz = 0;
    WavLayout emptyData;
    emptyData.dataSizeBytes = 0;
    WavLayout lessThanOneFrame;
    lessThanOneFrame.numChannels = 2;
    lessThanOneFrame.dataSizeBytes = 3;

    struct Case { const char* what; Bytes bytes; };
    const std::vector<Case> cases {
        { "empty file", {} },
        { "shorter than the RIFF header", Bytes (good.begin(), good.begin() + 11) },
        { "not RIFF", notRiff },
        { "not WAVE", notWave },
        { "no data chunk", noData },
        { "no fmt chunk", noFormat },
        { "cut inside the format fields", Bytes (formatLast.begin(), formatLast.end() - 6) },
        { "cut inside the data chunk header", Bytes (good.begin(), good.begin() + 42) },
        { "block align 0", makeWav (zeroAlign, int16Samples ({ 1, 2 })) },
        { "no channels", makeWav (zeroChannels, int16Samples ({ 1, 2 })) },
        { "sample rate 0", makeWav (zeroRate, int16Samples ({ 1, 2 })) },
        { "empty data chunk", makeWav (emptyData, int16Samples ({ 1, 2 })) },
        { "data smaller than one frame", makeWav (lessThanOneFrame, int16Samples ({ 1, 2 })) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WavData wav;
        EXPECT_FALSE (checkWavFromMemory (c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE (readWavFromMemory (c.bytes.data(), c.bytes.size(), wav));
        EXPECT_FALSE (wav.loaded);
        EXPECT_TRUE (wav.samples.empty());
    }
}

TEST (WavReader, RefusesAnnouncedSizesBeyondTheCap)
{
    struct Case { const char* what; std::uint16_t channels; std::uint16_t blockAlign; std::int64_t dataSize; };
    const Case cases[] {
        { "one sample over the cap", 1, 2, 2ll * (maxWavSampleCount + 1) },
        { "largest size, one byte per frame", 2, 1, 0xFFFFFFFFll },
        // 32-bit arithmetic would wrap this to a small positive count
        { "frames times channels beyond 32 bits", 0x8000, 1, 0x20001ll },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WavLayout layout;
        layout.numChannels = c.channels;
        layout.blockAlign = c.blockAlign;
        layout.dataSizeBytes = c.dataSize;
        const auto file = makeWav (layout, int16Samples ({ 1, 2, 3, 4 }));
        WavData wav;
        EXPECT_FALSE (checkWavFromMemory (file.data(), file.size()));
        EXPECT_FALSE (readWavFromMemory (file.data(), file.size(), wav));
    }
}

TEST (WavReader, DataBeyondTheEndOfTheFileReadsAsZero)
{
    WavLayout claimsTen;
    claimsTen.dataSizeBytes = 20;
    // the last sample is cut after its first byte: it is missing, not half read
    auto file = makeWav (claimsTen, int16Samples ({ 32767, -32768, 16384, 100 }));
    file.pop_back();

    WavData wav;
    ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav));
    ASSERT_EQ (wav.numSamples, 10);
    const std::vector<double> expected { 1.0, -1.0, 16384.0 / 32767.0, 0, 0, 0, 0, 0, 0, 0 };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (wav.sampleAt (i), expected[i]) << "sample " << i;
    EXPECT_LE (wav.samples.size(), 3u); // the missing ones take no memory
}

TEST (WavReader, AForgedHugeSizeCostsNoMemory)
{
    // a 50-byte file announcing the largest count the reader accepts
    WavLayout layout;
    layout.dataSizeBytes = 2ll * maxWavSampleCount;
    const auto file = makeWav (layout, int16Samples ({ -32768 }));
    WavData wav;
    ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav));
    EXPECT_EQ (wav.numSamples, maxWavSampleCount);
    EXPECT_EQ (wav.samples.size(), 1u);
    EXPECT_EQ (wav.sampleAt (0), -1.0);
    EXPECT_EQ (wav.sampleAt (static_cast<size_t> (maxWavSampleCount) - 1), 0.0);
}

TEST (WavReader, ChunkSizesThatWrapDoNotMatter)
{
    // the reader finds chunks by their tags, so sizes near 2^32 that would wrap
    // an offset computation are never added up
    auto file = makeWav (WavLayout {}, int16Samples ({ 32767, 0 }));
    for (size_t at : { size_t { 4 }, size_t { 16 } }) // RIFF size, fmt size
        for (size_t i = 0; i < 4; ++i)
            file[at + i] = 0xFF;

    WavData wav;
    ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav));
    EXPECT_EQ (wav.samples, (std::vector<double> { 1.0, 0.0 }));
}

TEST (WavReader, NonFiniteFloatSamplesReadAsZero)
{
    WavLayout layout;
    layout.audioFormat = 3;
    layout.bitsPerSample = 32;
    const auto file = makeWav (layout, floatSamples ({ std::numeric_limits<float>::quiet_NaN(), 0.5f,
                                                     std::numeric_limits<float>::infinity(),
                                                     -std::numeric_limits<float>::infinity() }));
    WavData wav;
    ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav));
    EXPECT_EQ (wav.samples, (std::vector<double> { 0.0, 0.5, 0.0, 0.0 }));
}

TEST (WavReader, FindsChunksAcrossTheScanWindowSeam)
{
    // the scan reads 64 KiB windows; these place the "fmt " tag across the seam
    // of the first two windows and right after it
    TempFolder folder;
    for (std::size_t junk : { std::size_t { 65514 }, std::size_t { 65515 }, std::size_t { 65516 }, std::size_t { 65530 } })
    {
        SCOPED_TRACE (junk);
        WavLayout layout;
        layout.bitsPerSample = 24;
        layout.junkPayloadBytes = junk;
        const auto path = folder.write ("seam.wav", makeWav (layout, int24Samples ({ 0x7FFFFF, 0x800000 })));
        WavData wav;
        ASSERT_TRUE (readWav (path, wav));
        EXPECT_EQ (wav.samples, (std::vector<double> { 1.0, -1.0 }));
    }
}

TEST (WavReader, FileAndMemoryReadersAgree)
{
    TempFolder folder;
    WavLayout layout;
    layout.numChannels = 2;
    layout.bitsPerSample = 24;
    layout.dataSizeBytes = 600; // more than the file holds
    Bytes samples;
    for (std::uint32_t i = 0; i < 90; ++i)
        append24 (samples, i * 93187u);
    const auto file = makeWav (layout, samples);
    const auto path = folder.write ("same.wav", file);

    WavData fromFile, fromMemory;
    ASSERT_TRUE (readWav (path, fromFile));
    ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), fromMemory));
    EXPECT_EQ (fromFile.numSamples, 200);
    EXPECT_EQ (fromFile.samples, fromMemory.samples);
    EXPECT_EQ (fromFile.byteRate, fromMemory.byteRate);
}

TEST (WavReader, PathsThatAreNotReadableFilesFail)
{
    TempFolder folder;
    WavData wav;
    EXPECT_FALSE (readWav ("", wav));
    EXPECT_FALSE (checkWav (""));
    EXPECT_FALSE (readWav ((folder.path / "missing.wav").u8string(), wav));
    EXPECT_FALSE (readWav (folder.path.u8string(), wav)); // a directory
    EXPECT_FALSE (checkWav (folder.path.u8string()));
    EXPECT_FALSE (readWav (folder.write ("empty.wav", {}), wav));
}

TEST (WavReader, AFileThatVanishesAfterTheCheckFailsToRead)
{
    TempFolder folder;
    const auto path = folder.write ("gone.wav", makeWav (WavLayout {}, int16Samples ({ 5 })));
    ASSERT_TRUE (checkWav (path));
    std::filesystem::remove (path);
    WavData wav;
    EXPECT_FALSE (readWav (path, wav));
    EXPECT_FALSE (wav.loaded);
}

TEST (WavReader, ReadsNonAsciiPaths)
{
    TempFolder folder;
    const auto path = folder.write ("B\xC3\xA4ss \xE2\x99\xAA.wav", makeWav (WavLayout {}, int16Samples ({ 32767 })));
    WavData wav;
    ASSERT_TRUE (readWav (path, wav));
    EXPECT_EQ (wav.samples, (std::vector<double> { 1.0 }));
}

#ifndef _WIN32
TEST (WavReader, APipeIsRefusedWithoutBlocking)
{
    TempFolder folder;
    const auto fifo = folder.path / "pipe.wav";
    ASSERT_EQ (mkfifo (fifo.c_str(), 0600), 0);

    auto reading = std::async (std::launch::async, [&] {
        WavData wav;
        return readWav (fifo.u8string(), wav) || checkWav (fifo.u8string());
    });
    const bool finished = reading.wait_for (std::chrono::seconds (5)) == std::future_status::ready;
    if (! finished)
    {
        // a reader blocked in open() is released by a writer appearing
        const int writer = open (fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close (writer);
    }
    EXPECT_TRUE (finished) << "opening a FIFO blocked";
    EXPECT_FALSE (reading.get());
}
#endif
