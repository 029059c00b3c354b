// halvorin-lv2-presets: writes the factory presets into the built LV2 bundle as LV2
// presets, so that LV2 hosts list them by name in their preset menus.
//
//     halvorin-lv2-presets BUNDLE.lv2 PRESET.zelp...
//
// Each preset is loaded into a fresh processor, as the window loads it, into both
// channels of the first slot; the processor's host state is then written as the
// preset's state, in the form the framework's LV2 wrapper stores and restores
// (its state string property, base 64), to BUNDLE/presets.ttl. The manifest the
// wrapper wrote lists the twelve program slots as presets, all named after the
// slot's preset, twelve times "Classic Jbass" in a fresh instance: those entries
// are replaced by the factory presets. Run after the wrapper's own manifest step,
// whenever the bundle is linked; running it again gives the same files.

#include "plugin/HalvorinBassAmpAudioProcessor.h"
#include "plugin/PresetLibrary.h"

#include <cstdio>
#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
int fail (const juce::String& message)
{
    std::fprintf (stderr, "halvorin-lv2-presets: %s\n", message.toRawUTF8());
    return 1;
}

juce::String turtleString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

/** A URI fragment from a preset's name: letters and digits in lower case, words joined by '-'. */
juce::String presetSlug (const juce::String& name)
{
    juce::String slug;
    for (const auto c : name.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            slug << juce::String::charToString (c);
        else if (slug.isNotEmpty() && ! slug.endsWithChar ('-'))
            slug << "-";
    }
    return slug.trimCharactersAtEnd ("-");
}

/** The processor's host state with the preset in both channels of the current slot,
    each naming the preset as its reference, as the framework's LV2 wrapper stores it. */
juce::String stateWithPreset (const juce::File& preset, juce::String& error)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    auto* amp = dynamic_cast<halvorin::HalvorinBassAmpAudioProcessor*> (processor.get());
    if (amp == nullptr)
    {
        error = "the plug-in factory returned an unexpected processor";
        return {};
    }
    const int code = halvorin::PresetLibrary::loadPreset (*amp, preset);
    if (code != halvorin::patchLoaded)
    {
        error = "cannot load preset '" + preset.getFullPathName() + "' (code " + juce::String (code) + ")";
        return {};
    }
    const auto reference = preset.getFileName();
    amp->setPresetPath (reference);
    amp->copyChannel (0, 1);
    amp->selectChannel (1);
    amp->setPresetPath (reference);
    amp->selectChannel (0);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return state.toBase64Encoding();
}

/** The manifest without its preset entries: blocks (separated by blank lines) that
    declare a pset:Preset are left out, the rest is kept as written. */
juce::String manifestWithoutPresets (const juce::String& manifest)
{
    juce::StringArray blocks;
    blocks.addTokens (manifest.replace ("\r\n", "\n"), "\n", {});
    juce::String kept, block;
    const auto flush = [&] {
        if (block.isNotEmpty() && ! block.contains ("a pset:Preset"))
            kept << block << "\n";
        block.clear();
    };
    for (const auto& line : blocks)
    {
        if (line.trim().isEmpty())
        {
            flush();
            continue;
        }
        block << line << "\n";
    }
    flush();
    return kept;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3)
        return fail ("usage: halvorin-lv2-presets BUNDLE.lv2 PRESET.zelp...");

    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto bundle = cwd.getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    const auto manifest = manifestFile.loadFileAsString();
    if (! manifest.contains ("a lv2:Plugin"))
        return fail ("no plug-in manifest in '" + bundle.getFullPathName() + "'");

    juce::Array<juce::File> presets;
    for (int i = 2; i < argc; ++i)
        presets.add (cwd.getChildFile (juce::String::fromUTF8 (argv[i])));
    presets.sort();

    const juce::String pluginUri = JucePlugin_LV2URI;
    juce::String declarations, states;
    states << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";
    for (const auto& preset : presets)
    {
        juce::String error;
        const auto state = stateWithPreset (preset, error);
        if (state.isEmpty())
            return fail (error);
        const auto name = preset.getFileNameWithoutExtension();
        const auto subject = "<" + pluginUri + ":factory-" + presetSlug (name) + ">";
        declarations << subject << "\n"
                     << "\ta pset:Preset ;\n"
                     << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                     << "\trdfs:label " << turtleString (name) << " ;\n"
                     << "\trdfs:seeAlso <presets.ttl> .\n\n";
        // the wrapper restores its state string property, typed as an atom string (a plain literal)
        states << subject << "\n"
               << "\ta pset:Preset ;\n"
               << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
               << "\trdfs:label " << turtleString (name) << " ;\n"
               << "\tstate:state [\n"
               << "\t\t<" << pluginUri << ":StateString> " << turtleString (state) << "\n"
               << "\t] .\n\n";
    }

    if (! bundle.getChildFile ("presets.ttl").replaceWithText (states, false, false, "\n"))
        return fail ("cannot write presets.ttl in '" + bundle.getFullPathName() + "'");
    if (! manifestFile.replaceWithText (manifestWithoutPresets (manifest) + "\n" + declarations, false, false, "\n"))
        return fail ("cannot write '" + manifestFile.getFullPathName() + "'");
    return 0;
}
