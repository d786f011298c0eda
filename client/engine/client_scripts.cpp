// The client's scripts and the script API they reach: the module "client" built from the files
// that data\scripts\client.lst names, the script types CritterCl and ItemCl, and every function
// of `DAClient::SScriptFunc`, registered from one table under the declarations the game's
// scripts are written against. The bodies here only cross between a script and the client; the
// work is done by the members in each job's file (client.h has the index).
#include "engine/client.h"

#include "drossmoor/script_coords.h"
#include "drossmoor/script_options.h"
#include "engine/critter.h"
#include "engine/custom_call.h"
#include "engine/file_manager.h"
#include "engine/game_options.h"
#include "engine/item.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/render/sprite_manager.h"
#include "engine/script.h"
#include "engine/script_string.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <utility>
#include <vector>

using namespace AngelScript;

namespace {

constexpr const char* registerName = "DAClient::ReloadScripts";

template <typename T>
void AddRef(T* object)
{
    object->AddRef();
}

template <typename T>
void Release(T* object)
{
    object->Release();
}

// A read-only property of a critter or an item.
template <typename T, typename V, V T::*member>
V Get(const T* object)
{
    return object->*member;
}

template <typename T>
int RegisterObject(asIScriptEngine* engine, const char* type)
{
    int errors = 0;
    auto check = [&errors, type](int result, const char* what) {
        if (result < 0) {
            ++errors;
            WriteLogF(registerName, " - Register<%s %s> fail, error<%d>.\n", type, what, result);
        }
    };
    check(engine->RegisterObjectType(type, 0, asOBJ_REF), "type");
    check(engine->RegisterObjectBehaviour(type, asBEHAVE_ADDREF, "void f()", asFUNCTION(AddRef<T>),
                                          asCALL_CDECL_OBJFIRST),
          "addref");
    check(engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()",
                                          asFUNCTION(Release<T>), asCALL_CDECL_OBJFIRST),
          "release");
    const std::pair<const char*, asSFuncPtr> properties[] = {
        {"uint get_Id() const property", asFUNCTION((Get<T, uint32_t, &T::Id>))},
        {"uint16 get_HexX() const property", asFUNCTION((Get<T, uint16_t, &T::HexX>))},
        {"uint16 get_HexY() const property", asFUNCTION((Get<T, uint16_t, &T::HexY>))},
        {"bool get_IsNotValid() const property", asFUNCTION((Get<T, bool, &T::IsNotValid>))},
    };
    for (const auto& [declaration, getter] : properties)
        check(engine->RegisterObjectMethod(type, declaration, getter, asCALL_CDECL_OBJFIRST),
              declaration);
    return errors;
}

// One script function: global, or a method of the script type `object` that takes the object
// as its first argument.
struct ScriptBinding {
    const char* object;
    const char* declaration;
    void (*function)();
};

template <typename F>
void (*Fn(F* function))()
{
    return reinterpret_cast<void (*)()>(function);
}

using F = DAClient::SScriptFunc;

// The types above come first: declarations below name them.
int RegisterClientFunctions()
{
    const ScriptBinding bindings[] = {
        {nullptr, "void SetUserConfig(string[]& keyValues)", Fn(&F::Global_SetUserConfig)},
        {nullptr, "void Log(const string&in text)", Fn(&F::Global_Log)},
        {nullptr, "string@ CustomCall(string& command, string& separator = \" \")",
         Fn(&F::Global_CustomCall)},
        {nullptr,
         "void GetTextInfo(string& text, int w, int h, int font, int flags, int& tw, int& th, "
         "int& lines)",
         Fn(&F::Global_GetTextInfo)},
        {nullptr,
         "void RunServerScript(string& funcName, int p0, int p1, int p2, string@+ p3, "
         "int[]@+ p4)",
         Fn(&F::Global_RunServerScript)},
        {nullptr,
         "void RunServerScriptUnsafe(string& funcName, int p0, int p1, int p2, string@+ p3, "
         "int[]@+ p4)",
         Fn(&F::Global_RunServerScriptUnsafe)},
        {nullptr, "int GetCurrentCursor()", Fn(&F::Global_GetCurrentCursor)},
        {nullptr, "void ChangeCursor(int cursor)", Fn(&F::Global_ChangeCursor)},
        {nullptr, "void MouseClick(int x, int y, int button, int cursor)",
         Fn(&F::Global_MouseClick)},
        {nullptr, "void QuakeScreen(uint noise, uint timeMs)", Fn(&F::Global_QuakeScreen)},
        {nullptr, "void FlushScreen(uint fromColor, uint toColor, uint timeMs)",
         Fn(&F::Global_FlushScreen)},
        {"CritterCl",
         "void GetNameTextInfo( bool& nameVisible, int& x, int& y, int& w, int& h, "
         "int& lines )",
         Fn(&F::Crit_GetNameTextInfo)},
        {nullptr, "bool GetHexPos(uint16 hx, uint16 hy, int& x, int& y)",
         Fn(&F::Global_GetHexPos)},
        {nullptr, "ItemCl@+ GetMonitorItem(int x, int y, bool ignoreInterface = false)",
         Fn(&F::Global_GetMonitorItem)},
        {nullptr, "CritterCl@+ GetMonitorCritter(int x, int y, bool ignoreInterface = false)",
         Fn(&F::Global_GetMonitorCritter)},
        {nullptr,
         "bool GetMonitorHex(int x, int y, uint16& hx, uint16& hy, bool ignoreInterface = false)",
         Fn(&F::Global_GetMonitorHex)},
        {nullptr, "CritterCl@+ GetChosen()", Fn(&F::Global_GetChosen)},
        {nullptr, "CritterCl@+ GetCritter(uint critId)", Fn(&F::Global_GetCritter)},
    };
    asIScriptEngine* engine = Script::GetEngine();
    if (!engine)
        return 1;
    int errors =
        RegisterObject<CritterCl>(engine, "CritterCl") + RegisterObject<ItemCl>(engine, "ItemCl");
    for (const ScriptBinding& binding : bindings) {
        if (!binding.object) {
            if (!Script::RegisterGlobalFunction(binding.declaration, binding.function))
                ++errors;
            continue;
        }
        const int result = engine->RegisterObjectMethod(binding.object, binding.declaration,
                                                        asFUNCTION(binding.function),
                                                        asCALL_CDECL_OBJFIRST);
        if (result < 0) {
            WriteLogF(registerName, " - Register<%s %s> fail, error<%d>.\n", binding.object,
                      binding.declaration, result);
            ++errors;
        }
    }
    return errors;
}

// What lies under a script's point: nothing while the cursor (not the point) is over the
// interface, unless the script ignores the interface.
void MonitorObject(int x, int y, bool ignoreInterface, ItemCl*& item, CritterCl*& crit)
{
    item = nullptr;
    crit = nullptr;
    if (!Self || (!ignoreInterface && Self->IsCurInInterface()))
        return;
    Self->HexMngr.GetSmthPixel(InterfaceToRealX(x), InterfaceToRealY(y), item, crit);
}

// A null text or array sends none.
void SendRunScript(bool unsafe, const ScriptString& funcName, int p0, int p1, int p2,
                   const ScriptString* p3, const CScriptArray* p4)
{
    if (!Self)
        return;
    std::vector<uint32_t> values;
    size_t count = p4 ? p4->GetSize() : 0;
    // An array too long for the message is refused by its count, without copying it.
    if (count <= NetMaxLength16)
        for (asUINT i = 0; i < count; ++i)
            values.push_back(*static_cast<const uint32_t*>(p4->At(i)));
    Self->Net_SendRunScript(unsafe, funcName.Text().c_str(), p0, p1, p2,
                            p3 ? p3->Text().c_str() : nullptr, values.data(), count);
}

}  // namespace

bool DAClient::ReloadScripts()
{
    WriteLog("Load scripts...\n");
    Script::Finish();
    if (!Script::Init())
        return false;
    // Compiled scripts and plug-ins of the client come from the cache folder.
    Script::SetScriptPathType(PT_CACHE);
    const int errors = RegisterClientFunctions() + RegisterScriptOptions();
    if (errors) {
        WriteLog("Bind fail, errors<%d>.\n", errors);
        return false;
    }
    if (!LoadClientScripts())
        return false;
    WriteLog("Load scripts complete.\n");
    // Not Script::CallReserved: a failing start is logged under Script::RunFunction, the name
    // client/docs/scripting.md gives for it.
    if (Script::HasFunction(clientModule, "void start()"))
        Script::RunFunction(clientModule, "void start()");
    return true;
}

// The list names one script file per line; blank lines and lines starting with '#' are skipped.
bool DAClient::LoadClientScripts()
{
    constexpr const char* kFunc = "DAClient::LoadClientScripts";
    constexpr const char* kList = "client.lst";
    clientModule = nullptr;
    FileManager list;
    if (!list.LoadFile(kList, PT_SCRIPTS)) {
        // A list that is there but refused (LoadFile logged why) names scripts we can't run.
        if (!list.Missing())
            return false;
        WriteLog("Client scripts list<%s> not found, no client scripts.\n", kList);
        return true;
    }
    std::vector<Script::Section> sections;
    std::string text(reinterpret_cast<const char*>(list.GetBuf()), list.GetFsize());
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string name = text.substr(begin, end - begin);
        begin = end + 1;
        while (!name.empty() && (name.back() == '\r' || name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        name.erase(0, name.find_first_not_of(" \t"));
        if (name.empty() || name[0] == '#')
            continue;
        FileManager file;
        if (!IsPlainRelativeName(name) || !file.LoadFile(name, PT_SCRIPTS)) {
            if (file.Missing())
                WriteLogF(kFunc, " - Script<%s> not found.\n", name.c_str());
            return false;
        }
        sections.push_back(
            {name, std::string(reinterpret_cast<const char*>(file.GetBuf()), file.GetFsize())});
    }
    if (sections.empty()) {
        WriteLog("Client scripts list<%s> names no script.\n", kList);
        return true;
    }
    clientModule = Script::BuildModule("client", sections);
    if (!clientModule)
        return false;
    WriteLog("Client scripts loaded: %u files.\n", static_cast<unsigned>(sections.size()));
    return true;
}

void DAClient::SScriptFunc::Global_Log(const ScriptString& text)
{
    WriteLog("Script: %s\n", text.Text().c_str());
}

// The new string's one reference goes to the script.
ScriptString* DAClient::SScriptFunc::Global_CustomCall(const ScriptString& command,
                                                       const ScriptString& separator)
{
    return ScriptString::Create(RunCustomCall(command.Text(), separator.Text()));
}

// Scripts run between frames, when the sprite manager measures in interface pixels.
void DAClient::SScriptFunc::Global_GetTextInfo(const ScriptString& text, int w, int h, int font,
                                               int flags, int& tw, int& th, int& lines)
{
    SprMngr.GetTextInfo(w, h, text.Text().c_str(), font, flags, tw, th, lines);
}

void DAClient::SScriptFunc::Global_RunServerScript(const ScriptString& funcName, int p0, int p1,
                                                   int p2, const ScriptString* p3,
                                                   const CScriptArray* p4)
{
    SendRunScript(false, funcName, p0, p1, p2, p3, p4);
}

void DAClient::SScriptFunc::Global_RunServerScriptUnsafe(const ScriptString& funcName, int p0,
                                                         int p1, int p2, const ScriptString* p3,
                                                         const CScriptArray* p4)
{
    SendRunScript(true, funcName, p0, p1, p2, p3, p4);
}

int DAClient::SScriptFunc::Global_GetCurrentCursor()
{
    return Self ? Self->Input.CurCursor : CUR_DEFAULT;
}

void DAClient::SScriptFunc::Global_ChangeCursor(int cursor)
{
    if (Self)
        Self->Input.CurCursor = cursor;
}

// A press and a release of the button with that cursor, handled at once where the device
// cursor is (ParseMouse reads the device first); the position, cursor and queue come back
// after.
void DAClient::SScriptFunc::Global_MouseClick(int x, int y, int button, int cursor)
{
    if (!Self)
        return;
    InputState& in = Self->Input;
    const int oldX = GameOpt.MouseX, oldY = GameOpt.MouseY, oldCursor = in.CurCursor;
    std::vector<MouseEvent> queued = std::move(in.MouseEvents);
    in.MouseEvents = {{true, button}, {false, button}};
    GameOpt.MouseX = x;
    GameOpt.MouseY = y;
    in.CurCursor = cursor;
    Self->ParseMouse();
    GameOpt.MouseX = oldX;
    GameOpt.MouseY = oldY;
    in.CurCursor = oldCursor;
    in.MouseEvents = std::move(queued);
}

void DAClient::SScriptFunc::Global_QuakeScreen(uint32_t noise, uint32_t ms)
{
    if (Self)
        Self->QuakeScreen(noise, ms);
}

void DAClient::SScriptFunc::Global_FlushScreen(uint32_t fromColor, uint32_t toColor, uint32_t ms)
{
    if (Self)
        Self->FlushScreen(fromColor, toColor, ms);
}

// The map's functions pass screen points in interface pixels; the hex map works in real ones.
bool DAClient::SScriptFunc::Global_GetHexPos(uint16_t hx, uint16_t hy, int& x, int& y)
{
    x = y = 0;
    return Self && ScriptHexPos(Self->HexMngr, hx, hy, x, y);
}

ItemCl* DAClient::SScriptFunc::Global_GetMonitorItem(int x, int y, bool ignoreInterface)
{
    ItemCl* item;
    CritterCl* crit;
    MonitorObject(x, y, ignoreInterface, item, crit);
    return item;
}

CritterCl* DAClient::SScriptFunc::Global_GetMonitorCritter(int x, int y, bool ignoreInterface)
{
    ItemCl* item;
    CritterCl* crit;
    MonitorObject(x, y, ignoreInterface, item, crit);
    return crit;
}

// Answers for the mouse cursor, as the engine always has: scripts call it with the cursor's
// own position, and the point they pass is not read.
bool DAClient::SScriptFunc::Global_GetMonitorHex(int, int, uint16_t& hx, uint16_t& hy,
                                                 bool ignoreInterface)
{
    hx = hy = 0;
    return Self && Self->FindCursorHex(hx, hy, ignoreInterface);
}

CritterCl* DAClient::SScriptFunc::Global_GetChosen()
{
    return Self ? Self->HexMngr.GetChosen() : nullptr;
}

CritterCl* DAClient::SScriptFunc::Global_GetCritter(uint32_t id)
{
    return Self ? Self->HexMngr.GetCritter(id) : nullptr;
}

void DAClient::SScriptFunc::Crit_GetNameTextInfo(CritterCl* crit, bool& nameVisible, int& x,
                                                 int& y, int& w, int& h, int& lines)
{
    if (!crit || crit->IsNotValid || !Self) {
        Script::RaiseException("DAClient::SScriptFunc::Crit_GetNameTextInfo", "This nullptr.");
        return;
    }
    nameVisible = Self->GetNameTextInfo(*crit, x, y, w, h, lines);
    x = RealToInterfaceX(x);
    y = RealToInterfaceY(y);
    w = RealToInterfaceX(w);
    h = RealToInterfaceY(h);
}
