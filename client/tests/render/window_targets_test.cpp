// The window, the viewport, the screen targets and the 3D renderer at the real size; full
// screen, screenshots and the window system's errors.
#include "render_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL.h>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>

#include "x11_requests.h"
#endif

#include "../named_cases.h"
#include "drossmoor/options.h"
#include "drossmoor/real_mouse.h"
#include "drossmoor/titles.h"
#include "engine/client.h"
#include "engine/game_options.h"
#include "engine/images/image_decoders.h"
#include "engine/log.h"
#include "engine/render/animation3d.h"
#include "platform/platform.h"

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

using case_printing::operator<<;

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
    CaseName());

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

// The tests' displays have one mode, their screen's 2560 x 1440; no display offers 1100 x 700.
struct FullScreenCase {
    const char* name;
    Screen screen;
    bool offered;
};

TEST_F(RenderTest, FullScreenOnlyAtADisplayModeOfTheRealSize)
{
    const FullScreenCase cases[] = {
        {"a size the display has", {2560, 1440, 200}, true},
        {"a size the display lacks", {1100, 700, 100}, false},
    };
    for (const FullScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Open(c.screen, false, true);
        const auto fullScreen = [] {
            return (SDL_GetWindowFlags(SprMngr.MainWindow) & SDL_WINDOW_FULLSCREEN) != 0;
        };
        // Refused at start-up, the window stays as it was made and the option says so.
        EXPECT_EQ(GameOpt.FullScr, c.offered);
        EXPECT_EQ(fullScreen(), c.offered);
        int w = 0, h = 0;
        Platform::WindowSize(SprMngr.MainWindow, w, h);
        EXPECT_EQ(w, c.screen.realWidth);
        EXPECT_EQ(h, c.screen.realHeight);
        const std::string refused =
            "SpriteManager::SetFullscreen - No display mode of the window's size, width<" +
            std::to_string(c.screen.realWidth) + ">, height<" +
            std::to_string(c.screen.realHeight) + ">.\n";
        EXPECT_EQ(log.Text().find(refused) != std::string::npos, !c.offered) << log.Text();

        EXPECT_TRUE(SprMngr.SetFullscreen(false));
        EXPECT_FALSE(fullScreen());
        EXPECT_EQ(SprMngr.SetFullscreen(true), c.offered);
        EXPECT_EQ(fullScreen(), c.offered);
        SprMngr.SetFullscreen(false);
        RenderTest::TearDown();
    }
}

// A 100 x 100 red square at the origin, a green one at the last pixels and a transparent clear
// colour: the screenshot must hold every row in its place, opaque.
TEST_F(RenderTest, ScreenshotOfAWindowLargerThanTheScreenHoldsTheWholeFrame)
{
    LogCapture log;
    Open({3840, 2160, 100});
    ASSERT_TRUE(SprMngr.BeginScene(0x00102030));
    SprMngr.DrawSprite(SolidSprite(100, 100, kRed), 0, 0);
    SprMngr.DrawSprite(SolidSprite(40, 30, kGreen), 3800, 2130);
    SprMngr.Flush();
    SprMngr.EndScene();
    std::vector<uint32_t> frame = FramePixels();
    const std::string shot = "render_window_targets_shot.png";
    ASSERT_TRUE(SprMngr.SaveScreenshot(shot)) << log.Text();
    const std::string bytes = ReadFile(shot);
    std::filesystem::remove(shot);

    uint32_t size = 0, w = 0, h = 0;
    ImagePixels pixels = DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()), size, w, h);
    ASSERT_TRUE(pixels) << ImageDecodeFailure();
    ASSERT_EQ(w, 3840u);
    ASSERT_EQ(h, 2160u);
    size_t differing = 0, firstDiff = 0;
    for (size_t i = 0; i < frame.size(); i++)
        if (pixels[i] != (frame[i] | 0xFF000000) && !differing++)
            firstDiff = i;
    EXPECT_EQ(differing, 0u) << firstDiff % 3840 << "," << firstDiff / 3840 << " shot " << std::hex
                             << pixels[firstDiff] << " frame " << frame[firstDiff];
    EXPECT_EQ(pixels[0], kRed);
    EXPECT_EQ(pixels[static_cast<size_t>(2159) * 3840 + 3839], kGreen);
    EXPECT_EQ(pixels[static_cast<size_t>(1000) * 3840 + 1000], 0xFF102030u);
    EXPECT_NE(log.Text().find("Screenshot saved, file<" + shot + ">, window<3840x2160>"),
              std::string::npos)
        << log.Text();
}

TEST_F(RenderTest, ScreenSizedTargetsShareOneDepthStencilBuffer)
{
    Open({1280, 720, 100});
    RenderTarget map, small;
    ASSERT_TRUE(SprMngr.CreateRenderTarget(map, true, false, 0, 0, false));
    ASSERT_TRUE(SprMngr.CreateRenderTarget(small, true, false, 400, 300, false));
    ASSERT_NE(SprMngr.rtMain.DepthStencilBuffer, 0u);
    EXPECT_EQ(map.DepthStencilBuffer, SprMngr.rtMain.DepthStencilBuffer);
    EXPECT_NE(small.DepthStencilBuffer, SprMngr.rtMain.DepthStencilBuffer);
    const GLuint own = small.DepthStencilBuffer;
    map.Release();
    small.Release();
    EXPECT_TRUE(glIsRenderbuffer(SprMngr.rtMain.DepthStencilBuffer));
    EXPECT_FALSE(glIsRenderbuffer(own));
    glBindFramebuffer(GL_FRAMEBUFFER, SprMngr.rtMain.FBO);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

#if !defined(_WIN32)
// SDL's own switch takes the display's nearest larger mode and reports that mode's size, while
// a display that cannot change its mode leaves the window at its own: the mouse follows the
// window's own size.
TEST_F(RenderTest, MouseFollowsTheWindowsOwnSizeWhenSdlReportsAnother)
{
    Open({1100, 700, 100});
    SDL_SetWindowFullscreen(SprMngr.MainWindow, SDL_WINDOW_FULLSCREEN);
    int sdlW = 0, sdlH = 0, w = 0, h = 0;
    SDL_GetWindowSize(SprMngr.MainWindow, &sdlW, &sdlH);
    Platform::WindowSize(SprMngr.MainWindow, w, h);
    EXPECT_EQ(w, 1100);
    EXPECT_EQ(h, 700);
    EXPECT_NE(sdlW, 1100) << "SDL reports the window's size: the case is not made";

    DAClient client;
    SDL_Event motion = {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 550;
    motion.motion.y = 350;
    client.HandleInputEvent(motion);
    EXPECT_EQ(RealMouseX, 550);
    EXPECT_EQ(RealMouseY, 350);
    SDL_SetWindowFullscreen(SprMngr.MainWindow, 0);
    ResetRealMouse();
}

// Xlib's default handler ends the process on any refused request: a read past the window's
// edge is logged, answered with its failure, and the client goes on.
TEST_F(RenderTest, RefusedWindowSystemRequestIsLoggedAndTheClientGoesOn)
{
    LogCapture log;
    Open({640, 480, 100});
    ASSERT_TRUE(ReadPastTheWindowsEdge(SprMngr.MainWindow, false));
    EXPECT_NE(log.Text().find("Window system error<BadMatch"), std::string::npos) << log.Text();
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    EXPECT_TRUE(SprMngr.ReadWindowPixels(shown, w, h));
}

// Run by the next test in a process of its own: Xlib's default handler ends the process from
// inside the failed request, with the sprite manager live and its window in SDL's full screen
// (whose undoing waits for the window system's answer).
TEST_F(RenderTest, DISABLED_ExitFromInsideXlib)
{
    Open({1100, 700, 100});
    SDL_SetWindowFullscreen(SprMngr.MainWindow, SDL_WINDOW_FULLSCREEN);
    for (int i = 0; i < 3; i++) {
        SprMngr.BeginScene(kBlack);
        SprMngr.EndScene();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
    }
    ReadPastTheWindowsEdge(SprMngr.MainWindow, true);
    _exit(3);
}

// The process ends at once: the sprite manager left live at exit calls nothing of SDL, X or GL,
// which would wait on the request that failed.
TEST(ProcessEnd, ExitWithALiveSpriteManagerDoesNotWait)
{
    pid_t child = fork();
    if (child == 0) {
        char self[] = "/proc/self/exe";
        char filter[] = "--gtest_filter=RenderTest.DISABLED_ExitFromInsideXlib";
        char disabled[] = "--gtest_also_run_disabled_tests";
        char* argv[] = {self, filter, disabled, nullptr};
        execv(self, argv);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 600 && ended == 0; waited++) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0)
            usleep(50 * 1000);
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the process still ran 30 s after its exit began";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "Xlib's default handler exits with 1";
}
#endif
