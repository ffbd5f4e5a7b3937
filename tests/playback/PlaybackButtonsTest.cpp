// The Play, Stop and Loop buttons and the end-of-playback timer.
#include "playback/PlaybackFixture.h"
#include "support/AudioChildProcess.h"
#include "support/SinkCapture.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

using platform::Timer;

namespace {

constexpr std::int32_t kRate = 16000;
constexpr std::int16_t kChannels = 2;
// 32000 floats make one second of stereo at 16 kHz.
constexpr std::size_t kBlock = kRate * kChannels;

class PlaybackButtons : public PlaybackFixture {};

}  // namespace

TEST_F(PlaybackButtons, LoopButtonTogglesItsCaptionAndTheLoopMode) {
    playback::Button_Loop_Action();
    EXPECT_EQ(window.button_Loop.text, "LOOP ON");
    EXPECT_TRUE(Module1.loopmode);
    playback::Button_Loop_Action();
    EXPECT_EQ(window.button_Loop.text, "LOOP OFF");
    EXPECT_FALSE(Module1.loopmode);
}

TEST_F(PlaybackButtons, StopWithNothingPlayingLeavesTheButtonsIdle) {
    // The buttons start in their playing state, so the test can see Stop put them back.
    window.button_Stop.enabled = true;
    window.button_Loop.enabled = false;
    playback::Button_Stop_Action();
    EXPECT_FALSE(window.button_Stop.enabled);
    EXPECT_TRUE(window.button_Loop.enabled);
    EXPECT_EQ(window.timer1.Mode(), Timer::kModeOff);
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeOff);
    // posb is the output stream; Stop leaves none.
    EXPECT_FALSE(Module1.posb);
}

TEST_F(PlaybackButtons, FeedTickWithoutAStreamEndsThePlayback) {
    window.button_Stop.enabled = true;
    window.button_Loop.enabled = false;
    // timer2 is armed to repeat and then fired by hand. With no stream, the tick turns the timer
    // off and makes the buttons idle.
    window.timer2.SetPeriod(500);
    window.timer2.SetMode(Timer::kModeMultiple);
    window.timer2.Fire();
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeOff);
    EXPECT_FALSE(window.button_Stop.enabled);
    EXPECT_TRUE(window.button_Loop.enabled);
}

TEST_F(PlaybackButtons, StopAndLoopFirstLetAFieldBeingEditedLoseTheFocus) {
    struct Case {
        const char* name;
        std::function<void()> click;
    };
    const Case cases[] = {
        {"Stop", playback::Button_Stop_Action},
        {"Loop", playback::Button_Loop_Action},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh form, so focus starts on the field every time.
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* field = new QLineEdit(&form);
        layout->addWidget(field);
        form.show();
        // Focus only counts in the active window, so the form is made active before the field
        // takes focus.
        QApplication::setActiveWindow(&form);
        field->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(field->hasFocus()) << c.name;
        c.click();
        EXPECT_FALSE(field->hasFocus()) << c.name;
    }
}

// Sound_Play arms the end timer from the length of the sound being played;
// then its ticks count whole minutes, wait out the rest and end the playback.
TEST_F(PlaybackButtons, EndTimerWaitsOutTheLengthOfTheSound) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    sink.AllowAll();

    struct Case {
        const char* name;
        float seconds;        // of the source
        const char* factor;   // the time factor when previewing, else null
        std::vector<std::int32_t> periods;  // after Sound_Play, then after each minute tick
    };
    // The period is the length in milliseconds, cut into 60000 ms minutes. 150.5 s gives 60000,
    // 60000 and 30500. A remainder of 0, or under 1 ms, becomes 1. A preview scales the time by
    // the factor: 100 s at 150% gives 150000 ms.
    const Case cases[] = {
        {"45.5 s", 45.5f, nullptr, {45500}},
        {"2 min 30.5 s", 150.5f, nullptr, {60000, 60000, 30500}},
        {"exactly 2 min", 120.0f, nullptr, {60000, 60000, 1}},
        {"under a millisecond", 0.0004f, nullptr, {1}},
        {"preview of 10 s at 150%", 10.0f, "150%", {15000}},
        {"preview of 100 s at 150%", 100.0f, "150%", {60000, 60000, 30000}},
        {"preview of 1 min at 33.25%", 60.0f, "33.25%", {19950}},
    };
    std::vector<float> sound = DistinctSamples(kBlock / 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The periods follow from the seconds given here, not from the 3200 floats that actually
        // play.
        LoadSource(sound, kRate, kChannels, c.seconds);
        Module1.previewing = c.factor != nullptr;
        if (Module1.previewing) {
            Module1.y = BufferOf(sound);
            window.editField1.text = c.factor;
        }
        Module1.minscount = 5;

        Sound_Play();
        ASSERT_TRUE(dialogs->Messages.isEmpty());
        EXPECT_EQ(window.timer1.Mode(), Timer::kModeMultiple);
        EXPECT_EQ(window.timer1.Period(), c.periods[0]);
        if (c.periods[0] == 60000) {
            EXPECT_EQ(Module1.minscount, 0);
        }
        std::int32_t minutes = static_cast<std::int32_t>(c.periods.size()) - 1;
        // mins is read at index 1 when previewing and at index 0 otherwise; it holds one fewer
        // than the number of periods.
        EXPECT_EQ(Module1.mins[Module1.previewing ? 1 : 0], minutes);

        for (std::size_t tick = 1; tick < c.periods.size(); ++tick) {
            // Each minute tick raises minscount and sets the next period, while Stop stays
            // enabled.
            window.timer1.Fire();
            EXPECT_EQ(Module1.minscount, static_cast<std::int32_t>(tick));
            EXPECT_EQ(window.timer1.Period(), c.periods[tick]) << "after minute " << tick;
            EXPECT_TRUE(window.button_Stop.enabled);
        }
        window.timer1.Fire();  // the end
        EXPECT_EQ(window.timer1.Mode(), Timer::kModeOff);
        EXPECT_FALSE(window.button_Stop.enabled);
        EXPECT_TRUE(window.button_Loop.enabled);
        // The playback is stopped and released before the next case loads its source.
        ASSERT_TRUE(WaitUntilStopped(*Module1.posb));
        Sound_Stop();
    }
}

TEST_F(PlaybackButtons, PlayDuringAPreviewStartsTheSourceFromItsBeginning) {
    if (!RunInAudioChild(AudioSetup::FileSink)) return;
    SinkCapture sink(PlayedFifoPath());
    std::vector<float> source = DistinctSamples(2 * kBlock);
    std::vector<float> processed = DistinctSamples(2 * kBlock, -1.0f / 262144.0f);
    LoadSource(source, kRate, kChannels, 2.0f);
    Module1.y = BufferOf(processed);
    Module1.previewing = true;
    window.editField1.text = "100%";

    // Half a block passes while the preview plays, so the preview is under way when Play is
    // clicked.
    sink.Allow(kBlock / 2);
    Sound_Play();
    ASSERT_TRUE(sink.WaitFor(kBlock / 2));
    // A weak_ptr watches the preview's stream without keeping it alive.
    std::weak_ptr<playback::BufferedOutputStream> previewStream = Module1.posb;

    sink.AllowAll();
    playback::Button_Play_Action();
    EXPECT_FALSE(Module1.previewing);
    EXPECT_TRUE(previewStream.expired()) << "the preview's stream was closed and released";
    // 64000 floats times 4 give 256000 bytes.
    EXPECT_EQ(Module1.mbsize, static_cast<std::int32_t>(source.size() * 4));
    // The source is 2 seconds long, so the end timer gets 2000 ms.
    EXPECT_EQ(window.timer1.Period(), 2000);
    EXPECT_TRUE(window.button_Stop.enabled);
    EXPECT_FALSE(window.button_Loop.enabled);
    ASSERT_TRUE(WaitUntilStopped(*Module1.posb));
    Module1.posb.reset();

    // The preview (negative samples) up to where it was cut, silence, then
    // the source (positive samples) from its first sample.
    std::vector<float> played = sink.Finish();
    std::size_t i = 0;
    while (i < played.size() && played[i] < 0.0f) {
        ASSERT_EQ(played[i], processed[i]) << "sample " << i;
        ++i;
    }
    // At least the half block allowed before the click came from the preview.
    EXPECT_GE(i, kBlock / 2);
    while (i < played.size() && played[i] == 0.0f) ++i;
    ASSERT_LT(i, played.size()) << "the source was played";
    // The source must follow from its first sample; one second of it is compared.
    for (std::size_t k = 0; k < kBlock; ++k) ASSERT_EQ(played[i + k], source[k]) << "source sample " << k;
}

TEST_F(PlaybackButtons, PlayWithoutAnOutputDeviceShowsTheStreamMessage) {
    if (!RunInAudioChild(AudioSetup::NoDevice)) return;
    LoadSource(DistinctSamples(kBlock), kRate, kChannels, 1.0f);
    Module1.previewing = true;
    window.button_Stop.enabled = true;
    window.button_Loop.enabled = false;

    playback::Button_Play_Action();
    EXPECT_FALSE(Module1.previewing);
    ASSERT_EQ(dialogs->Messages, QStringList{"Can't open audio stream! (-9985)"});
    EXPECT_FALSE(window.button_Stop.enabled) << "as the Stop before it left them";
    EXPECT_TRUE(window.button_Loop.enabled);
    EXPECT_EQ(window.timer1.Mode(), Timer::kModeOff);
    EXPECT_EQ(window.timer2.Mode(), Timer::kModeOff);
}
