/*
 * Runs the process's one AngelScript engine: creates it, registers host functions and properties,
 * builds modules from source and runs their functions. The order is Init, registrations,
 * BuildModule, RunFunction, then Finish, after which Init can start afresh. Failed registrations
 * are logged and counted without stopping the start-up, so the caller has to read the count.
 * Engine, count, last error and path type are file-level state, used without a lock.
 */
#include "engine/script.h"

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/script_string.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

using namespace AngelScript;

namespace {

// Null outside Init and Finish, which makes it the initialised flag as well.
asIScriptEngine* engine = nullptr;
int registrationErrors = 0;
// Written by RaiseError alone and kept until the next one or Finish; RaiseException leaves it
// unchanged.
std::string lastError;
int scriptPathType = PT_SERVER_SCRIPTS;

void MessageCallback(const asSMessageInfo* message, void*)
{
    const char* kind = message->type == asMSGTYPE_ERROR     ? "error"
                       : message->type == asMSGTYPE_WARNING ? "warning"
                                                            : "info";
    WriteLog("Script %s: %s (%d, %d): %s.\n", kind, message->section, message->row, message->col,
             message->message);
}

}  // namespace

namespace Script {

bool Init()
{
    // A repeated call keeps the running engine along with its registrations, modules and error
    // count.
    if (engine)
        return true;
    engine = asCreateScriptEngine();
    if (!engine) {
        WriteLogF("Script::Init", " - asCreateScriptEngine fail.\n");
        return false;
    }
    registrationErrors = 0;
    // Installed before any registration, so the engine's own explanation of a rejected declaration
    // reaches the log.
    engine->SetMessageCallback(asFUNCTION(MessageCallback), nullptr, asCALL_CDECL);
    // The client's and the plug-ins' functions take `int&` and `string&` as plain references,
    // as their declarations say; compiling switches it off (BuildModule).
    engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, true);
    engine->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, CallStackLimit);
    engine->SetEngineProperty(asEP_MAX_STACK_SIZE, DataStackLimit);
    if (!RegisterString(engine))
        ++registrationErrors;
    // The second argument makes this the default array type, so scripts can write `int[]` for
    // `array<int>`.
    RegisterScriptArray(engine, true);
    return true;
}

void Finish()
{
    // Plug-ins say goodbye while the engine they were given still exists, and stay loaded
    // until it has released everything that may point into their code.
    FinishDynamicLibraries();
    if (engine)
        engine->ShutDownAndRelease();
    engine = nullptr;
    UnloadDynamicLibraries();
    registrationErrors = 0;
    lastError.clear();
    scriptPathType = PT_SERVER_SCRIPTS;
}

asIScriptEngine* GetEngine()
{
    return engine;
}

// The pointer type carries no signature: the engine calls the function as `declaration` describes
// it, with the cdecl convention. The two must agree, since the compiler cannot compare them. With
// no engine the call counts as a failed registration too.
bool RegisterGlobalFunction(const char* declaration, void (*function)())
{
    int result =
        engine ? engine->RegisterGlobalFunction(declaration, asFUNCTION(function), asCALL_CDECL)
               : asERROR;
    if (result < 0) {
        ++registrationErrors;
        WriteLogF("Script::RegisterGlobalFunction", " - Register<%s> fail, error<%d>.\n",
                  declaration, result);
        return false;
    }
    return true;
}

int GetRegistrationErrors()
{
    return registrationErrors;
}

asIScriptModule* BuildModule(const char* name, const std::string& source)
{
    return BuildModule(name, std::vector<Section>{{name, source}});
}

asIScriptModule* BuildModule(const char* name, const std::vector<Section>& sections)
{
    if (!engine)
        return nullptr;
    // An existing module of this name is discarded at once, so pointers to it or its functions
    // must not be used afterwards, even when the new build fails.
    asIScriptModule* module = engine->GetModule(name, asGM_ALWAYS_CREATE);
    for (const Section& section : sections) {
        // The engine copies section text by default, so this local string may end before Build
        // runs.
        const std::string text = ProcessPragmas(section.Text);
        if (module->AddScriptSection(section.Name.c_str(), text.data(), text.size()) < 0) {
            WriteLogF("Script::BuildModule", " - Section<%s> of module<%s> not added.\n",
                      section.Name.c_str(), name);
            // Discarding removes the half-filled module from the engine, so a later lookup by name
            // cannot find it.
            module->Discard();
            return nullptr;
        }
    }
    // A script's own functions take references only where the script engine keeps the object
    // alive for the call (strings, arrays and other counted objects, `&in`, `&out`): a plain
    // `int&` of a script function could outlive the array element or string it points into.
    // Calls into the functions registered above compile as declared.
    engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, false);
    const int built = module->Build();
    // Restored before the result is examined, so a failed build also leaves the setting that
    // registrations rely on.
    engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, true);
    if (built < 0) {
        WriteLogF("Script::BuildModule", " - Build of module<%s> fail.\n", name);
        module->Discard();
        return nullptr;
    }
    return module;
}

// The whole declaration is matched, return type included: `void main()` does not find `int
// main()`. A null module has no functions.
bool HasFunction(asIScriptModule* module, const char* declaration)
{
    return module && module->GetFunctionByDecl(declaration);
}

// The engine keeps the address, not a copy: scripts read and write the host's variable directly,
// so it must outlive the engine.
bool RegisterGlobalProperty(const char* declaration, void* pointer)
{
    int result = engine ? engine->RegisterGlobalProperty(declaration, pointer) : asERROR;
    if (result < 0) {
        ++registrationErrors;
        WriteLogF("Script::RegisterGlobalProperty", " - Register<%s> fail, error<%d>.\n",
                  declaration, result);
        return false;
    }
    return true;
}

// No arguments are set and a return value is dropped, so this suits functions without parameters.
bool RunFunction(asIScriptModule* module, const char* declaration)
{
    asIScriptFunction* function = module ? module->GetFunctionByDecl(declaration) : nullptr;
    if (!function) {
        WriteLogF("Script::RunFunction", " - Function<%s> not found.\n", declaration);
        return false;
    }
    // A context of its own lets host code called by a running script start another function
    // without disturbing the outer call.
    asIScriptContext* context = engine->CreateContext();
    if (!context)
        return false;
    // Execute runs only after a successful Prepare. An exception, abort or suspension gives false,
    // as only a finished run counts, and the context is released either way.
    bool done = context->Prepare(function) >= 0 &&
                Execute(context, "Script::RunFunction") == asEXECUTION_FINISHED;
    context->Release();
    return done;
}

// Records and logs the error but lets the script continue, unlike RaiseException.
void RaiseError(const char* engineFunctionName, const std::string& message)
{
    lastError = message;
    asIScriptContext* context = asGetActiveContext();
    asIScriptFunction* caller = context ? context->GetFunction() : nullptr;
    // During a host call from a script, the context's current function is the script function that
    // made it, so the log names the script's line. Outside a script there is no active context and
    // only the message is logged.
    if (caller)
        WriteLogF(engineFunctionName, " - Script error<%s>, module<%s>, function<%s>, line<%d>.\n",
                  message.c_str(), caller->GetModuleName() ? caller->GetModuleName() : "",
                  caller->GetDeclaration(), context->GetLineNumber());
    else
        WriteLogF(engineFunctionName, " - Script error<%s>.\n", message.c_str());
}

// The script stops once the host function returns to it; the host code after this call still runs,
// so callers must return by themselves. With no active context the message is only logged.
void RaiseException(const char* engineFunctionName, const std::string& message)
{
    WriteLogF(engineFunctionName, " - Script exception<%s>.\n", message.c_str());
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(message.c_str());
}

const std::string& GetLastError()
{
    return lastError;
}

void SetScriptPathType(int pathType)
{
    scriptPathType = pathType;
}

int GetScriptPathType()
{
    return scriptPathType;
}

}  // namespace Script
