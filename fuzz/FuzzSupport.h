#pragma once

// Helpers shared by the fuzz targets.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace halvorin::fuzz
{

/** Stops the run with a message: libFuzzer records the input as a crash. */
inline void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

/** A per-process file for readers that take a path; in memory-backed /dev/shm
    where there is one, since rewriting a disk file per input leaves the fuzzer
    waiting on I/O. Removed when the fuzzer exits normally. */
class ScratchFile final
{
public:
    explicit ScratchFile (const char* stem)
    {
        std::error_code error;
        const std::filesystem::path shm ("/dev/shm");
        const auto folder = std::filesystem::is_directory (shm, error) ? shm : std::filesystem::temp_directory_path();
        path = (folder / (std::string (stem) + "-" + std::to_string (getpid()) + ".wav")).string();
    }

    ~ScratchFile() { std::remove (path.c_str()); }

    ScratchFile (const ScratchFile&) = delete;
    ScratchFile& operator= (const ScratchFile&) = delete;

    /** Replaces the file's content; false when it could not be written. */
    bool write (const std::uint8_t* data, std::size_t size) const
    {
        std::FILE* file = std::fopen (path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = size == 0 || std::fwrite (data, 1, size, file) == size;
        return std::fclose (file) == 0 && written;
    }

    const std::string& getPath() const noexcept { return path; }

private:
    std::string path;
};

} // namespace halvorin::fuzz
