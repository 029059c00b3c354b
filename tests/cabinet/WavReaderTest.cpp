/*
 * Tests the WAV reader end to end on files built in memory by the fixtures: makeWav turns a
 * WavLayout and raw sample bytes into a file, which is either passed straight to
 * checkWavFromMemory and readWavFromMemory or written into a TempFolder for checkWav, readWav and
 * streamWav. Each test pairs a quick check with a full read and expects both to agree. The
 * expected values pin down sample scaling, refusals with their WavProblem codes and frames, and
 * truncated data that counts as zero without memory being allocated for it. They also cover
 * keeping only the first two channels and the level limit for float data. The closing section
 * feeds a sink callback block by block and compares what it receives with what a whole read keeps.
 */
#include "cabinet/WavReader.h"

#include "WavFixtures.h"
#include "support/ToolMadeWavs.h"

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
// One table row: a layout for makeWav, the raw sample bytes placed in its data chunk, and the
// doubles the reader must produce from them in file order, interleaved for stereo.
struct ReadCase
{
    const char* what;
    WavLayout layout;
    Bytes sampleBytes;
    // Its size is also the expected numSamples, so stereo rows hold two values per frame.
    std::vector<double> expected;
};

// Expected values follow the reader's scaling: integers are divided by the
// full scale of their sign, so both extremes read as exactly -1 and +1.
std::vector<ReadCase> supportedFiles()
{
    // Each layout starts from the WavLayout defaults, which serve unchanged as the 16-bit mono
    // row, and changes only the fields that name its case; audio format 3 marks float samples.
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
    // Keeps 16 bits but claims the float format; its row expects the bytes to be read as 16-bit
    // integers.
    WavLayout float16 = int16Mono;
    float16.audioFormat = 3;
    WavLayout dataFirst = int16Mono;
    dataFirst.dataBeforeFormat = true;
    // Places a 10-byte unknown chunk before fmt, which the reader has to step over.
    WavLayout afterJunk = int16Stereo;
    afterJunk.junkPayloadBytes = 10;
    // Takes the layout by value, so each call returns a modified copy and the named base layouts
    // stay plain for their own rows.
    const auto extensible = [] (WavLayout layout) {
        layout.extensible = true;
        return layout;
    };
    // A 32-bit container announcing 24 valid bits; its row shows scaling by the container size, so
    // 0x7FFFFF00 gives 2147483392 / 2147483647 and -256 gives -256 / 2147483648.
    WavLayout int24In32 = extensible (int32Mono);
    int24In32.validBits = 24;

    // Worked scaling from the first row: 16384 is positive, so it is divided by 32767; -1 is
    // negative, so by 32768. The 24-bit rows give raw patterns, where 0xFFFFFF is -1 and becomes
    // -1 / 8388608.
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
        { "extensible 16-bit mono", extensible (int16Mono), int16Samples ({ 32767, -32768, -1 }), { 1.0, -1.0, -1.0 / 32768.0 } },
        { "extensible 16-bit stereo", extensible (int16Stereo), int16Samples ({ 100, -100 }), { 100.0 / 32767.0, -100.0 / 32768.0 } },
        { "extensible 24-bit mono", extensible (int24Mono), int24Samples ({ 0x7FFFFF, 0xFFFFFF }), { 1.0, -1.0 / 8388608.0 } },
        { "extensible 24-bit stereo", extensible (int24Stereo), int24Samples ({ 0x000001, 0x800000 }), { 1.0 / 8388607.0, -1.0 } },
        { "extensible 32-bit integer mono", extensible (int32Mono), int32Samples ({ -2147483648ll, 2147483647 }), { -1.0, 1.0 } },
        // 24 valid bits in a 32-bit container are left-justified: read as 32-bit integers
        { "extensible 24 bits in 32", int24In32, int32Samples ({ 0x7FFFFF00, -256 }), { 2147483392.0 / 2147483647.0, -256.0 / 2147483648.0 } },
        { "extensible float mono", extensible (float32Mono), floatSamples ({ -0.75f, 0.125f }), { -0.75, 0.125 } },
        { "extensible float stereo", extensible (float32Stereo), floatSamples ({ 0.5f, -2.5f }), { 0.5, -2.5 } },
    };
}
} // namespace

// Writes each row to a real file and reads it through the path-based API, checking the header
// fields copied from the layout, the data size and every sample.
TEST (WavReader, ReadsEverySupportedFormatWithItsScaling)
{
    TempFolder folder;
    for (const auto& c : supportedFiles())
    {
        SCOPED_TRACE (c.what);
        // Every row reuses the name case.wav and overwrites the previous file, so each iteration
        // reads only its own bytes.
        const auto path = folder.write ("case.wav", makeWav (c.layout, c.sampleBytes));

        EXPECT_TRUE (checkWav (path));
        WavData wav;
        ASSERT_TRUE (readWav (path, wav));
        EXPECT_TRUE (wav.loaded);
        EXPECT_EQ (wav.numChannels, c.layout.numChannels);
        EXPECT_EQ (wav.sampleRateHz, c.layout.sampleRateHz);
        EXPECT_EQ (wav.bitsPerSample, c.layout.bitsPerSample);
        EXPECT_EQ (wav.dataSizeBytes, c.sampleBytes.size());
        // A failing ASSERT returns from the whole test and skips later rows, but it keeps the loop
        // below from indexing past wav.samples.
        ASSERT_EQ (wav.numSamples, static_cast<int> (c.expected.size()));
        ASSERT_EQ (wav.samples.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (wav.samples[i], c.expected[i]) << "sample " << i; // exact: one division each
    }
}

// Same all-ones 24-bit pattern as in the table, read through the in-memory entry point: the sign
// is extended, giving -1 / 8388608 rather than a large positive value.
TEST (WavReader, A24BitAllOnesSampleReadsAsMinusOneStep)
{
    WavLayout layout;
    layout.bitsPerSample = 24;
    const auto file = makeWav (layout, int24Samples ({ 0xFFFFFF }));
    WavData wav;
    ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav));
    EXPECT_EQ (wav.samples.at (0), -1.0 / 8388608.0);
}

// Each case sets only the format code, bit depth and extensible flag. The check and the read must
// both fail, the read must leave loaded false and name this exact WavProblem, and the description
// must not be empty.
TEST (WavReader, RefusesUnsupportedFormatsAndSampleSizes)
{
    struct Case { const char* what; std::uint16_t format; std::uint16_t bits; bool extensible; WavProblem problem; };
    for (auto c : { Case { "8-bit", 1, 8, false, WavProblem::unsupportedSampleSize },
                    Case { "64-bit float", 3, 64, false, WavProblem::unsupportedSampleSize },
                    Case { "64-bit integer", 1, 64, false, WavProblem::unsupportedSampleSize },
                    Case { "12-bit", 1, 12, false, WavProblem::unsupportedSampleSize },
                    Case { "ADPCM", 2, 16, false, WavProblem::unsupportedFormat },
                    Case { "extensible 8-bit", 1, 8, true, WavProblem::unsupportedSampleSize },
                    Case { "extensible 64-bit float", 3, 64, true, WavProblem::unsupportedSampleSize },
                    Case { "extensible ADPCM subformat", 2, 16, true, WavProblem::unsupportedFormat },
                    Case { "extensible A-law subformat", 6, 16, true, WavProblem::unsupportedFormat } })
    {
        SCOPED_TRACE (c.what);
        WavLayout layout;
        layout.audioFormat = c.format;
        layout.bitsPerSample = c.bits;
        layout.extensible = c.extensible;
        // Fixed so that every case has the same nonzero frame size, whatever its bit depth, and
        // the refusal comes from the format or sample size alone.
        layout.blockAlign = 8;
        // 64 filler bytes give the data chunk content, so no refusal can come from an empty data
        // chunk.
        const auto file = makeWav (layout, Bytes (64, 0x11));
        WavData wav;
        EXPECT_FALSE (checkWavFromMemory (file.data(), file.size()));
        EXPECT_FALSE (readWavFromMemory (file.data(), file.size(), wav));
        EXPECT_FALSE (wav.loaded);
        EXPECT_EQ (wav.problem, c.problem);
        EXPECT_FALSE (describeWavProblem (wav).empty());
    }
}

TEST (WavReader, RefusesExtensibleHeadersThatDoNotHoldTheirSubformat)
{
    WavLayout layout;
    layout.extensible = true;
    const auto good = makeWav (layout, int16Samples ({ 1, 2 }));
    // The unmodified extensible file must pass first, so each failure below is caused by its one
    // changed byte.
    ASSERT_TRUE (checkWavFromMemory (good.data(), good.size()));

    auto otherGuid = good; // same format code, another GUID family (as ambisonic files use)
    // In the standard extensible layout, 12 skips the RIFF header, 8 the fmt chunk header and 24
    // the fields before the subformat GUID. Its byte 13 lies past the leading format code, so only
    // the GUID family changes.
    otherGuid[12 + 8 + 24 + 13] ^= 0xFF;
    auto shortChunk = good; // the chunk says 16 bytes, too short for the subformat
    // Byte 16 is the low byte of the fmt chunk size, the first four bytes after the tag at 12.
    shortChunk[16] = 16;

    for (const auto* file : { &otherGuid, &shortChunk })
    {
        WavData wav;
        EXPECT_FALSE (readWavFromMemory (file->data(), file->size(), wav));
        EXPECT_EQ (wav.problem, WavProblem::unsupportedFormat);
    }
}

// Each case breaks one thing in an otherwise valid file. Every case must fail both the check and
// the read and leave no samples behind; unlike the format tests, no particular WavProblem is
// required.
TEST (WavReader, RefusesBrokenHeaders)
{
    // With the default layout the RIFF tag sits at byte 0, WAVE at 8, fmt at 12 and data at 36: a
    // 12-byte RIFF header, an 8-byte chunk header and a 16-byte format payload.
    const auto good = makeWav (WavLayout {}, int16Samples ({ 1, 2, 3, 4 }));

    auto notRiff = good;
    notRiff[0] = 'X';
    auto notWave = good;
    // Lowercasing one letter must be enough, so the tag comparison is expected to be case
    // sensitive.
    notWave[8] = 'w';
    auto noData = good;
    noData[36] = 'D';
    auto noFormat = good;
    noFormat[12] = 'F';
    WavLayout dataFirst;
    dataFirst.dataBeforeFormat = true;
    // Puts fmt at the end of the file, so cutting its last 6 bytes truncates the format fields
    // rather than the samples.
    const auto formatLast = makeWav (dataFirst, int16Samples ({ 1, 2, 3, 4 }));

    WavLayout zeroAlign;
    zeroAlign.forceZeroBlockAlign = true;
    WavLayout zeroChannels;
    zeroChannels.numChannels = 0;
    // Block align is set by hand so that the zero channel count is the only broken field.
    zeroChannels.blockAlign = 2;
    WavLayout zeroRate;
    zeroRate.sampleRateHz = 0;
    WavLayout emptyData;
    emptyData.dataSizeBytes = 0;
    // Announces 200 bytes while the file supplies one byte, less than a 2-byte frame. Later tests
    // accept truncated files once at least one whole frame is present.
    WavLayout claimsSamples;
    claimsSamples.dataSizeBytes = 200;
    // A stereo 16-bit frame is 4 bytes, so 3 data bytes hold no whole frame.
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
        { "data announced, but the file ends before its first frame", makeWav (claimsSamples, Bytes { 0x01 }) },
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

TEST (WavReader, RefusesFramesTooSmallForTheirSamples)
{
    struct Case { const char* what; std::uint16_t channels; std::uint16_t blockAlign; std::int64_t dataSize; };
    // Second case worked: 0x20001 frames times 0x8000 channels is 0x100008000, which keeps only
    // 0x8000 in 32 bits.
    const Case cases[] {
        { "largest size, one byte per frame", 2, 1, 0xFFFFFFFFll },
        // 32-bit arithmetic would wrap this to a small positive count
        { "frames times channels beyond 32 bits", 0x8000, 1, 0x20001ll },
        { "stereo 16-bit in 3-byte frames", 2, 3, 12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WavLayout layout;
        layout.numChannels = c.channels;
        layout.blockAlign = c.blockAlign;
        layout.dataSizeBytes = c.dataSize;
        // Four real samples follow, so the file is readable apart from its frame size; every case
        // expects brokenHeader because channels times two bytes exceed the block align.
        const auto file = makeWav (layout, int16Samples ({ 1, 2, 3, 4 }));
        WavData wav;
        EXPECT_FALSE (checkWavFromMemory (file.data(), file.size()));
        EXPECT_FALSE (readWavFromMemory (file.data(), file.size(), wav));
        EXPECT_EQ (wav.problem, WavProblem::brokenHeader);
    }
}

TEST (WavReader, TheCapCountsWhatTheFileHoldsNotWhatItsHeaderClaims)
{
    // a header claiming more than the cap over four real samples: a truncated file
    WavLayout claimsTooMuch;
    // At 2 bytes per 16-bit mono frame this announces maxWavSampleCount + 1 frames. The read keeps
    // the four held samples, caps numSamples at the limit and still reports the announced count.
    claimsTooMuch.dataSizeBytes = 2ll * (maxWavSampleCount + 1);
    const auto small = makeWav (claimsTooMuch, int16Samples ({ 1, 2, 3, 4 }));
    WavData wav;
    EXPECT_TRUE (checkWavFromMemory (small.data(), small.size()));
    ASSERT_TRUE (readWavFromMemory (small.data(), small.size(), wav));
    EXPECT_TRUE (wav.truncated);
    EXPECT_EQ (wav.samples.size(), 4u);
    EXPECT_EQ (wav.numSamples, maxWavSampleCount);
    EXPECT_EQ (wav.framesInFile, 4u);
    EXPECT_EQ (wav.announcedFrames, static_cast<std::uint64_t> (maxWavSampleCount) + 1);

    // a file that really holds one sample more than the cap
    const auto big = makeWav (WavLayout {}, Bytes (2 * (static_cast<std::size_t> (maxWavSampleCount) + 1), 0));
    EXPECT_FALSE (checkWavFromMemory (big.data(), big.size()));
    EXPECT_FALSE (readWavFromMemory (big.data(), big.size(), wav));
    EXPECT_EQ (wav.problem, WavProblem::tooLong);

    // exactly at the cap it is read
    const auto atCap = makeWav (WavLayout {}, Bytes (2 * static_cast<std::size_t> (maxWavSampleCount), 0));
    // wav is reused after a failed read; the successful read must reset truncated and fill samples
    // afresh.
    ASSERT_TRUE (readWavFromMemory (atCap.data(), atCap.size(), wav));
    EXPECT_FALSE (wav.truncated);
    EXPECT_EQ (wav.samples.size(), static_cast<std::size_t> (maxWavSampleCount));
}

TEST (WavReader, DataBeyondTheEndOfTheFileReadsAsZero)
{
    WavLayout claimsTen;
    // 20 bytes of 16-bit mono announce 10 frames, while only 8 sample bytes are supplied.
    claimsTen.dataSizeBytes = 20;
    // the last sample is cut after its first byte: it is missing, not half read
    auto file = makeWav (claimsTen, int16Samples ({ 32767, -32768, 16384, 100 }));
    // Dropping the last byte leaves 7 data bytes: three whole samples and the first byte of 100.
    file.pop_back();

    WavData wav;
    ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav));
    ASSERT_EQ (wav.numSamples, 10);
    const std::vector<double> expected { 1.0, -1.0, 16384.0 / 32767.0, 0, 0, 0, 0, 0, 0, 0 };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (wav.sampleAt (i), expected[i]) << "sample " << i;
    EXPECT_LE (wav.samples.size(), 3u); // the missing ones take no memory
    EXPECT_TRUE (wav.truncated);
    EXPECT_EQ (wav.announcedFrames, 10u);
    EXPECT_EQ (wav.framesInFile, 3u);
    EXPECT_EQ (describeWavNotes (wav), "the file is truncated: it holds 3 of 10 announced frames, the rest count as zero");
}

TEST (WavReader, AForgedHugeSizeCostsNoMemory)
{
    // a 50-byte file announcing the largest count the reader accepts
    WavLayout layout;
    // At 2 bytes per frame exactly maxWavSampleCount frames are announced; samples keeps the one
    // held value and sampleAt gives zero for the last index.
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
    // Offsets 4 and 16 hold the RIFF and fmt chunk sizes; filling all four bytes with 0xFF makes
    // each 4294967295.
    for (size_t at : { size_t { 4 }, size_t { 16 } }) // RIFF size, fmt size
        for (size_t i = 0; i < 4; ++i)
            file[at + i] = 0xFF;

    WavData wav;
    ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav));
    EXPECT_EQ (wav.samples, (std::vector<double> { 1.0, 0.0 }));
}

// Float files only. A NaN or infinity fails as nonFiniteSample and a magnitude beyond the limit
// fails as levelTooHigh; problemFrame is the frame holding the first offending sample.
TEST (WavReader, RefusesAbsurdLevelsWithTheirFrame)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* what; std::uint16_t channels; std::vector<float> samples; WavProblem problem; std::uint64_t frame; };
    // Frames count across channels: in the stereo infinity case the bad value is sample index 3,
    // so frame 1. The +60 dB case fails at -1000.5 in frame 3, before the larger 2000 in frame 4,
    // since the amplitude 1000 of +60 dB is already exceeded.
    const std::vector<Case> cases {
        { "NaN", 1, { 0.5f, 0.25f, nan, 0.0f }, WavProblem::nonFiniteSample, 2 },
        { "+infinity in the right channel", 2, { 0.5f, 0.25f, 0.0f, inf }, WavProblem::nonFiniteSample, 1 },
        { "-infinity first", 1, { -inf, 0.5f }, WavProblem::nonFiniteSample, 0 },
        { "just above +60 dB", 1, { 0.5f, 0.0f, 0.0f, -1000.5f, 2000.0f }, WavProblem::levelTooHigh, 3 },
        { "the largest float", 2, { 0.0f, 0.0f, 3.4e38f, 0.0f }, WavProblem::levelTooHigh, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        WavLayout layout;
        layout.audioFormat = 3;
        layout.bitsPerSample = 32;
        layout.numChannels = c.channels;
        const auto file = makeWav (layout, floatSamples (c.samples));
        WavData wav;
        EXPECT_FALSE (checkWavFromMemory (file.data(), file.size()));
        EXPECT_FALSE (readWavFromMemory (file.data(), file.size(), wav));
        EXPECT_EQ (wav.problem, c.problem);
        EXPECT_EQ (wav.problemFrame, c.frame);
        // A refused file keeps no samples, not even those before the bad frame.
        EXPECT_TRUE (wav.samples.empty());
        EXPECT_NE (describeWavProblem (wav).find ("frame " + std::to_string (c.frame)), std::string::npos)
            << describeWavProblem (wav);
    }

    WavLayout layout;
    layout.audioFormat = 3;
    layout.bitsPerSample = 32;
    const auto loud = makeWav (layout, floatSamples ({ 0.0f, -1500.0f }));
    WavData wav;
    EXPECT_FALSE (readWavFromMemory (loud.data(), loud.size(), wav));
    // 1500 is 20 * log10(1500), about 63.52 dB, printed as +63.5; it is the second sample of mono
    // data, hence frame 1.
    EXPECT_EQ (describeWavProblem (wav), "the level is absurd: a peak of +63.5 dB full scale (frame 1), above the +60 dB limit");
}

TEST (WavReader, HotButFiniteResponsesUpTo60dBKeepTheirLevel)
{
    WavLayout layout;
    layout.audioFormat = 3;
    layout.bitsPerSample = 32;
    // 1000 is exactly +60 dB and must still pass, so the limit excludes its boundary. -1e-38 lies
    // below the smallest normal float and must come back unchanged rather than flushed to zero.
    const auto file = makeWav (layout, floatSamples ({ 1000.0f, -1000.0f, 37.5f, -1e-38f }));
    WavData wav;
    EXPECT_TRUE (checkWavFromMemory (file.data(), file.size()));
    ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav));
    EXPECT_EQ (wav.samples, (std::vector<double> { 1000.0, -1000.0, 37.5, static_cast<double> (-1e-38f) }));
}

TEST (WavReader, FindsChunksAcrossTheScanWindowSeam)
{
    // the fallback scan reads 64 KiB windows; these place the "fmt " tag across
    // the seam of the first two windows and right after it. The unknown chunk
    // first has a tag of unprintable bytes, so the walk gives up and scans.
    TempFolder folder;
    // With a 12-byte RIFF header and an 8-byte chunk header the junk payload starts at byte 20, so
    // 65514 bytes put the fmt tag at 65534, straddling the 65536 seam; the larger sizes move it to
    // the seam or past it.
    for (std::size_t junk : { std::size_t { 65514 }, std::size_t { 65515 }, std::size_t { 65516 }, std::size_t { 65530 } })
    {
        SCOPED_TRACE (junk);
        WavLayout layout;
        layout.bitsPerSample = 24;
        layout.junkPayloadBytes = junk;
        auto file = makeWav (layout, int24Samples ({ 0x7FFFFF, 0x800000 }));
        // Byte 12 is the first letter of the junk chunk's tag.
        file[12] = 0x01;
        const auto path = folder.write ("seam.wav", file);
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
    // 600 bytes of 24-bit stereo announce 100 frames, or 200 samples, while 90 samples (45 frames)
    // are written; both readers must handle the shortfall the same way.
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

// Each of these fails before any sample is read: an empty string, a missing file, a directory and
// a zero-byte file.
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
    // The check and the read each open the file on their own, so a passing check does not keep the
    // file available for the later read.
    ASSERT_TRUE (checkWav (path));
    std::filesystem::remove (path);
    WavData wav;
    EXPECT_FALSE (readWav (path, wav));
    EXPECT_FALSE (wav.loaded);
}

TEST (WavReader, ReadsNonAsciiPaths)
{
    TempFolder folder;
    // The escaped bytes form non-ASCII UTF-8 sequences in the file name, and readWav takes the
    // path as UTF-8 bytes, as the u8string calls elsewhere also show.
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

    // Runs on its own thread so that a blocked open cannot hang the test. Both readWav and
    // checkWav are tried on the FIFO, and the combined result must be false.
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
    // get() waits for the thread, which is why the writer above is opened first when the 5-second
    // wait has run out.
    EXPECT_FALSE (reading.get());
}
#endif

TEST (WavReader, WalksPastEveryKindOfChunkWhateverTextItHolds)
{
    // a LIST/INFO chunk whose text holds "data" and "fmt " before the real chunks:
    // a byte scan would take it for the data
    Bytes info;
    appendTag (info, "INFO");
    const auto comment = chunk ("ICMT", textBytes ("data fmt  made in a studio")); // odd: 27 bytes
    info.insert (info.end(), comment.begin(), comment.end());
    const auto list = chunk ("LIST", info);
    const auto bext = chunk ("bext", Bytes (603, 0x20)); // odd-sized broadcast chunk
    // One cue point (count 1, id 1, position 0) whose chunk field names data, followed by three
    // zero fields, so the tag data appears inside the cue chunk.
    Bytes cuePayload;
    append32 (cuePayload, 1);
    append32 (cuePayload, 1);
    append32 (cuePayload, 0);
    appendTag (cuePayload, "data");
    for (int i = 0; i < 3; ++i)
        append32 (cuePayload, 0);
    const auto cue = chunk ("cue ", cuePayload);
    const auto smpl = chunk ("smpl", Bytes (36, 0));
    Bytes factPayload;
    append32 (factPayload, 3);
    const auto fact = chunk ("fact", factPayload);
    const auto junk = chunk ("JUNK", Bytes (1, 0)); // one byte and its pad
    // An unrecognized tag whose payload is the text data; the reader must step over it by its size
    // instead of matching the text.
    const auto unknown = chunk ("zzz9", textBytes ("data"));
    const auto join = [] (std::initializer_list<const Bytes*> parts) {
        Bytes out;
        for (const auto* part : parts)
            out.insert (out.end(), part->begin(), part->end());
        return out;
    };

    // beforeFormat, beforeData and afterData are chunk bytes placed around fmt and data. dataFirst
    // swaps those two chunks, and noPad drops the byte that would even out the 9-byte data chunk.
    struct Case { const char* what; Bytes beforeFormat, beforeData, afterData; bool dataFirst = false; bool noPad = false; };
    const std::vector<Case> cases {
        { "LIST with \"data\" before fmt", list, {}, {} },
        { "LIST with \"data\" between fmt and data", {}, list, {} },
        { "bext, cue, smpl, fact, JUNK before the data", join ({ &bext, &junk }), join ({ &cue, &smpl, &fact }), {} },
        { "unknown chunk naming data, then everything after the data", unknown, {}, join ({ &list, &cue, &bext }) },
        { "data first, LIST between", {}, list, {}, true },
        { "LIST, then an odd data chunk without its pad byte, then fmt", {}, list, {}, true, true },
        { "odd data chunk without its pad byte, then chunks", {}, {}, join ({ &list, &fact }), false, true },
    };

    WavLayout layout;
    layout.bitsPerSample = 24;
    layout.numChannels = 1;
    // In every case 0x7FFFFF, 0x000001 and 0x800000 must read as 1, 1 / 8388607 and -1.
    const auto samples = int24Samples ({ 0x7FFFFF, 0x000001, 0x800000 }); // 9 bytes: an odd data chunk
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        layout.chunksBeforeFormat = c.beforeFormat;
        layout.chunksBeforeData = c.beforeData;
        layout.chunksAfterData = c.afterData;
        layout.dataBeforeFormat = c.dataFirst;
        layout.omitDataPadByte = c.noPad;
        const auto file = makeWav (layout, samples);
        WavData wav;
        EXPECT_TRUE (checkWavFromMemory (file.data(), file.size()));
        ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav)) << describeWavProblem (wav);
        EXPECT_EQ (wav.samples, (std::vector<double> { 1.0, 1.0 / 8388607.0, -1.0 }));
        EXPECT_EQ (wav.dataSizeBytes, 9u);
        EXPECT_FALSE (wav.truncated);
        // Empty notes confirm that the extra chunks caused neither a truncation note nor any other
        // remark.
        EXPECT_EQ (describeWavNotes (wav), "");
    }
}

TEST (WavReader, FilesWithMoreThanTwoChannelsKeepTheFirstTwo)
{
    struct Case { const char* what; std::uint16_t channels; bool extensible; std::uint16_t bits; };
    for (auto c : { Case { "4-channel 16-bit", 4, false, 16 }, Case { "6-channel 24-bit extensible", 6, true, 24 },
                    Case { "3-channel 32-bit", 3, true, 32 } })
    {
        SCOPED_TRACE (c.what);
        WavLayout layout;
        layout.numChannels = c.channels;
        layout.extensible = c.extensible;
        layout.bitsPerSample = c.bits;
        // sample value = 100 * frame + channel + 1, in 16-bit steps
        Bytes samples;
        std::vector<double> expected;
        for (int frame = 0; frame < 5; ++frame)
            for (int channel = 0; channel < c.channels; ++channel)
            {
                const std::int64_t step = 100 * frame + channel + 1;
                // The shift puts the step in the top 16 bits. For 24-bit, frame 1 channel 0, step
                // 101 becomes 25856, expected as 25856 / 8388607; all values are positive, so the
                // positive full scale divides.
                const std::int64_t value = step << (c.bits - 16);
                for (int b = 0; b < c.bits / 8; ++b)
                    samples.push_back (static_cast<std::uint8_t> ((value >> (8 * b)) & 0xff));
                // Only channels 0 and 1 enter the expectation, because the reader drops the rest
                // of each frame.
                if (channel < 2)
                    expected.push_back (static_cast<double> (value) / static_cast<double> ((std::int64_t { 1 } << (c.bits - 1)) - 1));
            }
        const auto file = makeWav (layout, samples);
        WavData wav;
        ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav)) << describeWavProblem (wav);
        EXPECT_EQ (wav.numChannels, c.channels);
        EXPECT_EQ (wav.numChannelsUsed, 2);
        // Five frames times the two used channels gives 10, not frames times numChannels.
        EXPECT_EQ (wav.numSamples, 10);
        EXPECT_EQ (wav.samples, expected);
        EXPECT_EQ (describeWavNotes (wav), "only the first 2 of its " + std::to_string (c.channels) + " channels are used");
    }
}

TEST (WavReader, ATruncatedMultichannelFileCountsWholeFramesOfTheUsedChannels)
{
    WavLayout layout;
    layout.numChannels = 4;
    layout.dataSizeBytes = 8 * 100; // claims 100 frames
    // two whole frames, then only the first two channels of a third
    auto file = makeWav (layout, int16Samples ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    WavData wav;
    ASSERT_TRUE (readWavFromMemory (file.data(), file.size(), wav));
    EXPECT_EQ (wav.framesInFile, 3u);
    EXPECT_EQ (wav.samples, (std::vector<double> { 1 / 32767.0, 2 / 32767.0, 5 / 32767.0, 6 / 32767.0, 9 / 32767.0, 10 / 32767.0 }));
    // 100 announced frames times 2 used channels.
    EXPECT_EQ (wav.numSamples, 200);
    EXPECT_EQ (describeWavNotes (wav), "only the first 2 of its 4 channels are used; the file is truncated: it holds 3 of 100 "
                                       "announced frames, the rest count as zero");
}

TEST (WavReader, ReadsFilesWrittenBySoxAndLibsndfileAsTheirReference)
{
    std::string missing;
    // Fails rather than skips when the tools are unavailable, printing what is missing.
    ASSERT_TRUE (toolsAvailable (missing)) << "missing " << missing << ": run scripts/install-deps.sh";
    TempFolder folder;
    const auto table = makeToolMadeWavs (folder);
    ASSERT_EQ (table.size(), 26u);

    int extensibleFiles = 0;
    for (const auto& file : table)
    {
        SCOPED_TRACE (file.what + " (" + file.command + ")");
        WavData wav;
        EXPECT_TRUE (checkWav (file.path));
        ASSERT_TRUE (readWav (file.path, wav)) << describeWavProblem (wav);
        // 0xFFFE is the WAVE_FORMAT_EXTENSIBLE format code, so the count shows how many files took
        // the extensible parsing path.
        extensibleFiles += wav.audioFormat == 0xFFFE ? 1 : 0;
        EXPECT_EQ (wav.sampleRateHz, 48000u);
        EXPECT_EQ (wav.numChannels, file.channelsInFile);
        EXPECT_FALSE (wav.truncated);
        ASSERT_EQ (wav.samples.size(), file.expected.size());
        double largestError = 0.0;
        for (std::size_t i = 0; i < file.expected.size(); ++i)
            largestError = std::max (largestError, std::fabs (wav.samples[i] - file.expected[i]));
        EXPECT_LE (largestError, file.tolerance);
        // Notes must appear exactly when the file has more than two channels, the only remark
        // expected from these complete files.
        EXPECT_EQ (describeWavNotes (wav).empty(), file.channelsInFile <= 2);
    }
    // sox writes the extensible form for integers beyond 16 bits and for more than
    // two channels (4 + 1), libsndfile for every .wavex file (8)
    EXPECT_EQ (extensibleFiles, 13);
}

// Also run by CTest under a 300 MB address-space limit (see CMakeLists.txt): a
// header's claim must never size an allocation.
TEST (WavReader, ALyingHeaderIsReadAsATruncatedFileInBoundedMemoryAndTime)
{
    TempFolder folder;
    struct Case { const char* what; WavLayout layout; };
    WavLayout mono16;
    mono16.dataSizeBytes = 0xFFFFFFF0ll; // 2 GB of frames claimed, 64 bytes held
    WavLayout quadFloat;
    quadFloat.extensible = true;
    quadFloat.audioFormat = 3;
    quadFloat.bitsPerSample = 32;
    quadFloat.numChannels = 4;
    quadFloat.dataSizeBytes = 0xFFFFFFF0ll;

    const auto started = std::chrono::steady_clock::now();
    for (const auto& c : { Case { "16-bit mono", mono16 }, Case { "4-channel extensible float", quadFloat } })
    {
        SCOPED_TRACE (c.what);
        auto file = makeWav (c.layout, Bytes (64, 0));
        // Makes both files exactly 108 bytes, padding with zeros or cutting data, so neither can
        // hold more than 108 samples whatever its header claims.
        file.resize (108, 0);
        const auto path = folder.write ("lying.wav", file);

        EXPECT_TRUE (checkWav (path));
        WavData wav;
        ASSERT_TRUE (readWav (path, wav)) << describeWavProblem (wav);
        EXPECT_TRUE (wav.truncated);
        EXPECT_EQ (wav.numSamples, maxWavSampleCount);
        // At most one double per file byte: the allocation follows the bytes present, not the
        // 0xFFFFFFF0 claim.
        EXPECT_LE (wav.samples.size() * sizeof (double), 108u * 8u);
        EXPECT_NE (describeWavNotes (wav).find ("the file is truncated"), std::string::npos);
    }
    // Both reads together must finish within five seconds, so the claimed size must not drive a
    // loop over the announced frames either.
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::seconds (5));
}

// -------------------------------------------------------------------------------------------
// Streaming recordings

namespace
{
/** Streams a file and collects what the sink was handed. */
struct Streamed
{
    // accepted holds the result of streamWav, header the WavData it fills, samples every block
    // joined in order, and blocks the number of sink calls.
    bool accepted = false;
    WavData header;
    std::vector<double> samples;
    int blocks = 0;
};

Streamed streamWhole (const std::string& path)
{
    Streamed s;
    // The sink reads s.header.numChannelsUsed on every call, so it relies on streamWav filling the
    // header before the first block. Each block holds numFrames interleaved frames of the used
    // channels only.
    s.accepted = streamWav (path, s.header, [&s] (const double* interleaved, std::size_t numFrames) {
        s.samples.insert (s.samples.end(), interleaved, interleaved + numFrames * s.header.numChannelsUsed);
        ++s.blocks;
    });
    return s;
}
} // namespace

TEST (WavReader, StreamingHandsOverWhatReadingKeeps)
{
    TempFolder folder;
    WavLayout layout;
    layout.numChannels = 3; // the first two are used
    layout.bitsPerSample = 24;
    // Three 24-bit channels make a 9-byte frame, so 30000 frames are announced while 25000 are
    // written. The streamed blocks must join into exactly what readWav keeps.
    layout.dataSizeBytes = 9 * 30000; // more than the file holds
    Bytes samples;
    for (std::uint32_t i = 0; i < 3 * 25000; ++i)
        append24 (samples, i * 93187u);
    const auto path = folder.write ("long.wav", makeWav (layout, samples));

    WavData read;
    ASSERT_TRUE (readWav (path, read));
    const auto streamed = streamWhole (path);
    ASSERT_TRUE (streamed.accepted);
    EXPECT_GT (streamed.blocks, 1); // the file is longer than one read
    EXPECT_EQ (streamed.samples, read.samples);
    // The streamed header keeps no samples: they go only to the sink, yet it must report the same
    // truncation as the read.
    EXPECT_TRUE (streamed.header.samples.empty());
    EXPECT_TRUE (streamed.header.truncated);
    EXPECT_EQ (streamed.header.framesInFile, read.framesInFile);
    EXPECT_EQ (streamed.header.numSamples, read.numSamples);
    EXPECT_EQ (describeWavNotes (streamed.header), describeWavNotes (read));
}

TEST (WavReader, StreamingTakesRecordingsLongerThanAnyResponse)
{
    TempFolder folder;
    // One frame more than readWav accepts, so the same file is refused by reading and accepted by
    // streaming.
    const std::size_t frames = static_cast<std::size_t> (maxWavSampleCount) + 1;
    Bytes samples (2 * frames, 0);
    // Little-endian 0xFF 0xFF is -1; finding -1 / 32768 at the end proves that the final block
    // reached the sink.
    samples[2 * (frames - 1)] = 0xFF; // the last sample is -1 / 32768: it must arrive
    samples[2 * (frames - 1) + 1] = 0xFF;
    const auto path = folder.write ("recording.wav", makeWav (WavLayout {}, samples));

    WavData read;
    EXPECT_FALSE (readWav (path, read));
    EXPECT_EQ (read.problem, WavProblem::tooLong);

    const auto streamed = streamWhole (path);
    ASSERT_TRUE (streamed.accepted) << describeWavProblem (streamed.header);
    ASSERT_EQ (streamed.samples.size(), frames);
    EXPECT_EQ (streamed.samples.back(), -1.0 / 32768.0);
    // Unlike reading, numSamples here is not capped at maxWavSampleCount.
    EXPECT_EQ (streamed.header.numSamples, static_cast<std::int32_t> (frames));
}

TEST (WavReader, StreamingStopsAtASampleThatIsNoNumber)
{
    TempFolder folder;
    WavLayout layout;
    layout.audioFormat = 3;
    layout.bitsPerSample = 32;
    std::vector<float> values (40000, 0.25f);
    // Frame 30000 of 40000 mono floats is infinite, so streaming must stop with that frame number.
    values[30000] = std::numeric_limits<float>::infinity();
    const auto path = folder.write ("broken.wav", makeWav (layout, floatSamples (values)));

    const auto streamed = streamWhole (path);
    EXPECT_FALSE (streamed.accepted);
    EXPECT_EQ (streamed.header.problem, WavProblem::nonFiniteSample);
    EXPECT_EQ (streamed.header.problemFrame, 30000u);
    // the reads before the bad one were handed over, none after it
    EXPECT_GT (streamed.samples.size(), 0u);
    // Fewer than 30000 samples means the block holding the bad frame was withheld as a whole,
    // including its good values before that frame.
    EXPECT_LT (streamed.samples.size(), 30000u);
}
