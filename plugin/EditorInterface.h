#pragma once

#include "RefreshFlags.h"

#include "dsp/PitchDetector.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace halvorin
{

/** What the user response is doing, as the window shows it. */
struct ResponseState
{
    enum class Status { none, loading, loaded, failed };

    Status status = Status::none;
    /** The path assigned to the active channel; empty for none. */
    juce::String path;
    /** Why the file does not play (missing, unreadable, refused), in words; empty otherwise. */
    juce::String problem;
    /** Whether the built-in cabinet plays too, in series before the user response. */
    bool cabinetAlsoPlays = false;
};

/** Everything the window may ask of the processor, and nothing more: the window and
    its menus reach the processor only through this, so a test can stand a small fake
    in its place. Message thread, unless a call says otherwise. */
class EditorInterface
{
public:
    virtual ~EditorInterface() = default;

    /** The host parameter of an index (0..58): value, text, default, and the gestures
        and notifications a host records. */
    virtual juce::AudioProcessorParameter& getParameterObject (int index) = 0;

    /** Requests to re-read parts of the window. */
    virtual RefreshFlags& getRefreshFlags() noexcept = 0;

    /** Meters, 0..1, any thread. */
    virtual float getInputLevel() const noexcept = 0;
    virtual float getClipIndicator() const noexcept = 0;

    /** The A/B channels of the current slot. */
    virtual int getActiveChannel() const noexcept = 0;
    virtual void selectChannel (int channel) = 0;
    virtual void copyChannel (int from, int to) = 0;

    /** The active channel's preset reference (relative to the preset library, or a full
        path); setting it tells the host that the program name changed. */
    virtual juce::String getPresetPath() const = 0;
    virtual void setPresetPath (const juce::String& reference) = 0;
    /** A preset document into the active channel, as one change; returns a PatchResult. */
    virtual int loadPreset (std::unique_ptr<juce::XmlElement> document) = 0;
    /** The active channel as a preset document. */
    virtual std::unique_ptr<juce::XmlElement> createPreset() const = 0;
    /** Whether loading the document would change the active channel. */
    virtual bool differsFromPreset (std::unique_ptr<juce::XmlElement> document) const = 0;

    /** The active channel's user response. */
    virtual juce::String getIrPath() const = 0;
    virtual void setIrPath (const juce::String& path) = 0;
    virtual ResponseState getResponseState() const = 0;

    /** The window's own state, kept in the host state. */
    virtual int getEditorScalePercent() const noexcept = 0;
    virtual void setEditorScalePercent (int percent) noexcept = 0;
    virtual bool isCabinetViewOpen() const noexcept = 0;
    virtual void setCabinetViewOpen (bool open) noexcept = 0;

    /** The tuner: the audio thread feeds it only while it is shown (its panel is open),
        and the output is silenced then when muting while tuning is on. The reading is
        the latest analysis (none while hidden); the reference pitch (415..466 Hz) and
        the mute switch are kept in the host state. Any thread. */
    virtual void setTunerShown (bool shown) noexcept = 0;
    virtual bool isTunerShown() const noexcept = 0;
    virtual PitchReading getTunerReading() const noexcept = 0;
    virtual double getTunerReferenceHz() const noexcept = 0;
    virtual void setTunerReferenceHz (double referenceHz) noexcept = 0;
    virtual bool isMutedWhileTuning() const noexcept = 0;
    virtual void setMutedWhileTuning (bool mute) noexcept = 0;
};

} // namespace halvorin
