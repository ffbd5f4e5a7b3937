// A short stress run through the real window: twenty cycles of open, preview
// and save with random formats and settings and random cancels.
#include "reliability/StressRun.h"
#include "support/TempDir.h"
#include "support/WindowTest.h"

TEST_F(WindowTest, TwentyRandomCyclesOfOpenPreviewAndSaveLeaveNoBusyStateNoPartFileAndNoGrowth) {
    w().SetSoundcard(false);
    TempDir dir;
    stress::Run run(w(), *dialogs, dir.Root(), 20240611u);
    const stress::Result r = run.Cycles(20, 5);
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join("\n").toStdString();
    EXPECT_EQ(r.cycles, 20);
    EXPECT_EQ(r.previewsCompleted + r.previewsCancelled, 20);
    EXPECT_EQ(r.savesCompleted + r.savesCancelled, 20);
    EXPECT_GT(r.savesCompleted, 0);
    EXPECT_GT(r.savesCancelled, 0);
    // The heap after the warm-up stays within a few megabytes: whatever the
    // cycles leave behind is released by the next.
    EXPECT_LT(r.heapEnd - r.heapAfterWarmUp, std::int64_t{4} << 20)
        << "heap after warm-up " << r.heapAfterWarmUp << ", at the end " << r.heapEnd;
}
