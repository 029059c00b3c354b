// halvorin-render: runs the real plug-in processor offline over a WAV file, or
// over a built-in bass phrase, and writes the result as 32-bit float WAV.

#include "BassPhrase.h"
#include "RenderOptions.h"
#include "RenderOutput.h"

#include "cabinet/WavReader.h"
#include "plugin/HalvorinBassAmpAudioProcessor.h"
#include "plugin/PresetLibrary.h"

#include "amp/Random15.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using halvorin::render::RenderOptions;
namespace render = halvorin::render;

int fail (const juce::String& message, int exitCode = render::exitFailure)
{
    std::fprintf (stderr, "halvorin-render: %s\n", message.toRawUTF8());
    return exitCode;
}

/** Every warning goes out here: one line each, the run goes on. */
void warn (const juce::String& message)
{
    std::fprintf (stderr, "halvorin-render: warning: %s\n", message.toRawUTF8());
}

juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
}

/** Frames an uncompressed file of this size can hold at most: a header's larger
    claim is a lie or a truncation, and must not size an allocation. */
juce::int64 framesTheFileCanHold (const juce::File& file, const juce::AudioFormatReader& reader)
{
    const auto bytesPerFrame = static_cast<juce::int64> (reader.numChannels) * std::max (1u, reader.bitsPerSample / 8u);
    return file.getSize() / bytesPerFrame;
}

/** Replaces NaN and infinite input samples by silence and warns with their count
    and the first one's place: the processor would turn them into a silent or
    broken output without saying why. */
void silenceNonFiniteSamples (juce::AudioBuffer<float>& audio, double sampleRateHz)
{
    juce::int64 count = 0;
    int firstFrame = -1, firstChannel = -1;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        auto* samples = audio.getWritePointer (channel);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
            {
                if (firstFrame < 0 || i < firstFrame)
                {
                    firstFrame = i;
                    firstChannel = channel;
                }
                samples[i] = 0.0f;
                ++count;
            }
    }
    if (count > 0)
        warn ("the input holds " + juce::String (count) + " samples that are not finite numbers (NaN or infinity), the first at frame "
              + juce::String (firstFrame) + " (" + juce::String (firstFrame / sampleRateHz, 3) + " s) of channel "
              + juce::String (firstChannel + 1) + "; they are rendered as silence");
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

    const auto name = "'" + juce::String::fromUTF8 (options.inputPath.c_str()) + "'";
    const juce::File file (fileFromArgument (options.inputPath));
    if (! file.existsAsFile())
    {
        error = "cannot read input " + name + ": no such file";
        return false;
    }

    // the uncompressed formats only, so the file's size bounds what it can hold
    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read input " + name + ": not a readable WAV or AIFF file";
        return false;
    }
    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        error = "cannot read input " + name + ": only mono or stereo files, not " + juce::String (reader->numChannels) + " channels";
        return false;
    }
    if (! (reader->sampleRate >= render::minRenderRateHz && reader->sampleRate <= render::maxRenderRateHz))
    {
        error = "cannot read input " + name + ": its sample rate " + juce::String (reader->sampleRate, 0)
                + " Hz is outside 8000 to 768000 Hz";
        return false;
    }

    auto frames = reader->lengthInSamples;
    const auto holdable = framesTheFileCanHold (file, *reader);
    if (frames > holdable)
    {
        warn ("the input " + name + " announces " + juce::String (frames) + " frames but holds at most "
              + juce::String (holdable) + "; it is read as a truncated file");
        frames = holdable;
    }
    if (frames <= 0)
    {
        error = "cannot read input " + name + ": it holds no samples";
        return false;
    }
    if (frames > std::numeric_limits<int>::max())
    {
        error = "cannot read input " + name + ": longer than 2^31 frames";
        return false;
    }

    audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (frames));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    sampleRateHz = reader->sampleRate;
    silenceNonFiniteSamples (audio, sampleRateHz);
    return true;
}

/** What the impulse-response file named by the settings reads as when it is read
    other than whole: the processor uses it all the same, so the user hears it
    from the renderer. */
void warnAboutTheResponseFile (const halvorin::HalvorinBassAmpAudioProcessor& amp)
{
    const auto path = amp.getIrPath();
    if (path.isEmpty())
        return;
    halvorin::WavData wav;
    if (halvorin::readWav (path.toStdString(), wav))
    {
        const auto notes = halvorin::describeWavNotes (wav);
        if (! notes.empty())
            warn ("impulse response '" + path + "': " + juce::String::fromUTF8 (notes.c_str()));
    }
}

/** The preset files the renderer can find: the user's library and the factory
    presets beside a system install or in the source tree it was built from. */
int listPresets()
{
    // an installed renderer brings the factory presets to the library as the window does
    halvorin::PresetLibrary::offerSharedFactoryPresetsOnce();
    juce::Array<juce::File> folders { halvorin::PresetLibrary().getPresetFolder() };
    const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    folders.add (binary.getParentDirectory().getParentDirectory().getChildFile ("share/HalvorinBassAmp/presets"));
#ifdef HALVORIN_SOURCE_PRESETS
    folders.add (juce::File (HALVORIN_SOURCE_PRESETS));
#endif
    int found = 0;
    for (const auto& folder : folders)
    {
        if (! folder.isDirectory())
            continue;
        auto files = folder.findChildFiles (juce::File::findFiles, false, halvorin::PresetLibrary::presetFilePattern);
        files.sort();
        if (files.isEmpty())
            continue;
        std::printf ("%s:\n", folder.getFullPathName().toRawUTF8());
        for (const auto& preset : files)
            std::printf ("  %s\n", preset.getFileNameWithoutExtension().toRawUTF8());
        found += files.size();
    }
    if (found == 0)
        std::printf ("no preset files found (looked in the user's preset library and beside the program)\n");
    return render::exitSuccess;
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
    if (auto error = render::parseRenderOptions (args, options))
        return fail (juce::String (*error) + " (" + render::renderUsage() + ")", render::exitBadCommandLine);
    if (options.showHelp)
    {
        std::printf ("%s", render::renderHelp().c_str());
        return render::exitSuccess;
    }
    if (auto error = render::checkRenderPaths (options))
        return fail (*error, render::exitBadCommandLine);

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    if (options.listPresets)
        return listPresets();

    juce::AudioBuffer<float> input;
    double sampleRateHz = 0.0;
    juce::String error;
    if (! loadInput (options, input, sampleRateHz, error))
        return fail (error);

    const juce::File outputFile (fileFromArgument (options.outputPath));
    // the output is made under a temporary name now, so an unwritable folder is
    // found before the render, and renamed into place only when all went well
    render::SafeOutputFile output (outputFile.getFullPathName().toStdString());
    if (! output.getError().empty())
        return fail (output.getError());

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
        const auto presetFile = fileFromArgument (options.presetPath);
        const auto presetName = "'" + juce::String::fromUTF8 (options.presetPath.c_str()) + "'";
        switch (halvorin::PresetLibrary::loadPreset (*amp, presetFile))
        {
            case halvorin::patchLoaded: break;
            case halvorin::patchFromNewerVersion:
                warn ("preset " + presetName + " was made by a newer version; settings it names that this version lacks are left out");
                break;
            case halvorin::patchFromOtherProduct: return fail ("preset " + presetName + " belongs to another product");
            default:
                return fail ("cannot load preset " + presetName
                             + (presetFile.existsAsFile() ? ": not a preset document" : ": no such file"));
        }
    }

    for (const auto& setting : options.settings)
        if (const auto value = render::settingValue (setting.index, setting.text, amp->getParameter (setting.index)))
            amp->setParameter (setting.index, *value);
    warnAboutTheResponseFile (*amp);

    // the processor seeds the preamps' dither from the clock; a render uses its own fixed seed
    halvorin::Random15::seedShared (options.ditherSeed);

    const int blockSamples = options.blockSamples;
    processor->setRateAndBufferSizeDetails (sampleRateHz, blockSamples);
    processor->prepareToPlay (sampleRateHz, blockSamples);
    amp->finishResponseWork();
    if (amp->getUserIrStatus() == halvorin::HalvorinBassAmpAudioProcessor::UserIrStatus::failed)
        std::fprintf (stderr, "halvorin-render: warning: impulse response '%s' not loaded (%s); rendering without it\n",
                      amp->getIrPath().toRawUTF8(), amp->getUserIrProblem().toRawUTF8());

    // The output lines up with the input (the reported latency is run through and
    // dropped) and goes on past its end for the tail the plug-in reports, so a note
    // sits where it was played and the cabinet's decay after the last one is kept.
    const int inputSamples = input.getNumSamples();
    const int latency = processor->getLatencySamples();
    // (the tail is a whole number of samples over the rate: rounding must not add one)
    const auto tailSamples = static_cast<juce::int64> (std::ceil (processor->getTailLengthSeconds() * sampleRateHz - 1.0e-6));
    if (inputSamples + tailSamples + latency > std::numeric_limits<int>::max())
        return fail ("cannot render '" + juce::String::fromUTF8 (options.inputPath.c_str()) + "': with its tail it would be longer than 2^31 frames");
    const int totalSamples = inputSamples + static_cast<int> (tailSamples);
    const int runSamples = totalSamples + latency;
    juce::AudioBuffer<float> rendered (2, totalSamples);
    juce::AudioBuffer<float> block (2, blockSamples);
    juce::MidiBuffer midi;

    const double timerPeriodSeconds = halvorin::HalvorinBassAmpAudioProcessor::timerPeriodMs / 1000.0;
    double secondsSinceTimer = 0.0;
    const bool showProgress = runSamples > static_cast<int> (30.0 * sampleRateHz);
    int lastPercent = -1;

    for (int start = 0; start < runSamples; start += blockSamples)
    {
        const int n = std::min (blockSamples, runSamples - start);
        block.setSize (2, n, false, false, true);
        block.clear();
        const int fromInput = std::clamp (inputSamples - start, 0, n);
        if (fromInput > 0)
        {
            block.copyFrom (0, 0, input, 0, start, fromInput);
            if (inputChannels > 1)
                block.copyFrom (1, 0, input, 1, start, fromInput);
        }

        processor->processBlock (block, midi);

        // the first `latency` samples come before the input's first one
        const int skip = std::clamp (latency - start, 0, n);
        if (skip < n)
        {
            rendered.copyFrom (0, start + skip - latency, block, 0, skip, n - skip);
            rendered.copyFrom (1, start + skip - latency, block, 1, skip, n - skip);
        }

        // the message thread's 50 ms tick, on the audio clock so renders are repeatable
        secondsSinceTimer += n / sampleRateHz;
        if (secondsSinceTimer >= timerPeriodSeconds)
        {
            secondsSinceTimer -= timerPeriodSeconds;
            amp->finishResponseWork();
        }

        const int percent = static_cast<int> (100.0 * (start + n) / runSamples);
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

    const std::vector<const float*> channels { rendered.getReadPointer (0), rendered.getReadPointer (1) };
    if (! render::writeFloatWav (output.getFile(), channels, static_cast<std::uint64_t> (totalSamples),
                                 static_cast<std::uint32_t> (std::lround (sampleRateHz))))
        return fail ("cannot write output '" + juce::String::fromUTF8 (options.outputPath.c_str()) + "': the disk is full or the file too large");
    if (auto failure = output.commit())
        return fail (*failure);

    std::printf ("%s: %d samples at %.0f Hz (the input's %d and a tail of %d), %s in, stereo out\n",
                 outputFile.getFullPathName().toRawUTF8(), totalSamples, sampleRateHz, inputSamples, static_cast<int> (tailSamples),
                 inputChannels == 1 ? "mono" : "stereo");
    printLevels (rendered);
    return render::exitSuccess;
}
