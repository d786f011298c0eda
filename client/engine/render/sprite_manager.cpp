// The sprite manager's lifecycle, GL state and sprite queue. The window, the viewport and the
// 3D screen size are the real size (drossmoor/window_targets.h); the batch draw asks the drawing
// modes which batches are magnified without smoothing (drossmoor/sprite_modes.h).
#include "engine/render/sprite_manager.h"

#include <cstddef>

#include <SDL.h>

#include "drossmoor/options.h"
#include "drossmoor/sprite_modes.h"
#include "drossmoor/titles.h"
#include "drossmoor/window_targets.h"
#include "engine/command_line.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/render/animation3d.h"
#include "engine/render/font.h"
#include "engine/render/gl_check.h"
#include "platform/platform.h"

SpriteManager SprMngr;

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

SpriteManager::SpriteManager() : uiMode(1) {}

SpriteManager::~SpriteManager()
{
    // The client finishes its sprite manager before it returns from main. One still live here
    // belongs to a process that is ending through exit(), maybe from inside the window
    // system's own error path: calling SDL, X or GL now can wait forever on a connection that
    // is gone or busy. The end of the process frees what they hold.
    if (isInit)
        Abandon();
}

void SpriteManager::Abandon()
{
    for (RenderTarget* rt : {&rtMain, &rtContours, &rt3D, &rt3DMS}) {
        rt->FBO = 0;
        rt->DepthStencilBuffer = 0;
        if (rt->TargetTexture)
            rt->TargetTexture->Id = 0;
    }
    screenDepthStencil = 0;
    for (auto* textures : {&atlasPages, &ownTextures})
        for (std::unique_ptr<Texture>& tex : *textures)
            tex->Id = 0;
    for (std::unique_ptr<Effect>& effect : effects)
        effect->Program = 0;
    // Fonts and the 3D model keep GL objects of their own, out of reach here.
    for (std::unique_ptr<Font>& font : fonts)
        (void)font.release();
    (void)dummyAnimation.release();
    isInit = false;
}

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

    // Before the window system opens: its error handlers would end the process otherwise.
    Platform::WatchWindowSystemErrors([](const char* line) { WriteLog("%s", line); });
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            WriteLog("SDL Window not created, error<%s>.\n", SDL_GetError());
            return fail();
        }
        sdlVideo = true;
    }
    // Nothing is drawn to the window but the finished frame, one quad without depth: a depth
    // buffer there (SDL asks for one by default) would be one more screen-sized buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    MainWindow =
        SDL_CreateWindow(WindowTitle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         RealScreenWidth, RealScreenHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!MainWindow) {
        WriteLog("SDL Window not created, error<%s>.\n", SDL_GetError());
        return fail();
    }
    // The renderer shares the window with the engine's own GL context: it must be SDL's GL
    // renderer too (on Windows SDL would pick Direct3D, which breaks the context on Wine).
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    MainRenderer =
        SDL_CreateRenderer(MainWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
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
    SDL_ShowCursor(SDL_DISABLE);
    if (GameOpt.FullScr && !SetFullscreen(true))
        GameOpt.FullScr = false;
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

    if (!SetModelScreenToRealSize())
        return fail();
    if (!InitRenderStates() || !InitBuffers())
        return fail();
    if (!InitEffects())
        return fail();
    sprites.resize(1);

    if (!CreateRenderTarget(rtMain, true, false, 0, 0, true) ||
        !CreateRenderTarget(rtContours, false, false, 0, 0, false)) {
        WriteLog("Can't create render targets.\n");
        return fail();
    }

    GL(kFunc, glClear( GL_COLOR_BUFFER_BIT ));
    SDL_GL_SwapWindow(MainWindow);
    // isInit is set before the push so that the stack's flush runs on a live manager.
    isInit = true;
    PushRenderTarget(rtMain);
    LoadEgg();

    dummyAnimation = Animation3d::CreateBox(kDummyModelSize);
    if (!dummyAnimation) {
        WriteLog("Can't create dummy animation.\n");
        return fail();
    }

    WriteLog("Sprite manager initialization complete.\n");
    return true;
}

void SpriteManager::Finish()
{
    if (GLContext)
        SDL_GL_MakeCurrent(MainWindow, static_cast<SDL_GLContext>(GLContext));
    dummyAnimation.reset();
    sprEgg.reset();
    SurfFilterNearest = false;
    placeholderSprite = 0;
    fonts.clear();
    sprites.clear();
    atlasPages.clear();
    ownTextures.clear();
    atlasX = atlasY = atlasRowH = 0;
    artPixels = 0;
    artPixelBudget = kMaxArtPixels;
    rtMain.Release();
    rtContours.Release();
    rt3D.Release();
    rt3DMS.Release();
    if (screenDepthStencil)
        glDeleteRenderbuffers(1, &screenDepthStencil);
    screenDepthStencil = 0;
    size3d = 0;
    ModeSwitchCount = 0;
    BatchCount = 0;
    rtStack.clear();
    effects.clear();
    effectGeneric = effectFont = effectPrimitive = effectFlushRT = effectFlushRTMS = nullptr;
    effectContour = nullptr;
    if (vertexBuffer)
        glDeleteBuffers(1, &vertexBuffer);
    if (indexBuffer)
        glDeleteBuffers(1, &indexBuffer);
    if (vertexArray)
        glDeleteVertexArrays(1, &vertexArray);
    vertexBuffer = indexBuffer = vertexArray = 0;
    indexCapacity = 0;
    ResetQueue();
    Animation3d::Finish();
    if (GLContext)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(GLContext));
    if (MainRenderer)
        SDL_DestroyRenderer(MainRenderer);
    if (MainWindow)
        SDL_DestroyWindow(MainWindow);
    GLContext = nullptr;
    MainRenderer = nullptr;
    MainWindow = nullptr;
    if (sdlVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideo = false;
    // A later Init starts as the first one did: in UI mode, with the options' sizes.
    uiMode = 1;
    projectionMatrixCM = Matrix();
    flushSprCnt = 50;
    baseTextureSize = 1024;
    defaultFont = 0;
    defaultFontColor = 0xFFFFFFFF;
    demoScreenshotPath.clear();
    demoSwitchRead = false;
    isInit = false;
}

bool SpriteManager::InitRenderStates()
{
    constexpr const char* kFunc = "SpriteManager::InitRenderStates";
    ApplyProjection();
    GL(kFunc, glEnable( GL_BLEND ));
    // Colour blends by alpha; the target's own alpha accumulates coverage.
    GL(kFunc, glBlendFuncSeparate( GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA ));
    GL(kFunc, glDisable( GL_CULL_FACE ));
    GL(kFunc, glDisable( GL_DEPTH_TEST ));
    GL(kFunc, glActiveTexture( GL_TEXTURE0 ));
    GL(kFunc, glPixelStorei( GL_PACK_ALIGNMENT, 1 ));
    GL(kFunc, glPixelStorei( GL_UNPACK_ALIGNMENT, 1 ));
    SDL_GL_SetSwapInterval(GameOpt.VSync ? 1 : 0);
    return true;
}

bool SpriteManager::InitBuffers()
{
    constexpr const char* kFunc = "SpriteManager::InitBuffers";
    if (GLEW_VERSION_3_0)
        GL(kFunc, glGenVertexArrays( 1, &vertexArray ));
    GL(kFunc, glGenBuffers( 1, &vertexBuffer ));
    GL(kFunc, glGenBuffers( 1, &indexBuffer ));
    if (!vertexBuffer || !indexBuffer) {
        WriteLogF(kFunc, " - Buffers not created.\n");
        return false;
    }
    return true;
}

void SpriteManager::QueueQuad(Texture* tex, Effect* effect, float x0, float y0, float x1, float y1,
                              float u0, float v0, float u1, float v1, uint32_t color)
{
    if (!isInit || !effect)
        return;
    if (!color)
        color = 0xFFFFFFFF;
    vBuffer.push_back({x0, y0, color, u0, v0});
    vBuffer.push_back({x1, y0, color, u1, v0});
    vBuffer.push_back({x1, y1, color, u1, v1});
    vBuffer.push_back({x0, y1, color, u0, v1});
    if (dipQueue.empty() || dipQueue.back().SourceTexture != tex ||
        dipQueue.back().SourceEffect != effect)
        dipQueue.push_back({tex, effect, 0});
    dipQueue.back().SpritesCount++;
    queuedSprites++;
    // "FlushValue": the queue never holds more sprites than this.
    if (static_cast<int>(queuedSprites) >= flushSprCnt)
        Flush();
}

void SpriteManager::DrawRect(const Rect& r, uint32_t color)
{
    QueueQuad(nullptr, effectPrimitive, static_cast<float>(r.L), static_cast<float>(r.T),
              static_cast<float>(r.R), static_cast<float>(r.B), 0.0f, 0.0f, 0.0f, 0.0f,
              color ? color : 0xFFFFFFFF);
}

void SpriteManager::Flush()
{
    constexpr const char* kFunc = "SpriteManager::Flush";
    if (!UploadQueue())
        return;
    size_t firstSprite = 0;
    BatchCount += static_cast<uint32_t>(dipQueue.size());
    for (const DipData& dip : dipQueue) {
        Effect* effect = dip.SourceEffect;
        GL(kFunc, glUseProgram( effect->Program ));
        if (effect->ZoomFactor != -1)
            GL(kFunc, glUniform1f( effect->ZoomFactor, GameOpt.SpritesZoom ));
        if (effect->ProjectionMatrix != -1)
            GL(kFunc, glUniformMatrix4fv( effect->ProjectionMatrix, 1, GL_FALSE, projectionMatrixCM[ 0 ] ));

        const bool nearest = dip.OneToOne || MagnifiesWithoutSmoothing(uiMode, dip);
        if (dip.SourceTexture) {
            if (dip.SourceTexture->Samples)
                GL(kFunc, glBindTexture( GL_TEXTURE_2D_MULTISAMPLE, dip.SourceTexture->Id ));
            else
                GL(kFunc, glBindTexture( GL_TEXTURE_2D, dip.SourceTexture->Id ));
        }
        SavedFilters saved;
        if (nearest)
            saved = SetNearestFilters();

        DrawDipPasses(dip, firstSprite);
        if (BatchRecord)
            RecordBatch(dip, firstSprite);

        if (nearest)
            RestoreFilters(dip, saved);
        firstSprite += dip.SpritesCount;
    }
    ResetQueue();
}

SavedFilters SpriteManager::SetNearestFilters()
{
    constexpr const char* kFunc = "SpriteManager::Flush";
    GLint saved_mag = 0;
    GLint saved_min = 0;
    GL(kFunc, glGetTexParameteriv( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &saved_mag ));
    GL(kFunc, glGetTexParameteriv( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &saved_min ));
    GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST ));
    GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST ));
    return {saved_mag, saved_min};
}

void SpriteManager::RestoreFilters(const DipData& dip, const SavedFilters& saved)
{
    constexpr const char* kFunc = "SpriteManager::Flush";
    const GLint saved_mag = saved.mag;
    const GLint saved_min = saved.min;
    GL(kFunc, glBindTexture( GL_TEXTURE_2D, dip.SourceTexture->Id ));
    GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, saved_mag ));
    GL(kFunc, glTexParameteri( GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, saved_min ));
}

bool SpriteManager::UploadQueue()
{
    constexpr const char* kFunc = "SpriteManager::Flush";
    if (!isInit || !queuedSprites)
        return false;
    if (vertexArray)
        GL(kFunc, glBindVertexArray( vertexArray ));
    GL(kFunc, glBindBuffer( GL_ARRAY_BUFFER, vertexBuffer ));
    GL(kFunc, glBufferData( GL_ARRAY_BUFFER, vBuffer.size() * sizeof(Vertex2D), vBuffer.data(), GL_STREAM_DRAW ));
    GL(kFunc, glBindBuffer( GL_ELEMENT_ARRAY_BUFFER, indexBuffer ));
    if (indexCapacity < queuedSprites) {
        std::vector<uint32_t> indices(static_cast<size_t>(queuedSprites) * 6);
        for (uint32_t i = 0; i < queuedSprites; i++) {
            uint32_t* q = &indices[i * 6];
            uint32_t v = i * 4;
            q[0] = v, q[1] = v + 1, q[2] = v + 2, q[3] = v, q[4] = v + 2, q[5] = v + 3;
        }
        GL(kFunc, glBufferData( GL_ELEMENT_ARRAY_BUFFER, indices.size() * 4, indices.data(), GL_STATIC_DRAW ));
        indexCapacity = queuedSprites;
    }
    const GLsizei stride = sizeof(Vertex2D);
    GL(kFunc, glEnableVertexAttribArray( 0 ));
    GL(kFunc, glEnableVertexAttribArray( 1 ));
    GL(kFunc, glEnableVertexAttribArray( 2 ));
    GL(kFunc, glVertexAttribPointer( 0, 2, GL_FLOAT, GL_FALSE, stride, (void*) offsetof(Vertex2D, X) ));
    GL(kFunc, glVertexAttribPointer( 1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void*) offsetof(Vertex2D, Diffuse) ));
    GL(kFunc, glVertexAttribPointer( 2, 2, GL_FLOAT, GL_FALSE, stride, (void*) offsetof(Vertex2D, TU) ));
    return true;
}

void SpriteManager::DrawDipPasses(const DipData& dip, size_t firstSprite)
{
    constexpr const char* kFunc = "SpriteManager::Flush";
    Effect* effect = dip.SourceEffect;
    Texture* tex = dip.SourceTexture;
    if (tex && effect->ColorMap != -1)
        GL(kFunc, glUniform1i( effect->ColorMap, 0 ));
    if (tex && effect->ColorMapSize != -1)
        GL(kFunc, glUniform4f( effect->ColorMapSize, (float) tex->Width, (float) tex->Height, 1.0f / tex->Width, 1.0f / tex->Height ));
    if (tex && tex->Samples) {
        GLint samples = glGetUniformLocation(effect->Program, "ColorMapSamples");
        if (samples != -1)
            GL(kFunc, glUniform1i( samples, tex->Samples ));
    }
    const void* offset = reinterpret_cast<const void*>(firstSprite * 6 * sizeof(uint32_t));
    for (int pass = 0; pass < effect->Passes; pass++)
        GL(kFunc, glDrawElements( GL_TRIANGLES, dip.SpritesCount * 6, GL_UNSIGNED_INT, offset ));
}

void SpriteManager::RecordBatch(const DipData& dip, size_t firstSprite)
{
    RecordedBatch batch;
    batch.Target = CurrentRenderTarget();
    batch.Source = dip.SourceTexture;
    batch.DrawWidth = GetDrawWidth();
    batch.DrawHeight = GetDrawHeight();
    batch.Blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    batch.Passes = dip.SourceEffect->Passes;
    batch.Vertices.assign(vBuffer.begin() + static_cast<std::ptrdiff_t>(firstSprite * 4),
                          vBuffer.begin() +
                              static_cast<std::ptrdiff_t>((firstSprite + dip.SpritesCount) * 4));
    BatchRecord->push_back(std::move(batch));
}

void SpriteManager::ResetQueue()
{
    vBuffer.clear();
    dipQueue.clear();
    queuedSprites = 0;
}

bool SpriteManager::BeginScene(uint32_t clearColor)
{
    if (!isInit)
        return false;
    // Only the colour: nothing the frame draws into this target tests depth or stencil (3D
    // models are drawn into targets of their own, which clear theirs).
    ClearCurrentRenderTarget(clearColor);
    return true;
}

void SpriteManager::EndScene()
{
    if (!isInit)
        return;
    Flush();
    // The composed frame reaches the window 1:1: drawn without rectangles, in real pixels.
    PopRenderTarget();
    DrawRenderTarget(rtMain, false);
    PushRenderTarget(rtMain);
    SDL_GL_SwapWindow(MainWindow);

    if (!demoSwitchRead) {
        demoSwitchRead = true;
        demoScreenshotPath = CommandLineWord("-DemoScreenshot");
    }
    if (!demoScreenshotPath.empty()) {
        std::string path;
        path.swap(demoScreenshotPath);
        SaveScreenshot(path);
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}
