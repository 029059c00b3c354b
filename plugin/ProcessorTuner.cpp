// The processor's part of the tuner: what the audio thread hands it, the mute while
// tuning, and the two settings the host state keeps for it.

#include "HalvorinBassAmpAudioProcessor.h"

namespace halvorin
{

namespace
{
    // optional attributes of the host state's root: a state without them (an older
    // one) opens at the standard pitch with the mute off; presets never carry them
    const juce::Identifier tunerReferenceAttribute { "tunerReferenceHz" };
    const juce::Identifier tunerMuteAttribute { "tunerMute" };
}

void HalvorinBassAmpAudioProcessor::feedTuner (const float* left, const float* right, int numSamples, bool stereo) noexcept
{
    // the input as the channel choice left it, before the input gain: the tuner reads
    // the string, not the drive the player dialled in
    if (stereo)
        tuner.pushBlock (left, right, numSamples);
    else
        tuner.pushBlock (left, numSamples);
}

void HalvorinBassAmpAudioProcessor::feedTunerBypassed (const float* left, const float* right, int numSamples, bool stereoIn) noexcept
{
    // switched off, the buffers keep the host's input: the channel choice is made here
    // for the tuner alone, so the player can still tune
    if (! tuner.isShown())
        return;
    switch (stereoIn ? choicePositionCeil (current (inChannel), 3) : 0)
    {
        case 1: tuner.pushBlock (right, numSamples); break;
        case 2:
        case 3: tuner.pushBlock (left, right, numSamples); break;
        default: tuner.pushBlock (left, numSamples); break;
    }
}

void HalvorinBassAmpAudioProcessor::applyTuningMute (float* left, float* right, int numSamples) noexcept
{
    tuningMute.process (left, right, numSamples, tuner.isShown() && muteWhileTuning.load (std::memory_order_relaxed));
}

void HalvorinBassAmpAudioProcessor::writeTunerState (juce::XmlElement& document) const
{
    document.setAttribute (tunerReferenceAttribute, getTunerReferenceHz());
    document.setAttribute (tunerMuteAttribute, isMutedWhileTuning());
}

void HalvorinBassAmpAudioProcessor::readTunerState (const juce::XmlElement& document) noexcept
{
    setTunerReferenceHz (document.getDoubleAttribute (tunerReferenceAttribute, Tuner::defaultReferenceHz));
    setMutedWhileTuning (document.getBoolAttribute (tunerMuteAttribute, false));
}

} // namespace halvorin
