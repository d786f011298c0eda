// The screen effects: the shake of the map's scroll offset and the fades over the whole
// interface that scripts start (QuakeScreen, FlushScreen), and videos, each a list of pictures
// shown for a time, played in turn as scenes of their own.
#include "engine/client.h"

#include "engine/game_options.h"
#include "engine/render/sprite_manager.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace {

uint32_t MixColor(uint32_t from, uint32_t to, float k)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = static_cast<float>((from >> shift) & 0xFF);
        const float b = static_cast<float>((to >> shift) & 0xFF);
        out |= static_cast<uint32_t>(a + (b - a) * k) << shift;
    }
    return out;
}

}  // namespace

void DAClient::QuakeScreen(uint32_t noise, uint32_t ms)
{
    HexMngr.ScrOx -= quake.Ox;
    HexMngr.ScrOy -= quake.Oy;
    quake = {noise, SDL_GetTicks(), ms, 0, 0};
}

void DAClient::DrawQuakeStep(uint32_t tick)
{
    if (!quake.Ms)
        return;
    HexMngr.ScrOx -= quake.Ox;
    HexMngr.ScrOy -= quake.Oy;
    quake.Ox = quake.Oy = 0;
    if (tick - quake.Start >= quake.Ms) {
        quake = {};
        return;
    }
    const int noise = static_cast<int>(std::min<uint32_t>(quake.Noise, 1000));
    if (noise > 0) {
        quake.Ox = std::rand() % (2 * noise + 1) - noise;
        quake.Oy = std::rand() % (2 * noise + 1) - noise;
    }
    HexMngr.ScrOx += quake.Ox;
    HexMngr.ScrOy += quake.Oy;
}

void DAClient::FlushScreen(uint32_t fromColor, uint32_t toColor, uint32_t ms)
{
    fades.push_back({fromColor, toColor, SDL_GetTicks(), ms});
}

void DAClient::DrawFadeStep(uint32_t tick)
{
    fades.erase(std::remove_if(fades.begin(), fades.end(),
                               [tick](const Fade& f) { return tick - f.Start >= f.Ms; }),
                fades.end());
    for (const Fade& f : fades) {
        const float k = static_cast<float>(tick - f.Start) / static_cast<float>(f.Ms);
        SprMngr.DrawRect(Rect{0, 0, GameOpt.ScreenWidth, GameOpt.ScreenHeight},
                         MixColor(f.From, f.To, k));
    }
    if (!fades.empty())
        SprMngr.Flush();
}

void DAClient::PlayVideo(const std::vector<VideoFrame>& frames, bool canStop)
{
    if (!frames.empty())
        videoQueue.push_back({frames, canStop, 0});
}

// A video frame is a scene of its own, in the interface pixels the previous frame ended in.
void DAClient::RenderVideo()
{
    Video& video = videoQueue.front();
    const uint32_t now = SDL_GetTicks();
    if (!video.Start)
        video.Start = now ? now : 1;
    uint32_t at = now - video.Start;
    const VideoFrame* frame = nullptr;
    for (const VideoFrame& f : video.Frames) {
        if (at < f.Ms) {
            frame = &f;
            break;
        }
        at -= f.Ms;
    }
    if (!frame) {
        videoQueue.erase(videoQueue.begin());
        return;
    }
    if (!SprMngr.BeginScene(0xFF000000))
        return;
    SprMngr.DrawSpriteSize(frame->SprId, 0, 0, GameOpt.ScreenWidth, GameOpt.ScreenHeight, true,
                           true);
    SprMngr.Flush();
    SprMngr.EndScene();
}
