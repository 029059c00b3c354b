// halvorin-snapshot: draws the plug-in's window offscreen into a PNG, with the
// processor set up as the renderer sets it up, so the window can be seen without
// a host or a display.

#include "SnapshotOptions.h"

#include "editor/HalvorinBassAmpAudioProcessorEditor.h"
#include "plugin/HalvorinBassAmpAudioProcessor.h"
#include "plugin/PresetLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
namespace snapshot = halvorin::snapshot;

int fail (const juce::String& message, int exitCode = snapshot::exitFailure)
{
    std::fprintf (stderr, "halvorin-snapshot: %s\n", message.toRawUTF8());
    return exitCode;
}

juce::File fileFromArgument (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
}

/** The preset the command line names, into the active channel; an empty text when it loaded. */
juce::String loadPreset (halvorin::HalvorinBassAmpAudioProcessor& amp, const std::string& path)
{
    const auto file = fileFromArgument (path);
    const auto name = "'" + juce::String::fromUTF8 (path.c_str()) + "'";
    switch (halvorin::PresetLibrary::loadPreset (amp, file))
    {
        case halvorin::patchLoaded: return {};
        case halvorin::patchFromNewerVersion:
            std::fprintf (stderr, "halvorin-snapshot: warning: preset %s was made by a newer version; settings it names "
                                  "that this version lacks are left out\n", name.toRawUTF8());
            return {};
        case halvorin::patchFromOtherProduct: return "preset " + name + " belongs to another product";
        default: return "cannot load preset " + name + (file.existsAsFile() ? ": not a preset document" : ": no such file");
    }
}

/** Opens the tuner panel and plays a second of a bass note into the processor, the
    tuner's analysis running on its timer's pace as in a host, so the panel shows a
    real reading. The note: a fundamental with the second and third partials a string
    adds, at a bass's level. */
void playIntoTuner (halvorin::HalvorinBassAmpAudioProcessor& amp, halvorin::HalvorinBassAmpAudioProcessorEditor& window,
                    double rateHz, int blockSamples, double noteHz)
{
    window.showTuner (true);
    juce::AudioBuffer<float> block (2, blockSamples);
    juce::MidiBuffer midi;
    constexpr double twoPi = 6.283185307179586;
    const int ticks = juce::roundToInt (rateHz * halvorin::HalvorinBassAmpAudioProcessor::timerPeriodMs / 1000.0 / blockSamples);
    for (int b = 0, t = 0; t < static_cast<int> (rateHz); ++b, t += blockSamples)
    {
        block.clear();
        for (int i = 0; i < blockSamples; ++i)
        {
            const double phase = twoPi * noteHz * (t + i) / rateHz;
            block.setSample (0, i, static_cast<float> (0.3 * std::sin (phase) + 0.15 * std::sin (2.0 * phase) + 0.06 * std::sin (3.0 * phase)));
        }
        amp.processBlock (block, midi);
        if (b % std::max (1, ticks) == 0)
            amp.timerCallback();
    }
    amp.timerCallback();
}

/** Writes under a temporary name and renames into place, so a failed run leaves an old picture as it was. */
juce::String writePng (const juce::Image& picture, const juce::File& target)
{
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (! stream.openedOk())
            return "cannot write '" + target.getFullPathName() + "': " + stream.getStatus().getErrorMessage();
        juce::PNGImageFormat png;
        if (! png.writeImageToStream (picture, stream))
            return "cannot encode the picture as PNG";
        stream.flush();
        if (stream.getStatus().failed())
            return "cannot write '" + target.getFullPathName() + "': " + stream.getStatus().getErrorMessage();
    }
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot move the picture into place at '" + target.getFullPathName() + "'";
    return {};
}
} // namespace

int main (int argc, char* argv[])
{
    std::vector<std::string> args (argv + 1, argv + argc);
    snapshot::SnapshotOptions options;
    if (auto error = snapshot::parseSnapshotOptions (args, options))
        return fail (juce::String (*error) + " (" + snapshot::snapshotUsage() + ")", snapshot::exitBadCommandLine);
    if (options.showHelp)
    {
        std::printf ("%s", snapshot::snapshotHelp().c_str());
        return snapshot::exitSuccess;
    }

    const auto outputFile = fileFromArgument (options.outputPath);
    if (outputFile.isDirectory())
        return fail ("the output '" + outputFile.getFullPathName() + "' is a folder", snapshot::exitBadCommandLine);
    if (! outputFile.getParentDirectory().isDirectory())
        return fail ("cannot write '" + outputFile.getFullPathName() + "': its folder does not exist");
    if (! options.presetPath.empty() && fileFromArgument (options.presetPath) == outputFile)
        return fail ("refusing to write the picture over the preset '" + outputFile.getFullPathName() + "'", snapshot::exitBadCommandLine);

    juce::ScopedJuceInitialiser_GUI juceRuntime;

    // the same factory a host uses, and the renderer's set-up: its built-in phrase is mono
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto* amp = dynamic_cast<halvorin::HalvorinBassAmpAudioProcessor*> (processor.get());
    if (amp == nullptr)
        return fail ("the plug-in factory returned an unexpected processor");
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    if (! processor->setBusesLayout (layout))
        return fail ("the processor refused the channel layout");

    if (! options.presetPath.empty())
        if (const auto problem = loadPreset (*amp, options.presetPath); problem.isNotEmpty())
            return fail (problem);
    for (const auto& setting : options.settings)
        if (const auto value = halvorin::render::settingValue (setting.index, setting.text, amp->getParameter (setting.index)))
            amp->setParameter (setting.index, *value);

    constexpr double rateHz = 48000.0;
    constexpr int blockSamples = 512;
    processor->setRateAndBufferSizeDetails (rateHz, blockSamples);
    processor->prepareToPlay (rateHz, blockSamples);
    amp->timerCallback();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());
    auto* window = dynamic_cast<halvorin::HalvorinBassAmpAudioProcessorEditor*> (editor.get());
    if (window == nullptr)
        return fail ("the processor made no editor");
    // the window's own scaling, as a user sets it: above 100 % it draws the double-size pictures
    window->setScale (options.scale);
    window->setVisible (true);
    if (options.tunerHz > 0.0)
        playIntoTuner (*amp, *window, rateHz, blockSamples, options.tunerHz);
    // the editor's 50 ms tick reads the processor's refresh requests into the controls,
    // and re-reads the preset name on three ticks after opening: let a few ticks pass
    juce::MessageManager::getInstance()->runDispatchLoopUntil (4 * halvorin::HalvorinBassAmpAudioProcessor::timerPeriodMs);

    // a window on screen has no transparency: RGB keeps the file a quarter smaller
    const auto picture = window->createComponentSnapshot (window->getLocalBounds()).convertedToFormat (juce::Image::RGB);
    processor->editorBeingDeleted (editor.get());
    editor.reset();
    processor->releaseResources();
    if (! picture.isValid())
        return fail ("the editor drew no picture");

    if (const auto problem = writePng (picture, outputFile); problem.isNotEmpty())
        return fail (problem);
    std::printf ("%s: %d x %d pixels\n", outputFile.getFullPathName().toRawUTF8(), picture.getWidth(), picture.getHeight());
    return snapshot::exitSuccess;
}
