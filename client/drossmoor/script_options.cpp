/*
 * Exposes the client's options to AngelScript from one table whose rows point at the live fields.
 * Registration walks the table: bool and number rows that are read-only or take any value become
 * plain global variables, while text rows and ranged writable rows become get and set functions.
 * Those functions are two shared callbacks that find their row through the auxiliary pointer given
 * at registration. The rows must therefore keep their addresses for as long as scripts can call
 * them, which the table's static storage provides.
 */
#include "drossmoor/script_options.h"

#include "drossmoor/options.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/script.h"
#include "engine/script_string.h"

#include <angelscript.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

using namespace AngelScript;

namespace {

using Type = ScriptOptionType;
using Access = ScriptOptionAccess;

// Any value of the type: the empty range.
constexpr double kAnyLow = 1, kAnyHigh = 0;

// The overload picked by the field's pointer type supplies the script type, so a row's tag agrees
// with the type its field is later cast to. A field whose type has no overload here does not
// compile.
Type TypeOf(const bool*) { return Type::Bool; }
Type TypeOf(const int*) { return Type::Int; }
Type TypeOf(const uint32_t*) { return Type::Uint; }
Type TypeOf(const uint8_t*) { return Type::Uint8; }
Type TypeOf(const float*) { return Type::Float; }
Type TypeOf(const std::string*) { return Type::String; }

// Stores the field's address, not its value, so scripts and client share one variable and the
// field must outlive the table. Without bounds the row gets the range 1 to 0, which IsRanged
// reports as no range.
template <typename T>
ScriptOption Writable(const char* name, T& field, double low = kAnyLow, double high = kAnyHigh)
{
    return {name, TypeOf(&field), &field, Access::ReadWrite, low, high};
}

// Takes no bounds, because no script write ever reaches such a row and a range would never be
// tested.
template <typename T>
ScriptOption ReadOnly(const char* name, T& field)
{
    return {name, TypeOf(&field), &field, Access::ReadOnly, kAnyLow, kAnyHigh};
}

// These words are pasted into the declarations handed to the script engine, so they must be
// spelled as AngelScript spells its types.
const char* TypeName(Type type)
{
    switch (type) {
    case Type::Bool: return "bool";
    case Type::Int: return "int";
    case Type::Uint: return "uint";
    case Type::Uint8: return "uint8";
    case Type::Float: return "float";
    case Type::String: return "string";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "";
}

std::string NumberText(double value, Type type)
{
    // NaN and infinity are handled first because converting them to long long below would be
    // undefined.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char text[64];
    if (type == Type::Float)
        std::snprintf(text, sizeof(text), "%g", value);
    else
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    return text;
}

template <typename T>
T& FieldOf(const ScriptOption& option)
{
    // The void pointer carries no type, so T must be the type that option.Type stands for; the
    // callers choose it in a switch on that tag.
    return *static_cast<T*>(option.Field);
}

// Stores a script's write, or refuses one outside the range: the option keeps what the rest of
// the client was built around (a clamped value would be one the script never asked for).
template <typename T>
void Store(const ScriptOption& option, T value)
{
    // A double holds each 32-bit integer and each float exactly, so the range test sees the very
    // value the script passed. A float 0.2 widens to slightly more than 0.2 and so passes a lower
    // bound of 0.2.
    const double asked = static_cast<double>(value);
    // Written as "not inside" rather than "below or above", so that NaN, which fails both
    // comparisons, is refused too. Both bounds are allowed: with 0 to 100, a write of 100 is
    // stored and 101 is refused.
    if (option.IsRanged() && !(asked >= option.Low && asked <= option.High)) {
        // The text is built while the field still holds its old value, for example "value 101
        // outside 0 to 100, kept 50".
        Script::RaiseError(("__" + std::string(option.Name)).c_str(),
                           "value " + NumberText(asked, option.Type) + " outside " +
                               ScriptOptionRangeText(option) + ", kept " +
                               ScriptOptionValueText(option));
        return;
    }
    FieldOf<T>(option) = value;
}

// One callback reads all accessor rows; the auxiliary pointer says which row this call is for.
void GetOption(asIScriptGeneric* generic)
{
    const ScriptOption& option = *static_cast<const ScriptOption*>(generic->GetAuxiliary());
    switch (option.Type) {
    // The setter must match the width of the declared return type: a byte for bool and uint8, a
    // 32-bit word for int and uint.
    case Type::Bool: generic->SetReturnByte(FieldOf<bool>(option)); break;
    case Type::Int: generic->SetReturnDWord(static_cast<asDWORD>(FieldOf<int>(option))); break;
    case Type::Uint: generic->SetReturnDWord(FieldOf<uint32_t>(option)); break;
    case Type::Uint8: generic->SetReturnByte(FieldOf<uint8_t>(option)); break;
    case Type::Float: generic->SetReturnFloat(FieldOf<float>(option)); break;
    // The new string's one reference goes to the script.
    case Type::String:
        generic->SetReturnAddress(ScriptString::Create(FieldOf<std::string>(option)));
        break;
    }
}

// Each argument is read at its declared width and cast to the field's own type, which also selects
// the matching Store. Numbers and bools go through the range test there; text has no range and is
// assigned directly.
void SetOption(asIScriptGeneric* generic)
{
    const ScriptOption& option = *static_cast<const ScriptOption*>(generic->GetAuxiliary());
    switch (option.Type) {
    case Type::Bool: Store(option, generic->GetArgByte(0) != 0); break;
    case Type::Int: Store(option, static_cast<int>(generic->GetArgDWord(0))); break;
    case Type::Uint: Store(option, static_cast<uint32_t>(generic->GetArgDWord(0))); break;
    case Type::Uint8: Store(option, static_cast<uint8_t>(generic->GetArgByte(0))); break;
    case Type::Float: Store(option, generic->GetArgFloat(0)); break;
    case Type::String:
        // The characters are copied into the client's own std::string, so the option does not
        // depend on how long the script's string lives.
        FieldOf<std::string>(option) = static_cast<ScriptString*>(generic->GetArgAddress(0))->Text();
        break;
    }
}

// Passes the row's address as the auxiliary pointer that GetOption and SetOption read back. The
// engine takes it as a non-const pointer, hence the cast; both callbacks treat the row itself as
// const and change only the field it points to.
bool RegisterAccessor(const std::string& declaration, asGENFUNC_t function,
                      const ScriptOption& option)
{
    asIScriptEngine* engine = Script::GetEngine();
    // Without an engine the result is asERROR, which is negative, so that case is logged and
    // reported like a refused declaration.
    const int result =
        engine ? engine->RegisterGlobalFunction(declaration.c_str(), asFUNCTION(function),
                                                asCALL_GENERIC, const_cast<ScriptOption*>(&option))
               : asERROR;
    // AngelScript returns a function id of zero or more on success and a negative code on failure.
    if (result >= 0)
        return true;
    WriteLogF("RegisterScriptOptions", " - Register<%s> fail, error<%d>.\n", declaration.c_str(),
              result);
    return false;
}

}  // namespace

// Built on the first call and never changed afterwards, so the row addresses given to the script
// engine stay valid. Only the rows are const: each still points at a field that can change.
const std::vector<ScriptOption>& ScriptOptions()
{
    GameOptions& o = GameOpt;
    // The options the client reads at start-up first, in the order it reads them, with the
    // ranges it holds them to; then the rest of the engine's options.
    static const std::vector<ScriptOption> options = {
        Writable("OpenGLDebug", o.OpenGLDebug),
        Writable("AssimpLogging", o.AssimpLogging),
        Writable("FullScr", o.FullScr),
        Writable("VSync", o.VSync),
        Writable("Light", o.Light, 0, 100),
        Writable("ScrollDelay", o.ScrollDelay, 0, 100),
        Writable("ScrollStep", o.ScrollStep, 4, 32),
        Writable("TextDelay", o.TextDelay, 1000, 3000),
        Writable("DamageHitDelay", o.DamageHitDelay, 0, 30000),
        ReadOnly("ScreenWidth", o.ScreenWidth),
        ReadOnly("ScreenHeight", o.ScreenHeight),
        ReadOnly("UiScale", UiScale),
        ReadOnly("UiScaleConfigured", UiScaleConfigured),
        Writable("SpritesFiltering", o.SpritesFiltering),
        // The art mode is chosen once per run: a change would mix the two modes' art.
        ReadOnly("DrossmoorGraphics", DrossmoorGraphics),
        Writable("MultiSampling", o.MultiSampling, -1, 16),
        Writable("AlwaysOnTop", o.AlwaysOnTop),
        Writable("FlushVal", o.FlushVal, 1, 1000),
        Writable("BaseTex", o.BaseTex, 128, 8192),
        Writable("FixedFPS", o.FixedFPS, -10000, 10000),
        Writable("MsgboxInvert", o.MsgboxInvert),
        Writable("MessNotify", o.MessNotify),
        Writable("SoundNotify", o.SoundNotify),
        Writable("Port", o.Port, 0, 65535),
        Writable("ProxyType", o.ProxyType, 0, 3),
        Writable("ProxyPort", o.ProxyPort, 0, 65535),
        Writable("AlwaysRun", o.AlwaysRun),
        Writable("DefaultCombatMode", o.DefaultCombatMode, 0, 2),
        Writable("IndicatorType", o.IndicatorType, 0, 2),
        Writable("DoubleClickTime", o.DoubleClickTime, 0, 1000),
        Writable("CombatMessagesType", o.CombatMessagesType, 0, 1),
        Writable("Animation3dFPS", o.Animation3dFPS, 0, 1000),
        Writable("Animation3dSmoothTime", o.Animation3dSmoothTime, 0, 10000),
        ReadOnly("HelpInfo", o.HelpInfo),
        ReadOnly("DebugInfo", o.DebugInfo),
        ReadOnly("DebugNet", o.DebugNet),
        ReadOnly("DebugSprites", o.DebugSprites),
        // Scripts may not move the data folder: its place is the player's.
        ReadOnly("DaDataPath", o.DaDataPath),
        Writable("Host", o.Host),
        Writable("ProxyHost", o.ProxyHost),
        Writable("ProxyUser", o.ProxyUser),
        // The game's settings screen shows the player's proxy password and saves it with the
        // other settings (SetUserConfig writes only what it is given), so scripts read it too.
        Writable("ProxyPass", o.ProxyPass),
        Writable("Name", o.Name),
        Writable("KeyboardRemap", o.KeyboardRemap),
        Writable("Language", o.Language),

        Writable("Ping", o.Ping),
        Writable("FPS", o.FPS),
        Writable("SoundVolume", o.SoundVolume),
        Writable("MusicVolume", o.MusicVolume),
        Writable("MouseX", o.MouseX),
        Writable("MouseY", o.MouseY),
        // The engine's own zoom steps stay within 0.2 to 10; the bounds within what it allows.
        Writable("SpritesZoom", o.SpritesZoom, 0.2, 10),
        Writable("SpritesZoomMin", o.SpritesZoomMin, 0.1, 10),
        Writable("SpritesZoomMax", o.SpritesZoomMax, 0.1, 10),
        Writable("DisableKeyboardEvents", o.DisableKeyboardEvents),
        Writable("DisableMouseEvents", o.DisableMouseEvents),
        Writable("DisableLMenu", o.DisableLMenu),
        Writable("HideCursor", o.HideCursor),
        Writable("NoobCursor", o.NoobCursor),
        Writable("AlwaysRunMoveDist", o.AlwaysRunMoveDist),
        Writable("ShowPlayerNames", o.ShowPlayerNames),
        Writable("ShowNpcNames", o.ShowNpcNames),
        Writable("ShowCritId", o.ShowCritId),
        Writable("MapHexagonal", o.MapHexagonal),
        // Hex sizes divide the window into the view's cells and size the hex art: at half the
        // usual 32 x 16 (12 between rows) the view has four times the cells.
        Writable("MapHexWidth", o.MapHexWidth, 16, 256),
        Writable("MapHexHeight", o.MapHexHeight, 8, 256),
        Writable("MapHexLineHeight", o.MapHexLineHeight, 6, 256),
        Writable("ScrollCheck", o.ScrollCheck),
        Writable("MouseScroll", o.MouseScroll),
        Writable("ScrollKeybLeft", o.ScrollKeybLeft),
        Writable("ScrollKeybRight", o.ScrollKeybRight),
        Writable("ScrollKeybUp", o.ScrollKeybUp),
        Writable("ScrollKeybDown", o.ScrollKeybDown),
        Writable("ScrollMouseLeft", o.ScrollMouseLeft),
        Writable("ScrollMouseRight", o.ScrollMouseRight),
        Writable("ScrollMouseUp", o.ScrollMouseUp),
        Writable("ScrollMouseDown", o.ScrollMouseDown),
        Writable("ShowTile", o.ShowTile),
        Writable("ShowRoof", o.ShowRoof),
        Writable("ShowItem", o.ShowItem),
        Writable("ShowCrit", o.ShowCrit),
        Writable("ShowGroups", o.ShowGroups),
    };
    return options;
}

std::string ScriptOptionDeclaration(const ScriptOption& option)
{
    // The "const" in front is what makes the script compiler refuse a write to a read-only
    // variable.
    return std::string(option.Access == Access::ReadOnly ? "const " : "") + TypeName(option.Type) +
           " __" + option.Name;
}

std::string ScriptOptionValueText(const ScriptOption& option)
{
    switch (option.Type) {
    case Type::Bool: return FieldOf<bool>(option) ? "true" : "false";
    case Type::Int: return std::to_string(FieldOf<int>(option));
    case Type::Uint: return std::to_string(FieldOf<uint32_t>(option));
    case Type::Uint8: return std::to_string(FieldOf<uint8_t>(option));
    case Type::Float: return NumberText(FieldOf<float>(option), Type::Float);
    // The quotes show where the text begins and ends, so a trailing space stays visible.
    case Type::String: return "\"" + FieldOf<std::string>(option) + "\"";
    }
    return "";
}

std::string ScriptOptionRangeText(const ScriptOption& option)
{
    if (!option.IsRanged())
        return "any";
    // The bounds are printed in the option's own type, so whole-number options show "4 to 32" and
    // fractional ones "0.2 to 10".
    return NumberText(option.Low, option.Type) + " to " + NumberText(option.High, option.Type);
}

// A failed row is counted and the walk goes on, so one bad declaration does not keep the later
// options from scripts. A row with two accessors can add two failures.
int RegisterScriptOptions()
{
    int errors = 0;
    // Must be a reference: the row's address is kept by the engine, and a copy would be gone after
    // this pass of the loop.
    for (const ScriptOption& option : ScriptOptions()) {
        const bool text = option.Type == Type::String;
        const std::string type = TypeName(option.Type);
        const std::string name = std::string("__") + option.Name;
        // Plain variables where any value is safe: scripts may then also use ++ and references.
        if (!text && (option.Access == Access::ReadOnly || !option.IsRanged())) {
            // The engine gets the field's own address, so scripts touch the memory directly and
            // Store never sees these writes.
            if (!Script::RegisterGlobalProperty(ScriptOptionDeclaration(option).c_str(),
                                                option.Field))
                ++errors;
            continue;
        }
        // The property keyword lets scripts use the function as a variable: the one named
        // get___Light is read as __Light. Text is returned as a handle to a new script string,
        // since the field itself is a std::string.
        if (!RegisterAccessor((text ? "const string@" : type) + " get_" + name + "() property",
                              GetOption, option))
            ++errors;
        // Only text rows can still be read-only here, as the other read-only rows became variables
        // above. The setter takes text by reference, which is why SetOption reads that argument as
        // an address.
        if (option.Access != Access::ReadOnly &&
            !RegisterAccessor("void set_" + name + "(" + (text ? "string&" : type) +
                                  " value) property",
                              SetOption, option))
            ++errors;
    }
    return errors;
}
