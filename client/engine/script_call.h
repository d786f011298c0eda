// Calls of the game's reserved script functions that take int arguments.
//
// Glossary
//   Script::CallReserved  runs the function of the module with that declaration, when the
//                         module has it; `result` (when given) receives a bool or int return
//                         value as an int; false when the function is absent or did not finish
#pragma once

#include <initializer_list>

namespace AngelScript {
class asIScriptModule;
}

namespace Script {

bool CallReserved(AngelScript::asIScriptModule* module, const char* declaration,
                  std::initializer_list<int> args, int* result = nullptr);

}  // namespace Script
