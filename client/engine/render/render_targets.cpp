// Render targets and their stack. A size of 0 and the drawing mode of a whole-target draw are
// the product's to decide (drossmoor/window_targets.h).
#include "engine/render/sprite_manager.h"

#include <algorithm>

#include <SDL.h>

#include "drossmoor/options.h"
#include "drossmoor/window_targets.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/render/gl_check.h"
#include "platform/platform.h"

// Creates framebuffers with a colour texture and an optional depth-stencil buffer, keeps the stack
// of those being drawn into, and clears, draws and reads them back. The top of the stack is the
// current target; an empty stack means the window, framebuffer 0. Sprites wait in a queue, so
// pushing, popping, clearing and drawing a target flush it first. Code that binds another
// framebuffer for a moment binds the top of the stack again before it returns. The stack holds
// plain pointers, so a target has to stay alive while it is on it.
RenderTarget::~RenderTarget()
{
    Release();
}

// May be called repeatedly or on a target that was never created: handles are zeroed after
// deletion and zero handles are skipped.
void RenderTarget::Release()
{
    TargetTexture.reset();
    // A shared buffer is only forgotten here. Other targets may still be attached to it, and
    // SpriteManager::Finish deletes it.
    if (DepthStencilBuffer && OwnsDepthStencil)
        glDeleteRenderbuffers(1, &DepthStencilBuffer);
    // Back to the default, so that a buffer the next creation makes for this target alone is
    // deleted with it.
    OwnsDepthStencil = true;
    if (FBO)
        glDeleteFramebuffers(1, &FBO);
    DepthStencilBuffer = 0;
    FBO = 0;
}

// Returns 0 when multisampling is off or unsupported. The driver's limit caps the rest: a setting
// of 8 with a limit of 4 gives 4, and -1 with a limit of 2 gives 2.
int SpriteManager::MultisampleCount()
{
    if (GameOpt.MultiSampling == 0 || !GLEW_ARB_texture_multisample)
        return 0;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // -1 asks for the engine's choice.
    int wanted = GameOpt.MultiSampling < 0 ? 4 : GameOpt.MultiSampling;
    return std::max(0, std::min(wanted, static_cast<int>(maxSamples)));
}

// Whatever rt held before is gone even when this fails; on false it is left empty.
bool SpriteManager::CreateRenderTarget(RenderTarget& rt, bool depthStencil, bool multisampling,
                                       int width, int height, bool texLinear)
{
    constexpr const char* kFunc = "SpriteManager::CreateRenderTarget";
    // Has to come before the range check: Init passes 0 x 0 for its targets, and the check refuses
    // sizes that are not positive.
    RenderTargetSize(width, height);
    rt.Release();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        WriteLogF(kFunc, " - Invalid size, width<%d>, height<%d>.\n", width, height);
        return false;
    }
    int samples = multisampling ? MultisampleCount() : 0;
    // Fails instead of quietly making a single-sampled target, so the caller has to choose its own
    // fallback.
    if (multisampling && !samples)
        return false;

    auto tex = std::make_unique<Texture>();
    tex->Width = width;
    tex->Height = height;
    tex->Samples = samples;
    // GL does not filter multisample textures, so such a target never counts as linear.
    tex->Linear = texLinear && !samples;
    glGenFramebuffers(1, &rt.FBO);
    glBindFramebuffer(GL_FRAMEBUFFER, rt.FBO);
    glGenTextures(1, &tex->Id);
    if (samples) {
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, tex->Id);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, width, height,
                                GL_TRUE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                               tex->Id, 0);
    } else {
        glBindTexture(GL_TEXTURE_2D, tex->Id);
        SetTextureSampling(texLinear ? GL_LINEAR : GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->Id, 0);
    }
    // Single-sampled targets of the screen's size share one depth-stencil buffer, which saves
    // memory but means that drawing or clearing depth in one changes it for the others.
    // Multisampled ones are left out because the attachments of a framebuffer must agree in sample
    // count.
    if (depthStencil && !samples && width == RealScreenWidth && height == RealScreenHeight) {
        rt.DepthStencilBuffer = ScreenDepthStencil();
        rt.OwnsDepthStencil = false;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  rt.DepthStencilBuffer);
    } else if (depthStencil) {
        glGenRenderbuffers(1, &rt.DepthStencilBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, rt.DepthStencilBuffer);
        if (samples)
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width,
                                             height);
        else
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  rt.DepthStencilBuffer);
    }
    rt.TargetTexture = std::move(tex);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // Fresh texture storage has undefined contents; the target starts out fully transparent.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT |
                (depthStencil ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
    }
    // Done on success and failure alike, so a target can be created while another is being drawn
    // into. If rt itself is on top, its new framebuffer is the one bound.
    RenderTarget* top = CurrentRenderTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, top ? top->FBO : 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        WriteLogF(kFunc, " - Framebuffer not complete, status<0x%08X>.\n",
                  static_cast<unsigned>(status));
        rt.Release();
        return false;
    }
    return true;
}

// Made at the first request and then handed out again; the manager owns it, not the targets that
// attach it.
GLuint SpriteManager::ScreenDepthStencil()
{
    if (!screenDepthStencil) {
        glGenRenderbuffers(1, &screenDepthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, screenDepthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, RealScreenWidth,
                              RealScreenHeight);
    }
    return screenDepthStencil;
}

RenderTarget* SpriteManager::CurrentRenderTarget()
{
    return rtStack.empty() ? nullptr : rtStack.back();
}

// The viewport is not part of a framebuffer's state in GL, so each change of the stack has to set
// it anew.
void SpriteManager::RefreshViewPort()
{
    constexpr const char* kFunc = "SpriteManager::RefreshViewPort";
    RenderTarget* top = CurrentRenderTarget();
    if (top && top->TargetTexture)
        GL(kFunc, glViewport( 0, 0, top->TargetTexture->Width, top->TargetTexture->Height ));
    else
        GL(kFunc, glViewport( 0, 0, RealScreenWidth, RealScreenHeight ));
}

void SpriteManager::PushRenderTarget(RenderTarget& rt)
{
    constexpr const char* kFunc = "SpriteManager::PushRenderTarget";
    // Queued sprites belong to the target they were queued for.
    Flush();
    rtStack.push_back(&rt);
    GL(kFunc, glBindFramebuffer( GL_FRAMEBUFFER, rt.FBO ));
    RefreshViewPort();
}

void SpriteManager::PopRenderTarget()
{
    constexpr const char* kFunc = "SpriteManager::PopRenderTarget";
    // Must precede the pop, or the queued sprites would land in the target below. Popping an empty
    // stack just binds the window.
    Flush();
    if (!rtStack.empty())
        rtStack.pop_back();
    RenderTarget* top = CurrentRenderTarget();
    GL(kFunc, glBindFramebuffer( GL_FRAMEBUFFER, top ? top->FBO : 0 ));
    RefreshViewPort();
}

void SpriteManager::ClearCurrentRenderTarget(uint32_t color)
{
    constexpr const char* kFunc = "SpriteManager::ClearCurrentRenderTarget";
    Flush();
    // The colour is 0xAARRGGBB: 0x80FF0000 gives a = 128/255, about 0.5, r = 1 and g = b = 0.
    float a = ((color >> 24) & 0xFF) / 255.0f;
    float r = ((color >> 16) & 0xFF) / 255.0f;
    float g = ((color >> 8) & 0xFF) / 255.0f;
    float b = (color & 0xFF) / 255.0f;
    GL(kFunc, glClearColor( r, g, b, a ));
    GL(kFunc, glClear( GL_COLOR_BUFFER_BIT ));
}

void SpriteManager::ClearCurrentRenderTargetDS(bool depth, bool stencil)
{
    constexpr const char* kFunc = "SpriteManager::ClearCurrentRenderTargetDS";
    RenderTarget* top = CurrentRenderTarget();
    if (top && !top->DepthStencilBuffer)
        return;
    GLbitfield mask = (depth ? GL_DEPTH_BUFFER_BIT : 0) | (stencil ? GL_STENCIL_BUFFER_BIT : 0);
    if (!mask)
        return;
    Flush();
    GL(kFunc, glClearDepth( 1.0 ));
    GL(kFunc, glClearStencil( 0 ));
    GL(kFunc, glClear( mask ));
}

void SpriteManager::DrawRenderTarget(RenderTarget& rt, bool alphaBlend, const Rect* regionFrom,
                                     const Rect* regionTo)
{
    // Flush reads the drawing mode and projection when it runs, so sprites queued earlier have to
    // go out before the mode may switch.
    Flush();
    const bool switched = SwitchToMapModeForWholeTarget(*this, regionTo);
    DrawRenderTargetQuad(rt, alphaBlend, regionFrom, regionTo);
    if (switched)
        SwitchBackFromWholeTarget(*this);
}

void SpriteManager::DrawRenderTargetQuad(RenderTarget& rt, bool alphaBlend, const Rect* regionFrom,
                                         const Rect* regionTo)
{
    constexpr const char* kFunc = "SpriteManager::DrawRenderTarget";
    Texture* tex = rt.TargetTexture.get();
    if (!tex)
        return;
    Rect from = regionFrom ? *regionFrom : Rect{0, 0, tex->Width, tex->Height};
    Rect to;
    if (regionTo) {
        to = *regionTo;
    } else if (regionFrom) {
        // A source region without a destination is stretched over the whole current target; with
        // neither, the texture is drawn at its own size from the origin.
        RenderTarget* top = CurrentRenderTarget();
        to = top && top->TargetTexture
                 ? Rect{0, 0, top->TargetTexture->Width, top->TargetTexture->Height}
                 : Rect{0, 0, RealScreenWidth, RealScreenHeight};
    } else {
        to = Rect{0, 0, tex->Width, tex->Height};
    }
    // Frame-buffer rows run bottom up.
    float u0 = static_cast<float>(from.L) / tex->Width;
    float u1 = static_cast<float>(from.R) / tex->Width;
    // With a height of 600, rows 0 to 150 give v from 1.0 down to 0.75.
    float v0 = 1.0f - static_cast<float>(from.T) / tex->Height;
    float v1 = 1.0f - static_cast<float>(from.B) / tex->Height;
    Effect* effect =
        rt.DrawEffect ? rt.DrawEffect : (tex->Samples ? effectFlushRTMS : effectFlushRT);
    if (!effect)
        return;
    if (!alphaBlend)
        GL(kFunc, glDisable( GL_BLEND ));
    // If the flush limit is 1, QueueQuad draws at once and leaves the queue empty, hence the check
    // before back() below.
    QueueQuad(tex, effect, static_cast<float>(to.L), static_cast<float>(to.T),
              static_cast<float>(to.R), static_cast<float>(to.B), u0, v0, u1, v1, 0xFFFFFFFF);
    // Texel centres land on pixel centres: linear filtering would read four texels for the same
    // colour that nearest reads from one.
    if (tex->Linear && from.W() == to.W() && from.H() == to.H() && DrawsPixelForPixel() &&
        !dipQueue.empty())
        dipQueue.back().OneToOne = true;
    // Blending applies when the quad is drawn, not when it is queued, so this has to run before
    // blending is enabled again.
    Flush();
    if (!alphaBlend)
        GL(kFunc, glEnable( GL_BLEND ));
}

// True when one drawing unit covers one target pixel. Drawing 960 x 540 units over 1920 x 1080
// pixels gives false.
bool SpriteManager::DrawsPixelForPixel()
{
    RenderTarget* top = CurrentRenderTarget();
    const int w = top && top->TargetTexture ? top->TargetTexture->Width : RealScreenWidth;
    const int h = top && top->TargetTexture ? top->TargetTexture->Height : RealScreenHeight;
    return GetDrawWidth() == w && GetDrawHeight() == h;
}

namespace {

// glReadPixels gives rows bottom first; callers want them as drawn, top first.
void FlipRows(std::vector<uint32_t>& pixels, int w, int h)
{
    // Stops at half the height, since going on would swap the rows back. With h = 5, rows 0 and 4
    // and rows 1 and 3 change places, and row 2 stays.
    for (int y = 0; y < h / 2; y++)
        std::swap_ranges(pixels.begin() + static_cast<size_t>(y) * w,
                         pixels.begin() + static_cast<size_t>(y + 1) * w,
                         pixels.begin() + static_cast<size_t>(h - 1 - y) * w);
}

}  // namespace

bool SpriteManager::ReadRenderTarget(RenderTarget& rt, std::vector<uint32_t>& out)
{
    Texture* tex = rt.TargetTexture.get();
    // glReadPixels cannot read a multisampled framebuffer directly.
    if (!isInit || !tex || tex->Samples)
        return false;
    Flush();
    out.assign(static_cast<size_t>(tex->Width) * tex->Height, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, rt.FBO);
    glReadPixels(0, 0, tex->Width, tex->Height, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    RenderTarget* top = CurrentRenderTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, top ? top->FBO : 0);
    FlipRows(out, tex->Width, tex->Height);
    return true;
}

bool SpriteManager::ReadWindowPixels(std::vector<uint32_t>& out, int& w, int& h)
{
    if (!isInit)
        return false;
    Platform::WindowSize(MainWindow, w, h);
    if (w <= 0 || h <= 0)
        return false;
    if (Platform::ReadShownPixels(MainWindow, w, h, out))
        return true;
    out.assign(static_cast<size_t>(w) * h, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The front buffer holds the last frame shown; the back buffer's contents are undefined after
    // a swap. The read buffer belongs to the bound framebuffer, so it is set back to GL_BACK while
    // the window is still bound.
    glReadBuffer(GL_FRONT);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
    glReadBuffer(GL_BACK);
    RenderTarget* top = CurrentRenderTarget();
    glBindFramebuffer(GL_FRAMEBUFFER, top ? top->FBO : 0);
    FlipRows(out, w, h);
    return glGetError() == GL_NO_ERROR;
}
