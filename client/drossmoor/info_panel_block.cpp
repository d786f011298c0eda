/*
 * Formats client state and traffic counters into one text, which DrawInfoPanelBlock hands to the
 * sprite manager.
 */
#include "drossmoor/info_panel_block.h"

#include "engine/client.h"
#include "engine/game_options.h"
#include "engine/render/sprite_manager.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char editionLabel[] = "Proofrun 2";

}  // namespace

std::string InfoPanelText(uint32_t bytesSend, uint32_t bytesReceive)
{
    // A negative FixedFPS is shown by its size plus a note: -60 prints "limit 60, sleep". With
    // VSync on, the limit prints as 0 whatever FixedFPS holds.
    int limit = GameOpt.VSync ? 0 : std::abs(GameOpt.FixedFPS);
    const char* note = GameOpt.VSync ? ", VSync" : GameOpt.FixedFPS < 0 ? ", sleep" : "";
    char text[512];
    // Output is bounded by the 512-byte buffer. The volumes pass through int8_t, so a low byte of
    // 0xFF prints as -1 rather than 255.
    std::snprintf(text, sizeof(text),
                  "|0xFFBBBBBB Drossmoor\nby Wanderers for Wanderers\n%s\nClient version %04X\n\n"
                  "Ping: %d ms\nFPS: %d (limit %d%s)\n\nTraffic, bytes:\nSent: %u\nReceived: "
                  "%u\nTotal: %u\n\nSound: %d\nMusic: %d\n",
                  editionLabel, ClientVersion, static_cast<int>(GameOpt.Ping),
                  static_cast<int>(GameOpt.FPS), limit, note, bytesSend, bytesReceive,
                  static_cast<uint32_t>(bytesReceive + bytesSend),
                  static_cast<int>(static_cast<int8_t>(GameOpt.SoundVolume)),
                  static_cast<int>(static_cast<int8_t>(GameOpt.MusicVolume)));
    return text;
}

void DrawInfoPanelBlock(uint32_t bytesSend, uint32_t bytesReceive)
{
    SprMngr.DrawStr(Rect{10, 10, GameOpt.ScreenWidth, GameOpt.ScreenHeight},
                    InfoPanelText(bytesSend, bytesReceive).c_str(), 0, 0xFFFFF800, InfoPanelFont);
}
