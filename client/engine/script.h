// The engine's script host on AngelScript: the script type `string` (engine/script_string.h),
// the standard array add-on, and the limits every script call runs under.
//
// Glossary
//   Script::Init / Finish          create and release the script engine (string type, arrays);
//                                  Finish also forgets the error count, the last error text
//                                  and the path type
//   Script::GetEngine              the engine object, null before Init
//   Script::RegisterGlobalFunction registers a native function under its declaration; a
//                                  failure is logged and counted in GetRegistrationErrors
//   Script::BuildModule            compiles a module from text or sections; messages go to the log
//   Script::RegisterGlobalProperty registers a variable of the engine under its declaration
//   Script::RunFunction            runs a function of a module by declaration; false on failure
//   Script::Execute                runs a prepared context under the limits below and logs an
//                                  exception or an abort under the caller's name; its status
//                                  (engine/script_limits.cpp)
//   CallTimeLimitMs                a call still running after this long is aborted (a call made
//                                  from inside a running call shares the outer call's time)
//   CallStackLimit, DataStackLimit deeper script recursion ends with the exception
//                                  "Stack overflow"
//   Script::RaiseError             the engine's way with a script function's failure: stores the
//                                  message as the last script-error text and logs it under the
//                                  function's engine name (with the calling script's place)
//   Script::RaiseException         a script function's refusal that ends the calling script: the
//                                  context's exception, logged under the function's engine name
//   Script::GetLastError           the last script-error text
//   Script::SetScriptPathType      the path type of compiled scripts and plug-ins (18 at start)
//   Plug-in libraries (engine/script_libraries.cpp, contract in client/docs/plugins.md):
//   Script::LoadDynamicLibrary     a plug-in by the script's name: found, tested for target and
//                                  layout version, filled, started; its module handle, or null
//                                  (not remembered, so the next request tries again)
//   Script::GetLoadedLibraryFile   the full file name loaded under that name, "" when none
//   Script::Bind                   registers a declaration as a plug-in's function; logs why not
//   Script::ProcessPragmas         a section's text for the compiler: each "#pragma bindfunc
//                                  \"decl -> library function\"" is bound, every pragma blanked
//   Script::FinishDynamicLibraries / UnloadDynamicLibraries  Finish's two steps: DllFinish of
//                                  each library, then (after the engine is released) unloading
#pragma once

#include <string>
#include <vector>

namespace AngelScript {
class asIScriptContext;
class asIScriptEngine;
class asIScriptModule;
}  // namespace AngelScript

namespace Script {

constexpr unsigned CallTimeLimitMs = 5000;
constexpr unsigned CallStackLimit = 10000;          // nested script function calls
constexpr unsigned DataStackLimit = 8 * 1024 * 1024;  // bytes of locals and arguments

bool Init();
void Finish();
AngelScript::asIScriptEngine* GetEngine();

bool RegisterGlobalFunction(const char* declaration, void (*function)());
template <typename F>
bool RegisterGlobal(const char* declaration, F* function)
{
    return RegisterGlobalFunction(declaration, reinterpret_cast<void (*)()>(function));
}
int GetRegistrationErrors();

AngelScript::asIScriptModule* BuildModule(const char* name, const std::string& source);
// A module from several named sections (files); compile messages name the section.
struct Section {
    std::string Name;
    std::string Text;
};
AngelScript::asIScriptModule* BuildModule(const char* name, const std::vector<Section>& sections);
bool HasFunction(AngelScript::asIScriptModule* module, const char* declaration);
bool RegisterGlobalProperty(const char* declaration, void* pointer);
bool RunFunction(AngelScript::asIScriptModule* module, const char* declaration);
int Execute(AngelScript::asIScriptContext* context, const char* caller);

void RaiseError(const char* engineFunctionName, const std::string& message);
// Ends the calling script with an exception, logged under the function's engine name.
void RaiseException(const char* engineFunctionName, const std::string& message);
const std::string& GetLastError();

void SetScriptPathType(int pathType);
int GetScriptPathType();

void* LoadDynamicLibrary(const char* name);
std::string GetLoadedLibraryFile(const char* name);
bool Bind(const char* declaration, const char* libraryName, const char* functionName,
          bool disableLog = false);
bool HandleBindFuncPragma(const std::string& text);
std::string ProcessPragmas(const std::string& source);
void FinishDynamicLibraries();
void UnloadDynamicLibraries();

}  // namespace Script
