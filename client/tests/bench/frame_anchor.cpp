// The anchor of the frame benchmark: a minimal SDL + GL program that replays a client frame
// recorded by frame_bench (frame_record.h): the same quads, in the same order, from textures
// of the same sizes, into targets of the same sizes, with one shader (texel times colour), one
// vertex upload per frame and one draw call per batch.
//
//   frame_anchor FILE FRAMES copies   the frame as the client composes it: the map into its own
//                                     target, that target copied into the frame's target, the
//                                     frame's target copied to the window (every recorded
//                                     batch, render-target copies included)
//   frame_anchor FILE FRAMES direct   the same quads straight into the window: batches that
//                                     copy a render target are left out (what the copies cost)
// Prints one line: mode, real size, frames, ms_per_frame, batches, quads.
#include "frame_record.h"
#include "sprite_program.h"

#include <GL/glew.h>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct GlTarget {
    GLuint Fbo = 0, Texture = 0, DepthStencil = 0;
    int Width = 0, Height = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[3], "copies") != 0 && std::strcmp(argv[3], "direct") != 0)) {
        std::fprintf(stderr, "usage: frame_anchor FILE FRAMES copies|direct\n");
        return 2;
    }
    frame_record::Frame frame;
    if (!frame_record::Read(argv[1], frame) || frame.Width <= 0 || frame.Height <= 0) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const int frames = std::atoi(argv[2]);
    const bool copies = std::strcmp(argv[3], "copies") == 0;
    if (frames <= 0)
        return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("anchor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          frame.Width, frame.Height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    glewExperimental = GL_TRUE;
    if (!context || glewInit() != GLEW_OK)
        return 1;
    SDL_GL_SetSwapInterval(0);

    const char* vs = "#version 110\nuniform vec2 Size;\n"
                     "attribute vec2 P; attribute vec4 C; attribute vec2 T;\n"
                     "varying vec4 c; varying vec2 t;\n"
                     "void main() { c = C.bgra; t = T; gl_Position = vec4(P.x / Size.x * 2.0 - "
                     "1.0, 1.0 - P.y / Size.y * 2.0, 0.0, 1.0); }\n";
    const GLuint program = UseSpriteProgram(vs);
    const GLint size = glGetUniformLocation(program, "Size");

    auto makeTexture = [](int w, int h, const void* pixels, GLint filter) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        return id;
    };
    std::vector<GlTarget> targets;
    for (const frame_record::Target& t : frame.Targets) {
        GlTarget gt;
        gt.Width = t.Width;
        gt.Height = t.Height;
        gt.Texture = makeTexture(t.Width, t.Height, nullptr, GL_NEAREST);
        glGenFramebuffers(1, &gt.Fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, gt.Fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gt.Texture, 0);
        if (t.DepthStencil) {
            glGenRenderbuffers(1, &gt.DepthStencil);
            glBindRenderbuffer(GL_RENDERBUFFER, gt.DepthStencil);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.Width, t.Height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      gt.DepthStencil);
        }
        targets.push_back(gt);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Images: their sizes, a pattern with some transparency; filled shapes read a white texel.
    std::vector<GLuint> sources;
    for (const frame_record::Source& s : frame.Sources) {
        if (s.Target >= 0 && s.Target < static_cast<int>(targets.size())) {
            sources.push_back(targets[static_cast<size_t>(s.Target)].Texture);
            continue;
        }
        std::vector<uint32_t> pixels(static_cast<size_t>(s.Width) * s.Height);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (i % 7 ? 0xFF000000u : 0x40000000u) | static_cast<uint32_t>(i * 2654435761u >> 8);
        sources.push_back(makeTexture(s.Width, s.Height, pixels.data(), GL_NEAREST));
    }
    const uint32_t white = 0xFFFFFFFF;
    const GLuint blank = makeTexture(1, 1, &white, GL_NEAREST);

    // One upload per frame of every quad, one index buffer made once.
    std::vector<frame_record::Vertex> vertices;
    std::vector<size_t> firstQuad;
    size_t batches = 0;
    for (const frame_record::Batch& b : frame.Batches) {
        firstQuad.push_back(vertices.size() / 4);
        const bool copy = b.Source >= 0 && frame.Sources[static_cast<size_t>(b.Source)].Target >= 0;
        if (copies || !copy) {
            vertices.insert(vertices.end(), b.Vertices.begin(), b.Vertices.end());
            ++batches;
        }
    }
    const size_t quads = vertices.size() / 4;
    std::vector<GLuint> indices(quads * 6);
    for (size_t i = 0; i < quads; ++i) {
        const GLuint v = static_cast<GLuint>(i * 4);
        const GLuint six[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
        std::memcpy(&indices[i * 6], six, sizeof six);
    }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(frame_record::Vertex);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(8));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    auto bind = [&](int target) {
        if (copies && target >= 0) {
            const GlTarget& t = targets[static_cast<size_t>(target)];
            glBindFramebuffer(GL_FRAMEBUFFER, t.Fbo);
            glViewport(0, 0, t.Width, t.Height);
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, frame.Width, frame.Height);
        }
    };
    auto drawFrame = [&]() {
        // The client clears its frame target, its map target and its outline target once a
        // frame.
        if (copies)
            for (size_t t = 0; t < targets.size(); ++t) {
                bind(static_cast<int>(t));
                glClearColor(0, 0, 0, t == 1 ? 0.0f : 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
        // Straight into the window, the window is cleared as the client clears its frame target;
        // with the copies, the final copy covers it.
        if (!copies) {
            bind(-1);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * stride),
                     vertices.data(), GL_STREAM_DRAW);
        int bound = -2;
        size_t drawn = 0;
        for (size_t i = 0; i < frame.Batches.size(); ++i) {
            const frame_record::Batch& b = frame.Batches[i];
            const bool copy =
                b.Source >= 0 && frame.Sources[static_cast<size_t>(b.Source)].Target >= 0;
            if (!copies && copy)
                continue;
            const int target = copies ? b.Target : -1;
            if (target != bound) {
                bind(target);
                bound = target;
            }
            glUniform2f(size, static_cast<float>(b.DrawWidth), static_cast<float>(b.DrawHeight));
            glBindTexture(GL_TEXTURE_2D, b.Source >= 0 ? sources[static_cast<size_t>(b.Source)] : blank);
            if (b.Blend)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            const size_t count = b.Vertices.size() / 4;
            const void* offset = reinterpret_cast<const void*>(
                (copies ? firstQuad[i] : drawn) * 6 * sizeof(GLuint));
            for (int pass = 0; pass < b.Passes; ++pass)
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                               offset);
            drawn += count;
        }
        SDL_GL_SwapWindow(window);
    };
    for (int i = 0; i < 10; ++i)
        drawFrame();
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        drawFrame();
    glFinish();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("anchor mode=%s real=%dx%d frames=%d ms_per_frame=%.3f batches=%zu quads=%zu\n",
                argv[3], frame.Width, frame.Height, frames, seconds * 1000.0 / frames, batches,
                quads);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
