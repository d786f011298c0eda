// A full frame of the client on a local map: the map pass, the four interface layers, the
// panel, the message box, the pop-up menu and the cursor, drawn by the client's own frame.
//
//   frame_bench WIDTH HEIGHT UISCALE FRAMES [FILE]
//                  the client in the current folder (its data folder holds the font), the
//                  sample map of 120 x 120 hexes entered through the client's handlers, the move
//                  cursor over a hex beside the player's critter; FRAMES frames, each ending
//                  with the swap. With FILE, one frame's batches are recorded there as well
//                  (frame_record.h), for frame_anchor to replay.
// Prints one line: real size, scale, frames, ms_per_frame, batches_per_frame,
// mode_switches_per_frame.
#include "drossmoor/options.h"
#include "drossmoor/real_mouse.h"
#include "engine/client.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/render/sprite_manager.h"
#include "frame_record.h"
#include "bench_screen.h"
#include "sample_map.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// One frame of the client as its batches, with the targets and textures they name.
bool RecordFrame(DAClient& client, const char* path)
{
    std::vector<RecordedBatch> batches;
    SprMngr.BatchRecord = &batches;
    client.DrawFrame();
    SprMngr.BatchRecord = nullptr;
    frame_record::Frame frame;
    frame.Width = RealScreenWidth;
    frame.Height = RealScreenHeight;
    std::map<const RenderTarget*, int> targets;
    auto target = [&](const RenderTarget* rt) {
        if (!rt)
            return -1;
        auto [at, added] = targets.emplace(rt, static_cast<int>(frame.Targets.size()));
        if (added)
            frame.Targets.push_back({rt->TargetTexture->Width, rt->TargetTexture->Height,
                                     rt->DepthStencilBuffer ? 1 : 0});
        return at->second;
    };
    target(&SprMngr.rtMain);
    target(&SprMngr.rtContours);
    target(client.HexMngr.GetMapTarget());
    std::map<const Texture*, int> sources;
    auto source = [&](const Texture* tex) {
        if (!tex)
            return -1;
        auto [at, added] = sources.emplace(tex, static_cast<int>(frame.Sources.size()));
        if (added) {
            int of = -1;
            for (const auto& [rt, index] : targets)
                if (rt->TargetTexture.get() == tex)
                    of = index;
            frame.Sources.push_back({tex->Width, tex->Height, of});
        }
        return at->second;
    };
    for (const RecordedBatch& b : batches) {
        frame_record::Batch out;
        out.Target = target(b.Target);
        out.Source = source(b.Source);
        out.DrawWidth = b.DrawWidth;
        out.DrawHeight = b.DrawHeight;
        out.Blend = b.Blend;
        out.Passes = b.Passes;
        for (const Vertex2D& v : b.Vertices)
            out.Vertices.push_back({v.X, v.Y, v.Diffuse, v.TU, v.TV});
        frame.Batches.push_back(std::move(out));
    }
    return frame_record::Write(path, frame);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: frame_bench WIDTH HEIGHT UISCALE FRAMES [FILE]\n");
        return 2;
    }
    if (!SetBenchScreen(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])))
        return 2;
    const int frames = std::atoi(argv[4]);
    DAClient client;
    if (!client.Init())
        return 1;
    MapData map = MakeSampleMap(120, 120, 0, 1);
    client.Net_OnLoadMap(map);
    for (const MapCritter& critter : map.Critters)
        client.Net_OnAddCritter(critter);
    client.Input.CurCursor = CUR_MOVE;
    SetMouseFromDevice(RealScreenWidth / 2 + RealScreenWidth / 10,
                       RealScreenHeight / 2 + RealScreenHeight / 10, RealScreenWidth,
                       RealScreenHeight);
    client.AddMess("Frame benchmark.");

    client.DrawFrame();  // first frame: targets and text layouts are made
    if (argc == 6 && !RecordFrame(client, argv[5])) {
        std::fprintf(stderr, "cannot record the frame in %s\n", argv[5]);
        return 1;
    }
    const uint32_t batches = SprMngr.BatchCount, switches = SprMngr.ModeSwitchCount;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        client.DrawFrame();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("frame real=%dx%d scale=%d frames=%d ms_per_frame=%.3f batches_per_frame=%.2f "
                "mode_switches_per_frame=%.2f\n",
                RealScreenWidth, RealScreenHeight, UiScale, frames, seconds * 1000.0 / frames,
                static_cast<double>(SprMngr.BatchCount - batches) / frames,
                static_cast<double>(SprMngr.ModeSwitchCount - switches) / frames);
    client.Finish();
    return 0;
}
