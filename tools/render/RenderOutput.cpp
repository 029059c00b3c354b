/*
 * Writes rendered audio as a 32-bit float WAV through a temporary file that replaces the
 * destination only on success. SafeOutputFile opens the temporary next to the destination as soon
 * as it is built. The caller writes into getFile(), for example with writeFloatWav, then calls
 * commit, which flushes to disk, closes and renames. If commit is never called or fails, the
 * destructor closes and removes the temporary file. writeFloatWav builds the whole header in
 * memory with the little-endian put helpers, then streams the samples in chunks.
 */
#include "RenderOutput.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace halvorin::render
{

namespace
{
// Least significant byte first, as RIFF wants; only the low 16 bits of value are written.
void put16 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back (static_cast<std::uint8_t> (value & 0xff));
    out.push_back (static_cast<std::uint8_t> ((value >> 8) & 0xff));
}

void put32 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16 (out, value & 0xffff);
    put16 (out, value >> 16);
}

void putTag (std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert (out.end(), tag, tag + 4);
}

// WAV format tag 3 means IEEE floating-point samples.
constexpr std::uint16_t formatIeeeFloat = 3;
} // namespace

SafeOutputFile::SafeOutputFile (const std::string& destinationPath) : destination (destinationPath)
{
    namespace fs = std::filesystem;
    // Shared by every instance, so two outputs in one process get distinct names; the process id
    // keeps separate runs apart.
    static std::atomic<int> counter { 0 };
    // through a symbolic link to the file it names, as writing into it would
    std::error_code linkError;
    if (fs::is_symlink (fs::symlink_status (destinationPath, linkError)))
        destination = fs::weakly_canonical (fs::absolute (destinationPath), linkError).string();
    const fs::path target (destination);
    // the same folder, so the final rename never crosses file systems
    const auto name = "." + target.filename().string() + ".partial-" + std::to_string (getpid()) + "-"
                      + std::to_string (counter++);
    temporaryPath = (target.parent_path() / name).string();

    // "x": never reuse an existing file of that name
    file = std::fopen (temporaryPath.c_str(), "wbx");
    // The message names the path as given, not the resolved one.
    if (file == nullptr)
        error = "cannot write output '" + destinationPath + "': " + std::strerror (errno);
}

SafeOutputFile::~SafeOutputFile()
{
    // After a successful commit, file is null and temporaryPath is empty, so this does nothing.
    if (file != nullptr)
        std::fclose (file);
    if (! temporaryPath.empty())
        std::remove (temporaryPath.c_str());
}

std::optional<std::string> SafeOutputFile::commit()
{
    // No file means the constructor failed or commit already ran; the constructor's message is
    // preferred when there is one.
    if (file == nullptr)
        return error.empty() ? "cannot write output '" + destination + "'" : error;

    // fsync puts the bytes on disk before the rename, so the renamed file is complete. fclose is
    // attempted even after a flush failure, and file is nulled so the destructor never closes it
    // twice.
    const bool flushed = std::fflush (file) == 0 && fsync (fileno (file)) == 0;
    const bool closed = std::fclose (file) == 0;
    file = nullptr;
    if (! flushed || ! closed)
        return "cannot write output '" + destination + "': " + std::strerror (errno);

    std::error_code renameError;
    std::filesystem::rename (temporaryPath, destination, renameError);
    if (renameError)
        return "cannot write output '" + destination + "': " + renameError.message();
    // The temporary name no longer exists, so the destructor must not remove anything.
    temporaryPath.clear();
    return std::nullopt;
}

bool writeFloatWav (std::FILE* file, const std::vector<const float*>& channels, std::uint64_t numFrames,
                    std::uint32_t sampleRateHz)
{
    const auto numChannels = static_cast<std::uint32_t> (channels.size());
    if (file == nullptr || numChannels == 0 || numChannels > 2)
        return false;
    const std::uint32_t blockAlign = 4 * numChannels;
    const std::uint64_t dataBytes = numFrames * blockAlign;
    constexpr std::uint32_t formatBytes = 18;
    // 4 bytes for "WAVE", plus each chunk's 8-byte head and body: fmt 18, fact 4, data. For
    // example, 48000 stereo frames give data 384000 and RIFF size 384050.
    const std::uint64_t riffBytes = 4 + (8 + formatBytes) + (8 + 4) + (8 + dataBytes);
    if (riffBytes > 0xFFFFFFFFull)
        return false;

    std::vector<std::uint8_t> header;
    putTag (header, "RIFF");
    put32 (header, static_cast<std::uint32_t> (riffBytes));
    putTag (header, "WAVE");
    putTag (header, "fmt ");
    put32 (header, formatBytes);
    put16 (header, formatIeeeFloat);
    put16 (header, numChannels);
    put32 (header, sampleRateHz);
    put32 (header, sampleRateHz * blockAlign);
    put16 (header, blockAlign);
    put16 (header, 32);
    put16 (header, 0); // the extension size every non-PCM format chunk carries: none
    putTag (header, "fact");
    put32 (header, 4);
    // This fits in 32 bits, because numFrames is at most a quarter of dataBytes, which the RIFF
    // check has already bounded.
    put32 (header, static_cast<std::uint32_t> (numFrames));
    putTag (header, "data");
    put32 (header, static_cast<std::uint32_t> (dataBytes));
    if (std::fwrite (header.data(), 1, header.size(), file) != header.size())
        return false;

    // little-endian IEEE floats, interleaved, a few thousand frames per write
    constexpr std::uint64_t framesPerWrite = 4096;
    std::vector<std::uint8_t> buffer;
    buffer.reserve (framesPerWrite * blockAlign);
    for (std::uint64_t start = 0; start < numFrames; start += framesPerWrite)
    {
        buffer.clear();
        const auto end = std::min (numFrames, start + framesPerWrite);
        for (auto frame = start; frame < end; ++frame)
            for (const float* channel : channels)
            {
                std::uint32_t bits = 0;
                // memcpy takes the float's bits without aliasing its type, and put32 then writes
                // them little-endian whatever the host's byte order.
                std::memcpy (&bits, channel + frame, sizeof (bits));
                put32 (buffer, bits);
            }
        if (std::fwrite (buffer.data(), 1, buffer.size(), file) != buffer.size())
            return false;
    }
    return true;
}

} // namespace halvorin::render
