// The engine's sprite manager: the client window and its GL context, a sprite queue drawn in
// batches through shader effects, textures and an atlas, render targets with a stack, text
// layout with TrueType fonts, and 3D models rendered into sprites.
//
// Glossary
//   Rect          integer rectangle, left/top inclusive, right/bottom exclusive
//   Matrix        4 x 4 floats, m[row][col]; `projectionMatrixCM` holds its transpose (column-major)
//   Texture       a GL texture: size, sample count (0 = plain 2D), and for atlas pages a CPU copy
//                 of its pixels (0xAARRGGBB)
//   Effect        a shader program with its uniform locations ("ProjectionMatrix", "ColorMap",
//                 "ZoomFactor"; -1 when the program has none) and its pass count
//   RenderTarget  a frame buffer with a colour texture, optionally a depth-stencil buffer,
//                 optionally multisampled; drawn to with PushRenderTarget
//   SpriteInfo    one sprite id: its texture and place in it, size, draw offsets, effect
//   DipData       one batch of the queue: source texture (null for plain shapes), effect,
//                 sprite count; `Flush` draws each batch once per pass of its effect
//   Font          a TrueType face rasterised into an atlas texture
//   TextLayout    a text laid out in a rectangle: lines, glyph places, text width
//   AnyFrames     an animation: frames of sprite ids (images/frame_set.h)
//   SprMngr       the process's sprite manager, constructed before the client's entry runs
//
// Pixel spaces: positions passed to the draw functions are read in the current mode's pixels
// (`uiMode` true: interface pixels, else real pixels); the viewport always covers the real size
// of the render target on top of the stack, or of the window when the stack is empty.
// Colours are 0xAARRGGBB; 0 means "no tint" (opaque white).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "engine/images/frame_set.h"
#include "engine/images/image_decoders.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_RWops;
class Animation3d;

// Flags of LoadAnimation besides the direction in the low byte.
constexpr uint32_t kAnimPlaceholder = 0x100;    // the placeholder animation instead of none
constexpr uint32_t kAnimPalettePixels = 0x200;  // the FRM loader's animated palette pixels

struct Rect {
    int L = 0, T = 0, R = 0, B = 0;
    int W() const { return R - L; }
    int H() const { return B - T; }
    bool operator==(const Rect& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
};

struct Matrix {
    float m[4][4] = {};
    float* operator[](int row) { return m[row]; }
    const float* operator[](int row) const { return m[row]; }
};

// Fills `matrix` (16 floats, row-major) with the orthographic projection of glOrtho.
void gluStuffOrtho(float* matrix, float left, float right, float bottom, float top, float zNear,
                   float zFar);
Matrix Transpose(const Matrix& source);

// Sets the bound 2D texture's filters (both to `filter`) and clamps it at its edges.
void SetTextureSampling(GLint filter);

struct Texture {
    GLuint Id = 0;
    int Width = 0;
    int Height = 0;
    int Samples = 0;
    bool Linear = false;
    std::vector<uint32_t> Pixels;  // atlas pages only
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();
};

struct Effect {
    std::string Name;
    GLuint Program = 0;
    int Passes = 1;
    GLint ProjectionMatrix = -1;
    GLint ColorMap = -1;
    GLint ColorMapSize = -1;
    GLint ZoomFactor = -1;
    Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;
    ~Effect();
};

struct RenderTarget {
    GLuint FBO = 0;
    std::unique_ptr<Texture> TargetTexture;
    GLuint DepthStencilBuffer = 0;
    // False for the sprite manager's one real-size depth-stencil buffer, which every
    // screen-sized target shares (Release leaves it alone): no draw keeps depth or stencil from
    // one target for another, and at 7680 x 4320 each such buffer is 133 MB.
    bool OwnsDepthStencil = true;
    Effect* DrawEffect = nullptr;
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    ~RenderTarget();
    void Release();
};

struct SpriteInfo {
    Texture* Surface = nullptr;
    float SprRect[4] = {};  // u0, v0, u1, v1 in the texture
    int Width = 0;
    int Height = 0;
    int OffsX = 0;
    int OffsY = 0;
    Effect* DrawEffect = nullptr;   // null: the default sprite effect
    Animation3d* Anim3d = nullptr;  // set for sprites made from a 3D model
};

struct DipData {
    Texture* SourceTexture = nullptr;
    Effect* SourceEffect = nullptr;
    uint32_t SpritesCount = 0;
    bool OneToOne = false;  // a texture copied texel for pixel: sampled nearest
};

// A texture's magnification and minification filters, as GL reports them.
struct SavedFilters {
    GLint mag = 0;
    GLint min = 0;
};

struct Vertex2D {
    float X, Y;
    uint32_t Diffuse;
    float TU, TV;
};

// One batch as drawn: into which target (null: the window), from which texture, over what draw
// size (the projection's units), with or without blending, and its quads' vertices.
struct RecordedBatch {
    const RenderTarget* Target = nullptr;
    const Texture* Source = nullptr;
    int DrawWidth = 0, DrawHeight = 0;
    bool Blend = true;
    int Passes = 1;
    std::vector<Vertex2D> Vertices;
};

// Text flags of DrawStr, CountTextLines and GetTextInfo.
constexpr uint32_t FT_NOBREAK = 0x0001;  // no word wrap; only "\n" breaks a line
constexpr uint32_t FT_CENTERX = 0x0004;
constexpr uint32_t FT_CENTERY = 0x0008;
constexpr uint32_t FT_CENTERR = 0x0010;  // right-aligned
constexpr uint32_t FT_BOTTOM = 0x0020;

struct Font;

struct TextLayout {
    struct Glyph {
        int X, Y;  // relative to the rectangle's corner
        uint32_t Codepoint;
        uint32_t Color;  // 0: the colour of the draw call
    };
    std::vector<Glyph> Glyphs;
    std::vector<int> LineWidths;
    int Lines = 0;
    int Width = 0;
};

class SpriteManager {
public:
    SpriteManager();
    ~SpriteManager();
    SpriteManager(const SpriteManager&) = delete;
    SpriteManager& operator=(const SpriteManager&) = delete;

    // Window, context, GL state and screen targets; false on any failure (logged).
    bool Init();
    // Releases everything Init made, window included, and returns every member to its state at
    // construction; Init may run again afterwards.
    void Finish();
    bool IsInit() const { return isInit; }
    // Full screen at the window's own size, the real size, which never changes during a run:
    // refused (logged, false) when the display has no mode of that size; false changes nothing.
    bool SetFullscreen(bool on);

    bool InitRenderStates();
    bool InitBuffers();

    // Drawing modes (interface pixels / real pixels), the product's members
    // (drossmoor/sprite_modes.cpp).
    void SetUiMode(bool ui);
    // The mode and its projection without SetUiMode's flush, for a caller that has just flushed.
    void SetModeWithoutFlush(bool ui);
    int GetDrawWidth();
    int GetDrawHeight();
    void ApplyProjection();
    void RefreshViewPort();

    // Frame.
    bool BeginScene(uint32_t clearColor);
    void EndScene();
    void Flush();

    // Sprites.
    uint32_t AddAtlasSprite(std::unique_ptr<SpriteInfo> si, const uint32_t* image, uint32_t bytes);
    // The same from w x h decoded pixels, without an image record's copy of them; the pixels
    // are freed once copied.
    uint32_t AddAtlasSprite(std::unique_ptr<SpriteInfo> si, uint32_t w, uint32_t h,
                            ImagePixels pixels);
    // An image record from w x h pixels (0xAARRGGBB, rows top first).
    uint32_t LoadSpriteFromPixels(int w, int h, const uint32_t* pixels);
    SpriteInfo* GetSpriteInfo(uint32_t id);
    // Empties the sprite's slot; the next sprite registered takes the first empty slot.
    void FreeSprite(uint32_t id);
    // The pixel at (x, y) of the sprite's logical size, 0 outside it and for 3D sprites; with
    // zoom, x and y are map pixels at `SpritesZoom`.
    uint32_t GetSpritePixel(uint32_t id, int x, int y, bool withZoom);
    bool IsSpritePixelOpaque(uint32_t id, int x, int y, bool withZoom);

    // Animations by file name and path type (engine/render/animation_loader.cpp, art formats in
    // client/docs/art-formats.md); the caller owns the result, not its sprites.
    std::unique_ptr<AnyFrames> LoadAnimation(const char* name, int pathType, uint32_t flags = 0);
    // One image file as a one-frame animation (drossmoor/scaled_art.h).
    std::unique_ptr<AnyFrames> LoadSingleImage(const char* name, int pathType,
                                               ImageDecoder decoder);
    // The same, taking the image's decoded pixels from what is left of an animation's budget;
    // an image larger than what is left loads as nothing.
    std::unique_ptr<AnyFrames> LoadSingleImage(const char* name, int pathType, ImageDecoder decoder,
                                               uint64_t& pixelsLeft);
    // One frame of a transparent 1 x 1 sprite: what a failed load shows when asked to.
    std::unique_ptr<AnyFrames> CreatePlaceholderAnimation();
    bool DrawSprite(uint32_t id, int x, int y, uint32_t color = 0);
    bool DrawSpriteSize(uint32_t id, int x, int y, int w, int h, bool zoomUp, bool center,
                        uint32_t color = 0);
    // A filled rectangle, drawn with the primitive effect (no texture, no colour map).
    void DrawRect(const Rect& r, uint32_t color);
    // Queues one textured quad; the engine's drawing funnels through here.
    void QueueQuad(Texture* tex, Effect* effect, float x0, float y0, float x1, float y1, float u0,
                   float v0, float u1, float v1, uint32_t color);

    // An effect of the sprite vertex layout with its own fragment shader, kept until Finish;
    // null when it does not compile or link (logged).
    Effect* MakeSpriteEffect(const std::string& name, const char* fragmentSource);

    // Render targets. Width or height 0 means the real size of the window.
    bool CreateRenderTarget(RenderTarget& rt, bool depthStencil, bool multisampling, int width,
                            int height, bool texLinear);
    void PushRenderTarget(RenderTarget& rt);
    void PopRenderTarget();
    RenderTarget* CurrentRenderTarget();
    void ClearCurrentRenderTarget(uint32_t color);
    void ClearCurrentRenderTargetDS(bool depth, bool stencil);
    // Draws the target's texture as one quad from `regionFrom` (default: the whole texture) to
    // `regionTo` (default: the whole current target when regionFrom is given, else the texture's
    // own size at the origin); without regionTo the quad is placed in real pixels.
    void DrawRenderTarget(RenderTarget& rt, bool alphaBlend, const Rect* regionFrom = nullptr,
                          const Rect* regionTo = nullptr);
    // Pixels of a target's colour texture (0xAARRGGBB), rows top first as drawn.
    bool ReadRenderTarget(RenderTarget& rt, std::vector<uint32_t>& out);
    // `rows` rows of it from row `top` (counted from the top as drawn), the same way.
    bool ReadRenderTargetRows(RenderTarget& rt, int top, int rows, std::vector<uint32_t>& out);
    // What the window shows (after EndScene), rows top first.
    bool ReadWindowPixels(std::vector<uint32_t>& out, int& w, int& h);
    // Writes the frame the window shows (the main target; mid-frame, what the frame has drawn so
    // far) as a PNG file (host path), reading it band by band.
    bool SaveScreenshot(const std::string& hostPath);
    // The engine switch "-DemoScreenshot <host path>": the first EndScene saves the window to
    // that file and asks the client to quit, through the same event as closing the window.
    std::string demoScreenshotPath;

    // Text.
    // A TrueType font from a host path, or from a file's bytes (`name` only tells it in the log).
    bool LoadFontTTF(int index, const std::string& path, int pointSize);
    bool LoadFontTTF(int index, const std::string& name, const std::vector<uint8_t>& bytes,
                     int pointSize);
    void SetDefaultFont(int index, uint32_t color);
    Font* GetFont(int index);
    bool LayoutText(Font* font, int width, int height, const char* text, uint32_t flags,
                    TextLayout& out);
    int FontLineHeight(Font* font) const;
    int FontLineSpacing(Font* font) const;
    bool DrawStr(const Rect& r, const char* text, uint32_t flags, uint32_t color = 0,
                 int font = -1);
    int CountTextLines(int width, int height, const char* text, int font);
    bool GetTextInfo(int width, int height, const char* text, int font, int flags, int& tw, int& th,
                     int& lines);

    // 3D models: renders `anim` in direction `dir` into a new sprite; 0 on failure.
    uint32_t Render3dSprite(Animation3d* anim, int dir);

    // The window and its context; the client's input and full-screen code use the window.
    SDL_Window* MainWindow = nullptr;
    SDL_Renderer* MainRenderer = nullptr;
    void* GLContext = nullptr;

    // Drawing in interface pixels (true) or real pixels (false).
    uint8_t uiMode = 1;
    // Real mode changes and batches drawn since Init: frame tests and the frame benchmark read them.
    uint32_t ModeSwitchCount = 0;
    uint32_t BatchCount = 0;
    // While set, every batch drawn is also recorded here: the frame benchmark replays a frame's
    // batches in a minimal GL program of its own.
    std::vector<RecordedBatch>* BatchRecord = nullptr;
    Matrix projectionMatrixCM;

    // Screen targets at the real size: the frame is composed in rtMain.
    RenderTarget rtMain;
    RenderTarget rtContours;
    // The two 3D model targets; rt3DMS is multisampled, made only when multisampling is on.
    RenderTarget rt3D;
    RenderTarget rt3DMS;

    // Default effects, made by InitEffects.
    Effect* effectGeneric = nullptr;    // sprites
    Effect* effectFont = nullptr;       // glyphs
    Effect* effectPrimitive = nullptr;  // untextured shapes: no colour map
    Effect* effectFlushRT = nullptr;    // render targets
    Effect* effectFlushRTMS = nullptr;  // multisampled render targets
    Effect* effectContour = nullptr;    // a sprite's outline; "SpriteBorder" is its atlas place

    int flushSprCnt = 50;
    int baseTextureSize = 1024;
    // Budget: the pixels of all sprite textures together (atlas pages and textures of their
    // own). Each is held twice, here for the hit tests and by GL: 96 Mi pixels are 768 MiB,
    // one image of the largest size and half as much again.
    static constexpr uint64_t kMaxArtPixels = 3 * kMaxAnimationPixels / 2;
    uint64_t artPixelBudget = kMaxArtPixels;
    uint64_t artPixels = 0;
    std::unique_ptr<Animation3d> dummyAnimation;
    // Per sprite id, the factor of its scaled art (drossmoor/scaled_art.h).
    std::vector<uint8_t> spriteScales;
    // The start-up sprite "egg.png" (art\\misc\\), the see-through egg around the player;
    // null when the game folder has none.
    std::unique_ptr<AnyFrames> sprEgg;
    // Textures created while it is set filter nearest whatever "SpritesFiltering" says.
    bool SurfFilterNearest = false;

private:
    // What the destructor does for a manager still live at exit: GL objects are let go
    // without a call to GL, SDL or the window system.
    void Abandon();
    bool InitEffects();
    bool LoadFontFace(int index, const std::string& name, SDL_RWops* file, int pointSize);
    // Whether one unit of the projection is one pixel of the target drawn to.
    bool DrawsPixelForPixel();
    void DrawRenderTargetQuad(RenderTarget& rt, bool alphaBlend, const Rect* regionFrom,
                              const Rect* regionTo);
    // The queue's halves of Flush: upload, per-batch draw, reset.
    bool UploadQueue();
    void DrawDipPasses(const DipData& dip, size_t firstSprite);
    // Nearest sampling for one batch: keeps the bound 2D texture's filters and sets both to
    // nearest; afterwards binds the batch's texture again and gives it back its own filters.
    SavedFilters SetNearestFilters();
    void RestoreFilters(const DipData& dip, const SavedFilters& saved);
    void RecordBatch(const DipData& dip, size_t firstSprite);
    void ResetQueue();
    bool Ensure3dTargets(int size);
    uint32_t SpriteFromTarget(RenderTarget& rt, Animation3d* anim, bool& fits);
    int MultisampleCount();
    // The shared depth-stencil buffer of the screen-sized targets, made on first use.
    GLuint ScreenDepthStencil();
    std::unique_ptr<Texture> CreateAtlasTexture(int w, int h);
    // Both forms of AddAtlasSprite: `owned`, when given, holds `pixels` and is freed as soon as
    // they are copied.
    uint32_t PlaceSprite(std::unique_ptr<SpriteInfo> si, uint32_t w, uint32_t h,
                         const uint32_t* pixels, ImagePixels* owned);
    // Counts a new texture of `pixels` against artPixelBudget; false (logged for the w x h
    // image that asked for it) when it would pass the budget.
    bool TakeArtPixels(uint64_t pixels, int w, int h);
    // Stores the sprite in the first empty slot from 1 on and gives its id.
    uint32_t TakeSpriteSlot(std::unique_ptr<SpriteInfo> si);
    // Format loaders of LoadAnimation.
    std::unique_ptr<AnyFrames> LoadAnimationFrm(const std::string& name, int pathType, int dir,
                                                bool palettePixels);
    std::unique_ptr<AnyFrames> LoadAnimationDafrm(const std::string& name, int pathType, int dir);
    void LoadEgg();

    bool isInit = false;
    bool sdlVideo = false;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLuint vertexArray = 0;
    size_t indexCapacity = 0;
    std::vector<Vertex2D> vBuffer;
    std::vector<DipData> dipQueue;
    uint32_t queuedSprites = 0;
    std::vector<RenderTarget*> rtStack;
    std::vector<std::unique_ptr<Effect>> effects;
    std::vector<std::unique_ptr<Texture>> atlasPages;
    int atlasX = 0, atlasY = 0, atlasRowH = 0;          // shelf of the last page
    std::vector<std::unique_ptr<Texture>> ownTextures;  // sprites too large for a page
    std::vector<std::unique_ptr<SpriteInfo>> sprites;   // id 0 never used
    std::vector<std::unique_ptr<Font>> fonts;
    int defaultFont = 0;
    uint32_t placeholderSprite = 0;
    uint32_t defaultFontColor = 0xFFFFFFFF;
    int size3d = 0;
    GLuint screenDepthStencil = 0;
    bool demoSwitchRead = false;
};

extern SpriteManager SprMngr;
