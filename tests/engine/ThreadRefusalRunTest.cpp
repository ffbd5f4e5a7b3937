#include "engine/EngineFixture.h"

#include "platform/CooperativeThread.h"
#include "platform/FaultInjection.h"
#include "support/EventLoopTurns.h"
#include "support/ThreadLimit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cmath>

// Whole runs whose threads the system refuses, some or all: the stretch, the
// filter and the resampler that follow it on cores of their own, and the
// resampling into a new buffer make the same sound as an unrefused run.

namespace faults = platform::faults;

namespace {

float tone(int frame, int channel) {
    return static_cast<float>(0.6 * std::sin(frame * 0.031 + channel) + 0.2 * std::sin(frame * 0.47));
}

// In a raised run the filter's thread is asked for first, then the
// resampler's, then the stretch's lanes.
const ThreadLimit kRefusals[] = {
    {"every thread", 0, -1},     {"the filter's only", 0, 1},  {"the resampler's only", 1, 1},
    {"every lane", 2, -1},       {"all but two lanes", 4, -1},
};

}  // namespace

class ThreadRefusalRun : public EngineFixture {
protected:
    std::vector<float> RunOnce(const char* transpose, bool revised) {
        Run(true, "137%", "700", transpose, revised);
        EXPECT_TRUE(Module1.processcomplete);
        return Samples(Module1.y, Module1.destlen);
    }
};

TEST_F(ThreadRefusalRun, EveryRoadMakesTheSameSound) {
    Load(300000, 2, tone);
    for (const char* transpose : {"+5", "-7", "0"}) {
        for (const bool revised : {true, false}) {
            const std::vector<float> unrefused = RunOnce(transpose, revised);
            const float gain = Module1.normalize;
            for (const ThreadLimit& refusal : kRefusals) {
                SCOPED_TRACE(std::string(transpose) + (revised ? " revised, " : " classic, ") + refusal.name);
                faults::Scope plan;
                refusal.Plan();
                EXPECT_EQ(RunOnce(transpose, revised), unrefused);
                EXPECT_EQ(Module1.normalize, gain);
                if (refusal.spared == 0) {
                    EXPECT_GE(faults::FailuresInjected(), 1);
                }
            }
        }
    }
}

// On a worker, with no thread at all, the followers run on the worker, giving
// the event loop its turns as they go, and the run ends with the same sound.
TEST_F(ThreadRefusalRun, OnAWorkerWithoutThreadsTheRunEndsWithTheSameSound) {
    Load(300000, 2, tone);
    const std::vector<float> unrefused = RunOnce("+5", true);
    Module1.y.reset();
    faults::Scope plan;
    faults::RefuseThreads();
    platform::CooperativeThread worker;
    worker.SetBody([this] { Run(true, "137%", "700", "+5"); });
    worker.Run();
    TurnEventLoopWhile([&] { return worker.IsRunning(); });
    ASSERT_FALSE(worker.IsRunning());
    ASSERT_TRUE(Module1.processcomplete);
    EXPECT_EQ(Samples(Module1.y, Module1.destlen), unrefused);
}

// A cancel met in any stage of a save with every thread refused ends the
// run as a cancel ends: the sound or the part file is gone.
TEST_F(ThreadRefusalRun, ACancelInAnyStageEndsTheRun) {
    struct Stage {
        const char* name;
        const char* transpose;
        double from;  // where on the bar the cancel is made
    } const stages[] = {
        {"stretch", "+12", 10.0},  {"filter", "+12", 30.0},           {"resample in place", "+12", 55.0},
        {"write", "+12", 80.0},    {"resample into a new buffer", "-12", 40.0},
    };
    Load(400000, 2, tone);
    faults::Scope plan;
    faults::RefuseThreads();
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        Module1.processcomplete = false;
        window.button_Save.afterSetText = [&] {
            if (Module1.progbar >= stage.from) Module1.canceltask = true;
        };
        Run(false, "130%", "1000", stage.transpose);
        window.button_Save.afterSetText = nullptr;
        EXPECT_FALSE(Module1.canceltask) << "the request was honoured";
        EXPECT_FALSE(QFile::exists(temp.Path("out.wav")));
        EXPECT_TRUE(dialogs->Messages.isEmpty());
    }
}

// A worker abandoned while a follower that had no thread runs on it, as at
// quit: its stack unwinds through the follower, and nothing runs on.
TEST_F(ThreadRefusalRun, AWorkerAbandonedInsideARefusedFollowerUnwinds) {
    Load(1000000, 2, tone);
    faults::Scope plan;
    faults::RefuseThreads();
    platform::CooperativeThread worker;
    worker.SetBody([this] { Run(true, "130%", "1000", "+12"); });
    worker.Run();
    // The stretch's last point; the filter, which follows, runs on the worker.
    QElapsedTimer guard;
    guard.start();
    while (worker.IsRunning() && Module1.progbar < 33.0 && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    ASSERT_TRUE(worker.IsRunning());
    worker.Abandon();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_FALSE(Module1.processcomplete);
}
