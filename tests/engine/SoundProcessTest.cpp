#include "engine/EngineFixture.h"

#include "platform/CooperativeThread.h"
#include "platform/NumberText.h"
#include "support/EventLoopTurns.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cmath>

namespace {

float tone(int frame, int channel) { return static_cast<float>(std::sin(frame * 0.05 + channel) * 0.5); }

}  // namespace

class SoundProcess : public EngineFixture {
protected:
    // A completed preview of tone.wav (file number 7) to start from.
    void Preview(const QString& timeFactor, const QString& cycle, const QString& transpose, bool revised = true) {
        Module1.filenumber = 7;
        Run(true, timeFactor, cycle, transpose, revised);
        ASSERT_TRUE(Module1.processcomplete);
    }
    // Marks the cache and the gain so that a test can see them untouched.
    void MarkCache() {
        Module1.previewfilenumber = "mark";
        Module1.previewfile = "mark.wav";
        Module1.previewalgorithm = "M";
        Module1.previewstretch = "1";
        Module1.previewcycle = "2";
        Module1.previewtranspose = "3";
        Module1.normalize = 0.125f;
    }
    void ExpectCacheMarked() {
        EXPECT_EQ(Module1.previewfilenumber, "mark");
        EXPECT_EQ(Module1.previewfile, "mark.wav");
        EXPECT_EQ(Module1.previewalgorithm, "M");
        EXPECT_EQ(Module1.previewstretch, "1");
        EXPECT_EQ(Module1.previewcycle, "2");
        EXPECT_EQ(Module1.previewtranspose, "3");
        EXPECT_EQ(Module1.normalize, 0.125f);
    }
    static QList<int> Percents(const QStringList& captions) {
        QList<int> out;
        for (const QString& caption : captions) out << static_cast<int>(platform::TextToNumber(caption));
        return out;
    }
};

TEST_F(SoundProcess, StageCountSetsTheShareOfEachStage) {
    struct Row {
        bool preview;
        QString transpose;
        double step;
    } rows[] = {{false, "+3", 25.0},       {true, "+3", 100.0 / 3}, {false, "-3", 100.0 / 3},
                {true, "-3", 50.0},        {false, "0", 50.0},      {true, "0", 100.0}};
    Load(2000, 1, tone);
    for (const Row& row : rows) {
        Run(row.preview, "150%", "1000", row.transpose);
        EXPECT_EQ(Module1.progbarstep, row.step) << row.preview << " " << row.transpose.toStdString();
        EXPECT_TRUE(Module1.processcomplete);
        EXPECT_EQ(Module1.interval, 50000);
    }
}

TEST_F(SoundProcess, PreviewEndsAt100PercentWithTheCacheWritten) {
    Load(3000, 2, tone);
    Module1.filenumber = 7;
    Run(true, "33.25%", "1000", "+5", false);
    EXPECT_TRUE(Module1.processcomplete);
    EXPECT_EQ(window.button_Preview.text, "100%");
    EXPECT_TRUE(window.button_Save.history.isEmpty());
    EXPECT_EQ(Module1.previewfilenumber, "7");
    EXPECT_EQ(Module1.previewfile, "tone.wav");
    EXPECT_EQ(Module1.previewalgorithm, "C");
    EXPECT_EQ(Module1.previewstretch, "33.25");
    EXPECT_EQ(Module1.previewcycle, "1000");
    EXPECT_EQ(Module1.previewtranspose, "5");
    EXPECT_EQ(Module1.destlen, 2 * 998);  // ceil(3000 x 0.3325) frames
    ASSERT_TRUE(Module1.y);
    EXPECT_EQ(Module1.y->Size(), static_cast<std::size_t>(Module1.destlen) * 4);
}

TEST_F(SoundProcess, ShortenedCycleIsWhatTheCacheRecords) {
    Load(640, 1, tone);
    Run(true, "150%", "1000", "-12", true);
    EXPECT_EQ(window.editField2.text, "640");
    EXPECT_EQ(Module1.previewcycle, "640");
    EXPECT_EQ(Module1.previewtranspose, "-12");
    EXPECT_EQ(Module1.previewalgorithm, "R");
}

TEST_F(SoundProcess, SaveWithUnchangedSettingsTakesTheShortCut) {
    Load(3000, 1, tone);
    Preview("150%", "1000", "+5");
    const platform::SampleBufferPtr kept = Module1.y;
    const std::int32_t keptLength = Module1.destlen;
    const float gain = Module1.normalize;
    const QString cache = Module1.previewfilenumber + Module1.previewfile + Module1.previewalgorithm +
                          Module1.previewstretch + Module1.previewcycle + Module1.previewtranspose;

    Run(false, "150%", "1000", "+5");  // the field still shows "+5"
    EXPECT_FALSE(Module1.processcomplete);
    EXPECT_EQ(Module1.progbarstep, 100.0);
    EXPECT_EQ(Module1.y, kept);
    EXPECT_EQ(Module1.destlen, keptLength);
    EXPECT_EQ(Module1.normalize, gain);
    EXPECT_EQ(Module1.previewfilenumber + Module1.previewfile + Module1.previewalgorithm + Module1.previewstretch +
                  Module1.previewcycle + Module1.previewtranspose,
              cache);
}

TEST_F(SoundProcess, AnyChangedKeyMeansProcessingAgain) {
    struct Row {
        const char* name;
        std::function<void(SoundProcess&)> change;
        bool shortCut;
    } rows[] = {
        {"nothing", [](SoundProcess&) {}, true},
        {"+5 written as 5", [](SoundProcess& t) { t.window.editField3.text = "5"; }, true},
        {"file number", [](SoundProcess&) { Module1.filenumber = 8; }, false},
        {"file name",
         [](SoundProcess& t) { Module1.f = std::make_shared<platform::FileRef>(t.temp.Path("other.wav").toStdString()); },
         false},
        {"algorithm", [](SoundProcess& t) { t.window.option_Revised.value = false; }, false},
        {"time factor", [](SoundProcess& t) { t.window.editField1.text = "150.5%"; }, false},
        {"cycle", [](SoundProcess& t) { t.window.editField2.text = "999"; }, false},
        {"transposition", [](SoundProcess& t) { t.window.editField3.text = "+6"; }, false},
        // After 1000 loads the number comes round while the open dropped y.
        {"no processed sound", [](SoundProcess&) { Module1.y.reset(); }, false},
        {"preview", [](SoundProcess&) { Module1.previewing = true; }, false},
    };
    Load(3000, 1, tone);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Module1.f = std::make_shared<platform::FileRef>(temp.Path("tone.wav").toStdString());
        Preview("150%", "1000", "+5");
        Module1.previewing = false;
        ChooseDestination();
        row.change(*this);
        const QString factor = window.editField1.text;
        Sound_Process(platform::Currency::FromDouble(platform::TextToNumber(factor)),
                      window.editField2.text.toInt(), window.editField3.text.toInt());
        EXPECT_EQ(Module1.processcomplete, !row.shortCut);
        ASSERT_TRUE(Module1.y);
    }
}

TEST_F(SoundProcess, SaveRunCaptionsFollowTheFourStages) {
    // 150 %, +3: stretch, filter, resample and write, 25 % each.
    Load(100000, 1, tone);
    Run(false, "150%", "1000", "+3");
    EXPECT_EQ(Module1.progbarstep, 25.0);
    ASSERT_GE(window.button_Save.history.size(), 8);
    EXPECT_EQ(window.button_Save.history.mid(0, 8),
              (QStringList{"7%", "14%", "21%", "32%", "39%", "46%", "58%", "67%"}));
    EXPECT_TRUE(window.button_Preview.history.isEmpty());
}

TEST_F(SoundProcess, PreviewCaptionsWithoutTranspositionEndAt100) {
    Load(60000, 1, tone);
    Run(true, "200%", "1000", "0");
    EXPECT_EQ(window.button_Preview.history, (QStringList{"42%", "83%", "100%"}));
}

TEST_F(SoundProcess, CancelInEachStage) {
    // 150 %, +12 on 100000 mono frames: s = 3, so the stretch, the filter and
    // the resampler each pass more than one progress point. A click during a
    // stage is honoured at that stage's next point.
    struct Row {
        const char* stage;
        bool preview;
        double clickFrom;   // progress at which the busy button is clicked
        double lastShown;   // no caption beyond this
    } rows[] = {
        {"stretch", true, 0.0, 100.0 / 3},
        {"filter", true, 100.0 / 3, 200.0 / 3},
        {"resample", true, 200.0 / 3, 100.0},
        {"stretch of a save", false, 0.0, 25.0},
        {"resample of a save", false, 50.0, 75.0},
    };
    Load(100000, 1, tone);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stage);
        MarkCache();
        Module1.processcomplete = true;
        window.editField2.text = "1000";
        HookedControl& button = row.preview ? window.button_Preview : window.button_Save;
        button.history.clear();
        button.afterSetText = [&] {
            if (Module1.progbar >= row.clickFrom) Module1.canceltask = true;
        };
        Run(row.preview, "150%", "1000", "+12");
        button.afterSetText = nullptr;

        EXPECT_FALSE(Module1.y);
        EXPECT_FALSE(Module1.processcomplete);
        EXPECT_FALSE(Module1.canceltask) << "the request was honoured";
        EXPECT_EQ(Module1.sourcelen, 100000);
        ExpectCacheMarked();
        ASSERT_GE(button.history.size(), 1);
        const int last = Percents(button.history).last();
        EXPECT_GE(last, std::floor(row.clickFrom));
        EXPECT_LE(last, std::ceil(row.lastShown));
        EXPECT_NE(button.text, "100%");
        EXPECT_TRUE(dialogs->Messages.isEmpty()) << "nothing was written";
        EXPECT_TRUE(Module1.ff) << "the destination stays set for the next save dialog";
    }
}

TEST_F(SoundProcess, RequestAfterTheLastProgressPointStaysSet) {
    Load(2000, 1, tone);
    Module1.canceltask = true;
    Run(true, "150%", "1000", "+2");
    EXPECT_TRUE(Module1.processcomplete);
    EXPECT_TRUE(Module1.canceltask);
}

TEST_F(SoundProcess, GainBringsTheResultPeakToTheSourcePeak) {
    struct Row {
        const char* name;
        float level;
        float earlierPeak;  // sourcepeak of an earlier, louder load
        QString transpose;
    } rows[] = {
        {"stretched", 0.5f, 0, "0"},
        {"transposed up", 0.5f, 0, "+7"},
        {"transposed down", 0.5f, 0, "-5"},
        {"after a louder load", 0.25f, 0.9f, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Module1.sourcepeak = row.earlierPeak;
        Load(4000, 2, [&](int frame, int channel) { return row.level * tone(frame, channel) * 2; });
        Run(true, "100%", "1000", row.transpose);
        const float peak = PeakOf(Module1.y, Module1.destlen);
        ASSERT_GT(peak, 0.0f);
        EXPECT_EQ(Module1.normalize, Module1.sourcepeak / peak);
    }
}

TEST_F(SoundProcess, SilentResultGetsGainOne) {
    for (float earlierPeak : {0.5f, 0.0f}) {
        Module1.sourcepeak = earlierPeak;
        Load(3000, 1, [](int, int) { return 0.0f; });
        Module1.normalize = 0.125f;
        Run(true, "150%", "1000", "+4");
        EXPECT_EQ(Module1.normalize, 1.0f) << earlierPeak;
    }
}

TEST_F(SoundProcess, TranspositionBeyondTwoOctavesLeavesThePitchAlone) {
    Load(3000, 1, tone);
    Run(true, "150%", "500", "0");
    const std::vector<float> plain = Samples(Module1.y, Module1.destlen);
    for (const char* n : {"30", "-25"}) {
        Run(true, "150%", "500", n);
        EXPECT_TRUE(Module1.processcomplete);
        EXPECT_EQ(Module1.progbarstep, 100.0);
        EXPECT_EQ(Samples(Module1.y, Module1.destlen), plain) << n;
    }
}

TEST_F(SoundProcess, RunsOnAWorkerAndStopsOnAClickFromTheEventLoop) {
    // A run long enough to span many time slices; the event loop gets its
    // turns at the run's yields and asks it to stop, as the busy button does.
    Load(44100 * 30, 2, tone);
    MarkCache();
    platform::CooperativeThread worker;
    worker.SetBody([this] { Run(true, "200%", "1000", "+12"); });
    QTimer click;
    QObject::connect(&click, &QTimer::timeout, [&] {
        if (worker.IsRunning()) Module1.canceltask = true;
    });
    worker.Run();
    click.start(1);
    TurnEventLoopWhile([&] { return worker.IsRunning(); });
    click.stop();
    ASSERT_FALSE(worker.IsRunning());
    EXPECT_FALSE(Module1.y);
    EXPECT_FALSE(Module1.processcomplete);
    EXPECT_FALSE(Module1.canceltask);
    EXPECT_EQ(Module1.sourcelen, 44100 * 30 * 2);
    ExpectCacheMarked();
}

TEST_F(SoundProcess, RunOnAWorkerGivesTheSameSoundAsADirectRun) {
    Load(20000, 2, tone);
    Run(true, "137%", "700", "+4");
    const std::vector<float> direct = Samples(Module1.y, Module1.destlen);
    Module1.y.reset();
    platform::CooperativeThread worker;
    worker.SetBody([this] { Run(true, "137%", "700", "+4"); });
    worker.Run();
    TurnEventLoopWhile([&] { return worker.IsRunning(); });
    ASSERT_FALSE(worker.IsRunning());
    ASSERT_TRUE(Module1.processcomplete);
    EXPECT_EQ(Samples(Module1.y, Module1.destlen), direct);
}

namespace {

// Every stage of every road: the stretch, the filter (pitch raised), the
// resampling in place (raised) or into a new buffer (lowered), and the
// writing of a save.
struct Stage {
    const char* name;
    const char* transpose;
    bool preview;
    int index;  // which of the run's stages, from 0
    int of;     // how many stages the run has
    // A third of the way into the stage on the bar, so that work is under way.
    double Midway() const { return 100.0 / of * (index + 1.0 / 3); }
    double End() const { return 100.0 / of * (index + 1); }
    bool Writing() const { return !preview && index == of - 1; }
};
const Stage kStages[] = {
    {"stretch, raised", "+12", true, 0, 3},
    {"filter, raised", "+12", true, 1, 3},
    {"resample in place", "+12", true, 2, 3},
    {"stretch, lowered", "-12", true, 0, 2},
    {"resample into a new buffer", "-12", true, 1, 2},
    {"stretch, untransposed", "0", true, 0, 1},
    {"filter of a save", "+12", false, 1, 4},
    {"resample in place of a save", "+12", false, 2, 4},
    {"write, raised", "+12", false, 3, 4},
    {"resample into a new buffer of a save", "-12", false, 1, 3},
    {"write, lowered", "-12", false, 2, 3},
    {"stretch of a save", "0", false, 0, 2},
    {"write, untransposed", "0", false, 1, 2},
};
// Long enough for many chunks of work to be in flight midway through a stage.
constexpr std::int32_t kFrames = 400000;

}  // namespace

// A cancel met inside any stage of any road, while the stage's samples are
// still being made on other cores: the run ends at once as a cancel ends,
// and nothing those cores were given outlives the stage (the sanitizer build
// would see a late write). The sound is long enough for many chunks of work
// to be in flight at the point where the cancel is met.
TEST_F(SoundProcess, CancelMidwayThroughEveryStageOfEveryRoad) {
    for (const std::int16_t channels : {std::int16_t{1}, std::int16_t{2}}) {
        Load(kFrames, channels, tone);
        for (const bool revised : {true, false}) {
            for (const Stage& stage : kStages) {
                SCOPED_TRACE(QString("%1, %2 channel(s), %3")
                                 .arg(stage.name)
                                 .arg(channels)
                                 .arg(revised ? "REVISED" : "CLASSIC")
                                 .toStdString());
                MarkCache();
                Module1.processcomplete = false;
                const double clickFrom = stage.Midway();
                HookedControl& button = stage.preview ? window.button_Preview : window.button_Save;
                button.history.clear();
                button.afterSetText = [&] {
                    if (Module1.progbar >= clickFrom) Module1.canceltask = true;
                };
                Run(stage.preview, "130%", "1000", stage.transpose, revised);
                button.afterSetText = nullptr;

                EXPECT_FALSE(Module1.canceltask) << "the request was honoured";
                ASSERT_GE(button.history.size(), 1);
                const int last = Percents(button.history).last();
                EXPECT_GE(last, std::floor(clickFrom));
                EXPECT_LE(last, std::ceil(stage.End())) << "met in the stage it was made in";
                EXPECT_EQ(Module1.sourcelen, kFrames * channels);
                EXPECT_TRUE(dialogs->Messages.isEmpty());
                if (stage.Writing()) {
                    // The sound stays; the part file is gone.
                    EXPECT_TRUE(Module1.processcomplete);
                    EXPECT_TRUE(Module1.y);
                    EXPECT_FALSE(Module1.ff);
                    EXPECT_FALSE(QFile::exists(temp.Path("out.wav")));
                } else {
                    EXPECT_FALSE(Module1.processcomplete);
                    EXPECT_FALSE(Module1.y);
                    ExpectCacheMarked();
                }
            }
        }
    }
}

// A run abandoned midway through any stage, as a worker is when the window
// closes on a running task: its stack unwinds from a progress point while the
// stage's samples are still being made on other cores, and the stage cannot
// be left before those threads have stopped.
TEST_F(SoundProcess, AbandonedMidwayThroughEveryStageOfEveryRoad) {
    for (const std::int16_t channels : {std::int16_t{1}, std::int16_t{2}}) {
        Load(kFrames, channels, tone);
        for (const Stage& stage : kStages) {
            SCOPED_TRACE(QString("%1, %2 channel(s)").arg(stage.name).arg(channels).toStdString());
            HookedControl& button = stage.preview ? window.button_Preview : window.button_Save;
            bool parked = false;
            double parkedAt = 0.0;
            button.afterSetText = [&] {
                if (parked || Module1.progbar < stage.Midway()) return;
                parked = true;
                parkedAt = Module1.progbar;
                // Here until the event loop abandons the run.
                for (;;) platform::YieldIfSliceUsed();
            };
            platform::CooperativeThread worker;
            worker.SetBody([&] { Run(stage.preview, "130%", "1000", stage.transpose); });
            worker.Run();
            QElapsedTimer guard;
            guard.start();
            while (!parked && worker.IsRunning() && guard.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ASSERT_TRUE(parked);
            ASSERT_TRUE(worker.IsRunning());
            worker.Abandon();
            button.afterSetText = nullptr;

            EXPECT_FALSE(worker.IsRunning());
            EXPECT_LE(parkedAt, stage.End()) << "abandoned in the stage it names";
            EXPECT_EQ(Module1.sourcelen, kFrames * channels);
            EXPECT_TRUE(dialogs->Messages.isEmpty());
            if (stage.Writing()) {
                EXPECT_FALSE(QFile::exists(temp.Path("out.wav"))) << "the part file is gone";
            }
        }
    }
}
