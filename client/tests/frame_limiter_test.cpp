// The frame limiter's sleep after each frame.
#include "engine/frame_limiter.h"
#include "named_cases.h"

#include <gtest/gtest.h>

namespace {

using case_printing::operator<<;

// Limit, vertical sync and time used in, milliseconds to sleep out. A limit of 0 means none, and
// with vertical sync on the result is 0.
struct FrameSleepCase {
    const char* name;
    int fixedFps;
    bool vsync;
    uint32_t elapsedMs;
    uint32_t sleepMs;
};

class FrameSleepTable : public ::testing::TestWithParam<FrameSleepCase> {};

// The whole-number frame time explains the edge rows: 1000 / 10000 is 0, so a very high limit
// never sleeps, and 1000 / 60 is 16. A frame of 25 ms against 10 gives 0.
TEST_P(FrameSleepTable, SleepsWhatIsLeftOfTheFrameTime)
{
    const FrameSleepCase& c = GetParam();
    EXPECT_EQ(FrameSleepMs(c.fixedFps, c.vsync, c.elapsedMs), c.sleepMs);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FrameSleepTable, ::testing::Values(
    FrameSleepCase{"QuickFrameSleepsTheRest", 100, false, 4, 6},
    FrameSleepCase{"FrameOfExactlyTheFrameTime", 100, false, 10, 0},
    FrameSleepCase{"SlowFrameDoesNotSleep", 100, false, 25, 0},
    FrameSleepCase{"NegativeLimitsTheSameWay", -60, false, 0, 16},
    FrameSleepCase{"ZeroDoesNotLimit", 0, false, 0, 0},
    FrameSleepCase{"VSyncLeavesItToTheSwap", 100, true, 0, 0},
    FrameSleepCase{"AboveAThousandIsUnderAMillisecond", 10000, false, 0, 0}),
    CaseName());
// clang-format on

}  // namespace
