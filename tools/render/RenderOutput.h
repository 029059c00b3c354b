#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace halvorin::render
{

/** A file written next to its destination under a temporary name and renamed
    over it only by commit, so a render that fails at any point leaves an
    existing file as it was. Created before the render, so an unwritable folder
    is found before the work is done. Without commit the temporary file is
    removed again. */
class SafeOutputFile final
{
public:
    explicit SafeOutputFile (const std::string& destinationPath);
    ~SafeOutputFile();

    SafeOutputFile (const SafeOutputFile&) = delete;
    SafeOutputFile& operator= (const SafeOutputFile&) = delete;

    /** Empty when the temporary file was made; else why not, in one line. */
    const std::string& getError() const noexcept { return error; }

    std::FILE* getFile() const noexcept { return file; }
    const std::string& getTemporaryPath() const noexcept { return temporaryPath; }

    /** Flushes and closes the file and renames it over the destination. Returns
        why it failed, in one line; on failure the destination is untouched. */
    std::optional<std::string> commit();

private:
    std::string destination;
    std::string temporaryPath;
    std::FILE* file = nullptr;
    std::string error;
};

/** Writes a 32-bit float WAV image of one or two channels (of the same length)
    in the form common readers take without complaint: the IEEE-float format
    chunk with its extension size field, and a fact chunk with the frame count.
    False when a write failed or the data would not fit a WAV file's 4 GB. */
bool writeFloatWav (std::FILE* file, const std::vector<const float*>& channels, std::uint64_t numFrames,
                    std::uint32_t sampleRateHz);

} // namespace halvorin::render
