// Feeds arbitrary bytes as a user impulse-response file through the whole load:
// reading, resampling from whatever rate the header claims to 44.1 or 96 kHz,
// the fade window and the convolver's hand-over, then one block of processing.
// Slower per input than fuzz_wav, so it runs as a target of its own.

#include "FuzzSupport.h"

#include "cabinet/IRLoader2.h"

#include <cmath>

using halvorin::fuzz::require;

namespace
{
/** One loader per convolver mode, built once: construction plans the FFTs. */
halvorin::IRLoader2& loaderFor (bool longMode)
{
    static const auto make = [] (float rateHz) {
        auto* loader = new halvorin::IRLoader2();
        loader->setSampleRate (rateHz);
        loader->reset();
        return loader;
    };
    static halvorin::IRLoader2* const shortLoader = make (44100.0f);
    static halvorin::IRLoader2* const longLoader = make (96000.0f);
    return longMode ? *longLoader : *shortLoader;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const halvorin::fuzz::ScratchFile scratch ("halvorin-fuzz-ir");
    if (! scratch.write (data, size))
        return 0;

    // the input's length picks the mode and the resample switch, so mutations
    // reach all four combinations
    auto& loader = loaderFor (size % 4 >= 2);
    loader.setResample (size % 2 == 1);
    loader.setPath (scratch.getPath());
    loader.update();

    float left[256] {}, right[256] {};
    left[0] = right[0] = 1.0f;
    loader.processStereoBlock (left, right, 256);

    // the reader refuses non-finite samples and levels above +60 dB, so an
    // impulse through any loaded response comes out finite
    for (int i = 0; i < 256; ++i)
        require (std::isfinite (left[i]) && std::isfinite (right[i]), "non-finite output from a loaded response");
    return 0;
}
