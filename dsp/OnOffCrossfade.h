#pragma once

namespace halvorin
{

/** The 25 ms dry/processed blend of every effect with an on/off switch (gate,
    compressor, equaliser, limiter), so switching never clicks.

    The first update after restart() jumps to the switch position; every later
    switch fades over the fade length. Once a fade-out reaches zero the module
    goes inactive at the end of that block and then leaves buffers untouched. */
class OnOffCrossfade final
{
public:
    static constexpr float fadeSeconds = 0.025f;

    explicit OnOffCrossfade (int initialFadeSamples) noexcept { setFadeLength (initialFadeSamples); }

    void setSampleRate (float sampleRateHz) noexcept
    {
        // evaluated in single precision, then truncated: 1102 samples at 44100 Hz
        setFadeLength (static_cast<int> (sampleRateHz * fadeSeconds));
    }

    void setFadeLength (int samples) noexcept
    {
        // at least one sample, so the step never divides by zero
        fadeSamples = samples > 0 ? samples : 1;
        fadeSamplesAsDouble = static_cast<double> (fadeSamples);
    }

    /** Parameter 0 of the module: on above 0. Switching off keeps the module
        active until its fade-out ends. */
    void setSwitch (float value) noexcept
    {
        if (value > 0.0f)
        {
            active = true;
            target = 1.0;
        }
        else
        {
            target = 0.0;
        }
    }

    /** Part of the module's reset: the next update jumps instead of fading. */
    void restart() noexcept
    {
        firstUpdatePending = true;
        fadeCount = 0;
        mix = 0.0;
        mixStep = 0.0;
    }

    /** Starts the fade towards the switch position. Returns true when the module
        is switching on and must start from clean state (initialise, clear and its
        own coefficient work). */
    bool update() noexcept
    {
        if (firstUpdatePending)
        {
            mix = target;
            firstUpdatePending = false;
            active = target > 0.5;
        }

        fadeCount = 0;
        fading = true;
        mixStep = (target - mix) / fadeSamplesAsDouble;
        return target > 0.5;
    }

    bool isActive() const noexcept { return active; }
    bool isFading() const noexcept { return fading; }
    double getMix() const noexcept { return mix; }
    int getFadeLength() const noexcept { return fadeSamples; }

    /** Advances the fade by one sample and returns the weight of the processed signal. */
    double advance (bool lastSampleOfBlock) noexcept
    {
        if (fadeCount < fadeSamples)
        {
            ++fadeCount;
            mix += mixStep;

            // The sum of fadeSamples steps misses the target by up to some 1e-14
            // (2.6e-14 at 1102 samples), beyond the end tests below: without
            // landing exactly, a fade-out would never go inactive.
            if (fadeCount == fadeSamples)
                mix = target;
        }

        if (mix >= almostOne)
        {
            mix = 1.0;
            fadeCount = fadeSamples;
            if (lastSampleOfBlock)
                fading = false;
        }

        if (mix <= almostZero)
        {
            mix = 0.0;
            fadeCount = fadeSamples;
            if (lastSampleOfBlock)
            {
                fading = false;
                active = false;
            }
        }

        return mix;
    }

    /** Runs process(double&) on every sample, blended with the dry input while fading. */
    template <typename Sample, typename Process>
    void processMono (Sample* samples, int numSamples, Process&& process) noexcept
    {
        if (! active)
            return;

        for (int i = 0; i < numSamples; ++i)
        {
            const double dry = samples[i];
            double wet = dry;
            process (wet);

            if (fading)
            {
                const double weight = advance (i == numSamples - 1);
                wet = (1.0 - weight) * dry + weight * wet;
            }

            samples[i] = static_cast<Sample> (wet);
        }
    }

    /** Runs process(double&, double&) on every sample pair, blended while fading. */
    template <typename Sample, typename Process>
    void processStereo (Sample* left, Sample* right, int numSamples, Process&& process) noexcept
    {
        if (! active)
            return;

        for (int i = 0; i < numSamples; ++i)
        {
            const double dryLeft = left[i];
            const double dryRight = right[i];
            double wetLeft = dryLeft;
            double wetRight = dryRight;
            process (wetLeft, wetRight);

            if (fading)
            {
                const double weight = advance (i == numSamples - 1);
                wetLeft = (1.0 - weight) * dryLeft + weight * wetLeft;
                wetRight = (1.0 - weight) * dryRight + weight * wetRight;
            }

            left[i] = static_cast<Sample> (wetLeft);
            right[i] = static_cast<Sample> (wetRight);
        }
    }

private:
    static constexpr double almostOne = 0.999999999999999;
    static constexpr double almostZero = 1e-15;

    bool active = false;
    double target = 0.0;
    double mix = 0.0;
    double mixStep = 0.0;
    int fadeCount = 0;
    int fadeSamples = 0;
    double fadeSamplesAsDouble = 0.0;
    bool fading = false;
    bool firstUpdatePending = true;
};

} // namespace halvorin
