// The script host's plug-in libraries: loading by the script's name with the target and layout
// tests, the map of loaded libraries, Script::Bind and the "bindfunc" pragma.
#include "engine/script.h"

#include "drossmoor/plugin_layout.h"
#include "engine/game_options.h"
#include "engine/log.h"
#include "engine/paths.h"
#include "engine/text.h"
#include "platform/platform.h"

#include <angelscript.h>

#include <map>

using namespace AngelScript;

namespace {

// The engine builds library paths in buffers of this size, terminator included.
constexpr size_t kPathBuffer = 4096;
constexpr const char* kLoaderName = "Script::LoadDynamicLibrary";
// The script host's target and its flag for DllMainEx and DllFinish, as in the client.
constexpr const char* kTarget = "CLIENT";
constexpr bool kIsServer = false;

// FileName is the path as LibraryFileName built it, not the host form that Open receives. Module
// owns the loaded library, so erasing an entry unloads it.
struct LoadedLibrary {
    std::string FileName;
    Platform::Library Module;
};

// Keyed by the script's name in lower case, so lookups must go through LowerAscii first. An entry
// is made only after both tests have passed and DllMainEx has returned.
std::map<std::string, LoadedLibrary> libraries;

// Makes one flat file name: the extension gives way to ".dll" and separators become dots, those of
// the scripts folder prefix included. The name "ai/guard.dll" thus ends as "ai.guard.dll". The
// folder in front is that of the current script path type, so SetScriptPathType changes where
// later loads look.
std::string LibraryFileName(const std::string& key)
{
    std::string base = key;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot + 1 < base.size())
        base.resize(dot);
    std::string file = std::string(GetPathTypeFolder(PT_SCRIPTS)) + base + ".dll";
    for (char& c : file)
        if (c == '\\' || c == '/')
            c = '.';
    int pathType = Script::GetScriptPathType();
    return NormalizePath(GetDataPath(pathType) + GetPathTypeFolder(pathType) + file);
}

// A plug-in declares its target by exporting a symbol of that name; only its presence counts. The
// other names are looked up just for the log line.
bool HasTarget(const Platform::Library& library, const char* name)
{
    if (library.Find(kTarget))
        return true;
    auto found = [&](const char* target) { return library.Find(target) ? target : ""; };
    const char* server = found("SERVER");
    const char* client = found("CLIENT");
    const char* mapper = found("MAPPER");
    const char* nothing = *server || *client || *mapper ? "" : "Nothing";
    WriteLogF(kLoaderName, " - Wrong script DLL<%s>, expected target<%s>, but found<%s%s%s%s>.\n",
              name, kTarget, server, client, mapper, nothing);
    return false;
}

// Find gives the address of the plug-in's exported variable, and the value is stored through it. T
// has to be the type the plug-in declared; nothing checks this, so callers spell T out. A plug-in
// without the variable is skipped.
template <typename T>
void FillVariable(const Platform::Library& library, const char* name, T value)
{
    if (void* variable = library.Find(name))
        *static_cast<T*>(variable) = value;
}

// Runs before DllMainEx, so the plug-in's start code can already use the engine and the log.
// ASEngine gets what GetEngine returns at this moment, which is null before Init.
void FillVariables(const Platform::Library& library)
{
    using TextFunction = const char* (*)();
    FillVariable<GameOptions*>(library, "DAvuzad", &GameOpt);
    FillVariable<asIScriptEngine*>(library, "ASEngine", Script::GetEngine());
    FillVariable<void (*)(const char*, ...)>(library, "Log", &WriteLog);
    FillVariable<asIScriptContext* (*)()>(library, "ScriptGetActiveContext", &asGetActiveContext);
    FillVariable<TextFunction>(library, "ScriptGetLibraryOptions", &asGetLibraryOptions);
    FillVariable<TextFunction>(library, "ScriptGetLibraryVersion", &asGetLibraryVersion);
}

using EntryFunction = void (*)(bool);

void CallEntry(const Platform::Library& library, const char* name)
{
    if (auto entry = reinterpret_cast<EntryFunction>(library.Find(name)))
        entry(kIsServer);
}

// "decl -> library function", blanks around each part.
bool ParseBindFunc(const std::string& text, std::string& declaration, std::string& library,
                   std::string& function)
{
    // For example, "int Sum(int, int) -> tools.dll Add" gives the declaration "int Sum(int, int)",
    // the library "tools.dll" and the function "Add".
    size_t arrow = text.find("->");
    if (arrow == std::string::npos)
        return false;
    auto trim = [](std::string_view part) {
        size_t begin = part.find_first_not_of(" \t");
        size_t end = part.find_last_not_of(" \t");
        return begin == std::string_view::npos ? std::string()
                                               : std::string(part.substr(begin, end - begin + 1));
    };
    declaration = trim(std::string_view(text).substr(0, arrow));
    std::string target = trim(std::string_view(text).substr(arrow + 2));
    size_t blank = target.find_first_of(" \t");
    if (declaration.empty() || blank == std::string::npos)
        return false;
    library = target.substr(0, blank);
    function = trim(std::string_view(target).substr(blank));
    // A blank left inside the function name means a third word after the arrow, and the text is
    // refused. The out parameters are already filled by then, so they count only when true is
    // returned.
    return !function.empty() && function.find_first_of(" \t") == std::string::npos;
}

enum class BindFailure { None, Library, Function, Register };

BindFailure BindLibraryFunction(const char* declaration, const char* libraryName,
                                const char* functionName)
{
    if (!Script::LoadDynamicLibrary(libraryName))
        return BindFailure::Library;
    // at() finds the entry because a non-null load means the library is stored under this same
    // lowered name.
    void* function = libraries.at(LowerAscii(libraryName)).Module.Find(functionName);
    if (!function)
        return BindFailure::Function;
    asIScriptEngine* engine = Script::GetEngine();
    if (!engine ||
        engine->RegisterGlobalFunction(
            declaration, asFUNCTION(reinterpret_cast<void (*)()>(function)), asCALL_CDECL) < 0)
        return BindFailure::Register;
    return BindFailure::None;
}

}  // namespace

namespace Script {

// Looks in the map first, so a repeated name neither reloads nor restarts its library, and a path
// type changed in between does not affect it.
void* LoadDynamicLibrary(const char* name)
{
    std::string key = LowerAscii(name);
    // The terminator takes one of the 4096 bytes, so 4095 characters pass and 4096 are refused.
    // The full path is tested again below, since folders and extension add to the length.
    if (key.size() >= kPathBuffer) {
        WriteLogF(kLoaderName, " - Script DLL name too long, <%u> characters, at most %u.\n",
                  static_cast<unsigned>(key.size()), static_cast<unsigned>(kPathBuffer - 1));
        return nullptr;
    }
    auto known = libraries.find(key);
    if (known != libraries.end())
        return known->second.Module.Handle();

    std::string fileName = LibraryFileName(key);
    if (fileName.size() >= kPathBuffer) {
        WriteLogF(kLoaderName, " - Script DLL<%s> path too long, <%u> characters, at most %u.\n",
                  name, static_cast<unsigned>(fileName.size()),
                  static_cast<unsigned>(kPathBuffer - 1));
        return nullptr;
    }
    Platform::Library library = Platform::Library::Open(ToHostPath(fileName));
    if (!library)
        return nullptr;
    // Leaving here unloads the library again.
    if (!HasTarget(library, name) || !CheckPluginLayout(library, name))
        return nullptr;
    FillVariables(library);
    CallEntry(library, "DllMainEx");
    // Taken before the move, after which `library` may no longer hold it.
    void* handle = library.Handle();
    libraries[key] = LoadedLibrary{fileName, std::move(library)};
    return handle;
}

std::string GetLoadedLibraryFile(const char* name)
{
    auto known = libraries.find(LowerAscii(name));
    return known == libraries.end() ? std::string() : known->second.FileName;
}

void FinishDynamicLibraries()
{
    // Only the exit functions are called here. The libraries stay loaded because the script engine
    // keeps pointers to their bound functions until it is released.
    for (const auto& [key, library] : libraries)
        CallEntry(library.Module, "DllFinish");
}

void UnloadDynamicLibraries()
{
    // Destroying the entries unloads the libraries, so handles from LoadDynamicLibrary and bound
    // function pointers must not be used afterwards.
    libraries.clear();
}

bool Bind(const char* declaration, const char* libraryName, const char* functionName,
          bool disableLog)
{
    BindFailure failure = BindLibraryFunction(declaration, libraryName, functionName);
    if (disableLog)
        return failure == BindFailure::None;
    // The error text is fetched before anything is logged, since system calls made while logging
    // could replace it.
    const std::string error = Platform::LastLibraryError();
    switch (failure) {
    case BindFailure::None: return true;
    // Stands for any null from the loader, so a file that exists but failed the target or layout
    // test is reported here too.
    case BindFailure::Library:
        WriteLogF("Script::Bind", " - Dll<%s> not found in scripts folder, error<%s>.\n",
                  libraryName, error.c_str());
        break;
    case BindFailure::Function:
        WriteLogF("Script::Bind", " - Function<%s> in dll<%s> not found, error<%s>.\n",
                  functionName, libraryName, error.c_str());
        break;
    case BindFailure::Register:
        WriteLogF("Script::Bind", " - Register<%s> fail.\n", declaration);
        break;
    }
    return false;
}

bool HandleBindFuncPragma(const std::string& text)
{
    std::string declaration, library, function;
    if (!ParseBindFunc(text, declaration, library, function)) {
        WriteLog("Error in 'bindfunc' pragma<%s>, parse fail.\n", text.c_str());
        return false;
    }
    BindFailure failure =
        BindLibraryFunction(declaration.c_str(), library.c_str(), function.c_str());
    const std::string error = Platform::LastLibraryError();
    switch (failure) {
    case BindFailure::None: return true;
    case BindFailure::Library:
        WriteLog("Error in 'bindfunc' pragma<%s>, dll not found, error<%s>.\n", text.c_str(),
                 error.c_str());
        break;
    case BindFailure::Function:
        WriteLog("Error in 'bindfunc' pragma<%s>, function not found, error<%s>.\n", text.c_str(),
                 error.c_str());
        break;
    case BindFailure::Register:
        WriteLog("Error in 'bindfunc' pragma<%s>, register fail.\n", text.c_str());
        break;
    }
    return false;
}

}  // namespace Script

namespace Script {

std::string ProcessPragmas(const std::string& source)
{
    // The copy keeps its length: characters are replaced, never added or removed, so offsets and
    // the views into it stay usable through the loop.
    std::string text = source;
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + begin, end - begin);
        size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line.substr(first).rfind("#pragma", 0) == 0) {
            std::string_view rest = line.substr(first + 7);
            size_t word = rest.find_first_not_of(" \t");
            if (word != std::string_view::npos && rest.substr(word).rfind("bindfunc", 0) == 0) {
                std::string_view argument = rest.substr(word + 8);
                // The first and last quote bound the argument. A lone quote makes open and close
                // equal, which fails the test below. Binding happens during this scan, so the
                // function is registered before the returned text is compiled; a failed binding
                // does not stop the scan.
                size_t open = argument.find('"');
                size_t close = argument.rfind('"');
                if (open != std::string_view::npos && close > open)
                    HandleBindFuncPragma(std::string(argument.substr(open + 1, close - open - 1)));
                else
                    WriteLog("Error in 'bindfunc' pragma<%s>, parse fail.\n",
                             std::string(argument).c_str());
            }
            // The compiler knows no pragmas; the blanked line keeps the line numbers.
            for (size_t i = begin; i < end; ++i)
                if (text[i] != '\r')
                    text[i] = ' ';
        }
        begin = end + 1;
    }
    return text;
}

}  // namespace Script
