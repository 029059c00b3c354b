#pragma once

namespace halvorin
{

/** The preamps' input dither from one 15-bit random value: nearly uniform in
    about -1e-6..+1e-6. It keeps the triode and integrator states moving in
    silence (no denormal stall) and decorrelates their rounding.

    Evaluated in single precision with these program-wide float constants, so the
    noise matches the reference sequence value for value. */
inline float preAmpDither (int random15) noexcept
{
    constexpr float ditherSpan = 10923.0f;
    constexpr float inverseOf32767 = 3.0518509447574615e-05f;
    constexpr float amplitude = 1e-6f;
    const float r = static_cast<float> (random15) * (1.0f / 32768.0f) * ditherSpan;
    return ((r + r + r) * 2.0f - (ditherSpan - 1.0f) * 3.0f) * inverseOf32767 * amplitude;
}

} // namespace halvorin
