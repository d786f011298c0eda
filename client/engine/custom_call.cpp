// "CustomCall": the client's commands that have no script function of their own, and the engine
// operations they reach.
#include "engine/client.h"

#include "drossmoor/custom_call_commands.h"
#include "engine/custom_call.h"
#include "engine/game_options.h"
#include "engine/paths.h"
#include "engine/render/sprite_manager.h"
#include "engine/script.h"

#include <cstdio>

namespace {

constexpr const char* customCallName = "DAClient::SScriptFunc::Global_CustomCall";

// The option changes only when the switch succeeded, so a refused switch leaves it as it was. The
// view port is refreshed in both cases, provided the sprite manager is initialised.
bool SetFullscreen(bool on)
{
    bool done = SprMngr.SetFullscreen(on);
    if (done)
        GameOpt.FullScr = on;
    if (SprMngr.IsInit())
        SprMngr.RefreshViewPort();
    return done;
}

}  // namespace

// Only the separator's first character splits. Neighbouring delimiters give an empty token and a
// trailing one gives none: "a||b|" with "|" becomes "a", "", "b". An empty command gives no
// tokens, unless the separator is empty too, when the single token is the empty command.
std::vector<std::string> SplitCustomCall(const std::string& command, const std::string& separator)
{
    if (separator.empty())
        return {command};
    std::vector<std::string> tokens;
    const char delimiter = separator[0];
    size_t begin = 0;
    while (begin < command.size()) {
        size_t end = command.find(delimiter, begin);
        if (end == std::string::npos)
            end = command.size();
        tokens.push_back(command.substr(begin, end - begin));
        begin = end + 1;
    }
    return tokens;
}

bool DAClient::SaveScreenshot()
{
    // The sprite manager must be initialised before a picture can be taken; otherwise the script
    // gets an empty answer in place of "OK".
    if (!SprMngr.IsInit())
        return false;
    return SprMngr.SaveScreenshot(FreeSaveName("screen", ".png"));
}

namespace {

std::string Decimal(uint32_t count)
{
    // The count is printed as a signed number, so 4294967295 becomes "-1".
    return std::to_string(static_cast<int>(count));
}

using Args = std::vector<std::string>;

// One row of the command table. A run function may index args up to tokens - 1 without checking,
// because RunCustomCall compares the count before calling it. The functions capture nothing, which
// lets them be stored as plain pointers, so what they need comes through client, args or globals.
struct CustomCommand {
    const char* name;
    size_t tokens;  // the command and the arguments it needs
    std::string (*run)(DAClient& client, const Args& args);
};

// Matched in this order; "SetFullscreen" without its argument matches nothing.
const CustomCommand customCommands[] = {
    {"GetPassword", 1, [](DAClient& c, const Args&) { return c.Password; }},
    {"SaveLogFile", 1,
     [](DAClient& c, const Args&) { return std::string(c.SaveLogFile() ? "OK" : ""); }},
    {"SaveScreenshot", 1,
     [](DAClient& c, const Args&) { return std::string(c.SaveScreenshot() ? "OK" : ""); }},
    {"SwitchIntVisible", 1,
     [](DAClient& c, const Args&) {
         c.IntVisible = !c.IntVisible;
         // Called after the flag has flipped, so the layout runs with the new value in place.
         c.MessBoxLayout();
         return std::string();
     }},
    {"SwitchIntAddMess", 1,
     [](DAClient& c, const Args&) {
         c.IntAddMess = !c.IntAddMess;
         c.MessBoxLayout();
         return std::string();
     }},
    {"SwitchShowTrack", 1,
     [](DAClient& c, const Args&) {
         c.HexMngr.SwitchShowTrack();
         // Passing the current screen hex rebuilds the map at the position it already has.
         c.HexMngr.RebuildMap(c.HexMngr.GetScreenHexX(), c.HexMngr.GetScreenHexY());
         return std::string();
     }},
    {"SwitchShowHex", 1,
     [](DAClient& c, const Args&) {
         c.HexMngr.SwitchShowHex();
         c.HexMngr.RebuildMap(c.HexMngr.GetScreenHexX(), c.HexMngr.GetScreenHexY());
         return std::string();
     }},
    {"SetFullscreen", 2,
     [](DAClient&, const Args& args) {
         // Only the exact text "True" turns fullscreen on; "true" or "1" turns it off. The outcome
         // is not passed on, so the script gets an empty text either way.
         SetFullscreen(args[1] == "True");
         return std::string();
     }},
    {"SwitchLookBorders", 1,
     [](DAClient& c, const Args&) {
         c.DrawLookBorders = !c.DrawLookBorders;
         // Only requests the rebuild. The shoot borders below set this same flag, so toggling both
         // still leaves a single request.
         c.RebuildLookBorders = true;
         return std::string();
     }},
    {"SwitchShootBorders", 1,
     [](DAClient& c, const Args&) {
         c.DrawShootBorders = !c.DrawShootBorders;
         c.RebuildLookBorders = true;
         return std::string();
     }},
    {"SwitchSingleplayerPause", 1,
     [](DAClient& c, const Args&) {
         c.SingleplayerPause = !c.SingleplayerPause;
         return std::string();
     }},
    {"SetCursorPos", 1,
     [](DAClient& c, const Args&) {
         HexCursorToRealMouse(c.HexMngr, c.Input.KeyCtrl);
         return std::string();
     }},
    {"NetDisconnect", 1,
     [](DAClient& c, const Args&) {
         c.NetDisconnect();
         return std::string();
     }},
    {"TryExit", 1,
     [](DAClient& c, const Args&) {
         c.TryExit();
         return std::string();
     }},
    {"Version", 1,
     [](DAClient&, const Args&) {
         // Four digits and the terminator fit; a version of 0x12 would read "0012".
         char text[8];
         std::snprintf(text, sizeof(text), "%04X", ClientVersion);
         return std::string(text);
     }},
    {"BytesSend", 1, [](DAClient& c, const Args&) { return Decimal(c.BytesSend); }},
    {"BytesReceive", 1, [](DAClient& c, const Args&) { return Decimal(c.BytesReceive); }},
    {"GetLanguage", 1, [](DAClient&, const Args&) { return GameOpt.Language; }},
    {"GetDrossmoorGraphics", 1, [](DAClient&, const Args&) { return GraphicsModeText(); }},
    {"GetAllResolutions", 1,
     [](DAClient&, const Args&) { return ResolutionsText(Platform::ListDisplayModes()); }},
};

}  // namespace

// Splits the text, finds the command and returns its answer. An empty answer alone does not mean
// failure, since the switching commands return it as well; an empty, unknown or incomplete command
// also raises a script error.
std::string RunCustomCall(const std::string& command, const std::string& separator)
{
    std::vector<std::string> args = SplitCustomCall(command, separator);
    if (args.empty()) {
        Script::RaiseError(customCallName, "Empty custom call command.");
        return "";
    }
    // Scripts run only inside the client; without one there is nothing to act on.
    if (!Self)
        return "";
    // Names compare with case, and tokens beyond the required number are accepted.
    for (const CustomCommand& c : customCommands)
        if (args[0] == c.name && args.size() >= c.tokens)
            return c.run(*Self, args);
    // Reached both by an unknown name and by a known one with too few tokens, so the two share one
    // message.
    Script::RaiseError(customCallName, "Invalid custom call command.");
    return "";
}
