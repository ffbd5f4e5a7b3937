// Sound_Play, the feed and Sound_Stop through real PortAudio into ALSA's file
// sink. Each test runs in a child process whose HOME routes the default
// output into a FIFO; the test lets the sink take the sound only as far as
// the feed should have got, then fires the feed timer itself.
#include "playback/PlaybackFixture.h"
#include "support/AudioChildProcess.h"
#include "support/SinkCapture.h"

#include <QString>

#include <memory>

using platform::Timer;
using playback::BufferedOutputStream;

namespace {

// A block holds one second of interleaved stereo: 16000 frames times 2 channels is 32000 samples.
// The sink's progress and the expected sizes are all counted in these units, and the byte sizes
// are these counts times 4 for floats.
constexpr std::int32_t kRate = 16000;
constexpr std::int16_t kChannels = 2;
constexpr std::size_t kBlock = kRate * kChannels;  // samples in one second

// Index of the first sample of `played` that differs from `expected`
// repeated (or played once when not `looping`), or played.size().
std::size_t firstDifference(const std::vector<float>& played, const std::vector<float>& expected, std::size_t count,
                            bool looping) {
    // The loop stops at `count` or at the end of `played`, whichever comes first, so a capture cut
    // short by a stop is compared only as far as it goes.
    for (std::size_t i = 0; i < count && i < played.size(); ++i) {
        // When looping, the expected sample wraps: with a 48000-sample sound, index 50000 expects
        // expected[2000]. Otherwise, every index past the sound expects silence (0).
        float want = looping ? expected[i % expected.size()] : (i < expected.size() ? expected[i] : 0.0f);
        if (played[i] != want) return i;
    }
    // When nothing differs, the result is min(count, played.size()), which is why callers compare
    // against that same minimum when the capture may be short.
    return std::min(count, played.size());
}

// Counts the nonzero samples from `from` to the end; zero means only silence follows. Every
// DistinctSamples value is nonzero, so any stray sample of the sound shows up here.
std::size_t nonzeroFrom(const std::vector<float>& played, std::size_t from) {
    std::size_t count = 0;
    for (std::size_t i = from; i < played.size(); ++i) count += played[i] != 0.0f;
    return count;
}

class SoundPlay : public PlaybackFixture {};

}  // namespace

TEST_F(SoundPlay, LongSoundPlaysInOneSecondBlocksThenSilenceToAFullSecond) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    // 2.5 seconds is 80000 samples: two whole blocks and a half.
    std::vector<float> sound = DistinctSamples(kBlock * 5 / 2);  // 2.5 seconds
    LoadSource(sound, kRate, kChannels, 2.5f);

    // The sink takes only half of the first block, so the stream is still playing it when the test
    // fires the feed.
    sink.Allow(kBlock / 2);
    Sound_Play();
    ASSERT_TRUE(dialogs->Messages.isEmpty()) << dialogs->Messages.join("|").toStdString();
    // bufferlen is one block in bytes (32000 * 4 = 128000); mbsize is the whole sound in bytes
    // (80000 * 4 = 320000); start sits one block in, after the first copy.
    EXPECT_EQ(Module1.bufferlen, static_cast<std::int32_t>(kBlock * 4));
    EXPECT_EQ(Module1.mbsize, static_cast<std::int32_t>(sound.size() * 4));
    EXPECT_EQ(Module1.start, static_cast<std::int32_t>(kBlock * 4));
    EXPECT_EQ(window.timer2.Period(), 500);
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeMultiple);
    // The end timer's period is the header length in milliseconds: 2.5 s gives 2500.
    EXPECT_EQ(window.timer1.Period(), 2500);
    EXPECT_EQ(window.timer1.Mode(), Timer::kModeMultiple);
    EXPECT_TRUE(window.button_Stop.enabled);
    EXPECT_FALSE(window.button_Loop.enabled);

    ASSERT_TRUE(sink.WaitFor(kBlock / 2));
    // An active stream reads 1 here; after it stops by itself it reads 0, and after Stop it reads
    // kNoStream.
    EXPECT_EQ(Module1.posb->IsStreamActive(), 1);
    EXPECT_EQ(Module1.posb->FreeSpace(), 200) << "nothing waits behind the first block";
    window.timer2.Fire();
    EXPECT_EQ(Module1.posb->FreeSpace(), 199) << "the second second waits";
    // The first fire moved start from one block to two. This second fire finds FreeSpace below 200
    // and copies nothing.
    window.timer2.Fire();
    EXPECT_EQ(Module1.start, static_cast<std::int32_t>(2 * kBlock * 4)) << "a block still waits: no feed";
    EXPECT_EQ(Module1.posb->FreeSpace(), 199);

    // Once the sink is past the second block's start, no block waits in the queue, so the next
    // fire feeds again.
    sink.Allow(kBlock * 3 / 2);
    ASSERT_TRUE(sink.WaitFor(kBlock * 3 / 2));
    window.timer2.Fire();  // the last half second, then half a second of silence
    // The feed timer turns itself off once the last part is queued. The end timer keeps running,
    // because it alone ends the playback.
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeOff) << "the end of the sound is queued";
    EXPECT_EQ(window.timer1.Mode(), Timer::kModeMultiple);

    sink.AllowAll();
    ASSERT_TRUE(WaitUntilStopped(*Module1.posb));
    EXPECT_EQ(Module1.posb->IsStreamActive(), 0) << "stopped by itself, not closed";
    EXPECT_TRUE(window.button_Stop.enabled) << "the end timer, not the feed, switches the buttons back";

    // Firing the end timer by hand stands in for its 2500 ms period running out.
    window.timer1.Fire();
    EXPECT_FALSE(window.button_Stop.enabled);
    EXPECT_TRUE(window.button_Loop.enabled);
    EXPECT_EQ(window.timer1.Mode(), Timer::kModeOff);

    // Every test closes or releases the stream before Finish. Here the stream stopped on its own
    // and is still open, so it is released.
    Module1.posb.reset();
    std::vector<float> played = sink.Finish();
    // Three blocks are 96000 samples: the 80000 of the sound, then 16000 zeros filling the last
    // block to a whole second.
    ASSERT_GE(played.size(), 3 * kBlock) << "three whole blocks were played";
    EXPECT_EQ(firstDifference(played, sound, 3 * kBlock, false), 3 * kBlock)
        << "the sound without a gap, then silence up to the third whole second";
    EXPECT_EQ(nonzeroFrom(played, sound.size()), 0u) << "only silence after the sound";
}

TEST_F(SoundPlay, LoopModeWrapsInsideABlockWithoutAGapUntilStopped) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    // 1.5 seconds is 48000 samples, so each block ends partway through a repeat.
    std::vector<float> sound = DistinctSamples(kBlock * 3 / 2);  // 1.5 seconds
    LoadSource(sound, kRate, kChannels, 1.5f);
    Module1.loopmode = true;

    sink.Allow(kBlock / 2);
    Sound_Play();
    ASSERT_TRUE(dialogs->Messages.isEmpty());
    EXPECT_EQ(window.timer1.Mode(), Timer::kModeOff) << "no end of playback when looping";
    EXPECT_EQ(Module1.duration[1], 0.0f);
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeMultiple);

    constexpr int kFeeds = 4;  // five blocks in all: the sound three and a third times
    for (int feed = 1; feed <= kFeeds; ++feed) {
        // Feed n runs when the sink has reached block n minus a half: 16000, 48000, 80000, then
        // 112000 samples. Each time, the block queued before is already playing, so one new block
        // waits after the fire.
        std::size_t upTo = kBlock * static_cast<std::size_t>(2 * feed - 1) / 2;
        sink.Allow(upTo);
        ASSERT_TRUE(sink.WaitFor(upTo));
        window.timer2.Fire();
        EXPECT_EQ(Module1.posb->FreeSpace(), 199) << "feed " << feed;
        EXPECT_EQ(window.timer2.Mode(), Timer::kModeMultiple) << "the feed runs until Stop";
    }

    sink.AllowAll();
    // Stop closes the stream, unlike a stream that runs dry, which stays open.
    playback::Button_Stop_Action();
    EXPECT_EQ(Module1.posb->IsStreamActive(), BufferedOutputStream::kNoStream) << "closed";
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeOff);
    EXPECT_FALSE(window.button_Stop.enabled);
    EXPECT_TRUE(window.button_Loop.enabled);

    std::vector<float> played = sink.Finish();
    // Five blocks are queued: the first from Sound_Play plus one per feed, which is 160000
    // samples.
    std::size_t queued = (kFeeds + 1) * kBlock;
    // At least 3.5 blocks reached the sink, since it was allowed up to 112000 samples before the
    // stop.
    ASSERT_GE(played.size(), kBlock * (2 * kFeeds - 1) / 2);
    EXPECT_EQ(firstDifference(played, sound, queued, true), std::min(queued, played.size()))
        << "the sound over and over, each repeat straight after the last";
    EXPECT_EQ(nonzeroFrom(played, queued), 0u);
}

TEST_F(SoundPlay, SoundShorterThanABlockIsFollowedByAsMuchSilence) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    // A quarter second is 8000 samples, less than one block.
    std::vector<float> sound = DistinctSamples(kBlock / 4);  // 0.25 seconds
    LoadSource(sound, kRate, kChannels, 0.25f);

    // 4000 samples is half the sound, so playback is under way when the feed fires.
    sink.Allow(kBlock / 8);
    Sound_Play();
    ASSERT_TRUE(dialogs->Messages.isEmpty());
    EXPECT_EQ(Module1.bufferlen, Module1.mbsize) << "the block is the whole sound";
    EXPECT_EQ(window.timer2.Period(), 5);
    // The end timer again takes the header length: 0.25 s gives 250 ms.
    EXPECT_EQ(window.timer1.Period(), 250);

    ASSERT_TRUE(sink.WaitFor(kBlock / 8));
    // One fire queues silence as long as the sound and ends the feed; nothing more is read from
    // the source.
    window.timer2.Fire();
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeOff) << "one block of silence, then the feed is done";
    EXPECT_EQ(Module1.posb->FreeSpace(), 199);

    sink.AllowAll();
    ASSERT_TRUE(WaitUntilStopped(*Module1.posb));
    Module1.posb.reset();
    std::vector<float> played = sink.Finish();
    // 16000 samples: the 8000 of the sound, then 8000 zeros.
    ASSERT_GE(played.size(), 2 * sound.size());
    EXPECT_EQ(firstDifference(played, sound, 2 * sound.size(), false), 2 * sound.size());
    EXPECT_EQ(nonzeroFrom(played, sound.size()), 0u);
}

TEST_F(SoundPlay, ShortSoundInLoopModeIsQueuedAtEveryTickUntilTheQueueIsFull) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    std::vector<float> sound = DistinctSamples(kBlock / 4);
    LoadSource(sound, kRate, kChannels, 0.25f);
    Module1.loopmode = true;

    sink.Allow(kBlock / 8);
    Sound_Play();
    ASSERT_TRUE(sink.WaitFor(kBlock / 8));
    // Unlike the long sound's feed, each tick here queues another copy even while copies wait. The
    // 200-slot queue fills after 200 ticks and turns away the last 5.
    for (int tick = 1; tick <= 205; ++tick) window.timer2.Fire();
    EXPECT_EQ(Module1.posb->FreeSpace(), 0) << "200 copies wait; the last five were refused";
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeMultiple);

    // 3.5 copies is 28000 samples, so the sink crosses several repeat boundaries before the stop.
    sink.Allow(sound.size() * 7 / 2);
    ASSERT_TRUE(sink.WaitFor(sound.size() * 7 / 2));
    sink.AllowAll();
    playback::Button_Stop_Action();
    std::vector<float> played = sink.Finish();
    // 201 copies can sound: the first block queued by Sound_Play plus the 200 that fit in the
    // queue.
    std::size_t queued = 201 * sound.size();
    ASSERT_GE(played.size(), sound.size() * 7 / 2);
    EXPECT_EQ(firstDifference(played, sound, queued, true), std::min(queued, played.size()));
    EXPECT_EQ(nonzeroFrom(played, queued), 0u) << "refused blocks are lost, not played";
}

TEST_F(SoundPlay, StopInTheMiddleClosesTheStreamAndDiscardsWhatWaits) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    // The capture is held by pointer so a fresh one can replace it for the second playback.
    auto sink = std::make_unique<SinkCapture>(PlayedFifoPath());
    std::vector<float> sound = DistinctSamples(3 * kBlock);
    LoadSource(sound, kRate, kChannels, 3.0f);

    sink->Allow(kBlock / 2);
    Sound_Play();
    ASSERT_TRUE(sink->WaitFor(kBlock / 2));
    window.timer2.Fire();  // the second second waits
    // A weak pointer watches the stream object without keeping it alive, so the test can later see
    // whether it was released.
    std::weak_ptr<BufferedOutputStream> stream = Module1.posb;

    sink->AllowAll();
    playback::Button_Stop_Action();
    ASSERT_TRUE(Module1.posb) << "the object stays after a stop";
    EXPECT_EQ(Module1.posb->IsStreamActive(), BufferedOutputStream::kNoStream);
    // FreeSpace back at 200 shows that the block waiting behind the playing one was dropped.
    EXPECT_EQ(Module1.posb->FreeSpace(), 200) << "nothing is left queued";
    EXPECT_EQ(window.timer1.Mode(), Timer::kModeOff);
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeOff);
    EXPECT_FALSE(window.button_Stop.enabled);
    EXPECT_TRUE(window.button_Loop.enabled);

    std::vector<float> played = sink->Finish();
    std::size_t sounded = 0;
    while (sounded < played.size() && played[sounded] != 0.0f) ++sounded;
    // The lower bound is the half block the sink had already taken before the stop; the upper
    // bound is the two blocks queued; both are below the 96000 samples of the sound.
    EXPECT_GE(sounded, kBlock / 2);
    EXPECT_LE(sounded, 2 * kBlock) << "no more than the two blocks queued";
    EXPECT_LT(sounded, sound.size()) << "stopped before the end";
    EXPECT_EQ(firstDifference(played, sound, sounded, false), sounded);
    EXPECT_EQ(nonzeroFrom(played, sounded), 0u);

    // The next playback makes a new stream and releases the old object.
    sink = std::make_unique<SinkCapture>(PlayedFifoPath());
    // The same loaded source plays again with the sink unrestricted.
    sink->AllowAll();
    Sound_Play();
    // Sound_Play replaced Module1.posb, which dropped the last owner of the old object.
    EXPECT_TRUE(stream.expired());
    EXPECT_NE(Module1.posb->IsStreamActive(), BufferedOutputStream::kNoStream);
    // Closes the new stream so the test ends with no playback running.
    playback::Button_Stop_Action();
}

TEST_F(SoundPlay, AStreamThatRanDryEndsThePlaybackAtTheNextFeedTick) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    std::vector<float> sound = DistinctSamples(3 * kBlock);
    LoadSource(sound, kRate, kChannels, 3.0f);

    sink.AllowAll();  // the feed is late: the first block plays out alone
    Sound_Play();
    // The sink takes everything, so the single queued block plays out and the stream stops before
    // any feed.
    ASSERT_TRUE(WaitUntilStopped(*Module1.posb));
    // A feed tick that finds the stream stopped ends the playback: both timers off and the buttons
    // reset, without the end timer.
    window.timer2.Fire();
    EXPECT_EQ(window.timer1.Mode(), Timer::kModeOff);
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeOff);
    EXPECT_FALSE(window.button_Stop.enabled);
    EXPECT_TRUE(window.button_Loop.enabled);
    EXPECT_EQ(Module1.posb->IsStreamActive(), 0) << "a stream that stopped by itself is left open";
    EXPECT_EQ(Module1.start, static_cast<std::int32_t>(kBlock * 4)) << "nothing more was copied";
    Module1.posb.reset();

    std::vector<float> played = sink.Finish();
    // Only the first block, 32000 samples, sounds; everything after it is silence.
    EXPECT_EQ(firstDifference(played, sound, kBlock, false), kBlock);
    EXPECT_EQ(nonzeroFrom(played, kBlock), 0u);
}

TEST_F(SoundPlay, PreviewPlaysTheProcessedSoundAndWaitsForItsStretchedLength) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    // The source is one block long, while its header claims 10 seconds.
    std::vector<float> source = DistinctSamples(kBlock);
    LoadSource(source, kRate, kChannels, 10.0f);
    // A negative scale makes every processed sample differ from every source sample, so the
    // capture shows which sound was played.
    std::vector<float> processed = DistinctSamples(kBlock / 2, -1.0f / 131072.0f);
    Module1.y = BufferOf(processed);
    Module1.destlen = static_cast<std::int32_t>(processed.size());
    Module1.previewing = true;
    window.editField1.text = "150%";

    sink.Allow(kBlock / 4);
    Sound_Play();
    ASSERT_TRUE(dialogs->Messages.isEmpty());
    // The end time is the header length stretched by the factor typed in the field: 10 s at 150%
    // is 15 s, hence the 15000 ms period.
    EXPECT_EQ(Module1.duration[1], 15.0f);
    EXPECT_EQ(Module1.mins[1], 0);
    EXPECT_EQ(window.timer1.Period(), 15000);
    // mbsize follows y: 16000 samples times 4 is 64000 bytes.
    EXPECT_EQ(Module1.mbsize, static_cast<std::int32_t>(processed.size() * 4));

    ASSERT_TRUE(sink.WaitFor(kBlock / 4));
    window.timer2.Fire();
    sink.AllowAll();
    ASSERT_TRUE(WaitUntilStopped(*Module1.posb));
    Module1.posb.reset();
    std::vector<float> played = sink.Finish();
    // Half a block of y is shorter than a block, so, as with the short sound, as much silence
    // follows it.
    EXPECT_EQ(firstDifference(played, processed, 2 * processed.size(), false), 2 * processed.size())
        << "y as processed, not x";
    EXPECT_EQ(nonzeroFrom(played, processed.size()), 0u);
}

TEST_F(SoundPlay, WithoutAnOutputDeviceTheStreamMessageIsShownAndNothingChanges) {
    if (!RunInAudioChild(AudioSetup::NoDevice)) return;
    LoadSource(DistinctSamples(kBlock), kRate, kChannels, 1.0f);
    // Odd periods are set first so the test can see that a failed open leaves them untouched.
    window.timer1.SetPeriod(7);
    window.timer2.SetPeriod(9);

    Sound_Play();
    ASSERT_EQ(dialogs->Messages, QStringList{"Can't open audio stream! (-9985)"});
    EXPECT_FALSE(Module1.posb);
    EXPECT_EQ(window.timer1.Mode(), Timer::kModeOff);
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeOff);
    EXPECT_EQ(window.timer1.Period(), 7);
    EXPECT_EQ(window.timer2.Period(), 9);
    EXPECT_FALSE(window.button_Stop.enabled);
    EXPECT_TRUE(window.button_Loop.enabled);
    EXPECT_FALSE(Module1.buffer) << "nothing was copied";
}

TEST_F(SoundPlay, AnErrorClosesAndDropsTheStreamAndIsPassedOnNamingSoundPlay) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    sink.AllowAll();
    std::vector<float> sound = DistinctSamples(kBlock);
    LoadSource(sound, kRate, kChannels, 1.0f);

    // First with a new stream, then with one still playing a long queue.
    for (bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "stream playing" : "new stream");
        std::weak_ptr<BufferedOutputStream> stream;
        // In the playing pass, a normal playback first queues 100 more copies of x, so the stream
        // is still busy when the failing call comes.
        if (playing) {
            Module1.previewing = false;
            Sound_Play();
            for (int i = 0; i < 100; ++i) Module1.posb->AddFloatAudio(*Module1.x);
            stream = Module1.posb;
        }
        Module1.previewing = true;  // and there is no processed sound
        try {
            Sound_Play();
            ADD_FAILURE() << "no error";
        } catch (const platform::FrameworkError& error) {
            // The error carries the nil-object number and a stack naming only Sound_Play, even
            // though it arose inside that call.
            EXPECT_EQ(error.Number(), platform::error_number::kNilObject);
            EXPECT_EQ(error.Stack(), QStringList{"Module1.Sound_Play%%"});
        }
        // After the error, Module1.posb is empty and the old stream's object is gone. In the first
        // pass the weak pointer never held anything.
        EXPECT_FALSE(Module1.posb);
        EXPECT_TRUE(stream.expired()) << "closed and released";
        // The error goes to the caller rather than to a dialog.
        EXPECT_TRUE(dialogs->Messages.isEmpty());
        Sound_Stop();
    }
}
