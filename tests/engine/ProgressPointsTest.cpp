#include "engine/EngineFixture.h"
#include "engine/ProgressPoints.h"

#include <limits>

TEST_F(EngineFixture, PointsStopAtTheLargestIndexInsteadOfWrappingAround) {
    Module1.interval = 1 << 30;
    engine::ProgressPoints progress;
    EXPECT_FALSE(progress.CancelAt((1 << 30) + 1));
    EXPECT_EQ(progress.Threshold(), std::numeric_limits<std::int32_t>::max());
    // No index lies past the last point, so a request now is left for the
    // next routine with a point, as after the last point of any loop.
    Module1.canceltask = true;
    for (std::int32_t index : {0, 1 << 30, std::numeric_limits<std::int32_t>::max()})
        EXPECT_FALSE(progress.CancelAt(index)) << index;
    EXPECT_TRUE(Module1.canceltask);
}
