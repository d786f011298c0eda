// The mouse in real and interface pixels, from the device, motion events, fingers and the
// engine's own cursor moves.
#include <gtest/gtest.h>

#include "drossmoor/options.h"
#include "drossmoor/real_mouse.h"
#include "engine/game_options.h"
#include "named_cases.h"

namespace {

using case_printing::operator<<;

// Brings the globals the conversions read into agreement. `uiScale` is a percentage, and the
// interface size is the real size divided by it, cut to whole pixels: 1920 x 1080 at 150 gives
// 1280 x 720. A scale of 0 would divide by zero.
void SetScreen(int realWidth, int realHeight, int uiScale)
{
    RealScreenWidth = realWidth;
    RealScreenHeight = realHeight;
    UiScale = uiScale;
    GameOpt.ScreenWidth = realWidth * 100 / uiScale;
    GameOpt.ScreenHeight = realHeight * 100 / uiScale;
}

struct Positions {
    int realX, realY, mouseX, mouseY;
    bool operator==(const Positions& o) const
    {
        return realX == o.realX && realY == o.realY && mouseX == o.mouseX && mouseY == o.mouseY;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Positions to be used in failure messages.
void PrintTo(const Positions& p, std::ostream* os)
{
    *os << "real (" << p.realX << ", " << p.realY << "), interface (" << p.mouseX << ", "
        << p.mouseY << ")";
}

Positions Current()
{
    return {RealMouseX, RealMouseY, GameOpt.MouseX, GameOpt.MouseY};
}

struct DeviceCase {
    const char* name;
    int windowW, windowH;
    int deviceX, deviceY;
    Positions expected;
};

// 2560 x 1440 at 200 (interface 1280 x 720).
const DeviceCase deviceCases[] = {
    {"WindowAtRealSize", 2560, 1440, 1000, 500, {1000, 500, 500, 250}},
    {"OnePastTheEdges", 2560, 1440, 2560, 1440, {2559, 1439, 1279, 719}},
    {"NegativeDevicePosition", 2560, 1440, -5, 3, {0, 3, 0, 1}},
    {"WindowAtHalfSize", 1280, 720, 640, 360, {1280, 720, 640, 360}},
    {"ZeroWindowSizeFallsBackToRealSize", 0, 0, 1000, 500, {1000, 500, 500, 250}},
    {"OneDimensionZeroFallsBackForBoth", 1280, 0, 1000, 500, {1000, 500, 500, 250}},
};

class MouseFromDevice : public ::testing::TestWithParam<DeviceCase> {};

// Device pixels are scaled from window to real size, clamped, then scaled to the interface. In the
// half-size window 640 becomes 640 * 2560 / 1280 = 1280 and then 1280 * 100 / 200 = 640; 2560 in a
// full-size window is held at 2559, which gives 1279.
TEST_P(MouseFromDevice, SetsBothPositionsClamped)
{
    const DeviceCase& c = GetParam();
    SetScreen(2560, 1440, 200);
    SetMouseFromDevice(c.deviceX, c.deviceY, c.windowW, c.windowH);
    EXPECT_EQ(Current(), c.expected);
}

// The positions in the table survive the rounding of the motion rule; the next test has one that
// does not.
TEST_P(MouseFromDevice, MotionEventsAgreeOnTheseCases)
{
    const DeviceCase& c = GetParam();
    SetScreen(2560, 1440, 200);
    SetMouseFromMotion(c.deviceX, c.deviceY, c.windowW, c.windowH);
    EXPECT_EQ(Current(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, MouseFromDevice, ::testing::ValuesIn(deviceCases),
                         CaseName());

// 123 / 1920 has no exact floating-point form, so multiplying the quotient by 1920 can land just
// under 123 and be cut to 122. Multiplying first keeps the device rule exact.
TEST(MouseFromMotion, DividesFirstAndCanGiveOneLessThanTheDeviceRule)
{
    SetScreen(1920, 1080, 100);
    SetMouseFromMotion(123, 10, 1920, 1080);
    EXPECT_EQ(RealMouseX, 122);
    EXPECT_EQ(GameOpt.MouseX, 122);
    SetMouseFromDevice(123, 10, 1920, 1080);
    EXPECT_EQ(RealMouseX, 123);
    EXPECT_EQ(GameOpt.MouseX, 123);
}

TEST(MouseFromDevice, AtScale100WithTheRealWindowEveryPositionIsTheDevicePosition)
{
    SetScreen(1366, 768, 100);
    for (int x : {0, 1, 123, 683, 1365}) {
        SetMouseFromDevice(x, x % 768, 1366, 768);
        EXPECT_EQ(Current(), (Positions{x, x % 768, x, x % 768})) << x;
    }
}

// Finger positions are fractions of the screen. 1.0 gives 2560, one past the last real pixel 2559,
// and stays there, unlike a device position.
TEST(MouseFromFinger, IsNotClampedAtTheRightAndBottomEdge)
{
    SetScreen(2560, 1440, 200);
    SetMouseFromFinger(1.0f, 1.0f);
    EXPECT_EQ(Current(), (Positions{2560, 1440, 1280, 720}));
    SetMouseFromFinger(0.5f, 0.25f);
    EXPECT_EQ(Current(), (Positions{1280, 360, 640, 180}));
}

// `x` and `y` are interface pixels, while the warp point is in window pixels, which differ from
// real ones when the window has another size.
struct PlaceCase {
    const char* name;
    int windowW, windowH;
    int x, y;
    Positions expected;
    int warpX, warpY;
};

// 1920 x 1080 at 150 (interface 1280 x 720).
const PlaceCase placeCases[] = {
    {"LastInterfacePixel", 1920, 1080, 1279, 719, {1918, 1078, 1279, 719}, 1918, 1078},
    {"Middle", 1920, 1080, 640, 360, {960, 540, 640, 360}, 960, 540},
    {"OutsideTheInterfaceIsKeptUnclamped", 1920, 1080, 1400, -20, {2100, -30, 1400, -20},
     2100, -30},
    {"HalfSizeWindowWarpsToItsOwnPixels", 960, 540, 640, 360, {960, 540, 640, 360}, 480, 270},
    {"ZeroWindowSizeWarpsAsAtTheRealSize", 0, 0, 640, 360, {960, 540, 640, 360}, 960, 540},
};

class PlaceMouseCases : public ::testing::TestWithParam<PlaceCase> {};

// At scale 150 the interface position 1279 becomes 1279 * 150 / 100 = 1918 after truncation. In
// the half-size window the real 960 then warps to 960 * 960 / 1920 = 480.
TEST_P(PlaceMouseCases, StoresBothPositionsAndGivesTheWarpPoint)
{
    const PlaceCase& c = GetParam();
    SetScreen(1920, 1080, 150);
    // No case expects -1, so an output left unwritten fails the checks.
    int warpX = -1, warpY = -1;
    PlaceMouse(c.x, c.y, c.windowW, c.windowH, warpX, warpY);
    EXPECT_EQ(Current(), c.expected);
    EXPECT_EQ(warpX, c.warpX);
    EXPECT_EQ(warpY, c.warpY);
}

INSTANTIATE_TEST_SUITE_P(SetMousePosition, PlaceMouseCases, ::testing::ValuesIn(placeCases),
                         CaseName());

// A position equal to the size is already outside, hence 10 becomes 9.
TEST(ClampToSize, KeepsInsideZeroToSizeMinusOne)
{
    EXPECT_EQ(ClampToSize(-1, 10), 0);
    EXPECT_EQ(ClampToSize(0, 10), 0);
    EXPECT_EQ(ClampToSize(9, 10), 9);
    EXPECT_EQ(ClampToSize(10, 10), 9);
}

}  // namespace
