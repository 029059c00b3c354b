#include "HalvorinBassAmpAudioProcessorEditor.h"

#include "plugin/HalvorinBassAmpAudioProcessor.h"

namespace halvorin
{

HalvorinBassAmpAudioProcessorEditor::HalvorinBassAmpAudioProcessorEditor (HalvorinBassAmpAudioProcessor& owner)
    : AudioProcessorEditor (owner), processor (owner)
{
    title.setText ("Halvorin Bass Amp", juce::dontSendNotification);
    title.setFont (juce::Font (28.0f, juce::Font::bold));
    title.setJustificationType (juce::Justification::centred);
    presetName.setJustificationType (juce::Justification::centred);
    inputMeter.setJustificationType (juce::Justification::centred);
    for (auto* label : { &title, &presetName, &inputMeter })
        addAndMakeVisible (*label);

    setSize (windowWidth, windowHeight);
    timerCallback();
    startTimer (50);
}

HalvorinBassAmpAudioProcessorEditor::~HalvorinBassAmpAudioProcessorEditor() { stopTimer(); }

void HalvorinBassAmpAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1a18));
}

void HalvorinBassAmpAudioProcessorEditor::resized()
{
    auto area = getLocalBounds().reduced (20);
    title.setBounds (area.removeFromTop (60));
    presetName.setBounds (area.removeFromTop (30));
    inputMeter.setBounds (area.removeFromTop (30));
}

void HalvorinBassAmpAudioProcessorEditor::timerCallback()
{
    auto& refreshFlags = processor.getRefreshFlags();
    if (refreshFlags.presetNameChanged.exchange (false) || presetName.getText().isEmpty())
        presetName.setText (processor.getProgramName (processor.getCurrentProgram()), juce::dontSendNotification);
    inputMeter.setText ("Input " + juce::String (processor.getInputLevel(), 2), juce::dontSendNotification);
}

} // namespace halvorin
