#include "HalvorinBassAmpAudioProcessor.h"
#include "PresetLibrary.h"

#include "amp/Random15.h"
#include "dsp/RateBand.h"
#include "editor/HalvorinBassAmpAudioProcessorEditor.h"
#include "editor/EditorPictures.h"
#include "editor/EditorScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvorin
{

//==============================================================================
/** The host's view of one parameter: a thin object over the processor's value
    store (the active channel of the current slot), so the host, the editor and
    the patch reader all go through the processor's own operations. */
class HalvorinBassAmpAudioProcessor::Parameter final : public juce::AudioProcessorParameterWithID
{
public:
    Parameter (HalvorinBassAmpAudioProcessor& owner, int indexInTable)
        : AudioProcessorParameterWithID (juce::ParameterID { parameterTable()[static_cast<size_t> (indexInTable)].id, 1 },
                                         parameterTable()[static_cast<size_t> (indexInTable)].id),
          processor (owner),
          index (indexInTable)
    {
    }

    float getValue() const override { return processor.getParameter (index); }
    void setValue (float newValue) override { processor.setParameter (index, parameterHostValue (index, newValue)); }
    float getDefaultValue() const override { return parameterTable()[static_cast<size_t> (index)].defaultValue; }
    juce::String getText (float value, int maximumLength) const override
    {
        return juce::String (parameterValueText (index, value)).substring (0, maximumLength);
    }

    float getValueForText (const juce::String& text) const override
    {
        // a text the parameter cannot read leaves the value as it is
        return parameterValueForText (index, text.toStdString(), getValue()).value_or (getValue());
    }

    // switches and choices show as toggles and menus; continuous values keep the framework's default
    int getNumSteps() const override
    {
        const int steps = parameterStepCount (index);
        return steps > 0 ? steps : AudioProcessorParameterWithID::getNumSteps();
    }
    bool isDiscrete() const override { return parameterStepCount (index) > 0; }
    bool isBoolean() const override { return parameterTable()[static_cast<size_t> (index)].kind == ParameterKind::switchOnOff; }

private:
    HalvorinBassAmpAudioProcessor& processor;
    const int index;
};

//==============================================================================
HalvorinBassAmpAudioProcessor::HalvorinBassAmpAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    dryDelay.setSampleRate (44100.0f);
    dryDelay.clear();
    dryDelay.setEnabled (false);
    setLatencySamples (latencySamplesForRate (44100.0));

    for (int i = 0; i < numParameters; ++i)
    {
        const float value = parameterTable()[static_cast<size_t> (i)].defaultValue;
        appliedValues[static_cast<size_t> (i)].store (value, std::memory_order_relaxed);
        auto parameter = std::make_unique<Parameter> (*this, i);
        parameterObjects[static_cast<size_t> (i)] = parameter.get();
        addParameter (parameter.release());
    }

    // the preamps' dither draws from one process-wide generator
    Random15::seedSharedFromClock();
    // construction (as in every host's scan) touches no file: the factory presets
    // reach the user's library when the window or a tool first opens it
    timer = std::make_unique<DetachableTimer> ([this] { timerCallback(); }, timerPeriodMs);
}

HalvorinBassAmpAudioProcessor::~HalvorinBassAmpAudioProcessor()
{
    // A host may free the plug-in from any thread: the timer waits out a tick under
    // way and is never called again, and the worker finishes its step and ends.
    timer.reset();
    responseWorker.stop();
    releaseResources();
}

const juce::String HalvorinBassAmpAudioProcessor::getName() const { return JucePlugin_Name; }

bool HalvorinBassAmpAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    return (in == stereo && out == stereo) || (in == mono && out == stereo) || (in == mono && out == mono);
}

juce::AudioProcessorEditor* HalvorinBassAmpAudioProcessor::createEditor()
{
    return new HalvorinBassAmpAudioProcessorEditor (*this, *this);
}

//==============================================================================
const juce::String HalvorinBassAmpAudioProcessor::getParameterName (int index)
{
    return isValidParameterIndex (index) ? juce::String (parameterTable()[static_cast<size_t> (index)].id) : juce::String();
}

float HalvorinBassAmpAudioProcessor::getParameter (int index)
{
    return isValidParameterIndex (index) ? currentSlot().active().get (index) : 0.0f;
}

const juce::String HalvorinBassAmpAudioProcessor::getParameterText (int index)
{
    return isValidParameterIndex (index) ? juce::String (parameterValueText (index, current (index))) : juce::String();
}

float HalvorinBassAmpAudioProcessor::getParameterDefaultValue (int index)
{
    return isValidParameterIndex (index) ? parameterTable()[static_cast<size_t> (index)].defaultValue : 0.0f;
}

namespace
{
/** Values from hosts, documents and the command line: a value that is no finite
    number is not stored at all, any other is limited to the 0..1 every module was
    designed for (beyond it tone stacks and equaliser bands turn unstable), and a
    switch or a choice keeps the step it plays, so that what the host reads back,
    what is saved and what a restore gives are the same value. */
bool limitToRange (int index, float& value) noexcept
{
    if (! std::isfinite (value))
        return false;
    value = parameterStepValue (index, std::clamp (value, 0.0f, 1.0f));
    return true;
}
} // namespace

void HalvorinBassAmpAudioProcessor::setParameter (int index, float value)
{
    if (! isValidParameterIndex (index) || ! limitToRange (index, value))
        return;

    // the one store: played, shown and saved alike
    currentSlot().active().set (index, value);
    refresh.parametersChanged.store (true, std::memory_order_relaxed);
    applyImmediateEffects (index, value);
}

void HalvorinBassAmpAudioProcessor::setParameterNotifyingHost (int index, float value)
{
    if (isValidParameterIndex (index) && limitToRange (index, value))
        parameterObjects[static_cast<size_t> (index)]->setValueNotifyingHost (value);
}

void HalvorinBassAmpAudioProcessor::applyImmediateEffects (int index, float value)
{
    switch (index)
    {
        case inputVol:
            if (value != applied (index))
            {
                apply (index);
                inputGainRamp.restartRequested.store (true, std::memory_order_release);
            }
            break;

        case dryWet:
        case outputVol:
            if (value != applied (index))
            {
                apply (index);
                (index == dryWet ? dryWetRamp : outputGainRamp).restartRequested.store (true, std::memory_order_release);
            }
            break;

        default:
            break;
    }

    if (index >= cabIrType && index <= micRatio)
    {
        // the editor re-reads these views even when the value did not change
        if (index == cabIrType) refresh.cabinetModeChanged.store (true, std::memory_order_relaxed);
        if (index == cabOnA || index == cabTypeA) refresh.cabinetAChanged.store (true, std::memory_order_relaxed);
        if (index == micTypeA || index == micAngleA) refresh.micAChanged.store (true, std::memory_order_relaxed);
        if (index == cabOnB || index == cabTypeB) refresh.cabinetBChanged.store (true, std::memory_order_relaxed);
        if (index == micTypeB || index == micAngleB) refresh.micBChanged.store (true, std::memory_order_relaxed);

        if (value != applied (index))
        {
            writeCabinetParameter (index);
            apply (index);
            responseWorker.noteCabinetChange();
            cabinetUpdatePending.store (true, std::memory_order_release);
        }
    }
}

//==============================================================================
void HalvorinBassAmpAudioProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= programCount)
        return;

    activePreset.store (index, std::memory_order_relaxed);
    for (int i = 0; i < numParameters; ++i)
        setParameterNotifyingHost (i, currentSlot().active().get (i));

    refresh.irPathChanged.store (true, std::memory_order_relaxed);
    refresh.parametersChanged.store (true, std::memory_order_relaxed);
    refresh.channelChanged.store (true, std::memory_order_relaxed);
    refresh.presetNameChanged.store (true, std::memory_order_relaxed);
}

const juce::String HalvorinBassAmpAudioProcessor::getProgramName (int index)
{
    if (index < 0 || index >= programCount)
        return {};

    const auto& slot = slots[static_cast<size_t> (index)];
    juce::String reference;
    {
        const std::lock_guard<std::mutex> lock (slotTextLock);
        reference = slot.presetPath[static_cast<size_t> (slot.activeChannel.load (std::memory_order_relaxed) == PresetSlot::channelB ? 1 : 0)];
    }
    // Joined as text onto a stand-in for the preset folder, not resolved: the name is
    // the reference's own last part, a full path as reference yields its own name,
    // and nothing is read from the disk (hosts ask for names at any time).
    static const auto folder = PresetLibrary (juce::File ("/Documents")).getPresetFolder().getFullPathName();
    return juce::File (folder + juce::File::getSeparatorString() + reference).getFileNameWithoutExtension();
}

namespace
{
    // readers that do not know it ignore an attribute they do not look for
    const juce::Identifier editorScaleAttribute { "editorScale" };
}

void HalvorinBassAmpAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto document = createPatch (PatchKind::hostState);
    document->setAttribute (editorScaleAttribute, getEditorScalePercent());
    writeTunerState (*document);
    copyXmlToBinary (*document, destData);
}

void HalvorinBassAmpAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // hardened counterpart of getXmlFromBinary (see readHostStateBytes); the result is not the host's business
    auto document = readHostStateBytes (data, sizeInBytes > 0 ? static_cast<size_t> (sizeInBytes) : 0);
    if (document == nullptr)
        return;
    const int scalePercent = document->getIntAttribute (editorScaleAttribute, editorscale::defaultPercent);
    readTunerState (*document);
    loadPatch (std::move (document), PatchKind::hostState);
    setEditorScalePercent (scalePercent);
}

void HalvorinBassAmpAudioProcessor::setEditorScalePercent (int percent) noexcept
{
    editorScalePercent.store (editorscale::limitPercent (percent), std::memory_order_relaxed);
}

std::unique_ptr<juce::XmlElement> HalvorinBassAmpAudioProcessor::createPatch (PatchKind kind) const
{
    const std::lock_guard<std::mutex> lock (slotTextLock);
    if (kind == PatchKind::hostState)
        return createHostStatePatch (captureHostState (slots, activePreset.load (std::memory_order_relaxed)));
    return createPresetPatch (captureChannel (currentSlot().active()));
}

int HalvorinBassAmpAudioProcessor::loadPatch (std::unique_ptr<juce::XmlElement> document, PatchKind kind)
{
    if (kind == PatchKind::hostState)
    {
        if (document == nullptr)
            return patchNotLoaded;
        // read into a copy, so a document is taken whole; the program change then applies it
        HostState state;
        {
            const std::lock_guard<std::mutex> lock (slotTextLock);
            state = captureHostState (slots, getCurrentProgram());
        }
        if (readHostStatePatch (*document, state))
        {
            {
                const std::lock_guard<std::mutex> lock (slotTextLock);
                restoreSlots (state, slots);
            }
            setCurrentProgram (state.activePreset);
        }
        return patchHostStateRead;
    }

    const auto changes = readPresetPatch (document.get());
    if (changes.result == patchNotLoaded || changes.result == patchFromOtherProduct)
        return changes.result;

    for (const auto& [index, value] : changes.values)
        setParameterNotifyingHost (index, value);
    if (changes.irPath.has_value())
    {
        setIrPath (*changes.irPath);
        refresh.parametersChanged.store (true, std::memory_order_relaxed);
        refresh.irPathChanged.store (true, std::memory_order_relaxed);
    }
    if (changes.turnsResampleOff)
        setParameterNotifyingHost (autoResample, 0.0f);
    return changes.result;
}

bool HalvorinBassAmpAudioProcessor::differsFromPatch (std::unique_ptr<juce::XmlElement> document) const
{
    if (document == nullptr)
        return false;
    ChannelSettings channel;
    {
        const std::lock_guard<std::mutex> lock (slotTextLock);
        channel = captureChannel (currentSlot().active());
    }
    return presetPatchDiffers (*document, channel);
}

//==============================================================================
int HalvorinBassAmpAudioProcessor::getActiveChannel() const noexcept
{
    return currentSlot().activeChannel.load (std::memory_order_relaxed);
}

juce::String HalvorinBassAmpAudioProcessor::getPresetPath() const { return getPresetPath (getActiveChannel()); }

juce::String HalvorinBassAmpAudioProcessor::getPresetPath (int channel) const
{
    const std::lock_guard<std::mutex> lock (slotTextLock);
    return currentSlot().presetPath[static_cast<size_t> (channel == PresetSlot::channelB ? 1 : 0)];
}

void HalvorinBassAmpAudioProcessor::setPresetPath (const juce::String& reference)
{
    {
        const std::lock_guard<std::mutex> lock (slotTextLock);
        currentSlot().presetPath[static_cast<size_t> (getActiveChannel() == PresetSlot::channelB ? 1 : 0)] = reference;
    }
    // the program name follows the reference
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

juce::String HalvorinBassAmpAudioProcessor::getIrPath() const
{
    const std::lock_guard<std::mutex> lock (slotTextLock);
    return currentSlot().active().irPath;
}

juce::String HalvorinBassAmpAudioProcessor::getIrPath (int channel) const
{
    const std::lock_guard<std::mutex> lock (slotTextLock);
    return currentSlot().channels[static_cast<size_t> (channel == PresetSlot::channelB ? 1 : 0)].irPath;
}

void HalvorinBassAmpAudioProcessor::setIrPath (const juce::String& path)
{
    const std::lock_guard<std::mutex> lock (slotTextLock);
    currentSlot().active().irPath = path;
}

void HalvorinBassAmpAudioProcessor::selectChannel (int channel)
{
    if (channel != PresetSlot::channelA && channel != PresetSlot::channelB)
        return;

    currentSlot().activeChannel.store (channel, std::memory_order_relaxed);
    // getParameter now reads the newly active channel
    for (int i = 0; i < numParameters; ++i)
        setParameterNotifyingHost (i, getParameter (i));

    refresh.presetNameChanged.store (true, std::memory_order_relaxed);
    refresh.parametersChanged.store (true, std::memory_order_relaxed);
    updateHostDisplay();
}

void HalvorinBassAmpAudioProcessor::copyChannel (int from, int to)
{
    const auto isChannel = [] (int c) { return c == PresetSlot::channelA || c == PresetSlot::channelB; };
    if (! isChannel (from) || ! isChannel (to) || from == to)
        return;
    auto& slot = currentSlot();
    const std::lock_guard<std::mutex> lock (slotTextLock);
    slot.channels[static_cast<size_t> (to)].copyFrom (slot.channels[static_cast<size_t> (from)]);
}

//==============================================================================
HalvorinBassAmpAudioProcessor::AmpModel HalvorinBassAmpAudioProcessor::ampModelFor (float ampOnValue, float ampTypeValue) noexcept
{
    if (ampOnValue <= 0.0f)
        return noAmp;
    const int position = choicePositionFloor2 (ampTypeValue);
    return position <= 0 ? amp1 : position == 1 ? amp2 : amp3;
}

float HalvorinBassAmpAudioProcessor::cabinetValueFor (int index) const noexcept
{
    const auto& info = parameterTable()[static_cast<size_t> (index)];
    const float value = current (index);
    return info.kind == ParameterKind::switchOnOff ? switchValue (value) : value;
}

void HalvorinBassAmpAudioProcessor::writeCabinetParameter (int index)
{
    // the cabinet's record is atomic: the worker's rebuild may read it at the same time
    cabinet.setParameter (index - cabIrType + 1, cabinetValueFor (index));
}

void HalvorinBassAmpAudioProcessor::applyValuesSetMeanwhile() noexcept
{
    // The writers apply these at once themselves; two of them racing may leave a
    // stale value applied (or in the cabinet's record), which is mended here, so
    // the block plays the value stored last.
    const std::pair<int, GainRamp*> ramps[] = { { inputVol, &inputGainRamp }, { dryWet, &dryWetRamp }, { outputVol, &outputGainRamp } };
    for (auto [index, ramp] : ramps)
    {
        if (isPending (index))
        {
            apply (index);
            ramp->restartRequested.store (true, std::memory_order_release);
        }
    }
    for (int index = cabIrType; index <= micRatio; ++index)
    {
        if (isPending (index) || cabinet.getParameter (index - cabIrType + 1) != cabinetValueFor (index))
        {
            writeCabinetParameter (index);
            apply (index);
            responseWorker.noteCabinetChange();
            cabinetUpdatePending.store (true, std::memory_order_release);
        }
    }
}

void HalvorinBassAmpAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // the worker's cabinet build or hand-over in hand is waited out (no file work is)
    const auto modules = responseWorker.holdModules();
    sampleRateHz = sampleRate;
    const auto rateHz = static_cast<float> (sampleRate);
    const int rampSamples = coefficientRampSamples (rateHz);
    for (auto* ramp : { &inputGainRamp, &dryWetRamp, &outputGainRamp })
        ramp->setLength (rampSamples);

    workBufferSamples = std::max (maximumExpectedSamplesPerBlock, minimumWorkBufferSamples);
    const auto n = static_cast<size_t> (workBufferSamples);
    ampInputLeft = std::make_unique<float[]> (n);
    ampInputRight = std::make_unique<float[]> (n);
    oversampledLeft = std::make_unique<float[]> (2 * n);
    oversampledRight = std::make_unique<float[]> (2 * n);
    paddedLeft = std::make_unique<float[]> (n);
    paddedRight = std::make_unique<float[]> (n);
    delayedInputLeft = std::make_unique<float[]> (n);
    delayedInputRight = std::make_unique<float[]> (n);

    // the input meter halves in half a second
    inputLevelDecay = std::pow (0.5f, 1.0f / (0.5f * rateHz));
    inputLevel.store (0.0f, std::memory_order_relaxed);

    gate.setSampleRate (rateHz);
    setAmpRate (false);
    ampFadeLength = std::floor (ampFadeSeconds * rateHz);

    equaliser.setSampleRate (rateHz);
    cabinet.setSampleRate (rateHz);
    cabinetResponseSamples.store (cabinet.getResponseLength(), std::memory_order_relaxed);
    irLoader.setSampleRate (rateHz);
    limiter.setSampleRate (rateHz);
    limiterSwitch.setSampleRate (rateHz);
    alignmentDelay.setDelay (HalvorinLimiter3::windowSamplesForRate (rateHz) - 1);
    ampSectionPad.setDelay (OversamplingFilter::roundTripDelaySamples());
    inputDelay.setDelay (latencySamplesForRate (sampleRate));
    setLatencySamples (latencySamplesForRate (sampleRate));
    power.setSampleRate (sampleRate);
    dryDelay.setSampleRate (rateHz);
    dryDelay.setBaseDelay (ampSectionPad.getDelay());
    clipHoldStep = static_cast<float> (maximumExpectedSamplesPerBlock) / rateHz;
    tuner.prepare (sampleRate);
    tuningMute.prepare (sampleRate);

    applyAllSettings();
}

void HalvorinBassAmpAudioProcessor::releaseResources()
{
    ampInputLeft.reset();
    ampInputRight.reset();
    oversampledLeft.reset();
    oversampledRight.reset();
    paddedLeft.reset();
    paddedRight.reset();
    delayedInputLeft.reset();
    delayedInputRight.reset();
    workBufferSamples = 0;
}

void HalvorinBassAmpAudioProcessor::setAmpRate (bool oversampled)
{
    const auto ampRateHz = static_cast<float> (oversampled ? 2.0 * sampleRateHz : sampleRateHz);
    valveAmp.setSampleRate (ampRateHz);
    fetAmp.setSampleRate (ampRateHz);
    driveAmp.setSampleRate (ampRateHz);
}

AmpAssembly* HalvorinBassAmpAudioProcessor::assemblyFor (AmpModel model) noexcept
{
    switch (model)
    {
        case amp1: return &valveAmp;
        case amp2: return &fetAmp;
        case amp3: return &driveAmp;
        default: return nullptr;
    }
}

namespace
{
/** The value an amp assembly receives for a plug-in parameter: switches as 0 or 1. */
float ampValueFor (int index, float value) noexcept
{
    return parameterTable()[static_cast<size_t> (index)].kind == ParameterKind::switchOnOff ? switchValue (value) : value;
}
} // namespace

void HalvorinBassAmpAudioProcessor::pushAmpSettings (AmpModel model)
{
    // a model is reset and given every value before it is heard again
    if (auto* amp = assemblyFor (model))
    {
        amp->reset();
        for (int i = ampGain; i <= ampVol; ++i)
            amp->setParameter (i - ampGain, ampValueFor (i, current (i)));
        amp->update();
    }
    for (int i = ampOn; i <= ampVol; ++i)
        apply (i);
}

void HalvorinBassAmpAudioProcessor::applyPendingAmpValues()
{
    auto* running = assemblyFor (runningAmp);
    if (running == nullptr)
        return;

    // A change during a model crossfade also reaches the model fading in, which
    // already has its settings: otherwise it would be lost once the value is applied.
    auto* incoming = ampFading && incomingAmp != runningAmp ? assemblyFor (incomingAmp) : nullptr;

    auto write = [&] (int index) {
        apply (index);
        const float value = ampValueFor (index, applied (index));
        running->setParameter (index - ampGain, value);
        if (incoming != nullptr)
            incoming->setParameter (index - ampGain, value);
    };
    auto update = [&] (int index) {
        running->updateParameter (index - ampGain);
        if (incoming != nullptr)
            incoming->updateParameter (index - ampGain);
    };

    for (int index : { (int) ampGain, (int) ampCompOn, (int) ampComp, (int) ampContour, (int) ampVol })
    {
        if (isPending (index))
        {
            write (index);
            update (index);
        }
    }

    // values that feed one member move together, with one update
    constexpr std::pair<int, int> pairs[] = { { ampLowBoostOn, ampHighBoostOn }, { ampLow, ampHigh },
                                              { ampMidLowFreq, ampMidLow }, { ampMidHighFreq, ampMidHigh } };
    for (auto [first, second] : pairs)
    {
        if (isPending (first) || isPending (second))
        {
            write (first);
            write (second);
            update (first);
        }
    }
}

void HalvorinBassAmpAudioProcessor::applyAllSettings()
{
    apply (bypass);
    apply (inChannel);
    apply (inputVol);
    inputGainRamp.setImmediately (2.0f * current (inputVol));

    gate.reset();
    gate.setParameter (0, switchValue (current (gateOn)));
    gate.setParameter (1, current (gateThr));
    gate.setParameter (2, current (gateAtt));
    gate.setParameter (3, current (gateDec));
    gate.update();
    for (int i = gateOn; i <= gateDec; ++i)
        apply (i);

    apply (hiq);
    if (current (hiq) > 0.0f)
        for (auto& filter : oversamplingFilters)
            filter.clear();
    setAmpRate (current (hiq) > 0.0f);

    ampSectionPad.clear();
    const auto model = ampModelFor (current (ampOn), current (ampType));
    pushAmpSettings (model);
    runningAmp = incomingAmp = requestedAmp = model;
    ampFading = false;

    equaliser.reset();
    equaliser.setParameter (0, switchValue (current (geqOn)));
    for (int band = 1; band <= 7; ++band)
        equaliser.setParameter (band, current (geqOn + band));
    equaliser.update();
    for (int i = geqOn; i <= geqLevel4K; ++i)
        apply (i);

    cabinet.reset();
    for (int i = cabIrType; i <= micRatio; ++i)
    {
        writeCabinetParameter (i);
        apply (i);
    }
    responseWorker.buildCabinetWhileHeld();

    dryDelay.clear();
    dryDelay.setEnabled (current (cabOnA) > 0.0f || current (cabOnB) > 0.0f);

    // the response file is read again for the new rate by the worker, and heard once it is
    irLoader.reset();
    responseWorker.responseLoaderWasReset();
    apply (autoResample);
    responseWorker.requestResponse (getIrPath().toStdString(), current (autoResample) > 0.0f);

    dryWetRamp.setImmediately (current (dryWet));
    outputGainRamp.setImmediately (current (outputVol));
    apply (dryWet);
    apply (outputVol);
    clipHoldTime = 1.0f;
    clipIndicator.store (0.0f, std::memory_order_relaxed);

    limiter.reset();
    limiter.setParameter (0, 1.0f);
    limiter.update();
    limiterSwitch.restart();
    limiterSwitch.setSwitch (switchValue (current (limOn)));
    limiterSwitch.update();
    alignmentDelay.clear();
    apply (limOn);

    inputDelay.clear();
    powerJumpPending = true;
}

//==============================================================================
void HalvorinBassAmpAudioProcessor::decayInputLevel (int numSamples) noexcept
{
    float level = inputLevel.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples && level != 0.0f; ++i)
    {
        level *= inputLevelDecay;
        if (level < 2e-8f)
            level = 0.0f;
    }
    inputLevel.store (level, std::memory_order_relaxed);
}

void HalvorinBassAmpAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    apply (bypass);
    processPowered (buffer, current (bypass) != 0.0f);
}

void HalvorinBassAmpAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processPowered (buffer, false);
}

void HalvorinBassAmpAudioProcessor::processPowered (juce::AudioBuffer<float>& buffer, bool powerOn)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const int numInputChannels = getTotalNumInputChannels();
    const int numOutputChannels = getTotalNumOutputChannels();
    if (numSamples <= 0 || numChannels <= 0)
        return;

    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    if (workBufferSamples == 0)
    {
        // never prepared: the audio passes untouched, only the meter falls
        decayInputLevel (numSamples);
        feedTunerBypassed (left, right, numSamples, numInputChannels > 1 && right != nullptr);
        if (numInputChannels == 1 && numOutputChannels >= 2)
            for (int channel = 1; channel < numChannels; ++channel)
                buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
        applyTuningMute (left, numOutputChannels > 1 ? right : nullptr, numSamples);
        return;
    }

    applyValuesSetMeanwhile();

    // Off, the rig's input plays, as late as the rig's output: a host's delay
    // compensation keeps the track in place, and a switch is a crossfade between
    // two signals that line up. A rig that starts again starts from silence.
    if (powerJumpPending)
    {
        power.jumpTo (powerOn);
        powerJumpPending = false;
    }
    else if (power.setSwitch (powerOn))
    {
        resetSignalState();
    }

    const bool rigRunning = power.isRunning();
    if (rigRunning)
        applyPendingLimiterSwitch();
    else
        decayInputLevel (numSamples);

    sanitiseInput (left, numSamples);
    if (right != nullptr)
        sanitiseInput (right, numSamples);

    // a host block longer than the work buffers runs in slices that fit them
    for (int offset = 0; offset < numSamples; offset += workBufferSamples)
    {
        const int sliceSamples = std::min (workBufferSamples, numSamples - offset);
        processPoweredSlice (left + offset, right != nullptr ? right + offset : nullptr, sliceSamples, numInputChannels, numOutputChannels);
    }
    power.endBlock();

    for (int channel = 2; channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    if (rigRunning && (! isOutputSane (left, numSamples) || (right != nullptr && ! isOutputSane (right, numSamples))))
    {
        // something in the chain blew up: silence this block and start the next from clean state
        for (int channel = 0; channel < numChannels; ++channel)
            buffer.clear (channel, 0, numSamples);
        resetSignalState();
        guardEvents.fetch_add (1, std::memory_order_relaxed);
    }
    applyTuningMute (left, numOutputChannels > 1 ? right : nullptr, numSamples);
}

void HalvorinBassAmpAudioProcessor::processPoweredSlice (float* left, float* right, int numSamples, int numInputChannels, int numOutputChannels)
{
    // the delayed input, fed in every state; a mono input is the delayed signal of both sides
    float* delayedLeft = delayedInputLeft.get();
    float* delayedRight = delayedInputRight.get();
    inputDelay.process (left, numInputChannels > 1 && right != nullptr ? right : left, delayedLeft, delayedRight, numSamples);

    if (! power.isRunning())
    {
        // the tuner hears the chosen input with the rig off as well
        feedTunerBypassed (left, right, numSamples, numInputChannels > 1 && right != nullptr);
        std::copy (delayedLeft, delayedLeft + numSamples, left);
        if (right != nullptr)
            std::copy (delayedRight, delayedRight + numSamples, right);
        return;
    }

    processSlice (left, right, numSamples, numInputChannels, numOutputChannels);
    if (power.isFullyOn())
        return;

    const bool stereoOut = right != nullptr && numOutputChannels > 1;
    for (int i = 0; i < numSamples; ++i)
    {
        const float weight = power.next();
        left[i] = weight * left[i] + (1.0f - weight) * delayedLeft[i];
        if (stereoOut)
            right[i] = weight * right[i] + (1.0f - weight) * delayedRight[i];
    }
}

// Both loops are written without branches so that they vectorise: a NaN fails
// every comparison, and infinity is the one finite-looking magnitude above FLT_MAX.
void HalvorinBassAmpAudioProcessor::sanitiseInput (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = std::fabs (samples[i]) <= std::numeric_limits<float>::max() ? samples[i] : 0.0f;
}

bool HalvorinBassAmpAudioProcessor::isOutputSane (const float* samples, int numSamples) noexcept
{
    int outOfBounds = 0;
    for (int i = 0; i < numSamples; ++i)
        outOfBounds += std::fabs (samples[i]) <= guardCeiling ? 0 : 1;
    return outOfBounds == 0;
}

void HalvorinBassAmpAudioProcessor::setAmpValues (AmpAssembly& amp) noexcept
{
    amp.reset();
    for (int i = ampGain; i <= ampVol; ++i)
        amp.setParameter (i - ampGain, ampValueFor (i, applied (i)));
    amp.update();
}

void HalvorinBassAmpAudioProcessor::resetSignalState() noexcept
{
    // Every module starts again from silence with its settings as applied; filters
    // whose coefficients glide jump to their targets. Nothing here allocates.
    gate.clear();
    for (auto& filter : oversamplingFilters)
        filter.clear();
    for (AmpAssembly* amp : { static_cast<AmpAssembly*> (&valveAmp), static_cast<AmpAssembly*> (&fetAmp), static_cast<AmpAssembly*> (&driveAmp) })
        setAmpValues (*amp);
    // a model crossfade ends at once on the model asked for
    runningAmp = requestedAmp = incomingAmp;
    ampFading = false;
    ampFade = 0.0f;

    equaliser.reset();
    equaliser.setParameter (0, switchValue (applied (geqOn)));
    for (int band = 1; band <= 7; ++band)
        equaliser.setParameter (band, applied (geqOn + band));
    equaliser.update();

    cabinet.clear();
    irLoader.clear();
    dryDelay.clear();
    limiter.clear();
    alignmentDelay.clear();
    ampSectionPad.clear();
}

void HalvorinBassAmpAudioProcessor::processSlice (float* left, float* right, int numSamples, int numInputChannels, int numOutputChannels)
{
    const bool stereoIn = numInputChannels > 1 && right != nullptr;
    const bool stereoOut = numOutputChannels > 1 && right != nullptr;

    const bool stereo = selectInput (left, right, numSamples, stereoIn);
    feedTuner (left, right, numSamples, stereo);
    applyInputGainAndWriteDry (left, right, numSamples, stereo, stereoOut);
    processNoiseGate (left, right, numSamples, stereo);

    for (int i = 0; i < numSamples; ++i)
        left[i] *= 2.0f;
    if (stereoOut)
        for (int i = 0; i < numSamples; ++i)
            right[i] *= 2.0f;

    processAmpSection (left, right, numSamples, stereo, stereoOut);
    processEqualiser (left, right, numSamples, stereo);

    bool wide = stereo;
    processCabinet (left, right, numSamples, wide, stereoOut);
    processUserImpulseResponse (left, right, numSamples, wide, stereoOut);
    applyDryWetAndOutputGain (left, right, numSamples, wide);
    updateClipIndicator();
    processLimiter (left, right, numSamples, wide, stereoOut);
}

bool HalvorinBassAmpAudioProcessor::selectInput (float* left, float* right, int numSamples, bool stereoIn)
{
    apply (inChannel);
    switch (choicePositionCeil (current (inChannel), 3))
    {
        case 1: // right
            if (stereoIn)
                std::copy (right, right + numSamples, left);
            else
                std::fill (left, left + numSamples, 0.0f);
            return false;

        case 2: // sum
            if (stereoIn)
                for (int i = 0; i < numSamples; ++i)
                    left[i] = (left[i] + right[i]) * 0.5f;
            return false;

        case 3: return stereoIn;
        default: return false; // left
    }
}

void HalvorinBassAmpAudioProcessor::applyInputGainAndWriteDry (float* left, float* right, int numSamples, bool stereo, bool stereoOut)
{
    inputGainRamp.restartIfRequested ([this] { return 2.0f * applied (inputVol); });

    if (inputGainRamp.isSteady())
    {
        const float gain = inputGainRamp.next();
        for (int i = 0; i < numSamples; ++i)
            left[i] *= gain;
        if (stereo)
            for (int i = 0; i < numSamples; ++i)
                right[i] *= gain;
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float gain = inputGainRamp.next();
            left[i] *= gain;
            if (stereo)
                right[i] *= gain;
        }
    }
    if (! stereo && stereoOut)
        std::fill (right, right + numSamples, 0.0f);

    // the dry copy carries the x2 that the wet path gets after the gate
    dryDelay.writeStereoBlock (left, stereo ? right : left, numSamples, 2.0f);

    float level = inputLevel.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
    {
        const float peak = std::min (stereo ? std::max (std::fabs (left[i]), std::fabs (right[i])) : std::fabs (left[i]), 1.0f);
        if (peak > level)
            level = peak;
        else
        {
            level *= inputLevelDecay;
            if (level < 2e-8f)
                level = 0.0f;
        }
    }
    inputLevel.store (level, std::memory_order_relaxed);
}

void HalvorinBassAmpAudioProcessor::processNoiseGate (float* left, float* right, int numSamples, bool stereo)
{
    if (isPending (gateOn))
    {
        apply (gateOn);
        gate.setParameter (0, switchValue (applied (gateOn)));
        gate.update();
    }
    // the detector settings change without an update, which would reopen the gate
    if (isPending (gateThr))
    {
        apply (gateThr);
        gate.setThreshold (applied (gateThr));
    }
    if (isPending (gateAtt))
    {
        apply (gateAtt);
        gate.setAttack (applied (gateAtt));
    }
    if (isPending (gateDec))
    {
        apply (gateDec);
        gate.setDecay (applied (gateDec));
    }

    if (stereo)
        gate.processStereoBlock (left, right, numSamples);
    else
        gate.processMonoBlock (left, numSamples);
}

void HalvorinBassAmpAudioProcessor::runAmp (AmpModel model, float* left, float* right, int numSamples, bool stereo,
                                            OversamplingFilter& upSampler, OversamplingFilter& downSampler)
{
    auto* amp = assemblyFor (model);
    if (amp == nullptr)
        return;

    if (applied (hiq) <= 0.0f)
    {
        if (stereo)
            amp->processStereoBlock (left, right, numSamples);
        else
            amp->processMonoBlock (left, numSamples);
        return;
    }

    // twice the rate: each sample becomes 2x then 0 through the image filter; on the
    // way down the filter sees both samples of a pair and the first is kept
    float* upLeft = oversampledLeft.get();
    float* upRight = oversampledRight.get();
    for (int i = 0; i < numSamples; ++i)
    {
        upLeft[2 * i] = static_cast<float> (upSampler.processLeft (2.0 * left[i]));
        upLeft[2 * i + 1] = static_cast<float> (upSampler.processLeft (0.0));
    }
    if (stereo)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            upRight[2 * i] = static_cast<float> (upSampler.processRight (2.0 * right[i]));
            upRight[2 * i + 1] = static_cast<float> (upSampler.processRight (0.0));
        }
        amp->processStereoBlock (upLeft, upRight, 2 * numSamples);
    }
    else
    {
        amp->processMonoBlock (upLeft, 2 * numSamples);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = static_cast<float> (downSampler.processLeft (upLeft[2 * i]));
        downSampler.processLeft (upLeft[2 * i + 1]);
    }
    if (stereo)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            right[i] = static_cast<float> (downSampler.processRight (upRight[2 * i]));
            downSampler.processRight (upRight[2 * i + 1]);
        }
    }
}

void HalvorinBassAmpAudioProcessor::processAmpSection (float* left, float* right, int numSamples, bool stereo, bool stereoOut)
{
    if (isPending (hiq))
    {
        apply (hiq);
        const bool oversampled = applied (hiq) > 0.0f;
        if (oversampled)
            for (auto& filter : oversamplingFilters)
                filter.clear();
        setAmpRate (oversampled);
        pushAmpSettings (runningAmp);
    }

    // Oversampled, a model is later by the filters' delay; every path that does not
    // run through them (no model, or no oversampling) takes the same delay from the
    // pad, so that the section's delay, and the plug-in's latency, never change. The
    // pad is fed every block, so it always holds the recent input.
    const bool oversampled = applied (hiq) > 0.0f;
    float* const inRight = stereoOut ? right : left;
    float* const padLeft = paddedLeft.get();
    float* const padRight = paddedRight.get();
    ampSectionPad.process (left, inRight, padLeft, padRight, numSamples);
    const auto isPadded = [oversampled] (AmpModel model) { return ! oversampled || model == noAmp; };

    // the amp section's input, kept for the model being faded in, which is the one
    // asked for (only a block that fades needs it)
    requestedAmp = ampModelFor (current (ampOn), current (ampType));
    if (ampFading || requestedAmp != incomingAmp)
    {
        const bool padded = isPadded (requestedAmp);
        std::copy (padded ? padLeft : left, (padded ? padLeft : left) + numSamples, ampInputLeft.get());
        std::copy (padded ? padRight : inRight, (padded ? padRight : inRight) + numSamples, ampInputRight.get());
    }
    if (isPadded (runningAmp))
    {
        std::copy (padLeft, padLeft + numSamples, left);
        if (stereoOut)
            std::copy (padRight, padRight + numSamples, right);
    }

    applyPendingAmpValues();
    if (runningAmp != noAmp)
        runAmp (runningAmp, left, right, numSamples, stereo, oversamplingFilters[0], oversamplingFilters[1]);

    if (requestedAmp != incomingAmp)
    {
        ampFade = 1.0f;
        ampFading = true;
        ampFadeStep = -1.0f / ampFadeLength;
    }

    if (! ampFading)
        return;

    if (requestedAmp != incomingAmp)
    {
        // the model fading in starts from silence, its oversampling filters too
        pushAmpSettings (requestedAmp);
        incomingAmp = requestedAmp;
        oversamplingFilters[2].clear();
        oversamplingFilters[3].clear();
    }

    float* incomingLeft = ampInputLeft.get();
    float* incomingRight = ampInputRight.get();
    if (incomingAmp != noAmp)
        runAmp (incomingAmp, incomingLeft, incomingRight, numSamples, stereo, oversamplingFilters[2], oversamplingFilters[3]);

    for (int i = 0; i < numSamples; ++i)
    {
        if (ampFade > 1e-15f)
            ampFade += ampFadeStep;
        if (ampFade <= 1e-15f)
        {
            ampFade = 0.0f;
            if (i == numSamples - 1)
            {
                ampFading = false;
                runningAmp = incomingAmp;
                // the filters' histories stay with the model they filtered
                std::swap (oversamplingFilters[0], oversamplingFilters[2]);
                std::swap (oversamplingFilters[1], oversamplingFilters[3]);
            }
        }
        left[i] = (1.0f - ampFade) * incomingLeft[i] + ampFade * left[i];
        if (stereoOut)
            right[i] = (1.0f - ampFade) * incomingRight[i] + ampFade * right[i];
    }
}

void HalvorinBassAmpAudioProcessor::processEqualiser (float* left, float* right, int numSamples, bool stereo)
{
    if (isPending (geqOn))
    {
        apply (geqOn);
        equaliser.setParameter (0, switchValue (applied (geqOn)));
        equaliser.update();
    }
    // a band change glides that band alone
    for (int band = 1; band <= 7; ++band)
    {
        if (isPending (geqOn + band))
        {
            apply (geqOn + band);
            equaliser.setParameter (band, applied (geqOn + band));
            equaliser.updateBand (band);
        }
    }

    if (stereo)
        equaliser.processStereoBlock (left, right, numSamples);
    else
        equaliser.processMonoBlock (left, numSamples);
}

void HalvorinBassAmpAudioProcessor::processCabinet (float* left, float* right, int numSamples, bool& wide, bool stereoOut)
{
    if (! wide && applied (cabIrType) > 0.0f && stereoOut)
    {
        std::copy (left, left + numSamples, right);
        wide = true;
    }

    // switched off or on, the cabinet fades out or in rather than cutting; a cabinet
    // that has faded out comes back only on responses built for its settings as they
    // are now (changed meanwhile, they are still being built)
    const bool wanted = applied (cabOnA) > 0.0f || applied (cabOnB) > 0.0f;
    cabinet.setEngaged (wanted && (! cabinet.isPassingThrough() || responseWorker.isCabinetCurrent()));
    if (! cabinet.isPassingThrough())
    {
        if (wide)
            cabinet.processStereoBlock (left, right, numSamples);
        else
            cabinet.processMonoBlock (left, numSamples);
    }
}

void HalvorinBassAmpAudioProcessor::processUserImpulseResponse (float* left, float* right, int numSamples, bool& wide, bool stereoOut)
{
    // a two-channel response turns a mono chain stereo from here on
    if (! wide && irLoader.hasStereoResponse() && stereoOut)
    {
        std::copy (left, left + numSamples, right);
        wide = true;
    }

    irLoader.setEngaged (responseWorker.isResponseActive());
    if (irLoader.isPassingThrough())
        return;

    if (wide)
        irLoader.processStereoBlock (left, right, numSamples);
    else
        irLoader.processMonoBlock (left, numSamples);
}

void HalvorinBassAmpAudioProcessor::applyDryWetAndOutputGain (float* left, float* right, int numSamples, bool wide)
{
    dryWetRamp.restartIfRequested ([this] { return applied (dryWet); });
    outputGainRamp.restartIfRequested ([this] { return applied (outputVol); });

    // in runs that fit on the stack: the dry samples, then the blend, with
    // constant gains when neither ramp moves
    constexpr int runSamples = 64;
    float dryLeft[runSamples];
    float dryRight[runSamples];
    bool clipped = false;
    for (int offset = 0; offset < numSamples; offset += runSamples)
    {
        const int n = std::min (runSamples, numSamples - offset);
        float* l = left + offset;
        float* r = wide ? right + offset : nullptr;
        dryDelay.readStereoBlock (dryLeft, dryRight, n);

        if (dryWetRamp.isSteady() && outputGainRamp.isSteady())
        {
            const float mix = dryWetRamp.next();
            const float gain = outputGainRamp.next();
            for (int i = 0; i < n; ++i)
                l[i] = ((1.0f - mix) * dryLeft[i] + mix * l[i]) * gain;
            if (wide)
                for (int i = 0; i < n; ++i)
                    r[i] = ((1.0f - mix) * dryRight[i] + mix * r[i]) * gain;
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                const float mix = dryWetRamp.next();
                const float gain = outputGainRamp.next();
                l[i] = ((1.0f - mix) * dryLeft[i] + mix * l[i]) * gain;
                if (wide)
                    r[i] = ((1.0f - mix) * dryRight[i] + mix * r[i]) * gain;
            }
        }

        // counted without a branch, so the loops vectorise
        int overs = 0;
        for (int i = 0; i < n; ++i)
            overs += std::fabs (l[i]) > 1.0f ? 1 : 0;
        if (wide)
            for (int i = 0; i < n; ++i)
                overs += std::fabs (r[i]) > 1.0f ? 1 : 0;
        clipped = clipped || overs > 0;
    }
    if (clipped)
        clipHoldTime = 0.0f;
}

void HalvorinBassAmpAudioProcessor::updateClipIndicator()
{
    if (applied (limOn) > 0.0f || clipHoldTime >= 1.0f)
    {
        clipIndicator.store (0.0f, std::memory_order_relaxed);
    }
    else
    {
        clipHoldTime += clipHoldStep;
        clipIndicator.store (1.0f, std::memory_order_relaxed);
    }
}

void HalvorinBassAmpAudioProcessor::applyPendingLimiterSwitch()
{
    // limOn may be set from any thread; it is taken here, before the block runs
    if (! isPending (limOn))
        return;
    apply (limOn);
    const bool wasRunning = limiterSwitch.isActive();
    limiterSwitch.setSwitch (switchValue (applied (limOn)));
    // a limiter that was not running holds stale audio: it starts from silence,
    // while its weight in the fade is still near zero
    if (limiterSwitch.update() && ! wasRunning)
        limiter.clear();
}

int HalvorinBassAmpAudioProcessor::latencySamplesForRate (double sampleRateHz) noexcept
{
    // the limiter delays by its window less one sample; the amp section by the
    // oversampling filters' delay, padded to it where they do not run
    return HalvorinLimiter3::windowSamplesForRate (static_cast<float> (sampleRateHz)) - 1 + OversamplingFilter::roundTripDelaySamples();
}

void HalvorinBassAmpAudioProcessor::processLimiter (float* left, float* right, int numSamples, bool wide, bool stereoOut)
{
    if (numSamples <= 0)
        return;

    // The copy delayed by the look-ahead always runs: it is the output while the
    // limiter is off and the dry side of its on/off fade, so switching the limiter
    // never moves the signal in time. In mono both rings carry the one channel.
    float* alignedLeft = ampInputLeft.get();
    float* alignedRight = ampInputRight.get();
    alignmentDelay.process (left, wide ? right : left, alignedLeft, alignedRight, numSamples);

    if (! limiterSwitch.isActive())
    {
        std::copy (alignedLeft, alignedLeft + numSamples, left);
        if (wide)
            std::copy (alignedRight, alignedRight + numSamples, right);
    }
    else
    {
        if (wide)
            limiter.processStereoBlock (left, right, numSamples);
        else
            limiter.processMonoBlock (left, numSamples);

        if (limiterSwitch.isFading())
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const double weight = limiterSwitch.advance (i == numSamples - 1);
                left[i] = static_cast<float> ((1.0 - weight) * alignedLeft[i] + weight * left[i]);
                if (wide)
                    right[i] = static_cast<float> ((1.0 - weight) * alignedRight[i] + weight * right[i]);
            }
        }
    }

    if (! wide && stereoOut)
        std::copy (left, left + numSamples, right);
}

//==============================================================================
void HalvorinBassAmpAudioProcessor::timerCallback()
{
    tuner.update(); // returns at once while the tuner is hidden

    if (cabinetUpdatePending.exchange (false, std::memory_order_acq_rel))
    {
        responseWorker.wake(); // heard once rebuilt, from the block after the hand-over
        dryDelay.setEnabled (current (cabOnA) > 0.0f || current (cabOnB) > 0.0f);
    }

    // the worker reads a changed path (or the same one for another resampling) and
    // looks again, now and then, at a file that failed
    apply (autoResample);
    responseWorker.requestResponse (getIrPath().toStdString(), applied (autoResample) > 0.0f);
    if (responseWorker.takeResponseResultChanged())
        refresh.irPathChanged.store (true, std::memory_order_relaxed);
}

void HalvorinBassAmpAudioProcessor::finishResponseWork()
{
    timerCallback();
    responseWorker.finishPendingWork();
    timerCallback();
}

HalvorinBassAmpAudioProcessor::UserIrStatus HalvorinBassAmpAudioProcessor::getUserIrStatus() const noexcept
{
    switch (responseWorker.getResponseResult())
    {
        case IRLoader2::LoadResult::loaded: return UserIrStatus::loaded;
        case IRLoader2::LoadResult::failed: return UserIrStatus::failed;
        case IRLoader2::LoadResult::noPath: break;
    }
    return UserIrStatus::none;
}

juce::String HalvorinBassAmpAudioProcessor::getUserIrProblem() const
{
    return juce::String::fromUTF8 (responseWorker.getResponseProblem().c_str());
}

ResponseState HalvorinBassAmpAudioProcessor::getResponseState() const
{
    ResponseState state;
    state.path = getIrPath();
    switch (getUserIrStatus())
    {
        case UserIrStatus::none:   state.status = ResponseState::Status::none; break;
        case UserIrStatus::loaded: state.status = ResponseState::Status::loaded; break;
        case UserIrStatus::failed: state.status = ResponseState::Status::failed; break;
    }
    if (state.status == ResponseState::Status::none && state.path.isNotEmpty())
        state.status = ResponseState::Status::loading;
    state.problem = getUserIrProblem();
    state.cabinetAlsoPlays = current (cabOnA) > 0.0f || current (cabOnB) > 0.0f;
    return state;
}

juce::AudioProcessorParameter& HalvorinBassAmpAudioProcessor::getParameterObject (int index)
{
    jassert (isValidParameterIndex (index));
    return *parameterObjects[static_cast<size_t> (juce::jlimit (0, numParameters - 1, index))];
}

int HalvorinBassAmpAudioProcessor::loadPreset (std::unique_ptr<juce::XmlElement> document)
{
    return loadPatch (std::move (document), PatchKind::preset);
}

std::unique_ptr<juce::XmlElement> HalvorinBassAmpAudioProcessor::createPreset() const
{
    return createPatch (PatchKind::preset);
}

bool HalvorinBassAmpAudioProcessor::differsFromPreset (std::unique_ptr<juce::XmlElement> document) const
{
    return differsFromPatch (std::move (document));
}

double HalvorinBassAmpAudioProcessor::getTailLengthSeconds() const
{
    int samples = getLatencySamples();
    if (applied (cabOnA) > 0.0f || applied (cabOnB) > 0.0f)
        samples += cabinetResponseSamples.load (std::memory_order_relaxed);
    if (responseWorker.isResponseActive())
        samples += irLoader.getLoadedResponseSamples();
    const double rateHz = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    return samples / rateHz;
}

const GainRamp* HalvorinBassAmpAudioProcessor::rampOf (int index) const noexcept
{
    switch (index)
    {
        case inputVol: return &inputGainRamp;
        case dryWet: return &dryWetRamp;
        case outputVol: return &outputGainRamp;
        default: return nullptr;
    }
}

float HalvorinBassAmpAudioProcessor::getRampTarget (int index) const noexcept
{
    const auto* ramp = rampOf (index);
    return ramp != nullptr ? ramp->target : 0.0f;
}

bool HalvorinBassAmpAudioProcessor::isRampRestartRequested (int index) const noexcept
{
    const auto* ramp = rampOf (index);
    return ramp != nullptr && ramp->restartRequested.load (std::memory_order_acquire);
}

} // namespace halvorin

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new halvorin::HalvorinBassAmpAudioProcessor();
}
