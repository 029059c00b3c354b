// halvorin-render: runs the real plug-in processor offline over a WAV file, or
// over a built-in bass phrase, and writes the result as 32-bit float WAV.

#include "BassPhrase.h"
#include "RenderOptions.h"

#include "plugin/HalvorinBassAmpAudioProcessor.h"
#include "plugin/PresetLibrary.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using halvorin::render::RenderOptions;

int fail (const juce::String& message)
{
    std::fprintf (stderr, "halvorin-render: %s\n", message.toRawUTF8());
    return 1;
}

bool loadInput (const RenderOptions& options, juce::AudioBuffer<float>& audio, double& sampleRateHz, juce::String& error)
{
    if (options.inputPath.empty())
    {
        const auto phrase = halvorin::render::synthesiseBassPhrase (options.sampleRateHz);
        audio.setSize (1, static_cast<int> (phrase.size()));
        audio.copyFrom (0, 0, phrase.data(), static_cast<int> (phrase.size()));
        sampleRateHz = options.sampleRateHz;
        return true;
    }

    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (options.inputPath)));
    if (! file.existsAsFile())
    {
        error = "cannot read input '" + juce::String (options.inputPath) + "': no such file";
        return false;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read input '" + juce::String (options.inputPath) + "': not a readable audio file";
        return false;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2 || reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "cannot read input '" + juce::String (options.inputPath) + "': only mono or stereo files up to 2^31 samples";
        return false;
    }

    audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    sampleRateHz = reader->sampleRate;
    return true;
}

void printLevels (const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        const float peak = audio.getMagnitude (channel, 0, audio.getNumSamples());
        const float rms = audio.getRMSLevel (channel, 0, audio.getNumSamples());
        std::printf ("channel %d: peak %.4f (%.2f dBFS), RMS %.4f (%.2f dBFS)\n", channel + 1, static_cast<double> (peak),
                     static_cast<double> (juce::Decibels::gainToDecibels (peak, -200.0f)), static_cast<double> (rms),
                     static_cast<double> (juce::Decibels::gainToDecibels (rms, -200.0f)));
    }
}
} // namespace

int main (int argc, char* argv[])
{
    std::vector<std::string> args (argv + 1, argv + argc);
    RenderOptions options;
    if (auto error = halvorin::render::parseRenderOptions (args, options))
        return fail (juce::String (*error) + " (" + halvorin::render::renderUsage() + ")");
    if (options.showHelp)
    {
        std::printf ("%s\n", halvorin::render::renderUsage());
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;

    juce::AudioBuffer<float> input;
    double sampleRateHz = 0.0;
    juce::String error;
    if (! loadInput (options, input, sampleRateHz, error))
        return fail (error);

    const juce::File outputFile (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (options.outputPath)));
    auto outputStream = std::make_unique<juce::FileOutputStream> (outputFile);
    if (outputStream->failedToOpen() || ! outputStream->setPosition (0) || ! outputStream->truncate().wasOk())
        return fail ("cannot write output '" + juce::String (options.outputPath) + "'");

    // the same factory a host uses
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto* amp = dynamic_cast<halvorin::HalvorinBassAmpAudioProcessor*> (processor.get());
    if (amp == nullptr)
        return fail ("the plug-in factory returned an unexpected processor");

    const int inputChannels = input.getNumChannels();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (! processor->setBusesLayout (layout))
        return fail ("the processor refused the channel layout");

    if (! options.presetPath.empty())
    {
        // the preset first, so --set can adjust it
        const auto presetFile = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (options.presetPath));
        const auto presetName = "'" + juce::String (options.presetPath) + "'";
        switch (halvorin::PresetLibrary::loadPreset (*amp, presetFile))
        {
            case halvorin::patchLoaded: break;
            case halvorin::patchFromNewerVersion:
                std::fprintf (stderr, "halvorin-render: warning: preset %s was made by a newer version; "
                                      "settings it names that this version lacks are left out\n",
                              presetName.toRawUTF8());
                break;
            case halvorin::patchFromOtherProduct: return fail ("preset " + presetName + " belongs to another product");
            default:
                return fail ("cannot load preset " + presetName
                             + (presetFile.existsAsFile() ? ": not a preset document" : ": no such file"));
        }
    }

    for (const auto& [index, value] : options.settings)
        amp->setParameter (index, value);

    const int blockSamples = options.blockSamples;
    processor->setRateAndBufferSizeDetails (sampleRateHz, blockSamples);
    processor->prepareToPlay (sampleRateHz, blockSamples);
    amp->timerCallback();
    if (amp->getUserIrStatus() == halvorin::HalvorinBassAmpAudioProcessor::UserIrStatus::failed)
        std::fprintf (stderr, "halvorin-render: warning: impulse response '%s' not loaded (%s); rendering without it\n",
                      amp->getIrPath().toRawUTF8(), amp->getUserIrProblem().toRawUTF8());

    const int totalSamples = input.getNumSamples();
    juce::AudioBuffer<float> output (2, totalSamples);
    juce::AudioBuffer<float> block (2, blockSamples);
    juce::MidiBuffer midi;

    const double timerPeriodSeconds = halvorin::HalvorinBassAmpAudioProcessor::timerPeriodMs / 1000.0;
    double secondsSinceTimer = 0.0;
    const bool showProgress = totalSamples > static_cast<int> (30.0 * sampleRateHz);
    int lastPercent = -1;

    for (int start = 0; start < totalSamples; start += blockSamples)
    {
        const int n = std::min (blockSamples, totalSamples - start);
        block.setSize (2, n, false, false, true);
        block.copyFrom (0, 0, input, 0, start, n);
        if (inputChannels > 1)
            block.copyFrom (1, 0, input, 1, start, n);
        else
            block.clear (1, 0, n);

        processor->processBlock (block, midi);

        output.copyFrom (0, start, block, 0, 0, n);
        output.copyFrom (1, start, block, 1, 0, n);

        // the message thread's 50 ms tick, on the audio clock so renders are repeatable
        secondsSinceTimer += n / sampleRateHz;
        if (secondsSinceTimer >= timerPeriodSeconds)
        {
            secondsSinceTimer -= timerPeriodSeconds;
            amp->timerCallback();
        }

        const int percent = static_cast<int> (100.0 * (start + n) / totalSamples);
        if (showProgress && percent / 10 != lastPercent / 10)
        {
            std::fprintf (stderr, "\rrendering %3d%%", percent);
            lastPercent = percent;
        }
    }
    if (showProgress)
        std::fprintf (stderr, "\n");

    processor->releaseResources();
    if (const int events = amp->getGuardEventCount(); events > 0)
        std::fprintf (stderr, "halvorin-render: warning: the output went out of bounds %d time%s; "
                              "each time the block was silenced and the chain reset\n",
                      events, events == 1 ? "" : "s");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (outputStream.get(), sampleRateHz, 2, 32, {}, 0));
    if (writer == nullptr)
        return fail ("cannot write output '" + juce::String (options.outputPath) + "': no WAV writer for this format");
    outputStream.release(); // the writer owns the stream now
    if (! writer->writeFromAudioSampleBuffer (output, 0, totalSamples))
        return fail ("cannot write output '" + juce::String (options.outputPath) + "'");
    writer.reset();

    std::printf ("%s: %d samples at %.0f Hz, %s in, stereo out\n", outputFile.getFullPathName().toRawUTF8(), totalSamples,
                 sampleRateHz, inputChannels == 1 ? "mono" : "stereo");
    printLevels (output);
    return 0;
}
