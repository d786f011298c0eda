// The game message box of the map screen: its lines, its place above the main interface, its
// drawing (the newest line at the bottom, or at the top with `MsgboxInvert`), the halves that
// scroll it under the cursor, and its lines saved as a text file in the game folder.
#include "engine/client.h"

#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render/sprite_manager.h"

#include <algorithm>
#include <fstream>

namespace {

// Message box lines shown at once, without and with the additional message window.
constexpr int messBoxLines = 6;
constexpr int messBoxLinesAdd = 14;
constexpr int messBoxLineHeight = 14;
// Height of the main interface at the bottom of the screen, interface pixels.
constexpr int mainInterfaceHeight = 100;
// The drawing counts its lines by the frame font's line step, taller than the layout's.
constexpr int drawnLineHeight = 16;
constexpr uint32_t messageColor = 0xFF00FF00;

}  // namespace

void DAClient::AddMess(const std::string& text)
{
    MessBox.push_back(text);
}

// The message box sits at the bottom left, above the main interface while that is shown.
void DAClient::MessBoxLayout()
{
    int lines = IntAddMess ? messBoxLinesAdd : messBoxLines;
    int bottom = GameOpt.ScreenHeight - (IntVisible ? mainInterfaceHeight : 0);
    MessBoxW = GameOpt.ScreenWidth / 2;
    MessBoxH = lines * messBoxLineHeight;
    MessBoxX = 0;
    MessBoxY = bottom - MessBoxH;
    if (MessBoxY < 0) {
        MessBoxH += MessBoxY;
        MessBoxY = 0;
    }
}

bool DAClient::SaveLogFile()
{
    std::string name = FreeSaveName("messbox", ".txt");
    std::ofstream file(name, std::ios::binary);
    for (const std::string& line : MessBox)
        file << line << '\n';
    file.close();
    if (!file) {
        WriteLogF("DAClient::SaveLogFile", " - File<%s> not written.\n", name.c_str());
        return false;
    }
    WriteLog("Message box saved to<%s>.\n", name.c_str());
    return true;
}

void DAClient::DrawMessageBox()
{
    if (MessBox.empty() || MainScreen != SCREEN_GAME)
        return;
    if (!MessBoxW)
        MessBoxLayout();
    const size_t lines = static_cast<size_t>(std::max(1, MessBoxH / drawnLineHeight));
    const size_t first = MessBox.size() > lines ? MessBox.size() - lines : 0;
    std::string text;
    for (size_t i = first; i < MessBox.size(); ++i) {
        const std::string& line =
            GameOpt.MsgboxInvert ? MessBox[MessBox.size() - 1 - (i - first)] : MessBox[i];
        text += (text.empty() ? "" : "\n") + line;
    }
    SprMngr.DrawStr(Rect{MessBoxX + 10, MessBoxY, MessBoxX + MessBoxW, MessBoxY + MessBoxH},
                    text.c_str(), GameOpt.MsgboxInvert ? 0 : FT_BOTTOM, messageColor, 0);
}

// The message box of the map screen scrolls: up from its upper half, down from its lower one.
bool DAClient::CursorOverMessBox(bool& lowerHalf)
{
    if (MainScreen != SCREEN_GAME || GetActiveScreen())
        return false;
    if (!MessBoxW)
        MessBoxLayout();
    const int mx = GameOpt.MouseX, my = GameOpt.MouseY;
    if (mx < MessBoxX || mx >= MessBoxX + MessBoxW || my < MessBoxY || my >= MessBoxY + MessBoxH)
        return false;
    lowerHalf = my >= MessBoxY + MessBoxH / 2;
    return true;
}
