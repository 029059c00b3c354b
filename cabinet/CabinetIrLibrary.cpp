#include "CabinetIrLibrary.h"

#include <cmath>

// The responses are assembled into the library from the generator's output (see
// CabinetIrData.S.in): little-endian doubles, 8-byte aligned, read in place.
extern "C" const unsigned char halvorinCabinetIrData[];
extern "C" const unsigned char halvorinCabinetIrDataEnd[];

static_assert (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the stored responses are little-endian doubles");

namespace halvorin
{

CabinetIrLibrary::Family CabinetIrLibrary::familyForSampleRate (float sampleRateHz) noexcept
{
    // Band edges sit halfway between the neighbouring rates of the two families, so
    // 22050, 44100, 88200 and 176400 Hz use the 88200 Hz responses.
    const auto sr = sampleRateHz;
    const bool in88200Family = sr < 23025.0f || (sr >= 34050.0f && sr < 46050.0f) || (sr >= 68100.0f && sr < 92100.0f)
                               || (sr >= 136200.0f && sr < 184200.0f);
    return in88200Family ? Family::rate88200Hz : Family::rate96000Hz;
}

int CabinetIrLibrary::setForCode (int code) noexcept
{
    if (code >= 111 && code <= 162)
        return directInjectionSet;

    const int cabinet = code / 100;
    const int microphone = (code / 10) % 10;
    const int angle = code % 10;
    const bool valid = cabinet >= firstMicrophoneCabinet && cabinet <= lastMicrophoneCabinet && microphone >= 1
                       && microphone <= microphoneCount && angle >= 1 && angle <= angleCount;
    return valid ? microphoneSet (cabinet, microphone, angle) : fallbackSet;
}

const double* CabinetIrLibrary::response (Family family, int set, int position) noexcept
{
    const auto index = (static_cast<std::size_t> (family) * setsPerFamily + static_cast<std::size_t> (set)) * responsesPerSet
                       + static_cast<std::size_t> (position);
    return reinterpret_cast<const double*> (halvorinCabinetIrData) + index * responseLength;
}

const unsigned char* CabinetIrLibrary::storedData() noexcept
{
    return halvorinCabinetIrData;
}

std::size_t CabinetIrLibrary::storedDataBytes() noexcept
{
    return static_cast<std::size_t> (halvorinCabinetIrDataEnd - halvorinCabinetIrData);
}

float CabinetIrLibrary::edgeAmountForAxis (float axis) noexcept
{
    // the parameter text rounds the same single-precision value
    const float centred = axis * 2.0f - 1.0f;
    return static_cast<float> (std::fabs (static_cast<double> (centred)));
}

void CabinetIrLibrary::buildMicResponse (double* out, float a, float b, int code, bool invert) const noexcept
{
    const int set = setForCode (code);
    const double* t[responsesPerSet];
    for (int position = 0; position < responsesPerSet; ++position)
        t[position] = response (family, set, position);

    // Left half of the grid blends columns 0 and 1, right half columns 1 and 2.
    const bool leftHalf = a < 0.5f;
    const double* near0 = leftHalf ? t[0] : t[1];
    const double* near1 = leftHalf ? t[1] : t[2];
    const double* far0 = leftHalf ? t[3] : t[4];
    const double* far1 = leftHalf ? t[4] : t[5];

    // The weights are single-precision values widened to double, so that the stored
    // points come back exactly at a = 0, 0.5, 1 and b = 0, 1.
    const float xf = leftHalf ? 2.0f * a : 2.0f * (a - 0.5f);
    const double x = xf;
    const double oneMinusX = 1.0f - xf;
    const double rowWeight = b;
    const double oneMinusRowWeight = 1.0f - b;

    for (int i = 0; i < responseLength; ++i)
        out[i] = (x * far1[i] + oneMinusX * far0[i]) * rowWeight + (oneMinusX * near0[i] + x * near1[i]) * oneMinusRowWeight;

    if (invert)
        for (int i = 0; i < responseLength; ++i)
            out[i] = -out[i];
}

} // namespace halvorin
