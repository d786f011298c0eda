// The window, the viewport, the screen-sized render targets and the 3D model renderer take the
// real size; the interface reaches them through the UI-mode projection.
#include "render/sprite_manager.h"

#include <algorithm>

#include <SDL.h>

#include "drossmoor/options.h"
#include "drossmoor/titles.h"
#include "game_options.h"
#include "log.h"
#include "render/animation3d.h"
#include "render/gl_check.h"

namespace {

struct GlExtension {
    const char* name;
    bool critical;
    bool (*present)();
};

const GlExtension kExtensions[] = {
    {"VERSION_2_0", true, [] { return GLEW_VERSION_2_0 != 0; }},
    {"ARB_framebuffer_object", true, [] { return GLEW_ARB_framebuffer_object != 0; }},
    {"ARB_texture_multisample", false, [] { return GLEW_ARB_texture_multisample != 0; }},
};

// The dummy model's side in pixels.
constexpr float kDummyModelSize = 32.0f;

}  // namespace

bool SpriteManager::Init()
{
    constexpr const char* kFunc = "SpriteManager::Init";
    if (isInit)
        return true;

    WriteLog("Sprite manager initialization...\n");
    flushSprCnt = GameOpt.FlushVal;
    baseTextureSize = GameOpt.BaseTex;

    // Whatever a failed step made is released again, so that Init may be retried.
    auto fail = [this]() {
        Finish();
        return false;
    };

    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            WriteLog("SDL Window not created, error<%s>.\n", SDL_GetError());
            return fail();
        }
        sdlVideo = true;
    }
    MainWindow = SDL_CreateWindow(WindowTitle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  RealScreenWidth, RealScreenHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!MainWindow) {
        WriteLog("SDL Window not created, error<%s>.\n", SDL_GetError());
        return fail();
    }
    MainRenderer = SDL_CreateRenderer(MainWindow, -1,
                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!MainRenderer) {
        WriteLog("SDL Renderer not created, error<%s>.\n", SDL_GetError());
        return fail();
    }
    GLContext = SDL_GL_CreateContext(MainWindow);
    if (!GLContext) {
        WriteLog("SDL Context not created, error<%s>.\n", SDL_GetError());
        return fail();
    }
    // The client draws its own cursor.
    SDL_ShowCursor(0);
    if (GameOpt.FullScr)
        SDL_SetWindowFullscreen(MainWindow, SDL_WINDOW_FULLSCREEN);
    SDL_GL_MakeCurrent(MainWindow, static_cast<SDL_GLContext>(GLContext));

    GL(kFunc, glDisable( GL_SCISSOR_TEST ));
    GL(kFunc, glDrawBuffer( GL_BACK ));
    GL(kFunc, glViewport( 0, 0, RealScreenWidth, RealScreenHeight));

    glewExperimental = GL_TRUE;
    GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK) {
        WriteLog("GLEW not initialized, result<%u>.\n", static_cast<unsigned>(glewResult));
        return fail();
    }
    bool criticalMissing = false;
    for (const GlExtension& ext : kExtensions) {
        if (!ext.present()) {
            WriteLog("OpenGL extension '%s' not supported. %s.\n", ext.name,
                     ext.critical ? "Critical" : "Not critical");
            criticalMissing = criticalMissing || ext.critical;
        }
    }
    if (criticalMissing)
        return fail();
    Animation3d::SetTiming(GameOpt.Animation3dFPS, GameOpt.Animation3dSmoothTime);

    if (!Animation3d::SetScreenSize(RealScreenWidth, RealScreenHeight))
        return fail();
    if (!InitRenderStates() || !InitBuffers())
        return fail();
    if (!InitEffects())
        return fail();
    sprites.resize(1);

    if (!CreateRenderTarget(rtMain, true, false, 0, 0, true) ||
        !CreateRenderTarget(rtContours, false, false, 0, 0, false) ||
        !CreateRenderTarget(rtContoursMid, false, false, 0, 0, false)) {
        WriteLog("Can't create render targets.\n");
        return fail();
    }

    GL(kFunc, glClear( GL_COLOR_BUFFER_BIT ));
    SDL_GL_SwapWindow(MainWindow);
    // isInit is set before the push so that the stack's flush runs on a live manager.
    isInit = true;
    PushRenderTarget(rtMain);

    dummyAnimation = Animation3d::CreateBox(kDummyModelSize);
    if (!dummyAnimation) {
        WriteLog("Can't create dummy animation.\n");
        return fail();
    }

    WriteLog("Sprite manager initialization complete.\n");
    return true;
}

bool SpriteManager::CreateRenderTarget(RenderTarget& rt, bool depthStencil, bool multisampling,
                                       int width, int height, bool texLinear)
{
    // Callers pass 0 for "the window's size", which is the real size, not the interface size.
    if (width == 0)
        width = RealScreenWidth;
    if (height == 0)
        height = RealScreenHeight;
    return CreateRenderTargetOfSize(rt, depthStencil, multisampling, width, height, texLinear);
}

void SpriteManager::DrawRenderTarget(RenderTarget& rt, bool alphaBlend, const Rect* regionFrom,
                                     const Rect* regionTo)
{
    Flush();
    // Without a destination the quad has a real-pixel size: draw it in map mode.
    const bool switched = uiMode && !regionTo;
    if (switched) {
        uiMode = false;
        ApplyProjection();
    }
    DrawRenderTargetQuad(rt, alphaBlend, regionFrom, regionTo);
    if (switched) {
        uiMode = true;
        ApplyProjection();
    }
}

uint32_t SpriteManager::Render3dSprite(Animation3d* anim, int dir)
{
    constexpr const char* kFunc = "SpriteManager::Render3dSprite";
    if (!isInit || !anim)
        return 0;
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    const int largest = std::min(2048, static_cast<int>(maxTexture));
    int size = size3d ? size3d : 512;
    for (;;) {
        if (!Ensure3dTargets(size))
            return 0;
        RenderTarget& drawTarget = rt3DMS.FBO ? rt3DMS : rt3D;
        const int w = drawTarget.TargetTexture->Width;
        const int h = drawTarget.TargetTexture->Height;

        Animation3d::SetScreenSize(w, h);
        PushRenderTarget(drawTarget);
        ClearCurrentRenderTarget(0);
        ClearCurrentRenderTargetDS(true, false);
        anim->SetDir(dir);
        anim->Draw(w / 2, h / 2);
        PopRenderTarget();
        // The model renderer keeps the real size between renders, never the interface size.
        Animation3d::SetScreenSize(RealScreenWidth, RealScreenHeight);

        if (rt3DMS.FBO) {
            PushRenderTarget(rt3D);
            ClearCurrentRenderTarget(0);
            gluStuffOrtho(projectionMatrixCM[0], 0.0f, static_cast<float>(w),
                          static_cast<float>(h), 0.0f, -1.0f, 1.0f);
            projectionMatrixCM = Transpose(projectionMatrixCM);
            const Rect region{0, 0, w, h};
            DrawRenderTarget(rt3DMS, false, &region, &region);
            PopRenderTarget();
            ApplyProjection();
            RefreshViewPort();
        }

        bool fits = false;
        uint32_t id = SpriteFromTarget(rt3D, anim, fits);
        if (fits)
            return id;
        if (size * 2 > largest) {
            WriteLogF(kFunc, " - Size of model is too big.\n");
            return 0;
        }
        size *= 2;
    }
}
