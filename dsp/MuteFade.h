#pragma once

namespace halvorin
{

/** A mute that fades: asked to mute, the signal falls to silence along a raised
    cosine over fadeSeconds, and rises back the same way when asked again. The
    curve starts and ends flat, so the gain never moves faster than a bass note
    itself does and switching never clicks. A change of mind during a fade turns
    it back from where it stands.

    Thread contract: prepare on the preparing thread, process on the audio thread;
    whoever calls process says what it wants (mute or not) each block. */
class MuteFade final
{
public:
    static constexpr double fadeSeconds = 0.02;

    /** Sets the fade length for a rate; a fade in progress ends where it was going. */
    void prepare (double sampleRateHz) noexcept;

    /** Applies the gain to one or two channels (right may be null). */
    void process (float* left, float* right, int numSamples, bool muted) noexcept;

    /** 0 (silent) to 1 (untouched), as the last processed sample was scaled. */
    float getGain() const noexcept { return static_cast<float> (gainOf (position)); }
    int getFadeSamples() const noexcept { return fadeSamples; }

private:
    static double gainOf (int position, int length) noexcept;
    double gainOf (int at) const noexcept { return gainOf (at, fadeSamples); }

    int fadeSamples = 882;
    int position = 882; // along the fade: 0 silent, fadeSamples untouched
};

} // namespace halvorin
