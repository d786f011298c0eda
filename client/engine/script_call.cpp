/*
 * Looks up a script function by its declaration, passes the int arguments to a fresh context as
 * 32-bit words, and leaves the running, the limits and the logging to Script::Execute.
 */
#include "engine/script_call.h"

#include "engine/script.h"

#include <angelscript.h>

using namespace AngelScript;

namespace Script {

bool CallReserved(asIScriptModule* module, const char* declaration,
                  std::initializer_list<int> args, int* result)
{
    asIScriptFunction* function = module ? module->GetFunctionByDecl(declaration) : nullptr;
    if (!function || function->GetParamCount() != args.size())
        return false;
    asIScriptContext* context = GetEngine()->CreateContext();
    if (!context)
        return false;
    bool done = false;
    if (context->Prepare(function) >= 0) {
        asUINT index = 0;
        for (int arg : args)
            context->SetArgDWord(index++, static_cast<asDWORD>(arg));
        done = Execute(context, "Script::CallReserved") == asEXECUTION_FINISHED;
        if (done && result) {
            // The return value lives in the context, so it is read before Release. A type other
            // than bool, int or uint leaves *result untouched, though the call still returns true.
            int typeId = function->GetReturnTypeId();
            if (typeId == asTYPEID_BOOL)
                *result = context->GetReturnByte() != 0;
            else if (typeId == asTYPEID_INT32 || typeId == asTYPEID_UINT32)
                *result = static_cast<int>(context->GetReturnDWord());
        }
    }
    context->Release();
    return done;
}

}  // namespace Script
