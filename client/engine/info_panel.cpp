// The help and debug texts drawn over the frame, in interface pixels.
#include "engine/client.h"

#include "drossmoor/info_panel_block.h"
#include "engine/game_options.h"
#include "engine/render/sprite_manager.h"

#include <cstdio>

void DAClient::DrawInfoPanel()
{
    // The help texts belong to the game screen: none before the player's critter exists.
    if (!GameOpt.HelpInfo || !HexMngr.GetChosen())
        return;
    if (GameOpt.DebugInfo) {
        uint16_t hx = 0, hy = 0;
        FindCursorHex(hx, hy, false);
        char text[128];
        std::snprintf(text, sizeof(text), "hx<%u>, hy<%u>, cur_x<%d>, cur_y<%d>\nzoom<%.2f>",
                      static_cast<unsigned>(hx), static_cast<unsigned>(hy), GameOpt.MouseX,
                      GameOpt.MouseY, static_cast<double>(GameOpt.SpritesZoom));
        SprMngr.DrawStr(Rect{250, 5, GameOpt.ScreenWidth, GameOpt.ScreenHeight}, text, 0,
                        0xFFFFFFFF, 0);
    }
    DrawInfoPanelBlock(BytesSend, BytesReceive);
}
