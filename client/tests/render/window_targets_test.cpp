// The window, the viewport, the screen targets and the 3D renderer at the real size.
#include "render_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL.h>

#include "drossmoor/options.h"
#include "drossmoor/titles.h"
#include "game_options.h"
#include "log.h"
#include "render/animation3d.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlack = 0xFF000000;

// The engine's log goes to a file of the test for the duration of one test. It lies in the
// working folder, the build tree's own, so that runs in other trees at the same time keep apart.
class LogCapture {
public:
    LogCapture() : path((std::filesystem::current_path() / "render_window_targets.log").string())
    {
        LogToFile(path);
    }
    ~LogCapture()
    {
        LogFinish();
        std::filesystem::remove(path);
    }
    std::string Text() const { return ReadFile(path); }

private:
    std::string path;
};

// A 400 x 300 target cleared to `color`.
void FillTarget(RenderTarget& rt, uint32_t color)
{
    ASSERT_TRUE(SprMngr.CreateRenderTarget(rt, false, false, 400, 300, false));
    SprMngr.PushRenderTarget(rt);
    SprMngr.ClearCurrentRenderTarget(color);
    SprMngr.PopRenderTarget();
}

}  // namespace

TEST_F(RenderTest, WindowViewportAndScreenTargetsTakeTheRealSize)
{
    LogCapture log;
    Open({1920, 1080, 150});
    EXPECT_EQ(GameOpt.ScreenWidth, 1280);
    EXPECT_EQ(GameOpt.ScreenHeight, 720);

    int w = 0, h = 0;
    SDL_GetWindowSize(SprMngr.MainWindow, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_STREQ(SDL_GetWindowTitle(SprMngr.MainWindow), WindowTitle());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1920);
    EXPECT_EQ(viewport[3], 1080);
    for (RenderTarget* rt : {&SprMngr.rtMain, &SprMngr.rtContours}) {
        EXPECT_EQ(rt->TargetTexture->Width, 1920);
        EXPECT_EQ(rt->TargetTexture->Height, 1080);
    }
    EXPECT_NE(SprMngr.rtMain.DepthStencilBuffer, 0u);
    EXPECT_EQ(SprMngr.rtContours.DepthStencilBuffer, 0u);
    EXPECT_EQ(SprMngr.CurrentRenderTarget(), &SprMngr.rtMain);
    EXPECT_EQ(Animation3d::GetScreenWidth(), 1920);
    EXPECT_EQ(Animation3d::GetScreenHeight(), 1080);
    EXPECT_EQ(log.Text(),
              "Sprite manager initialization...\nSprite manager initialization complete.\n");

    // A 100 x 100 interface sprite covers 150 x 150 window pixels, and the frame reaches the
    // window pixel for pixel.
    ASSERT_TRUE(SprMngr.BeginScene(kBlack));
    SprMngr.DrawSprite(SolidSprite(100, 100, kRed), 100, 200);
    SprMngr.Flush();
    std::vector<uint32_t> frame = FramePixels();
    EXPECT_EQ(Extent(frame, 1920, kRed), (Rect{150, 300, 300, 450}));

    SprMngr.EndScene();
    std::vector<uint32_t> window;
    ASSERT_TRUE(SprMngr.ReadWindowPixels(window, w, h));
    ASSERT_EQ(w, 1920);
    ASSERT_EQ(h, 1080);
    size_t differing = 0, firstDiff = 0;
    for (size_t i = 0; i < frame.size(); i++)
        if (window[i] != frame[i] && !differing++)
            firstDiff = i;
    EXPECT_EQ(differing, 0u) << firstDiff % 1920 << "," << firstDiff / 1920 << " window "
                             << std::hex << window[firstDiff] << " frame " << frame[firstDiff];
    EXPECT_EQ(SprMngr.CurrentRenderTarget(), &SprMngr.rtMain);
    EXPECT_TRUE(SprMngr.uiMode);
}

TEST_F(RenderTest, InitFailsWhenTheWindowCannotBeMade)
{
    LogCapture log;
    RealScreenWidth = 30000;  // past the window size SDL allows
    RealScreenHeight = 100;
    GameOpt.ScreenWidth = 30000;
    GameOpt.ScreenHeight = 100;
    EXPECT_FALSE(SprMngr.Init());
    EXPECT_FALSE(SprMngr.IsInit());
    EXPECT_EQ(SprMngr.MainWindow, nullptr);
    EXPECT_EQ(
        log.Text().rfind("Sprite manager initialization...\nSDL Window not created, error<", 0), 0u)
        << log.Text();
    EXPECT_EQ(log.Text().find("Sprite manager initialization complete."), std::string::npos);
    // Nothing is left behind: a later Init succeeds.
    Open({800, 600, 100});
}

struct TargetSizeCase {
    int width, height;
    int expectWidth, expectHeight;
};

TEST_F(RenderTest, CreateRenderTargetTakesZeroAsTheRealSize)
{
    Open({1920, 1080, 150});
    for (TargetSizeCase c :
         {TargetSizeCase{0, 300, 1920, 300}, TargetSizeCase{400, 0, 400, 1080},
          TargetSizeCase{0, 0, 1920, 1080}, TargetSizeCase{400, 300, 400, 300}}) {
        RenderTarget rt;
        ASSERT_TRUE(SprMngr.CreateRenderTarget(rt, true, false, c.width, c.height, false));
        EXPECT_EQ(rt.TargetTexture->Width, c.expectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(rt.TargetTexture->Height, c.expectHeight) << c.width << "x" << c.height;
    }
}

// The 400 x 300 target, drawn in each way; the projection's z scale, which a 2D quad never
// uses, marks whether the call rebuilt the projection.
struct DrawTargetCase {
    const char* name;
    bool uiMode;
    bool withSource;
    bool withDestination;
    Rect expected;  // in window pixels at 150 percent
    bool rebuildsProjection;
};

class DrawRenderTargetTable : public RenderTest,
                              public ::testing::WithParamInterface<DrawTargetCase> {};

TEST_P(DrawRenderTargetTable, DrawsInTheModeItsRectangleIsIn)
{
    const DrawTargetCase& c = GetParam();
    Open({1920, 1080, 150});
    RenderTarget rt;
    FillTarget(rt, kGreen);
    SprMngr.BeginScene(kBlack);
    SprMngr.SetUiMode(c.uiMode);

    const Rect source{0, 0, 200, 150};
    const Rect destination{0, 0, 400, 300};
    SprMngr.projectionMatrixCM[2][2] = 42.0f;
    SprMngr.DrawRenderTarget(rt, false, c.withSource ? &source : nullptr,
                             c.withDestination ? &destination : nullptr);

    EXPECT_EQ(SprMngr.uiMode, c.uiMode ? 1 : 0);
    EXPECT_EQ(SprMngr.projectionMatrixCM[2][2] != 42.0f, c.rebuildsProjection);
    EXPECT_EQ(Extent(FramePixels(), 1920, kGreen), c.expected);
    SprMngr.SetUiMode(true);
    SprMngr.ApplyProjection();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DrawRenderTargetTable,
    ::testing::Values(
        DrawTargetCase{"UiWithDestination", true, false, true, {0, 0, 600, 450}, false},
        DrawTargetCase{"UiWithoutDestination", true, false, false, {0, 0, 400, 300}, true},
        DrawTargetCase{"UiSourceOnlyFillsTheTarget", true, true, false, {0, 0, 1920, 1080}, true},
        DrawTargetCase{"MapWithoutDestination", false, false, false, {0, 0, 400, 300}, false},
        DrawTargetCase{"MapWithDestination", false, false, true, {0, 0, 400, 300}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The final copy reads one texel per pixel; a smoothed target drawn at any other scale keeps its
// smoothing.
TEST_F(RenderTest, SmoothedTargetIsSmoothedWhenScaledAndExactWhenCopiedPixelForPixel)
{
    Open({1920, 1080, 150});
    RenderTarget rt;
    ASSERT_TRUE(SprMngr.CreateRenderTarget(rt, false, false, 0, 0, true));
    SprMngr.SetUiMode(false);
    SprMngr.PushRenderTarget(rt);
    SprMngr.ClearCurrentRenderTarget(kBlack);
    SprMngr.DrawRect(Rect{0, 0, 960, 1080}, kRed);
    SprMngr.PopRenderTarget();

    auto mixed = [](const std::vector<uint32_t>& pixels, int row) {
        int count = 0;
        for (int x = 0; x < 1920; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(row) * 1920 + x];
            count += p != kRed && p != kBlack;
        }
        return count;
    };
    SprMngr.BeginScene(kBlack);
    const Rect edge{940, 0, 980, 1080}, wide{0, 0, 400, 1080};
    SprMngr.DrawRenderTarget(rt, false, &edge, &wide);
    EXPECT_GT(mixed(FramePixels(), 500), 0) << "magnified ten times: blended across the edge";

    SprMngr.BeginScene(kBlack);
    SprMngr.DrawRenderTarget(rt, false);
    std::vector<uint32_t> copied = FramePixels();
    EXPECT_EQ(mixed(copied, 500), 0);
    EXPECT_EQ(Extent(copied, 1920, kRed), (Rect{0, 0, 960, 1080}));
    SprMngr.SetUiMode(true);
}

TEST_F(RenderTest, Render3dSpriteLeavesTheRealScreenSize)
{
    Open({1920, 1080, 150});
    uint32_t id = SprMngr.Render3dSprite(SprMngr.dummyAnimation.get(), 2);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Animation3d::GetScreenWidth(), 1920);
    EXPECT_EQ(Animation3d::GetScreenHeight(), 1080);
    SpriteInfo* si = SprMngr.GetSpriteInfo(id);
    ASSERT_NE(si, nullptr);
    EXPECT_EQ(si->Anim3d, SprMngr.dummyAnimation.get());
    EXPECT_GT(si->Width, 20);
    EXPECT_LT(si->Width, 100);
    EXPECT_EQ(SprMngr.rt3D.TargetTexture->Width, 512);

    // Drawn in map mode, the model's pixels reach the frame.
    SprMngr.BeginScene(0);
    SprMngr.SetUiMode(false);
    SprMngr.DrawSprite(id, 960, 540);
    SprMngr.SetUiMode(true);
    std::vector<uint32_t> frame = FramePixels();
    EXPECT_NE(At(frame, 960, 540) >> 24, 0u);
    EXPECT_EQ(At(frame, 960 + 100, 540), 0u);
}

TEST_F(RenderTest, Render3dSpriteOfAModelTooBigForTheLargestTargetFails)
{
    LogCapture log;
    Open({1280, 720, 100});
    auto huge = Animation3d::CreateBox(5000.0f);
    EXPECT_EQ(SprMngr.Render3dSprite(huge.get(), 0), 0u);
    EXPECT_NE(log.Text().find("SpriteManager::Render3dSprite - Size of model is too big.\n"),
              std::string::npos);
    EXPECT_EQ(Animation3d::GetScreenWidth(), 1280);
    EXPECT_EQ(Animation3d::GetScreenHeight(), 720);
}

// Multisampled: the copy out of the multisampled target runs through the batch draw at a whole
// scale, where the nearest override must leave the multisampled texture alone. Any GL error
// would end the process with 0 under "OpenGLDebug"; reaching the end exits with 3.
TEST_F(RenderTest, Render3dSpriteThroughTheMultisampledTargetRaisesNoGlError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            GameOpt.MultiSampling = 4;
            Open({1280, 720, 200});
            GameOpt.OpenGLDebug = true;
            bool multisampled = false;
            uint32_t id = SprMngr.Render3dSprite(SprMngr.dummyAnimation.get(), 1);
            multisampled =
                SprMngr.rt3DMS.TargetTexture && SprMngr.rt3DMS.TargetTexture->Samples > 0;
            bool real = Animation3d::GetScreenWidth() == 1280;
            std::exit(id && multisampled && real ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
}

// The copy out of the multisampled target draws under a projection and viewport of the model
// target's size; afterwards the interface is drawn as before: 100 interface pixels at 150
// percent cover 150 real ones.
TEST_F(RenderTest, Render3dSpriteThroughTheMultisampledTargetRestoresProjectionAndViewport)
{
    GameOpt.MultiSampling = 4;
    Open({1920, 1080, 150});
    ASSERT_NE(SprMngr.Render3dSprite(SprMngr.dummyAnimation.get(), 1), 0u);
    ASSERT_TRUE(SprMngr.rt3DMS.TargetTexture && SprMngr.rt3DMS.TargetTexture->Samples > 0);

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1920);
    EXPECT_EQ(viewport[3], 1080);

    SprMngr.BeginScene(0xFF000000);
    std::vector<uint32_t> red(100 * 100, 0xFFFF0000);
    SprMngr.DrawSprite(SprMngr.LoadSpriteFromPixels(100, 100, red.data()), 0, 0);
    SprMngr.Flush();
    EXPECT_EQ(Extent(FramePixels(), 1920, 0xFFFF0000), (Rect{0, 0, 150, 150}));
}

// Finished in map mode, the manager starts again as it first did: in UI mode, with the
// projection over the interface.
TEST_F(RenderTest, InitAfterFinishInMapModeStartsInUiMode)
{
    Open({1920, 1080, 150});
    SprMngr.SetUiMode(false);
    SprMngr.Finish();
    ASSERT_TRUE(SprMngr.Init());
    EXPECT_TRUE(SprMngr.uiMode);
    EXPECT_EQ(SprMngr.GetDrawWidth(), 1280);

    SprMngr.BeginScene(0xFF000000);
    std::vector<uint32_t> red(100 * 100, 0xFFFF0000);
    SprMngr.DrawSprite(SprMngr.LoadSpriteFromPixels(100, 100, red.data()), 0, 0);
    SprMngr.Flush();
    EXPECT_EQ(Extent(FramePixels(), 1920, 0xFFFF0000), (Rect{0, 0, 150, 150}));
}
