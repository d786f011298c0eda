/*
 * Fills GameOpt and the UI-scale globals from the configuration, with command-line switches taking
 * precedence. The small Read helpers fetch a value by key, and Range then replaces numbers outside
 * their limits. Order matters in LoadClientOptions: the configuration is loaded before any key is
 * read, and the screen size is validated before ChooseUiScale divides it into interface pixels.
 * Logging switches are applied last, so messages from the earlier steps still reach the log.
 */
#include "drossmoor/options.h"

#include "engine/command_line.h"
#include "engine/config_file.h"
#include "engine/crash_notice.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

int RealScreenWidth = 800;
int RealScreenHeight = 600;
int UiScale = 100;
int UiScaleConfigured = 0;
bool DrossmoorGraphics = false;

namespace {

// The configuration supplies the value, or def when the key is absent; a switch that is present
// then overrides it.
int ReadInt(std::string_view key, std::string_view switchName, int def)
{
    int value = ClientConfig().GetInt(key, def);
    if (const std::optional<std::string_view> text = SwitchValue(switchName))
        value = ReadDecimal(*text);
    return value;
}

int ReadInt(std::string_view key, int def)
{
    // Builds the switch from the key, "Light" giving "-Light". The temporary string lives until
    // the call returns, so viewing it is valid.
    return ReadInt(key, "-" + std::string(key), def);
}

// Any nonzero number counts as true, including a negative one.
bool ReadFlag(std::string_view key, int def)
{
    return ReadInt(key, def) != 0;
}

// An empty word on the command line counts as absent, so a switch cannot blank a configured text.
std::string ReadText(std::string_view key, std::string_view switchName, std::string_view def)
{
    std::string word = CommandLineWord(switchName);
    return word.empty() ? ClientConfig().GetStr(key, def) : word;
}

std::string ReadText(std::string_view key, std::string_view def)
{
    return ReadText(key, "-" + std::string(key), def);
}

// Values are replaced, not clamped: a Light of 150 becomes 20, not 100. Both limits are themselves
// allowed.
template <typename T>
void Range(T& value, T low, T high, T reset)
{
    if (value < low || value > high)
        value = reset;
}

// A negative number wraps to a huge unsigned one and then fails the upper limit: a ScrollDelay of
// -1 becomes 4294967295 and is reset to 10.
uint32_t ReadUint(std::string_view key, int def)
{
    return static_cast<uint32_t>(ReadInt(key, def));
}

// The largest of 400 down to 150 in steps of 50 that leaves at least 1280 x 720 interface
// pixels, else 100.
int AutomaticUiScale(int realWidth, int realHeight)
{
    // The first scale that fits wins. For 3840 x 2160, 400 leaves only 960 x 540 and 350 leaves
    // 1097 x 617, while 300 leaves exactly 1280 x 720 and is returned.
    for (int scale = 400; scale > 100; scale -= 50)
        if (realWidth * 100 / scale >= 1280 && realHeight * 100 / scale >= 720)
            return scale;
    return 100;
}

// Must run once per load, after the screen size is in range: it saves that size as the real one
// and then overwrites GameOpt with the smaller interface size.
void ChooseUiScale()
{
    RealScreenWidth = GameOpt.ScreenWidth;
    RealScreenHeight = GameOpt.ScreenHeight;
    UiScale = UiScaleConfigured = ClientConfig().GetInt("UiScale", 0);
    // Only UiScale takes the switch; UiScaleConfigured keeps the configured number.
    if (const std::optional<std::string_view> text = SwitchValue("-UiScale"))
        UiScale = ReadDecimal(*text);
    // Zero, from either the configuration or the switch, asks for the automatic choice.
    if (UiScale == 0)
        UiScale = AutomaticUiScale(RealScreenWidth, RealScreenHeight);
    if (UiScale < 100 || UiScale > 400) {
        UiScale = 100;
    } else if (UiScale != 100) {
        // Whole-number division drops remainders: 1920 x 1080 at 150 gives 1280 x 720, and at 350
        // gives 548 x 308.
        GameOpt.ScreenWidth = RealScreenWidth * 100 / UiScale;
        GameOpt.ScreenHeight = RealScreenHeight * 100 / UiScale;
    }
}

}  // namespace

void LoadClientOptions()
{
    ConfigFile& config = ClientConfig();
    config.LoadClientConfig();
    GameOptions& o = GameOpt;

    // The switch name is passed here without the leading dash that the derived names have.
    o.Language = ReadText("Language", "Language", "russ");
    if (LowerAscii(o.Language) == "russ")
        SetCrashNoticeRussian();

    o.OpenGLDebug = ReadFlag("OpenGLDebug", 0);
    o.AssimpLogging = ReadFlag("AssimpLogging", 0);
    o.FullScr = ReadFlag("FullScreen", 0);
    o.VSync = ReadFlag("VSync", 0);
    o.Light = ReadInt("Light", 20);
    Range(o.Light, 0, 100, 20);
    o.ScrollDelay = ReadUint("ScrollDelay", 10);
    // The type is spelled out because the int literals would otherwise conflict with the uint32_t
    // field in template deduction.
    Range<uint32_t>(o.ScrollDelay, 0, 100, 10);
    o.ScrollStep = ReadInt("ScrollStep", 12);
    Range(o.ScrollStep, 4, 32, 12);
    o.TextDelay = ReadUint("TextDelay", 3000);
    Range<uint32_t>(o.TextDelay, 1000, 3000, 30000);
    // The switch differs from the key here, so the name cannot be derived.
    o.DamageHitDelay = static_cast<uint32_t>(ReadInt("DamageHitDelay", "-OptDamageHitDelay", 0));
    Range<uint32_t>(o.DamageHitDelay, 0, 30000, 0);
    // The default of 0 lies below the minimum, so an absent width ends up as 800; the height
    // likewise becomes 600.
    o.ScreenWidth = ReadInt("ScreenWidth", 0);
    Range(o.ScreenWidth, 100, 30000, 800);
    o.ScreenHeight = ReadInt("ScreenHeight", 0);
    Range(o.ScreenHeight, 100, 30000, 600);
    ChooseUiScale();
    o.SpritesFiltering = ReadFlag("SpritesFiltering", 0);
    DrossmoorGraphics = ReadFlag("DrossmoorGraphics", 0);
    o.MultiSampling = ReadInt("MultiSampling", 0);
    Range(o.MultiSampling, -1, 16, -1);
    o.AlwaysOnTop = ReadFlag("AlwaysOnTop", 0);
    o.FlushVal = ReadInt("FlushValue", 50);
    Range(o.FlushVal, 1, 1000, 50);
    o.BaseTex = ReadInt("BaseTexture", 1024);
    Range(o.BaseTex, 128, 8192, 1024);
    o.FixedFPS = ReadInt("FixedFPS", 100);
    // Negative rates are valid and kept; the information panel labels them "sleep".
    Range(o.FixedFPS, -10000, 10000, 100);
    o.MsgboxInvert = ReadFlag("InvertMessBox", 0);
    o.MessNotify = ReadFlag("WinNotify", 1);
    o.SoundNotify = ReadFlag("SoundNotify", 0);
    o.Port = ReadUint("RemotePort", 4000);
    Range<uint32_t>(o.Port, 0, 65535, 4000);
    o.ProxyType = ReadUint("ProxyType", 0);
    Range<uint32_t>(o.ProxyType, 0, 3, 0);
    o.ProxyPort = ReadUint("ProxyPort", 8080);
    Range<uint32_t>(o.ProxyPort, 0, 65535, 1080);
    o.AlwaysRun = ReadFlag("AlwaysRun", 0);
    // A uint8 field: the range is tested on what the field keeps, the low 8 bits.
    o.DefaultCombatMode = static_cast<uint8_t>(ReadInt("DefaultCombatMode", 0));
    Range<uint8_t>(o.DefaultCombatMode, 0, 2, 0);
    o.IndicatorType = ReadInt("IndicatorType", 0);
    Range(o.IndicatorType, 0, 2, 0);
    o.DoubleClickTime = ReadUint("DoubleClickTime", 0);
    Range<uint32_t>(o.DoubleClickTime, 0, 1000, 0);
    o.CombatMessagesType = ReadInt("CombatMessagesType", 0);
    Range(o.CombatMessagesType, 0, 1, 0);
    o.Animation3dFPS = ReadUint("Animation3dFPS", 10);
    Range<uint32_t>(o.Animation3dFPS, 0, 1000, 10);
    o.Animation3dSmoothTime = ReadUint("Animation3dSmoothTime", 0);
    Range<uint32_t>(o.Animation3dSmoothTime, 0, 10000, 250);

    // These four have no configuration key, and a missing switch leaves the field as it was
    // instead of clearing it.
    if (HasSwitch("-HelpInfo"))
        o.HelpInfo = true;
    if (HasSwitch("-DebugInfo"))
        o.DebugInfo = true;
    if (HasSwitch("-DebugNet"))
        o.DebugNet = true;
    if (HasSwitch("-DebugSprites"))
        o.DebugSprites = true;

    const std::string dataPath = ReadText("DavuzadDataPath", ".\\data");
    o.DaDataPath = NormalizePath(dataPath);
    // A path that normalises to nothing ("", ".") would put the data folder at the drive's root.
    if (o.DaDataPath.empty()) {
        WriteLogF("LoadClientOptions",
                  " - DavuzadDataPath<%s> names no folder, the data folder is<data>.\n",
                  dataPath.c_str());
        o.DaDataPath = "data";
    }
    o.Host = ReadText("RemoteHost", "localhost");
    o.ProxyHost = ReadText("ProxyHost", "localhost");
    o.ProxyUser = ReadText("ProxyUser", "");
    o.ProxyPass = ReadText("ProxyPass", "");
    o.Name = ReadText("UserName", "");
    o.KeyboardRemap = ReadText("KeyboardRemap", "");

    if (!ReadFlag("Logging", 1)) {
        // Written before LogFinish so that the log's last entry says why it stops.
        WriteLog("File logging off.\n");
        LogFinish();
    }
    if (ReadFlag("LoggingDebugOutput", 0))
        LogToDebugOutput(true);
    LogWithTime(ReadFlag("LoggingTime", 0));
    LogWithThread(ReadFlag("LoggingThread", 0));
}

// Leaves GameOpt untouched; only the five globals defined here are restored.
void ResetClientOptions()
{
    RealScreenWidth = 800;
    RealScreenHeight = 600;
    UiScale = 100;
    UiScaleConfigured = 0;
    DrossmoorGraphics = false;
}
