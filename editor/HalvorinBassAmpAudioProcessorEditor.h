#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace halvorin
{

class HalvorinBassAmpAudioProcessor;

/** The plug-in window. It talks to the processor only through the processor's
    operations and refresh flags, never to a DSP module. */
class HalvorinBassAmpAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                                  private juce::Timer
{
public:
    static constexpr int windowWidth = 900;
    static constexpr int windowHeight = 500;

    explicit HalvorinBassAmpAudioProcessorEditor (HalvorinBassAmpAudioProcessor& owner);
    ~HalvorinBassAmpAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    HalvorinBassAmpAudioProcessor& processor;
    juce::Label title, presetName, inputMeter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvorinBassAmpAudioProcessorEditor)
};

} // namespace halvorin
