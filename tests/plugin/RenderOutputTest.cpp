/*
 * Tests SafeOutputFile and writeFloatWav. A SafeOutputFile opens a temporary file beside its
 * target, and writes go through getFile. Only commit puts the result in place; commit returns a
 * value only when it fails. If the object is destroyed uncommitted, the target is kept and the
 * temporary is removed. The written WAV files are checked against the project's reader and,
 * through shell commands, against the soxi and sndfile-info tools.
 */
#include "tools/render/RenderOutput.h"

#include "cabinet/WavReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using halvorin::render::SafeOutputFile;
using halvorin::render::writeFloatWav;
namespace fs = std::filesystem;

namespace
{
// The path member is initialised before the constructor body runs, so create_directories sees it.
// Naming the folder by process id keeps concurrent test processes apart, and remove_all clears
// whatever a test left there.
struct Folder
{
    Folder() { fs::create_directories (path); }
    ~Folder() { fs::remove_all (path); }
    fs::path path = fs::temp_directory_path() / ("halvorin-render-output-" + std::to_string (::getpid()));
};

// If the file is missing, the stream fails and the iterators meet at once, so an empty string
// comes back.
std::string contents (const fs::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
}

// Counts only the direct entries of folder, which is enough to spot a leftover temporary file next
// to the target.
int filesIn (const fs::path& folder)
{
    return static_cast<int> (std::distance (fs::directory_iterator (folder), fs::directory_iterator()));
}

/** Runs a command; returns its standard output and error together. */
std::string run (const std::string& command, int& status)
{
    std::string output;
    // Appending 2>&1 merges standard error into the pipe, so warnings the tools print there are
    // searched too. fgets stops at each newline or 511 characters, and the pieces are
    // concatenated. status is pclose's raw wait status, which is zero only for exit code 0, or -1
    // when no pipe opened.
    if (auto* pipe = ::popen ((command + " 2>&1").c_str(), "r"))
    {
        std::array<char, 512> buffer {};
        while (std::fgets (buffer.data(), static_cast<int> (buffer.size()), pipe) != nullptr)
            output += buffer.data();
        status = ::pclose (pipe);
    }
    else
        status = -1;
    return output;
}
} // namespace

TEST (RenderOutput, AnExistingFileSurvivesAWriteThatIsNotCommitted)
{
    Folder folder;
    const auto target = folder.path / "mine.wav";
    // The temporary stream is flushed and closed at the end of this statement, so the old content
    // is on disk before SafeOutputFile opens.
    std::ofstream (target) << "the user's take";
    {
        SafeOutputFile output (target.string());
        ASSERT_TRUE (output.getError().empty()) << output.getError();
        std::fputs ("half a render", output.getFile());
        EXPECT_EQ (contents (target), "the user's take");
        EXPECT_EQ (filesIn (folder.path), 2); // the temporary file sits beside it
        // the render fails here: no commit
    }
    // Leaving the scope without commit ran the destructor, which deleted the temporary and kept
    // the target.
    EXPECT_EQ (contents (target), "the user's take");
    EXPECT_EQ (filesIn (folder.path), 1);
}

TEST (RenderOutput, CommitReplacesTheFileAndLeavesNothingBehind)
{
    Folder folder;
    const auto target = folder.path / "mine.wav";
    std::ofstream (target) << "old";
    SafeOutputFile output (target.string());
    std::fputs ("new", output.getFile());
    EXPECT_FALSE (output.commit().has_value());
    EXPECT_EQ (contents (target), "new");
    EXPECT_EQ (filesIn (folder.path), 1);
}

TEST (RenderOutput, ALinkedDestinationIsReplacedWhereTheLinkPoints)
{
    Folder folder;
    fs::create_directories (folder.path / "takes");
    const auto real = folder.path / "takes" / "mine.wav";
    std::ofstream (real) << "old";
    fs::create_symlink (real, folder.path / "link.wav");
    SafeOutputFile output ((folder.path / "link.wav").string());
    std::fputs ("new", output.getFile());
    EXPECT_FALSE (output.commit().has_value());
    // Commit wrote through the link into the real file rather than replacing the link with a
    // regular file.
    EXPECT_TRUE (fs::is_symlink (folder.path / "link.wav"));
    EXPECT_EQ (contents (real), "new");
}

TEST (RenderOutput, AnUnwritableDestinationIsFoundBeforeTheRender)
{
    Folder folder;
    // The parent folder does not exist, so failure shows at construction: there is no file handle,
    // and commit reports an error.
    SafeOutputFile output ((folder.path / "no such folder" / "out.wav").string());
    EXPECT_NE (output.getError().find ("cannot write output"), std::string::npos);
    EXPECT_EQ (output.getFile(), nullptr);
    EXPECT_TRUE (output.commit().has_value());
    EXPECT_EQ (filesIn (folder.path), 0);
}

TEST (RenderOutput, WritesFloatWavThatTheReaderAndCommonToolsTakeWithoutWarnings)
{
    Folder folder;
    const std::vector<float> left { 0.5f, -0.25f, 1.5f, 0.0f, 1e-3f };
    const std::vector<float> right { -1.0f, 0.125f, 0.0f, 0.75f, -2e-3f };

    struct Case { const char* name; std::vector<const float*> channels; };
    for (const auto& c : { Case { "stereo.wav", { left.data(), right.data() } }, Case { "mono.wav", { left.data() } } })
    {
        SCOPED_TRACE (c.name);
        const auto path = (folder.path / c.name).string();
        {
            SafeOutputFile output (path);
            ASSERT_TRUE (writeFloatWav (output.getFile(), c.channels, left.size(), 44100));
            ASSERT_FALSE (output.commit().has_value());
        }
        // The file is a fixed 58-byte header plus 4 bytes per float sample. For stereo that is 58
        // + 5 × 4 × 2 = 98 bytes; for mono it is 78.
        EXPECT_EQ (fs::file_size (path), 58u + left.size() * 4 * c.channels.size());

        halvorin::WavData wav;
        ASSERT_TRUE (halvorin::readWav (path, wav)) << halvorin::describeWavProblem (wav);
        EXPECT_EQ (wav.audioFormat, 3);
        EXPECT_EQ (wav.sampleFormat, 3);
        EXPECT_EQ (wav.sampleRateHz, 44100u);
        EXPECT_EQ (wav.numChannels, c.channels.size());
        EXPECT_FALSE (wav.truncated);
        // Exact equality, including 1.5 and -1.0, shows that the samples are stored as float32
        // without clipping.
        for (std::size_t frame = 0; frame < left.size(); ++frame)
            for (std::size_t channel = 0; channel < wav.numChannelsUsed; ++channel)
                EXPECT_EQ (wav.samples[frame * wav.numChannelsUsed + channel], c.channels[channel][frame]);

        int status = 0;
        const auto soxi = run ("soxi '" + path + "'", status);
        EXPECT_EQ (status, 0) << soxi;
        EXPECT_EQ (soxi.find ("WARN"), std::string::npos) << soxi;
        EXPECT_NE (soxi.find ("Channels       : " + std::to_string (c.channels.size())), std::string::npos) << soxi;
        // Five samples at 44100 Hz round to zero in soxi's hundredths-of-a-second display.
        EXPECT_NE (soxi.find ("Duration       : 00:00:00.00 = 5 samples"), std::string::npos) << soxi;

        const auto info = run ("sndfile-info '" + path + "'", status);
        EXPECT_EQ (status, 0) << info;
        EXPECT_EQ (info.find ("***"), std::string::npos) << info; // libsndfile's mark for anything odd
        EXPECT_EQ (info.find ("Should"), std::string::npos) << info;
        EXPECT_NE (info.find ("Frames      : 5"), std::string::npos) << info;
        EXPECT_NE (info.find ("fact : 4"), std::string::npos) << info;
    }
}

TEST (RenderOutput, RefusesDataBeyondAWavFilesFourGigabytes)
{
    Folder folder;
    SafeOutputFile output ((folder.path / "huge.wav").string());
    // 0x20000000 frames × 2 channels × 4 bytes is 2^32 bytes of data alone, beyond a 32-bit RIFF
    // size field. Each channel pointer addresses a single float.
    const float sample = 0.0f;
    // nothing is read from the channels before the size check
    EXPECT_FALSE (writeFloatWav (output.getFile(), { &sample, &sample }, 0x20000000ull, 48000));
}
