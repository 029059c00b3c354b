// A host that does everything LV2 allows in an order nobody planned: several
// instances at once, activated and deactivated, run with odd block sizes, parameters
// sent as patch messages, state saved (also while audio runs, as LV2 allows) and
// restored across instances, instances freed while active. The seed is fixed, so a
// failure replays; the operation log names the step that failed.

#include "LV2TestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

using namespace halvorin::test;

namespace
{
const char* const parameterIds[] = {
    "bypass", "inChannel", "inputVol", "gateOn", "gateThr", "gateAtt", "gateDec", "hiq", "ampOn", "ampType",
    "ampGain", "ampCompOn", "ampComp", "ampContour", "ampLowBoostOn", "ampLow", "ampMidLowFreq", "ampMidLow",
    "ampMidHighFreq", "ampMidHigh", "ampHighBoostOn", "ampHigh", "ampVol", "geqOn", "geqLevel62", "geqLevel125",
    "geqLevel250", "geqLevel500", "geqLevel1K", "geqLevel2K", "geqLevel4K", "cabIrType", "cabOnA", "cabTypeA",
    "micTypeA", "micPhaseOnA", "micAngleA", "micAxisA", "micDistanceA", "micPanA", "micVolA", "diToneA",
    "diCharacterA", "cabOnB", "cabTypeB", "micTypeB", "micPhaseOnB", "micAngleB", "micAxisB", "micDistanceB",
    "micPanB", "micVolB", "diToneB", "diCharacterB", "micRatio", "limOn", "dryWet", "outputVol", "autoResample",
};

// Far above anything musical (the chain's largest gains stay within +40 dB of a full-scale
// input); a value beyond it, like a non-finite one, is a fault of the signal path.
constexpr float outputCeiling = 100.0f;

enum class Operation { instantiate, activate, deactivate, run, setParameters, toggleEnabled, save, saveWhileRunning, restore, free, count };

class Stress
{
public:
    explicit Stress (unsigned seed) : bundle (HALVORIN_LV2_BUNDLE), random (seed) {}

    bool bundleFound() const { return bundle.isFound(); }

    /** One operation chosen at random; false with a message when the plug-in misbehaved. */
    bool step (int index, std::string& failure)
    {
        const auto operation = static_cast<Operation> (pick (static_cast<int> (Operation::count)));
        if (instances.empty() || operation == Operation::instantiate)
            return instantiate (index, failure);

        const auto which = static_cast<size_t> (pick (static_cast<int> (instances.size())));
        auto& instance = *instances[which];
        log << index << ": instance " << which << ": ";
        switch (operation)
        {
            case Operation::activate:
                if (! instance.isActive())
                    instance.activate();
                log << "activate\n";
                return true;
            case Operation::deactivate:
                if (instance.isActive())
                    instance.deactivate();
                log << "deactivate\n";
                return true;
            case Operation::run: return run (instance, 1 + pick (8), failure);
            case Operation::setParameters: return setParameters (instance, failure);
            case Operation::toggleEnabled:
                instance.setEnabled (pick (2) == 1);
                log << "toggle enabled\n";
                return true;
            case Operation::save: return save (instance, failure);
            case Operation::saveWhileRunning: return saveWhileRunning (instance, failure);
            case Operation::restore: return restore (instance, failure);
            case Operation::free:
                log << "free" << (instance.isActive() ? " while active\n" : "\n");
                instances.erase (instances.begin() + static_cast<long> (which));
                return true;
            case Operation::instantiate:
            case Operation::count: break;
        }
        return true;
    }

    std::string history() const { return log.str(); }
    int instancesMade() const { return made; }
    long framesRun() const { return totalFrames; }

private:
    int pick (int count) { return std::uniform_int_distribution<int> (0, count - 1) (random); }

    bool instantiate (int index, std::string& failure)
    {
        constexpr size_t mostInstances = 3;
        if (instances.size() >= mostInstances)
            instances.erase (instances.begin());
        const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };
        const int maxBlocks[] = { 1, 17, 64, 255, 1023, 2048 };
        const double rate = rates[pick (4)];
        const int maxBlock = maxBlocks[pick (6)];
        log << index << ": instantiate at " << rate << " Hz, blocks up to " << maxBlock << "\n";
        auto instance = std::make_unique<Lv2Instance> (bundle, rate, maxBlock);
        if (! instance->isLoaded())
        {
            failure = "instantiation failed";
            return false;
        }
        ++made;
        instances.push_back (std::move (instance));
        return true;
    }

    bool run (Lv2Instance& instance, int blocks, std::string& failure)
    {
        if (! instance.isActive())
            instance.activate();
        const int maxBlock = instance.maxBlockSamples();
        std::vector<float> left (static_cast<size_t> (maxBlock)), right (static_cast<size_t> (maxBlock));
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const bool silent = pick (4) == 0;
        log << "run " << blocks << " blocks:";
        for (int b = 0; b < blocks; ++b)
        {
            // odd sizes mostly: they never line up with any internal block or oversampling factor
            const int frames = std::min (maxBlock, (1 + pick (maxBlock)) | 1);
            log << " " << frames;
            for (int i = 0; i < frames; ++i)
            {
                phase += 0.015;
                left[static_cast<size_t> (i)] = silent ? 0.0f : 0.5f * static_cast<float> (std::sin (phase)) + 0.1f * noise (random);
                right[static_cast<size_t> (i)] = silent ? 0.0f : 0.3f * noise (random);
            }
            instance.run (left.data(), right.data(), frames);
            totalFrames += frames;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < frames; ++i)
                {
                    const float y = instance.output (c)[static_cast<size_t> (i)];
                    if (! (std::fabs (y) <= outputCeiling))
                    {
                        std::ostringstream message;
                        message << "output sample " << i << " of channel " << c << " is " << y;
                        failure = message.str();
                        return false;
                    }
                }
        }
        log << "\n";
        return true;
    }

    bool setParameters (Lv2Instance& instance, std::string& failure)
    {
        const int count = 1 + pick (4);
        log << "set";
        for (int i = 0; i < count; ++i)
        {
            const char* id = parameterIds[pick (59)];
            // steps of every kind of parameter, and values in between
            const float value = pick (2) == 0 ? static_cast<float> (pick (7)) / 6.0f
                                              : std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
            log << " " << id << "=" << value;
            if (! instance.queueParameter (id, value))
            {
                failure = "the input sequence is full";
                return false;
            }
        }
        log << "\n";
        return true;
    }

    bool save (Lv2Instance& instance, std::string& failure)
    {
        log << "save\n";
        Lv2SavedState state;
        if (! instance.save (state) || state.properties.empty())
        {
            failure = "state save failed";
            return false;
        }
        keep (std::move (state));
        return true;
    }

    // LV2 lets a host save state while another thread runs the instance
    bool saveWhileRunning (Lv2Instance& instance, std::string& failure)
    {
        log << "save while running, ";
        Lv2SavedState state;
        bool saved = false;
        std::thread saver ([&] { saved = instance.save (state); });
        const bool ran = run (instance, 4, failure);
        saver.join();
        if (! ran)
            return false;
        if (! saved || state.properties.empty())
        {
            failure = "state save while running failed";
            return false;
        }
        keep (std::move (state));
        return true;
    }

    bool restore (Lv2Instance& instance, std::string& failure)
    {
        if (session.empty())
            return save (instance, failure);
        const auto& state = session[static_cast<size_t> (pick (static_cast<int> (session.size())))];
        log << "restore\n";
        if (! instance.restore (state))
        {
            failure = "state restore failed";
            return false;
        }
        // what a host saves right after a restore is what it restored
        Lv2SavedState again;
        if (! instance.save (again) || ! (again == state))
        {
            failure = "the state saved after a restore differs from the state restored";
            return false;
        }
        return true;
    }

    void keep (Lv2SavedState state)
    {
        constexpr size_t mostStates = 8;
        if (session.size() >= mostStates)
            session.erase (session.begin() + pick (static_cast<int> (mostStates)));
        session.push_back (std::move (state));
    }

    Lv2Bundle bundle;
    std::mt19937 random;
    std::vector<std::unique_ptr<Lv2Instance>> instances;
    std::vector<Lv2SavedState> session;
    std::ostringstream log;
    double phase = 0.0;
    int made = 0;
    long totalFrames = 0;
};
} // namespace

TEST (LV2Stress, InstancesSurviveLifeCycleStateAndParameterCallsInRandomOrder)
{
    // Fixed and bounded: a failure replays exactly, and the run takes a few seconds.
    // A longer soak: HALVORIN_STRESS_SEED=n HALVORIN_STRESS_OPERATIONS=m.
    auto setting = [] (const char* name, unsigned fallback) {
        const char* text = std::getenv (name);
        return text != nullptr ? static_cast<unsigned> (std::strtoul (text, nullptr, 10)) : fallback;
    };
    const unsigned seed = setting ("HALVORIN_STRESS_SEED", 13);
    const auto operations = static_cast<int> (setting ("HALVORIN_STRESS_OPERATIONS", 400));
    Stress stress (seed);
    ASSERT_TRUE (stress.bundleFound()) << "could not load " << HALVORIN_LV2_BUNDLE;
    for (int i = 0; i < operations; ++i)
    {
        std::string failure;
        ASSERT_TRUE (stress.step (i, failure)) << "seed " << seed << ": " << failure << "\nafter:\n" << stress.history();
    }
    // the mix of operations did reach the plug-in
    EXPECT_GT (stress.instancesMade(), operations / 40);
    EXPECT_GT (stress.framesRun(), 100L * operations);
}

// After a cabinet change the plug-in's own message thread rebuilds the responses at its
// next timer tick; a host may free the instance from its thread at that very moment.
TEST (LV2Stress, AnInstanceFreedWhileItsMessageThreadRebuildsTheCabinetDoesNotCrash)
{
    Lv2Bundle bundle (HALVORIN_LV2_BUNDLE);
    ASSERT_TRUE (bundle.isFound()) << "could not load " << HALVORIN_LV2_BUNDLE;
    std::mt19937 random (29);
    const std::vector<float> silence (64, 0.0f);
    for (int i = 0; i < 100; ++i)
    {
        auto instance = std::make_unique<Lv2Instance> (bundle, 96000.0, 64);
        ASSERT_TRUE (instance->isLoaded());
        instance->activate();
        // the longest rebuild: both channels, stereo, at a high rate
        instance->queueParameter ("cabIrType", 1.0f);
        instance->queueParameter ("cabTypeA", i % 2 == 0 ? 1.0f : 1.0f / 3.0f);
        instance->queueParameter ("cabTypeB", i % 2 == 0 ? 1.0f / 3.0f : 1.0f);
        instance->queueParameter ("micTypeA", i % 3 == 0 ? 1.0f : 0.6f);
        instance->queueParameter ("micTypeB", i % 3 == 0 ? 0.6f : 1.0f);
        instance->run (silence.data(), silence.data(), 64);
        // anywhere within the 50 ms timer period, so that some frees meet the rebuild
        std::this_thread::sleep_for (std::chrono::microseconds (std::uniform_int_distribution<int> (0, 50000) (random)));
        instance.reset();
    }
}
