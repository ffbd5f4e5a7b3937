// The buffered output stream on its own, through real PortAudio. Every test
// that opens the library runs in a child process (see AudioChildProcess).
#include "playback/AudioDevices.h"
#include "playback/BufferedOutputStream.h"
#include "playback/PlaybackFixture.h"
#include "support/AudioChildProcess.h"
#include "support/SinkCapture.h"

#include <portaudio.h>

#include <filesystem>

using playback::BufferedOutputStream;

namespace {

constexpr double kRate = 16000;
constexpr std::int32_t kChannels = 2;
// 32000 floats make one second of stereo at 16 kHz: 16000 frames times 2 channels.
constexpr std::size_t kBlock = 16000 * 2;

}  // namespace

TEST(BufferedOutputStream, WithoutAStreamQueuesUpTo200WaitingBlocks) {
    // The test goes on only where RunInAudioChild returns true.
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    BufferedOutputStream stream;
    EXPECT_EQ(stream.IsStreamActive(), BufferedOutputStream::kNoStream);
    EXPECT_EQ(stream.FreeSpace(), 200);

    platform::SampleBufferPtr block = BufferOf(DistinctSamples(8));
    EXPECT_TRUE(stream.AddFloatAudio(*block));
    // The first block becomes the one to play, so the count of free waiting slots stays at 200.
    EXPECT_EQ(stream.FreeSpace(), 200) << "the first block is the one to play, not a waiting one";
    // Blocks 1 to 200 fill all 200 waiting slots.
    for (int i = 1; i <= 200; ++i) ASSERT_TRUE(stream.AddFloatAudio(*block)) << "block " << i;
    EXPECT_EQ(stream.FreeSpace(), 0);
    EXPECT_FALSE(stream.AddFloatAudio(*block)) << "200 already wait";
    EXPECT_EQ(stream.FreeSpace(), 0);

    // The last argument clears the queue first. With no stream playing, the new block becomes the
    // one to play, so no slot is taken.
    EXPECT_TRUE(stream.AddFloatAudio(*block, 0, 0, true)) << "clearing makes room";
    EXPECT_EQ(stream.FreeSpace(), 200) << "nothing plays, so every earlier block was discarded";
    stream.Close();
    EXPECT_EQ(stream.FreeSpace(), 200);
}

TEST(BufferedOutputStream, RefusesRangesOutsideTheBuffer) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    BufferedOutputStream stream;
    // Offsets and counts are in bytes: 4 floats are 16 bytes, and a count of 0 means the rest of
    // the buffer from the offset.
    platform::SampleBufferPtr data = BufferOf(DistinctSamples(4));  // 16 bytes
    struct Case {
        const char* name;
        std::int32_t offset, count;
        bool accepted;
    };
    // The accepted cases end on byte 16 or earlier, for example 4 + 12 = 16; the refused ones are
    // negative or run past 16, for example 8 + 12 = 20.
    const Case cases[] = {
        {"all", 0, 0, true},
        {"the rest from an offset", 8, 0, true},
        {"a part", 4, 8, true},
        {"exactly to the end", 4, 12, true},
        {"negative offset", -4, 4, false},
        {"negative count", 0, -4, false},
        {"offset past the end", 20, 0, false},
        {"count past the end", 8, 12, false},
    };
    // Only accepted blocks after the first take a slot. The 4 accepted cases leave the count at
    // 200, 199, 198 and then 197.
    std::int32_t expectedFree = 200;
    bool first = true;
    for (const Case& c : cases) {
        EXPECT_EQ(stream.AddFloatAudio(*data, c.offset, c.count), c.accepted) << c.name;
        if (c.accepted && !first) --expectedFree;
        if (c.accepted) first = false;
        EXPECT_EQ(stream.FreeSpace(), expectedFree) << c.name;
    }
}

TEST(BufferedOutputStream, PlaysQueuedBlocksBackToBackThenStopsByItself) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    BufferedOutputStream stream;
    // 0 is paNoError.
    ASSERT_EQ(stream.OpenDefaultStream(kChannels, kRate), 0);
    EXPECT_EQ(stream.IsStreamActive(), 0) << "opened stopped";

    std::vector<float> first = DistinctSamples(kBlock);
    // The second block is half a block of samples built with a different argument, so its values
    // can be told apart from the first block's in the output.
    std::vector<float> second = DistinctSamples(kBlock / 2, -1.0f / 65536.0f);
    platform::SampleBufferPtr firstBuffer = BufferOf(first);
    platform::SampleBufferPtr secondBuffer = BufferOf(second);

    // The sink lets a quarter block through and then holds back, so the stream stays busy with the
    // first block while the test checks the queue.
    sink.Allow(kBlock / 4);
    // Only the second half of the first buffer, and the caller reuses its
    // buffers at once: the stream has its own copies.
    EXPECT_TRUE(stream.PlayFloatAudio(*firstBuffer, static_cast<std::int32_t>(kBlock * 2), 0, true));
    EXPECT_TRUE(stream.AddFloatAudio(*secondBuffer));
    // Byte 64000 is the first sample that plays. It is changed after queueing, and the expected
    // output still holds the old value.
    firstBuffer->SetSingleValue(kBlock * 2, 0.5f);
    secondBuffer->SetSingleValue(0, 0.5f);
    EXPECT_EQ(stream.IsStreamActive(), 1);
    ASSERT_TRUE(sink.WaitFor(kBlock / 4));
    // The second block waits while the first plays.
    EXPECT_EQ(stream.FreeSpace(), 199);
    EXPECT_FALSE(stream.PlayFloatAudio(*secondBuffer)) << "starting a running stream fails";
    EXPECT_EQ(stream.FreeSpace(), 198) << "but the block stays queued";

    sink.AllowAll();
    // After the queue drains, the stream stops by itself and every slot is free again.
    ASSERT_TRUE(WaitUntilStopped(stream));
    EXPECT_EQ(stream.IsStreamActive(), 0);
    EXPECT_EQ(stream.FreeSpace(), 200);
    stream.Close();
    EXPECT_EQ(stream.IsStreamActive(), BufferedOutputStream::kNoStream);

    std::vector<float> expected(first.begin() + kBlock / 2, first.end());
    expected.insert(expected.end(), second.begin(), second.end());
    std::vector<float> changed = second;  // the buffer as it was queued the third time
    changed[0] = 0.5f;
    expected.insert(expected.end(), changed.begin(), changed.end());
    std::vector<float> played = sink.Finish();
    ASSERT_GE(played.size(), expected.size());
    // Samples beyond the expected ones must be the silence that follows the drained queue.
    for (std::size_t i = 0; i < played.size(); ++i) {
        float want = i < expected.size() ? expected[i] : 0.0f;
        ASSERT_EQ(played[i], want) << "sample " << i;
    }
}

TEST(BufferedOutputStream, ClearingKeepsTheBlockPlayingAndDropsTheWaitingOnes) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    BufferedOutputStream stream;
    ASSERT_EQ(stream.OpenDefaultStream(kChannels, kRate), 0);
    std::vector<float> playing = DistinctSamples(kBlock);
    std::vector<float> dropped = DistinctSamples(kBlock, -1.0f / 65536.0f);
    std::vector<float> next = DistinctSamples(kBlock, 1.0f / 65536.0f);

    sink.Allow(kBlock / 4);
    ASSERT_TRUE(stream.PlayFloatAudio(*BufferOf(playing)));
    ASSERT_TRUE(sink.WaitFor(kBlock / 4));
    ASSERT_TRUE(stream.AddFloatAudio(*BufferOf(dropped)));
    ASSERT_TRUE(stream.AddFloatAudio(*BufferOf(dropped)));
    EXPECT_EQ(stream.FreeSpace(), 198);
    ASSERT_TRUE(stream.AddFloatAudio(*BufferOf(next), 0, 0, true));
    EXPECT_EQ(stream.FreeSpace(), 199);

    sink.AllowAll();
    ASSERT_TRUE(WaitUntilStopped(stream));
    stream.Close();
    std::vector<float> played = sink.Finish();
    std::vector<float> expected = playing;
    expected.insert(expected.end(), next.begin(), next.end());
    ASSERT_GE(played.size(), expected.size());
    for (std::size_t i = 0; i < played.size(); ++i) {
        float want = i < expected.size() ? expected[i] : 0.0f;
        ASSERT_EQ(played[i], want) << "sample " << i;
    }
}

TEST(BufferedOutputStream, ReleasingTheObjectClosesItsRunningStream) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    auto stream = std::make_unique<BufferedOutputStream>();
    ASSERT_EQ(stream->OpenDefaultStream(kChannels, kRate), 0);
    std::vector<float> sound = DistinctSamples(kBlock);
    platform::SampleBufferPtr block = BufferOf(sound);
    // 101 blocks are 101 seconds of sound at this rate.
    constexpr std::size_t kQueued = 101;  // far more than the sink takes while the object goes
    sink.Allow(kBlock / 4);
    ASSERT_TRUE(stream->PlayFloatAudio(*block));
    for (std::size_t i = 1; i < kQueued; ++i) ASSERT_TRUE(stream->AddFloatAudio(*block));
    ASSERT_TRUE(sink.WaitFor(kBlock / 4));
    // A real device never stops taking samples; the sink must not either
    // while the stream is torn down.
    sink.AllowAll();
    stream.reset();
    std::vector<float> played = sink.Finish();
    // Fewer than all queued samples reach the sink, because destroying the object drops the queue.
    EXPECT_LT(played.size(), kQueued * kBlock) << "the queue went with the object";
    std::size_t sounded = 0;
    while (sounded < played.size() && played[sounded] == sound[sounded % kBlock]) ++sounded;
    for (std::size_t i = sounded; i < played.size(); ++i) ASSERT_EQ(played[i], 0.0f) << "sample " << i;

    // The device opens and plays again: the first object left nothing behind.
    SinkCapture again(PlayedFifoPath());
    again.AllowAll();
    BufferedOutputStream other;
    ASSERT_EQ(other.OpenDefaultStream(kChannels, kRate), 0);
    EXPECT_TRUE(other.PlayFloatAudio(*block));
    EXPECT_TRUE(WaitUntilStopped(other));
}

TEST(BufferedOutputStream, OpenReportsPortAudioErrors) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());  // an opened stream opens the FIFO
    sink.AllowAll();
    BufferedOutputStream stream;
    // 0 channels gives paInvalidChannelCount, and the failed open leaves no stream behind.
    EXPECT_EQ(stream.OpenDefaultStream(0, kRate), paInvalidChannelCount);
    EXPECT_EQ(stream.IsStreamActive(), BufferedOutputStream::kNoStream);
    // A negative rate is refused with some negative PortAudio error.
    EXPECT_LT(stream.OpenDefaultStream(kChannels, -1), 0);
    EXPECT_EQ(stream.IsStreamActive(), BufferedOutputStream::kNoStream);
    ASSERT_EQ(stream.OpenDefaultStream(kChannels, kRate), 0);
    // The replacing stream also opens stopped, so the state reads 0.
    EXPECT_EQ(stream.OpenDefaultStream(1, kRate), 0) << "a second open replaces the first stream";
    EXPECT_EQ(stream.IsStreamActive(), 0);
}

TEST(BufferedOutputStream, WithoutADeviceOpenFailsAndTheCountIsZero) {
    if (!RunInAudioChild(AudioSetup::NoDevice)) return;
    // Sound cards of the machine's own would be counted as devices, so the test needs their
    // absence.
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has a sound card";
    EXPECT_EQ(playback::DeviceCount(), 0);
    BufferedOutputStream stream;
    // With no device, the open reports paDeviceUnavailable.
    EXPECT_EQ(stream.OpenDefaultStream(kChannels, kRate), paDeviceUnavailable);
    EXPECT_EQ(stream.IsStreamActive(), BufferedOutputStream::kNoStream);
    // Playing without an open stream fails.
    EXPECT_FALSE(stream.PlayFloatAudio(*BufferOf(DistinctSamples(8))));
}

TEST(AudioDevices, TheFileSinkIsTheOneDevice) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    if (std::filesystem::exists("/dev/snd")) GTEST_SKIP() << "this machine has sound cards of its own";
    EXPECT_EQ(playback::DeviceCount(), 1);
    playback::AudioDevices devices;
    EXPECT_EQ(devices.InitializationResult(), 0);
    EXPECT_EQ(devices.CountDevices(), 1);
}
