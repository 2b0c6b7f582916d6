/*
 * Drives a CindralProcessor from two threads and checks that its output stays finite and bounded,
 * that processBlock does not allocate, free or lock, and that saved state survives a second
 * instance. The audio thread makes the signal, parameter changes and MIDI, and sets audioDone once
 * enough samples are through; until then the test's own thread picks random loads, MIDI turns and
 * state round trips. Both fill one StressFigures, which is evaluated after the join. A watchdog
 * ends the process if the run hangs.
 */
#include "RealtimeGuard.h"
#include "support/TempFolder.h"

#include "core/CindralProcessor.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <random>
#include <thread>

namespace
{
using cindral::CindralProcessor;

// Only the exact value "true" counts; with CI=1 the longer local run is used.
bool underCi() { return juce::SystemStats::getEnvironmentVariable ("CI", {}) == "true"; }

// Aborts the whole run when a stress pass does not finish in time: a deadlock
// must fail loudly instead of hanging the suite.
class Watchdog
{
public:
    explicit Watchdog (std::chrono::seconds limit)
        : thread (
              [this, limit]
              {
                  std::unique_lock<std::mutex> lock (mutex);
                  // wait_for returns the value of the predicate, so false means the limit passed
                  // with finished still unset. Because the flag is tested before sleeping, a
                  // notification sent before this thread got here is not lost.
                  if (!done.wait_for (lock, limit, [this] { return finished; }))
                  {
                      std::fprintf (stderr, "stress run did not finish within %d s: deadlock or livelock\n",
                                    int (limit.count()));
                      std::abort();
                  }
              })
    {
    }

    ~Watchdog()
    {
        {
            // Setting the flag under the mutex keeps it from falling between the waiter's test and
            // its sleep. Otherwise the notification could be missed and join would last until the
            // limit.
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        done.notify_all();
        thread.join();
    }

private:
    // The thread must stay the last member: members are built in this order, and it starts at once
    // using the other three.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

// Writes noise under a decaying envelope: the factor is exp (-3), about 0.05, halfway through and
// about 0.0025 at the end. The same seed gives the same samples.
juce::File writeUserIr (const juce::File& file, double rate, int channels, int samples, juce::uint32 seed)
{
    juce::AudioBuffer<float> audio (channels, samples);
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            audio.setSample (c, i, noise (random) * std::exp (-6.0f * float (i) / float (samples)));
    juce::WavAudioFormat wav;
    // The writer owns the stream and completes the file when it is destroyed on return, so callers
    // can load the file straight away.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, unsigned (channels), 24, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, samples);
    return file;
}

// State that cannot be parsed gives an empty map. If an id occurs twice, the later value wins.
std::map<juce::String, double> parameterValues (const juce::MemoryBlock& state)
{
    std::map<juce::String, double> values;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), int (state.getSize())))
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            values[param->getStringAttribute ("id")] = param->getDoubleAttribute ("value");
    return values;
}

// Puts the section on one line so that two of them can be compared as text. Two states without the
// section both give an empty string and so count as equal.
juce::String userIrSection (const juce::MemoryBlock& state)
{
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), int (state.getSize())))
        if (auto* section = xml->getChildByName ("UserIRs"))
            return section->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return {};
}

struct StressFigures
{
    // These fields have no locking: each one is written by just one of the two threads, and the
    // audio thread's are read by the other only after the join. A new field has to keep to that.
    long long blocks = 0, samples = 0, parameterChanges = 0, roundTrips = 0, presetLoads = 0, irLoads = 0,
              captureLoads = 0, midiEvents = 0, midiDrains = 0;
    double maxMagnitude = 0.0;
    bool allFinite = true;
};

class StressRun : public ::testing::TestWithParam<unsigned>
{
protected:
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder = cindraltest::makeTempFolder ("cindral-stress");
};

// One audio thread processes noise and silence in blocks of random length
// while it automates every parameter; this (message) thread loads presets and
// user IRs and round-trips the state through a second instance.
TEST_P (StressRun, StaysFiniteClampedAndRealtimeSafe)
{
    const unsigned seed = GetParam();
    std::mt19937 random (seed);
    const double seconds = underCi() ? 8.0 : 30.0;
    // Any whole rate in the range can come up, not just the usual ones. The run is measured in
    // seconds of audio, so 30 s at 192000 Hz means 5760000 samples.
    const double rate = std::uniform_int_distribution<int> (22050, 192000) (random);
    const int maxBlock = 4096;

    const juce::File irs[] = { writeUserIr (folder.getChildFile ("mono.wav"), 44100.0, 1, 4000, seed),
                               writeUserIr (folder.getChildFile ("stereo.wav"), 96000.0, 2, 20000, seed + 1) };

    CindralProcessor processor;
    processor.prepareToPlay (rate, maxBlock);
    auto* manager = processor.presetManager();
    ASSERT_NE (manager, nullptr);
    const int factoryCount = int (manager->factoryPresets().size());

    StressFigures figures;
    std::atomic<bool> audioDone{ false };
    // The totals are shared by the whole process, so counts from an earlier seed have to go before
    // the audio thread starts.
    cindral::test::resetRealtimeViolations();
    // The limit is wall-clock time and well above the length of the audio, since a slow machine
    // may process slower than real time.
    const Watchdog watchdog (std::chrono::seconds (underCi() ? 600 : 900));

    std::thread audio (
        [&]
        {
            // The audio thread needs a generator of its own, as std::mt19937 may not be used from
            // two threads at once. The changed seed gives it a different sequence.
            std::mt19937 audioRandom (seed * 7919u + 1u);
            std::uniform_real_distribution<float> unit (0.0f, 1.0f), noise (-1.0f, 1.0f);
            std::uniform_int_distribution<int> blockLength (1, maxBlock);
            const auto& parameters = processor.getParameters();
            juce::AudioBuffer<float> buffer (2, maxBlock);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            const auto total = static_cast<long long> (seconds * rate);
            bool loud = true;
            long long nextSwitch = 0;

            while (figures.samples < total)
            {
                const int n = blockLength (audioRandom);
                // The last argument keeps the memory already held for 4096 samples, so a shorter
                // block only changes the size.
                buffer.setSize (2, n, false, false, true);
                // Starting from loud with nextSwitch at 0, the first block is silent. Each phase
                // then lasts 0.2 to 0.8 s, rounded up to the end of a block: a draw of 0.5 at
                // 48000 Hz gives 24000 samples.
                if (figures.samples >= nextSwitch)
                {
                    loud = !loud;
                    nextSwitch =
                        figures.samples + static_cast<long long> (rate * (0.2 + 0.6 * double (unit (audioRandom))));
                }
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample (c, i, loud ? 0.5f * noise (audioRandom) : 0.0f);

                for (int k = 0; k < 3; ++k)
                {
                    if (auto* p = parameters[int (audioRandom() % unsigned (parameters.size()))])
                        p->setValue (unit (audioRandom));
                    ++figures.parameterChanges;
                }

                // Program changes now and then, controllers (learned or not) in most blocks.
                midi.clear();
                if (audioRandom() % 16u == 0u)
                    midi.addEvent (
                        juce::MidiMessage::programChange (1 + int (audioRandom() % 16u), int (audioRandom() % 128u)),
                        0);
                // Adds 0 to 4 controllers on channels 1 and 2, as channels count from 1. The
                // position is drawn below n to stay inside the block.
                for (int k = int (audioRandom() % 5u); k > 0; --k)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1 + int (audioRandom() % 2u),
                                                                       int (audioRandom() % 128u),
                                                                       int (audioRandom() % 128u)),
                                   int (audioRandom() % unsigned (n)));
                // Counted before processBlock, which gets the buffer by reference and may change
                // it.
                figures.midiEvents += midi.getNumEvents();

                {
                    // Only processBlock runs armed; filling the buffers and setting parameters
                    // outside this scope may allocate without being counted.
                    const cindral::test::ScopedRealtimeCheck realtime;
                    processor.processBlock (buffer, midi);
                }

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                    {
                        const float x = buffer.getSample (c, i);
                        // A NaN never shows in maxMagnitude, because std::max keeps the old value
                        // when the comparison is false. This flag is what catches it.
                        figures.allFinite = figures.allFinite && std::isfinite (x);
                        figures.maxMagnitude = std::max (figures.maxMagnitude, double (std::abs (x)));
                    }
                ++figures.blocks;
                figures.samples += n;
            }
            audioDone = true;
        });

    const auto captures = juce::File (CINDRAL_SOURCE_DIR).getChildFile ("tests/capture/fixtures");
    // Small captures: the message thread must get round to every kind of action on a slow machine too.
    const juce::File captureFiles[] = { captures.getChildFile ("wavenet.nam"), captures.getChildFile ("lstm.nam"),
                                        captures.getChildFile ("identity_linear_10.nam") };

    // Never prepared or asked to process; it only takes state in and gives it back.
    CindralProcessor second;
    // Values 2, 3 and 6 all reach the default case, so three in seven random turns are state round
    // trips.
    std::uniform_int_distribution<int> action (0, 6);
    const auto& allParameters = processor.getParameters();
    bool stateMatched = true;
    // The first action is a state round trip, so that one always runs while audio plays.
    for (bool first = true; !audioDone; first = false)
    {
        switch (first ? 2 : action (random))
        {
            case 0:
                manager->loadFactory (std::uniform_int_distribution<int> (0, factoryCount - 1) (random));
                ++figures.presetLoads;
                break;
            case 1:
            {
                juce::String error;
                const int slot = int (random() % 2u);
                EXPECT_TRUE (processor.loadUserIr (slot, irs[random() % 2u], error)) << error;
                ++figures.irLoads;
                break;
            }
            case 4:
            {
                // A capture replaced while it may be playing (captureOn is automated with the rest).
                juce::String error;
                EXPECT_TRUE (processor.loadCapture (captureFiles[random() % 3u], error)) << error;
                ++figures.captureLoads;
                break;
            }
            case 5:
            {
                // Learn a parameter from whichever controller comes next; take the MIDI in.
                if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (
                        allParameters[int (random() % unsigned (allParameters.size()))]))
                    processor.getMidiLearn().startLearning (withID->paramID);
                processor.handleMidi();
                ++figures.midiDrains;
                break;
            }
            default:
            {
                juce::MemoryBlock saved, again;
                processor.getStateInformation (saved);
                second.setStateInformation (saved.getData(), int (saved.getSize()));
                second.getStateInformation (again);
                // Compares the two saved blocks, not the live parameters, which the audio thread
                // goes on changing.
                const auto a = parameterValues (saved);
                auto b = parameterValues (again);
                stateMatched = stateMatched && a.size() == b.size() && userIrSection (saved) == userIrSection (again);
                // The tolerance is relative above 1 and absolute below: 20000 may be off by 2, but
                // 0.5 only by 0.0001. An id missing from the second state is read as 0.
                for (const auto& [id, value] : a)
                    stateMatched =
                        stateMatched && std::abs (b[id] - value) <= 1.0e-4 * std::max (1.0, std::abs (value));
                ++figures.roundTrips;
                break;
            }
        }
        std::this_thread::yield();
    }
    audio.join();

    const auto violations = cindral::test::realtimeViolations();
    std::printf (
        "seed %u at %.0f Hz: %lld blocks, %lld samples, %lld parameter changes, %lld state round trips, "
        "%lld preset loads, %lld user-IR loads, %lld capture loads, %lld MIDI events in %lld message-thread turns, "
        "peak %.3f; real-time violations: %zu "
        "allocations, %zu frees, "
        "%zu locks%s\n",
        seed, rate, figures.blocks, figures.samples, figures.parameterChanges, figures.roundTrips, figures.presetLoads,
        figures.irLoads, figures.captureLoads, figures.midiEvents, figures.midiDrains, figures.maxMagnitude,
        violations.allocations, violations.frees, violations.locks,
        cindral::test::realtimeCheckAvailable() ? "" : " (not checked in this build)");

    EXPECT_TRUE (figures.allFinite);
    EXPECT_LE (figures.maxMagnitude, 4.0);
    EXPECT_TRUE (stateMatched);
    // These three make sure that the run did the work it reports; a run without round trips or
    // MIDI would otherwise pass the checks above.
    EXPECT_GT (figures.roundTrips, 0);
    EXPECT_GT (figures.midiEvents, 0);
    EXPECT_GT (figures.midiDrains, 0);
    // Where the check is not available the totals stay at zero and this passes; the printed line
    // then says so.
    EXPECT_EQ (violations.total(), 0u);
}

INSTANTIATE_TEST_SUITE_P (Seeds, StressRun, ::testing::Values (1u, 2u, 3u));
} // namespace
