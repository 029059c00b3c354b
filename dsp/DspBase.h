#pragma once

namespace halvorin
{

/** Root of every signal-processing unit.

    Life cycle, used by every owner: setSampleRate, then reset (clear + initialise),
    then the control values, then update; process only after that. Preparation never
    overlaps processing. A freshly constructed module already runs with 44100 Hz
    settings, so it is usable without any call. */
class DspBase
{
public:
    static constexpr float defaultSampleRateHz = 44100.0f;

    DspBase() = default;
    virtual ~DspBase() = default;

    DspBase (const DspBase&) = delete;
    DspBase& operator= (const DspBase&) = delete;

    virtual void setSampleRate (float newSampleRateHz) { sampleRateHz = newSampleRateHz; }
    virtual const char* getName() const { return name; }

    /** Returns the module to a silence-ready state. */
    virtual void reset()
    {
        clear();
        initialise();
    }

    /** Zeroes all signal history. */
    virtual void clear() {}
    /** Puts coefficients and rate-derived constants into their initial state. */
    virtual void initialise() {}
    /** Recomputes coefficients from the current control values. */
    virtual void update() {}

    float getSampleRate() const noexcept { return sampleRateHz; }

protected:
    explicit DspBase (const char* displayName) : name (displayName) {}

    float sampleRateHz = defaultSampleRateHz;
    const char* name = nullptr;
};

} // namespace halvorin
