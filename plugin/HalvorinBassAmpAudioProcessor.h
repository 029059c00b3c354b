#pragma once

#include "DetachableTimer.h"
#include "EditorInterface.h"
#include "GainRamp.h"
#include "Parameters.h"
#include "PatchDocument.h"
#include "PresetSlot.h"
#include "ResponseWorker.h"

#include "amp/HalvorinAmp1.h"
#include "amp/HalvorinAmp2.h"
#include "amp/HalvorinAmp3.h"
#include "amp/HalvorinNoiseGate2.h"
#include "cabinet/HalvorinCabinet.h"
#include "cabinet/IRLoader2.h"
#include "dsp/AlignmentDelay.h"
#include "dsp/DryDelay.h"
#include "dsp/HalvorinGeq7Band6.h"
#include "dsp/HalvorinLimiter3.h"
#include "dsp/MuteFade.h"
#include "dsp/OnOffCrossfade.h"
#include "dsp/OversamplingFilter.h"
#include "dsp/PowerCrossfade.h"
#include "dsp/Tuner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace halvorin
{

/** The object the host talks to: identity, the 59 parameters over the preset
    slots, the signal chain, the preset slots and the host state.

    Threads: the audio thread runs processBlock; prepareToPlay and
    releaseResources run on a host thread that never overlaps it; the timer,
    program changes and state run on the message thread; setParameter may come
    from any thread, and so may state and program changes (hosts do call them
    from others). Response files are read and the cabinet rebuilt on a worker
    thread of the processor's own (ResponseWorker): the timer only posts requests
    and reads results, so neither the message thread nor a preparation ever waits
    for a file. Values cross threads as atomics and are stored once, in the
    active channel of the current slot: what the host and the window show, what
    the state saves and what the chain plays are that one value. The audio
    thread applies every changed value at the start of its next block by
    comparing it with appliedValues, so writers racing each other leave the
    chain on the value stored last. The slots' texts (preset and response
    paths) are the one thing that is not atomic: they are read and written under
    a small lock that the audio thread never takes, since it never needs them.

    The block ends with a guard: input samples that are not finite numbers are
    read as 0, and a block whose output holds a sample that is not finite or lies
    far beyond any musical level is cleared and every module's state reset, so one
    bad sample never silences the rest of the session. Such events are counted. */
class HalvorinBassAmpAudioProcessor final : public juce::AudioProcessor,
                                            public EditorInterface
{
public:
    /** Amp models as the selection state stores them. */
    enum AmpModel : std::int16_t { amp1 = 0, amp2 = 1, amp3 = 2, noAmp = 3 };

    static constexpr int timerPeriodMs = 50;
    static constexpr int minimumWorkBufferSamples = 16384;
    static constexpr float ampFadeSeconds = 0.025f;

    HalvorinBassAmpAudioProcessor();
    ~HalvorinBassAmpAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    /** The host's bypass: as the power switch off, the input comes out as late as
        the rig's output would, and the rig fades out and in. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    bool silenceInProducesSilenceOut() const override { return false; }
    /** The longest ringing of the active responses (cabinet, then the user's
        response in series) plus the latency. Any thread. */
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // The parameter set, by index. Out-of-range indices and values that are not
    // finite numbers are ignored; every other value is stored limited to 0..1, a
    // switch's or a choice's as the step it plays (see parameterStepValue).
    int getNumParameters() override { return numParameters; }
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    // the framework's length-limited name and text stay visible beside these
    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;
    float getParameterDefaultValue (int index) override;
    void setParameter (int index, float value) override;
    /** setParameter through the parameter object, so the host is told. */
    void setParameterNotifyingHost (int index, float value);

    //==============================================================================
    int getNumPrograms() override { return programCount; }
    int getCurrentProgram() override { return activePreset.load (std::memory_order_relaxed); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    const juce::String getInputChannelName (int channelIndex) const override { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override { return juce::String (channelIndex + 1); }
    bool isInputChannelStereoPair (int) const override { return true; }
    bool isOutputChannelStereoPair (int) const override { return true; }

    //==============================================================================
    // The window's side (see EditorInterface).
    juce::AudioProcessorParameter& getParameterObject (int index) override;
    RefreshFlags& getRefreshFlags() noexcept override { return refresh; }
    int loadPreset (std::unique_ptr<juce::XmlElement> document) override;
    std::unique_ptr<juce::XmlElement> createPreset() const override;
    bool differsFromPreset (std::unique_ptr<juce::XmlElement> document) const override;
    ResponseState getResponseState() const override;

    // Meters read by the editor.
    float getInputLevel() const noexcept override { return inputLevel.load (std::memory_order_relaxed); }
    float getClipIndicator() const noexcept override { return clipIndicator.load (std::memory_order_relaxed); }

    /** Output samples above this magnitude (+60 dBFS) are taken for a fault, not music. */
    static constexpr float guardCeiling = 1000.0f;
    /** Blocks the guard cleared since construction (any thread). */
    int getGuardEventCount() const noexcept { return guardEvents.load (std::memory_order_relaxed); }

    /** The user response: none assigned, loaded and sounding, or assigned but not
        loaded (the path is kept and the chain plays as without a response). */
    enum class UserIrStatus { none, loaded, failed };
    UserIrStatus getUserIrStatus() const noexcept;
    /** Why the last load failed, in words; empty otherwise. Any thread but the audio thread. */
    juce::String getUserIrProblem() const;

    /** The latency reported to the host at a rate: the limiter's look-ahead plus
        the oversampling filters' delay. It holds in every state (power, host bypass,
        limiter, oversampling), so a host's delay compensation never has to follow it. */
    static int latencySamplesForRate (double sampleRateHz) noexcept;
    /** Whether the rig runs: off once the power switch or the host's bypass has
        faded it out. Audio thread. */
    bool isRigRunning() const noexcept { return power.isRunning(); }

    //==============================================================================
    // Preset slots and channels; all act on the current slot.
    juce::String getPresetPath() const override;
    juce::String getPresetPath (int channel) const;
    void setPresetPath (const juce::String& reference) override;
    juce::String getIrPath() const override;
    juce::String getIrPath (int channel) const;
    void setIrPath (const juce::String& path) override;
    int getActiveChannel() const noexcept override;

    /** The A/B switch: applies every value of the channel and tells the host. */
    void selectChannel (int channel) override;
    /** Copies the values and the impulse-response path; nothing is applied. */
    void copyChannel (int from, int to) override;

    //==============================================================================
    // The patch document: the host state (every slot) or a preset (the active channel).
    // loadPatch and differsFromPatch take the document over; loadPatch returns a PatchResult.
    std::unique_ptr<juce::XmlElement> createPatch (PatchKind kind) const;
    int loadPatch (std::unique_ptr<juce::XmlElement> document, PatchKind kind);
    bool differsFromPatch (std::unique_ptr<juce::XmlElement> document) const;

    bool isCabinetViewOpen() const noexcept override { return cabinetViewOpen.load (std::memory_order_relaxed); }
    void setCabinetViewOpen (bool open) noexcept override { cabinetViewOpen.store (open, std::memory_order_relaxed); }

    /** The editor's size in percent of its 800 x 600 design (75..200), kept in the host
        state as an optional attribute of the document's root; a state without it means 100. */
    int getEditorScalePercent() const noexcept override { return editorScalePercent.load (std::memory_order_relaxed); }
    void setEditorScalePercent (int percent) noexcept override;

    /** The tuner (ProcessorTuner.cpp): the processor's timer runs its analysis. */
    void setTunerShown (bool shown) noexcept override { tuner.setShown (shown); }
    bool isTunerShown() const noexcept override { return tuner.isShown(); }
    PitchReading getTunerReading() const noexcept override { return tuner.getReading(); }
    double getTunerReferenceHz() const noexcept override { return tuner.getReferenceHz(); }
    void setTunerReferenceHz (double referenceHz) noexcept override { tuner.setReferenceHz (referenceHz); }
    bool isMutedWhileTuning() const noexcept override { return muteWhileTuning.load (std::memory_order_relaxed); }
    void setMutedWhileTuning (bool mute) noexcept override { muteWhileTuning.store (mute, std::memory_order_relaxed); }
    /** Input samples the tuner lost because its analysis fell behind. */
    std::uint64_t getTunerDroppedSamples() const noexcept { return tuner.getDroppedSamples(); }

    //==============================================================================
    // Inspection for tests and tools.
    float getCurrentValue (int index) const noexcept { return current (index); }
    float getAppliedValue (int index) const noexcept { return appliedValues[static_cast<size_t> (index)].load (std::memory_order_relaxed); }
    AmpModel getRunningAmp() const noexcept { return runningAmp; }
    bool isAmpFading() const noexcept { return ampFading; }
    float getAmpFadeLength() const noexcept { return ampFadeLength; }
    int getDryDelaySamples() const noexcept { return dryDelay.getActiveDelaySamples(); }
    int getWorkBufferSamples() const noexcept { return workBufferSamples; }
    bool isUserIrActive() const noexcept { return responseWorker.isResponseActive(); }
    /** Where the input gain, dry/wet or output-gain ramp ends, and whether a
        restart waits for the next block. Audio thread only. */
    float getRampTarget (int index) const noexcept;
    bool isRampRestartRequested (int index) const noexcept;

    /** Runs the three amp models on the C library's exp, tanh and cbrt instead of
        their inline forms: the reference those are tested against. Not while processing. */
    void setAmpLibraryMath (bool useLibrary) noexcept
    {
        valveAmp.setLibraryMath (useLibrary);
        fetAmp.setLibraryMath (useLibrary);
        driveAmp.setLibraryMath (useLibrary);
    }

    /** The model the parameters ask for: none when ampOn is off, else floor(2 ampType). */
    static AmpModel ampModelFor (float ampOnValue, float ampTypeValue) noexcept;

    /** The 50 ms tick of the message thread: posts the cabinet's and the response
        file's requests to the worker and takes its results; reads no file and waits
        for nothing. Public so that tests and tools can run it. */
    void timerCallback();
    /** A tick, then waits until the worker has done everything asked of it, so an
        offline render or a test hears every change at a known block. Never on a
        host's thread. */
    void finishResponseWork();
    /** Reads and status calls the worker made for response files (any thread). */
    int getResponseFileAccessCount() const noexcept { return responseWorker.getFileAccessCount(); }

private:
    class Parameter;

    //==============================================================================
    float current (int index) const noexcept { return currentSlot().active().get (index); }
    float applied (int index) const noexcept { return appliedValues[static_cast<size_t> (index)].load (std::memory_order_relaxed); }
    void apply (int index) noexcept { appliedValues[static_cast<size_t> (index)].store (current (index), std::memory_order_relaxed); }
    bool isPending (int index) const noexcept { return current (index) != applied (index); }

    PresetSlot& currentSlot() noexcept { return slots[static_cast<size_t> (getCurrentProgram())]; }
    const PresetSlot& currentSlot() const noexcept { return slots[static_cast<size_t> (activePreset.load (std::memory_order_relaxed))]; }

    void applyImmediateEffects (int index, float value);
    void applyAllSettings();
    void writeCabinetParameter (int index);
    float cabinetValueFor (int index) const noexcept;
    void applyValuesSetMeanwhile() noexcept;
    void pushAmpSettings (AmpModel model);
    AmpAssembly* assemblyFor (AmpModel model) noexcept;
    void applyPendingAmpValues();
    void setAmpRate (bool oversampled);

    void processPowered (juce::AudioBuffer<float>& buffer, bool powerOn);
    void processPoweredSlice (float* left, float* right, int numSamples, int numInputChannels, int numOutputChannels);
    void processSlice (float* left, float* right, int numSamples, int numInputChannels, int numOutputChannels);

    // One function per step of the chain, in chain order.
    bool selectInput (float* left, float* right, int numSamples, bool stereoIn);
    void applyInputGainAndWriteDry (float* left, float* right, int numSamples, bool stereo, bool stereoOut);
    void processNoiseGate (float* left, float* right, int numSamples, bool stereo);
    void processAmpSection (float* left, float* right, int numSamples, bool stereo, bool stereoOut);
    void processEqualiser (float* left, float* right, int numSamples, bool stereo);
    void processCabinet (float* left, float* right, int numSamples, bool& wide, bool stereoOut);
    void processUserImpulseResponse (float* left, float* right, int numSamples, bool& wide, bool stereoOut);
    void applyDryWetAndOutputGain (float* left, float* right, int numSamples, bool wide);
    void updateClipIndicator();
    void applyPendingLimiterSwitch();
    void processLimiter (float* left, float* right, int numSamples, bool wide, bool stereoOut);

    static void sanitiseInput (float* samples, int numSamples) noexcept;
    static bool isOutputSane (const float* samples, int numSamples) noexcept;
    void resetSignalState() noexcept;
    void setAmpValues (AmpAssembly& amp) noexcept;
    const GainRamp* rampOf (int index) const noexcept;

    void runAmp (AmpModel model, float* left, float* right, int numSamples, bool stereo,
                 OversamplingFilter& upSampler, OversamplingFilter& downSampler);
    void decayInputLevel (int numSamples) noexcept;

    // The tuner's part of the block (ProcessorTuner.cpp): a copy of the selected input
    // while the tuner is shown, and the output's fade to silence while tuning muted.
    void feedTuner (const float* left, const float* right, int numSamples, bool stereo) noexcept;
    void feedTunerBypassed (const float* left, const float* right, int numSamples, bool stereoIn) noexcept;
    void applyTuningMute (float* left, float* right, int numSamples) noexcept;
    void writeTunerState (juce::XmlElement& document) const;
    void readTunerState (const juce::XmlElement& document) noexcept;

    //==============================================================================
    std::atomic<bool> cabinetViewOpen { true };
    std::atomic<int> editorScalePercent { 100 };
    std::atomic<int> activePreset { 0 };
    std::array<PresetSlot, programCount> slots;

    std::array<std::atomic<float>, numParameters> appliedValues {};

    GainRamp inputGainRamp;
    std::atomic<float> inputLevel { 0.0f };
    float inputLevelDecay = 0.0f;

    HalvorinNoiseGate2 gate;

    std::array<OversamplingFilter, 4> oversamplingFilters; // running up, running down, incoming up, incoming down
    // the oversampling filters' delay for every path that does not run through them
    AlignmentDelay ampSectionPad;

    std::unique_ptr<float[]> ampInputLeft, ampInputRight, oversampledLeft, oversampledRight;
    std::unique_ptr<float[]> paddedLeft, paddedRight, delayedInputLeft, delayedInputRight;
    int workBufferSamples = 0;

    HalvorinAmp1 valveAmp;
    HalvorinAmp2 fetAmp;
    HalvorinAmp3 driveAmp;

    AmpModel runningAmp = noAmp;
    AmpModel incomingAmp = noAmp;
    AmpModel requestedAmp = noAmp;
    bool ampFading = false;
    float ampFade = 0.0f;
    float ampFadeStep = 0.0f;
    float ampFadeLength = 1102.0f;

    HalvorinGeq7Band6 equaliser;

    HalvorinCabinet cabinet;
    std::atomic<bool> cabinetUpdatePending { false };
    std::atomic<int> cabinetResponseSamples { 4096 }; // at the prepared rate, for the tail

    IRLoader2 irLoader;

    DryDelay dryDelay;

    GainRamp dryWetRamp, outputGainRamp;
    std::atomic<float> clipIndicator { 0.0f };
    float clipHoldTime = 1.0f;
    float clipHoldStep = 0.0f;

    HalvorinLimiter3 limiter;
    // The limiter itself always runs switched on; its on/off blend is made here
    // against a copy delayed by the same look-ahead, so the latency never changes.
    OnOffCrossfade limiterSwitch { 220 };
    AlignmentDelay alignmentDelay;

    // The input, fed every block and delayed by the latency: what the power switch
    // and the host's bypass play, and the other side of their crossfade.
    AlignmentDelay inputDelay;
    PowerCrossfade power;
    bool powerJumpPending = true; // the first block after a preparation takes its state at once

    std::atomic<int> guardEvents { 0 };

    Tuner tuner;
    MuteFade tuningMute;
    std::atomic<bool> muteWhileTuning { false };

    // guards the slots' presetPath and irPath strings
    mutable std::mutex slotTextLock;

    RefreshFlags refresh;

    // reads and shapes the responses; started last, stopped first
    ResponseWorker responseWorker { cabinet, irLoader };
    std::unique_ptr<DetachableTimer> timer;

    double sampleRateHz = 44100.0;
    std::array<Parameter*, numParameters> parameterObjects {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvorinBassAmpAudioProcessor)
};

} // namespace halvorin
