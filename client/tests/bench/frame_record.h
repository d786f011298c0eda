// A client frame's batches as the frame benchmark records them and the minimal GL program
// replays them: the frame's render targets, the textures its batches read, and every batch in
// the order drawn. The file is plain little-endian binary of the same machine: a benchmark's
// own scratch file, never read from elsewhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace frame_record {

struct Vertex {  // the sprite manager's layout: position, BGRA colour, texture place
    float X, Y;
    uint32_t Color;
    float U, V;
};

struct Target {
    int32_t Width = 0, Height = 0;
    int32_t DepthStencil = 0;
};

struct Source {
    int32_t Width = 0, Height = 0;
    int32_t Target = -1;  // the render target whose picture this is, or -1 for an image
};

struct Batch {
    int32_t Target = -1;  // -1: the window
    int32_t Source = -1;  // -1: no texture (filled shapes)
    int32_t DrawWidth = 0, DrawHeight = 0;
    int32_t Blend = 1;
    int32_t Passes = 1;
    std::vector<Vertex> Vertices;
};

struct Frame {
    int32_t Width = 0, Height = 0;
    std::vector<Target> Targets;
    std::vector<Source> Sources;
    std::vector<Batch> Batches;
};

namespace detail {
template <class T>
bool Put(std::FILE* f, const T& value)
{
    return std::fwrite(&value, sizeof value, 1, f) == 1;
}
template <class T>
bool Get(std::FILE* f, T& value)
{
    return std::fread(&value, sizeof value, 1, f) == 1;
}
template <class T>
bool PutAll(std::FILE* f, const std::vector<T>& items)
{
    return Put(f, static_cast<uint32_t>(items.size())) &&
           (items.empty() || std::fwrite(items.data(), sizeof(T), items.size(), f) == items.size());
}
// At most `limit` items: the file is the benchmark's own, but a truncated one must not exhaust
// memory.
template <class T>
bool GetAll(std::FILE* f, std::vector<T>& items, uint32_t limit)
{
    uint32_t count = 0;
    if (!Get(f, count) || count > limit)
        return false;
    items.resize(count);
    return count == 0 || std::fread(items.data(), sizeof(T), count, f) == count;
}
}  // namespace detail

inline bool Write(const char* path, const Frame& frame)
{
    using namespace detail;
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = Put(f, frame.Width) && Put(f, frame.Height) && PutAll(f, frame.Targets) &&
              PutAll(f, frame.Sources) && Put(f, static_cast<uint32_t>(frame.Batches.size()));
    for (const Batch& b : frame.Batches)
        ok = ok && Put(f, b.Target) && Put(f, b.Source) && Put(f, b.DrawWidth) &&
             Put(f, b.DrawHeight) && Put(f, b.Blend) && Put(f, b.Passes) &&
             PutAll(f, b.Vertices);
    return std::fclose(f) == 0 && ok;
}

inline bool Read(const char* path, Frame& frame)
{
    using namespace detail;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    uint32_t batches = 0;
    bool ok = Get(f, frame.Width) && Get(f, frame.Height) && GetAll(f, frame.Targets, 64) &&
              GetAll(f, frame.Sources, 4096) && Get(f, batches) && batches <= 100000;
    frame.Batches.resize(ok ? batches : 0);
    for (Batch& b : frame.Batches)
        ok = ok && Get(f, b.Target) && Get(f, b.Source) && Get(f, b.DrawWidth) &&
             Get(f, b.DrawHeight) && Get(f, b.Blend) && Get(f, b.Passes) &&
             GetAll(f, b.Vertices, 4u << 20);
    std::fclose(f);
    return ok;
}

}  // namespace frame_record
