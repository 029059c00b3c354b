// Writes the built-in impulse-response library: both families, every set, every
// position, as little-endian doubles in the layout CabinetIrLibrary reads.
//
//   halvorin_generate_cabinet_irs OUTPUT           write the library to OUTPUT
//   halvorin_generate_cabinet_irs --compare FILE   generate again and compare with FILE
//                                                  byte for byte (exit 1 if they differ)

#include "ResponseSynthesiser.h"

#include "cabinet/CabinetIrLibrary.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the library is written as native little-endian doubles");

namespace
{
using halvorin::CabinetIrLibrary;
using halvorin::irgen::ResponseSynthesiser;

static_assert (ResponseSynthesiser::responseLength == CabinetIrLibrary::responseLength);

double* slot (std::vector<double>& library, int family, int set, int row, int column)
{
    const auto index = (static_cast<std::size_t> (family) * CabinetIrLibrary::setsPerFamily + static_cast<std::size_t> (set))
                           * CabinetIrLibrary::responsesPerSet
                       + static_cast<std::size_t> (row * CabinetIrLibrary::columnCount + column);
    return library.data() + index * CabinetIrLibrary::responseLength;
}

void synthesiseFamily (ResponseSynthesiser& synthesiser, int family, std::vector<double>& library)
{
    for (int row = 0; row < CabinetIrLibrary::rowCount; ++row)
        for (int column = 0; column < CabinetIrLibrary::columnCount; ++column)
            synthesiser.directInjectionResponse (column, row, slot (library, family, CabinetIrLibrary::directInjectionSet, row, column));

    for (int cabinet = CabinetIrLibrary::firstMicrophoneCabinet; cabinet <= CabinetIrLibrary::lastMicrophoneCabinet; ++cabinet)
        for (int angle = 1; angle <= CabinetIrLibrary::angleCount; ++angle)
            for (int microphone = 1; microphone <= CabinetIrLibrary::microphoneCount; ++microphone)
            {
                const int set = CabinetIrLibrary::microphoneSet (cabinet, microphone, angle);
                for (int row = 0; row < CabinetIrLibrary::rowCount; ++row)
                    for (int column = 0; column < CabinetIrLibrary::columnCount; ++column)
                        synthesiser.cabinetResponse (
                            halvorin::irgen::cabinetModels()[static_cast<std::size_t> (cabinet - CabinetIrLibrary::firstMicrophoneCabinet)],
                            halvorin::irgen::microphoneModels()[static_cast<std::size_t> (microphone - 1)], column, row, angle == 2,
                            slot (library, family, set, row, column));
            }
}

std::vector<double> synthesiseLibrary()
{
    std::vector<double> library (CabinetIrLibrary::storedBytes / sizeof (double));

    // One thread per family: each writes its own half of the library with its own
    // synthesiser, so the result does not depend on scheduling. The synthesisers are
    // made here first, because making FFTW plans is not thread-safe.
    ResponseSynthesiser at88200Hz (CabinetIrLibrary::familyRatesHz[0], CabinetIrLibrary::calibrationGain);
    ResponseSynthesiser at96000Hz (CabinetIrLibrary::familyRatesHz[1], CabinetIrLibrary::calibrationGain);
    std::thread second ([&] { synthesiseFamily (at96000Hz, 1, library); });
    synthesiseFamily (at88200Hz, 0, library);
    second.join();
    return library;
}

bool writeFile (const std::string& path, const std::vector<double>& library)
{
    // Written under a temporary name first, so that an interrupted build never leaves
    // a truncated library that looks up to date.
    const auto temporary = path + ".partial";
    {
        std::ofstream file (temporary, std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (library.data()), static_cast<std::streamsize> (CabinetIrLibrary::storedBytes));
        if (! file)
            return false;
    }
    return std::rename (temporary.c_str(), path.c_str()) == 0;
}

bool sameAsFile (const std::string& path, const std::vector<double>& library)
{
    std::ifstream file (path, std::ios::binary);
    const std::vector<char> stored ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    return stored.size() == CabinetIrLibrary::storedBytes
           && std::memcmp (stored.data(), library.data(), CabinetIrLibrary::storedBytes) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    const bool compare = argc == 3 && std::strcmp (argv[1], "--compare") == 0;
    if (! compare && argc != 2)
    {
        std::fprintf (stderr, "usage: %s OUTPUT | --compare FILE\n", argv[0]);
        return 2;
    }
    const std::string path = argv[argc - 1];

    const auto start = std::chrono::steady_clock::now();
    const auto library = synthesiseLibrary();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

    if (compare)
    {
        const bool same = sameAsFile (path, library);
        std::printf ("cabinet responses %s %s\n", same ? "identical to" : "DIFFER from", path.c_str());
        return same ? 0 : 1;
    }

    if (! writeFile (path, library))
    {
        std::fprintf (stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf ("cabinet responses: %d in %.2f s, %zu bytes\n", CabinetIrLibrary::responseCount, elapsed.count(),
                 CabinetIrLibrary::storedBytes);
    return 0;
}
