// The map pass at 2560 x 1440 real pixels, UI scale 200, and a minimal GL program of our own.
//
//   map_pass_bench map SIDE FRAMES [FLUSH]
//                                    a SIDE x SIDE sample map, viewed at zoom 0.75 (60 x 90
//                                    hexes, inside even a 100 x 100 map) around its middle; each
//                                    frame is the client's map pass and the swap; FLUSH is the
//                                    engine's "FlushVal" (sprites per batch, default 50)
//   map_pass_bench raw QUADS FRAMES [PASSES]
//                                    the same window; each frame draws QUADS textured quads
//                                    (32 x 16 at zoom 0.75, the sprite manager's vertex layout
//                                    and shader) from one vertex buffer with one draw call,
//                                    PASSES times (default 1), and swaps
//   map_pass_bench trees SIDE FRAMES FLUSH PASSES
//                                    as map, but each frame draws the map's sprite trees PASSES
//                                    times into the frame, without the map target's copy: the
//                                    difference between two PASSES values is what the sprites
//                                    alone cost, as with raw
//   map_pass_bench cpu SIDE FRAMES map|minimal
//                                    main-thread CPU time per frame of building the map pass's
//                                    vertices, without drawing them: `map` is the engine's tree
//                                    walk (culling, sprite lookups, the sprite queue, the
//                                    outlines, as the map pass runs it), `minimal` a loop over
//                                    the same sprites held in two flat arrays that culls and
//                                    writes the same vertices into a buffer
// Prints one line: mode, size, frames, ms_per_frame, sprites_per_frame, sprites_per_s; cpu
// prints cpu_us_per_frame and vertices_per_frame.
#include "drossmoor/options.h"
#include "engine/client.h"
#include "engine/game_options.h"
#include "engine/hex_manager.h"
#include "engine/log.h"
#include "engine/map_file.h"
#include "engine/render/sprite_manager.h"
#include "bench_screen.h"
#include "sample_map.h"
#include "sprite_program.h"

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int kWidth = 2560, kHeight = 1440;

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Report(const char* mode, int size, int frames, double seconds, long long sprites)
{
    const double perFrame = seconds / frames;
    std::printf("%s size=%d flush=%d frames=%d ms_per_frame=%.3f sprites_per_frame=%lld "
                "sprites_per_s=%.0f\n",
                mode, size, GameOpt.FlushVal, frames, perFrame * 1000.0, sprites / frames,
                sprites / seconds);
}

// The sprite manager on the window, with FLUSH sprites per batch.
bool OpenWindow(int flush)
{
    GameOpt.FlushVal = flush;
    SetBenchScreen(kWidth, kHeight, 200);
    GameOpt.ScrollCheck = false;  // no fit: both maps get the same view
    return SprMngr.Init();
}

// The sample map of SIDE x SIDE hexes with its critters, viewed at zoom 0.75 around its middle.
void EnterSampleMap(DAClient& client, int side)
{
    MapData map = MakeSampleMap(side, side, 0, 1);
    client.Net_OnLoadMap(map);
    for (const MapCritter& critter : map.Critters)
        client.Net_OnAddCritter(critter);
    GameOpt.SpritesZoom = 0.75f;
    client.HexMngr.ResizeView();
    client.HexMngr.FindSetCenter(side / 2, side / 2);
}

int MapPass(int side, int frames, int flush, int passes)
{
    if (!OpenWindow(flush))
        return 1;
    DAClient client;
    EnterSampleMap(client, side);
    HexManager& hex = client.HexMngr;
    auto frame = [&]() {
        SprMngr.BeginScene(0xFF000000);
        SprMngr.SetUiMode(false);
        int drawn = 0;
        if (passes == 0) {
            hex.DrawMap();
            drawn = hex.GetDrawnSprites();
        }
        for (int p = 0; p < passes; ++p) {
            drawn += hex.DrawSprites(hex.GetTilesTree(), false, 0, 255);
            drawn += hex.DrawSprites(hex.GetDrawTree(), false, DRAW_ORDER_FLAT, DRAW_ORDER_LAST);
            SprMngr.Flush();
        }
        SprMngr.SetUiMode(true);
        SprMngr.EndScene();
        return drawn;
    };
    for (int i = 0; i < 10; ++i)
        frame();
    glFinish();
    long long sprites = 0;
    const double start = Now();
    for (int i = 0; i < frames; ++i)
        sprites += frame();
    glFinish();
    Report(passes ? "trees" : "map", side, frames, Now() - start, sprites);
    client.HexMngr.UnloadMap();
    SprMngr.Finish();
    return 0;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What the minimal loop keeps of a sprite and of a picture.
struct FlatSprite {
    int X, Y;  // bottom centre, map pixels
    uint32_t Id;
};
struct FlatPicture {
    int Width = 0, Height = 0, OffsX = 0, OffsY = 0;
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
};

int CpuSide(int side, int frames, bool minimal)
{
    // No batch is drawn while the vertices are built: the queue holds a whole pass.
    if (!OpenWindow(1 << 30))
        return 1;
    DAClient client;
    EnterSampleMap(client, side);
    HexManager& hex = client.HexMngr;
    SprMngr.SetUiMode(false);

    std::vector<FlatSprite> flat;
    std::vector<FlatPicture> pictures;
    for (Sprites* tree : {&hex.GetTilesTree(), &hex.GetDrawTree()})
        for (size_t i = 0; i < tree->Size(); ++i) {
            const Sprite& spr = (*tree)[i];
            flat.push_back({spr.ScrX, spr.ScrY, spr.Id()});
            if (const SpriteInfo* si = SprMngr.GetSpriteInfo(spr.Id())) {
                if (pictures.size() <= spr.Id())
                    pictures.resize(spr.Id() + 1);
                pictures[spr.Id()] = {si->Width,      si->Height,     si->OffsX,      si->OffsY,
                                      si->SprRect[0], si->SprRect[1], si->SprRect[2], si->SprRect[3]};
            }
        }
    std::vector<Vertex2D> vertices;
    vertices.reserve(flat.size() * 4);
    const float zoom = GameOpt.SpritesZoom;
    const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
    auto minimalPass = [&]() {
        vertices.clear();
        for (const FlatSprite& s : flat) {
            const FlatPicture& p = pictures[s.Id];
            const int x = s.X - p.Width / 2 + p.OffsX + hex.ScrOx;
            const int y = s.Y - p.Height + p.OffsY + hex.ScrOy;
            const float l = x / zoom, t = y / zoom, r = (x + p.Width) / zoom;
            const float b = (y + p.Height) / zoom;
            if (l > w || r < 0 || t > h || b < 0)
                continue;
            vertices.push_back({l, t, 0xFFFFFFFF, p.U0, p.V0});
            vertices.push_back({r, t, 0xFFFFFFFF, p.U1, p.V0});
            vertices.push_back({r, b, 0xFFFFFFFF, p.U1, p.V1});
            vertices.push_back({l, b, 0xFFFFFFFF, p.U0, p.V1});
        }
        return vertices.size();
    };
    // The map pass's own calls, as its drawing makes them.
    auto mapPass = [&]() {
        int drawn = hex.DrawSprites(hex.GetTilesTree(), false, 0, 255);
        drawn += hex.DrawSprites(hex.GetDrawTree(), true, DRAW_ORDER_FLAT, DRAW_ORDER_FLAT_END);
        drawn +=
            hex.DrawSprites(hex.GetDrawTree(), true, DRAW_ORDER_FLAT_END + 1, DRAW_ORDER_LAST);
        return static_cast<size_t>(drawn) * 4;
    };
    double spent = 0;
    size_t built = 0;
    for (int i = -10; i < frames; ++i) {
        SprMngr.BeginScene(0xFF000000);
        const double start = ThreadCpuSeconds();
        built = minimal ? minimalPass() : mapPass();
        if (i >= 0)
            spent += ThreadCpuSeconds() - start;
        // Drawn outside the measured time, outlines included.
        SprMngr.Flush();
        hex.DrawContours();
        SprMngr.EndScene();
    }
    std::printf("cpu side=%d pass=%s frames=%d cpu_us_per_frame=%.1f vertices_per_frame=%zu\n",
                side, minimal ? "minimal" : "map", frames, spent * 1e6 / frames, built);
    SprMngr.SetUiMode(true);
    client.HexMngr.UnloadMap();
    SprMngr.Finish();
    return 0;
}

int Raw(int quads, int frames, int passes)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("raw", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context || glewInit() != GLEW_OK)
        return 1;
    SDL_GL_SetSwapInterval(0);
    glViewport(0, 0, kWidth, kHeight);
    // The sprite manager's vertex layout and sprite shader.
    const char* vs = "#version 110\nattribute vec2 P; attribute vec4 C; attribute vec2 T;\n"
                     "varying vec4 c; varying vec2 t;\n"
                     "void main() { c = C.bgra; t = T; gl_Position = vec4(P.x / 1280.0 - 1.0, "
                     "1.0 - P.y / 720.0, 0.0, 1.0); }\n";
    UseSpriteProgram(vs);

    // A page as large as the sprite manager's atlas pages, the tile in its corner.
    constexpr int page = 1024;
    std::vector<uint32_t> pixels(static_cast<size_t>(page) * page, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[static_cast<size_t>(y) * page + x] = 0xFF4F7A3A;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, page, page, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels.data());
    const float u = 32.0f / page, v = 16.0f / page;

    // Quads of 32 x 16 real pixels scaled by 1 / 0.75, laid out in rows like the map's hexes.
    struct Vertex {
        float x, y;
        uint32_t color;
        float u, v;
    };
    std::vector<Vertex> vertices;
    std::vector<GLuint> indices;
    const float w = 32 / 0.75f, h = 16 / 0.75f, step = 12 / 0.75f;
    for (int i = 0; i < quads; ++i) {
        const int col = i % 62, row = (i / 62) % 92;
        const float x = col * w + (row % 2) * w / 2 - w, y = row * step - h;
        const uint32_t white = 0xFFFFFFFF;
        const Vertex quad[4] = {{x, y, white, 0, 0},
                                {x + w, y, white, u, 0},
                                {x + w, y + h, white, u, v},
                                {x, y + h, white, 0, v}};
        vertices.insert(vertices.end(), quad, quad + 4);
        const GLuint base = static_cast<GLuint>(i * 4);
        const GLuint six[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        indices.insert(indices.end(), six, six + 6);
    }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const GLsizei stride = sizeof(Vertex);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Uploaded every frame, as a sprite batcher must.
    auto frame = [&]() {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int p = 0; p < passes; ++p) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                         vertices.data(), GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
                         GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT,
                           nullptr);
        }
        SDL_GL_SwapWindow(window);
    };
    for (int i = 0; i < 10; ++i)
        frame();
    glFinish();
    const double start = Now();
    for (int i = 0; i < frames; ++i)
        frame();
    glFinish();
    Report("raw", quads, frames, Now() - start, static_cast<long long>(quads) * frames * passes);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: %s map SIDE FRAMES [FLUSH] | raw QUADS FRAMES [PASSES] | "
                     "trees SIDE FRAMES FLUSH PASSES | cpu SIDE FRAMES map|minimal\n",
                     argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[2]), frames = std::atoi(argv[3]);
    const int arg4 = argc > 4 ? std::atoi(argv[4]) : 0, arg5 = argc > 5 ? std::atoi(argv[5]) : 0;
    if (size <= 0 || frames <= 0)
        return 2;
    if (std::strcmp(argv[1], "map") == 0)
        return MapPass(size, frames, arg4 > 0 ? arg4 : 50, 0);
    if (std::strcmp(argv[1], "trees") == 0 && arg4 > 0 && arg5 > 0)
        return MapPass(size, frames, arg4, arg5);
    if (std::strcmp(argv[1], "raw") == 0)
        return Raw(size, frames, arg4 > 0 ? arg4 : 1);
    if (std::strcmp(argv[1], "cpu") == 0 && argc == 5 &&
        (std::strcmp(argv[4], "map") == 0 || std::strcmp(argv[4], "minimal") == 0))
        return CpuSide(size, frames, std::strcmp(argv[4], "minimal") == 0);
    return 2;
}
