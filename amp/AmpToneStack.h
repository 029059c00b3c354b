/*
 * Groups an amp's five tone filters and fans every call out to them in one fixed order. Values
 * arrive by their AmpAssembly parameter index: setControl stores a value in its filter, and
 * updateControl (or update, for all five) then redesigns. Processing runs each filter in place
 * over the whole block before the next one starts, so a block passes through contour, low/high,
 * mid-low, mid-high and boost in turn.
 */
#pragma once

#include "AmpAssembly.h"
#include "dsp/HalvorinLowHighBoost3.h"
#include "dsp/HalvorinMidHigh.h"
#include "dsp/HalvorinMidLow.h"

namespace halvorin
{

/** The five tone filters of an amp in processing order: contour, low/high
    shelving, mid-low and mid-high peaking sections, low/high boost switches.
    Always in circuit; the filters run over whole blocks with their own loops. */
template <typename Contour, typename LowHigh>
class AmpToneStack final
{
public:
    void setSampleRate (float sampleRateHz)
    {
        contour.setSampleRate (sampleRateHz);
        lowHigh.setSampleRate (sampleRateHz);
        midLow.setSampleRate (sampleRateHz);
        midHigh.setSampleRate (sampleRateHz);
        boost.setSampleRate (sampleRateHz);
    }

    void clear()
    {
        contour.clear();
        lowHigh.clear();
        midLow.clear();
        midHigh.clear();
        boost.clear();
    }

    void initialise()
    {
        contour.initialise();
        lowHigh.initialise();
        midLow.initialise();
        midHigh.initialise();
        boost.initialise();
    }

    // Redesigns all five filters; while running, updateControl redesigns only the filter that a
    // changed value feeds.
    void update()
    {
        contour.update();
        lowHigh.update();
        midLow.update();
        midHigh.update();
        boost.update();
    }

    /** Stores one tone value given by its amp parameter index (contour .. high). */
    void setControl (int index, float value)
    {
        // Only the indices contour through high are handled; gain, the two compressor indices,
        // volume and anything out of range fall to default and change nothing.
        switch (index)
        {
            case AmpAssembly::contour:          contour.setContour (value); break;
            case AmpAssembly::lowBoostOn:       boost.setLowBoost (value); break;
            case AmpAssembly::low:              lowHigh.setLow (value); break;
            case AmpAssembly::midLowFrequency:  midLow.setFrequency (value); break;
            case AmpAssembly::midLow:           midLow.setLevel (value); break;
            case AmpAssembly::midHighFrequency: midHigh.setFrequency (value); break;
            case AmpAssembly::midHigh:          midHigh.setLevel (value); break;
            case AmpAssembly::highBoostOn:      boost.setHighBoost (value); break;
            case AmpAssembly::high:             lowHigh.setHigh (value); break;
            default: break;
        }
    }

    /** Redesigns only the filter that the value of this index feeds. */
    void updateControl (int index)
    {
        // Paired values share one filter, so one call covers both: after setLow and setHigh, a
        // single updateControl with either the low or the high index redesigns lowHigh with both
        // new values.
        switch (index)
        {
            case AmpAssembly::contour:          contour.update(); break;
            case AmpAssembly::lowBoostOn:
            case AmpAssembly::highBoostOn:      boost.update(); break;
            case AmpAssembly::low:
            case AmpAssembly::high:             lowHigh.update(); break;
            case AmpAssembly::midLowFrequency:
            case AmpAssembly::midLow:           midLow.update(); break;
            case AmpAssembly::midHighFrequency:
            case AmpAssembly::midHigh:          midHigh.update(); break;
            default: break;
        }
    }

    template <typename Sample>
    void processStereo (Sample* left, Sample* right, int numSamples) noexcept
    {
        // Same filter order as processMono, so each stereo channel passes through the filters in
        // the same sequence as a mono block.
        contour.processStereoBlock (left, right, numSamples);
        lowHigh.processStereoBlock (left, right, numSamples);
        midLow.processStereoBlock (left, right, numSamples);
        midHigh.processStereoBlock (left, right, numSamples);
        boost.processStereoBlock (left, right, numSamples);
    }

    template <typename Sample>
    void processMono (Sample* samples, int numSamples) noexcept
    {
        contour.processMonoBlock (samples, numSamples);
        lowHigh.processMonoBlock (samples, numSamples);
        midLow.processMonoBlock (samples, numSamples);
        midHigh.processMonoBlock (samples, numSamples);
        boost.processMonoBlock (samples, numSamples);
    }

    // Read-only access to each filter, so its state can be inspected without any path to change it
    // other than setControl.
    const Contour& getContour() const noexcept { return contour; }
    const LowHigh& getLowHigh() const noexcept { return lowHigh; }
    const HalvorinMidLow& getMidLow() const noexcept { return midLow; }
    const HalvorinMidHigh& getMidHigh() const noexcept { return midHigh; }
    const HalvorinLowHighBoost3& getBoost() const noexcept { return boost; }

private:
    // Declared in processing order, so the members are also constructed in that order and
    // destroyed in reverse.
    Contour contour;
    LowHigh lowHigh;
    HalvorinMidLow midLow;
    HalvorinMidHigh midHigh;
    HalvorinLowHighBoost3 boost;
};

} // namespace halvorin
