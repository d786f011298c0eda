// The game options as script globals: one table gives every `GameOpt` field, and the product's
// option globals, its script name ("__" and the field's name), its type, who may write it and the
// range a script's write must keep. The table drives the registration; a test holds
// client/docs/scripting.md to it.
//
// Glossary
//   ScriptOptionType      the script type, taken from the field's C++ type
//   ScriptOptionAccess    ReadWrite; ReadOnly (only the options reader sets it: registered
//                         `const`, or a read accessor alone; a write does not compile)
//   ScriptOption          one row; `Low` > `High` when any value of the type is taken
//   ScriptOptions         the whole table, in the order the documentation lists it
//   RegisterScriptOptions registers every row with the script engine; returns the failures
//   ScriptOptionDeclaration  the global as scripts see it ("uint __TextDelay")
//   ScriptOptionValueText / ScriptOptionRangeText  the current value and the range as text
//
// A write outside the range is refused: the option keeps its value and the refusal is logged as
// a script error with the script's place. Options with a range are therefore accessors, which
// AngelScript does not let `++` or `--` reach; `+= 1` works. Text options are accessors too: the
// engine keeps std::string, scripts a `string` of their own (engine/script_string.h).
#pragma once

#include <string>
#include <vector>

enum class ScriptOptionType { Bool, Int, Uint, Uint8, Float, String };
enum class ScriptOptionAccess { ReadWrite, ReadOnly };

struct ScriptOption {
    const char* Name;
    ScriptOptionType Type;
    void* Field;
    ScriptOptionAccess Access;
    double Low;
    double High;

    bool IsRanged() const { return Low <= High; }
};

const std::vector<ScriptOption>& ScriptOptions();
int RegisterScriptOptions();
std::string ScriptOptionDeclaration(const ScriptOption& option);
std::string ScriptOptionValueText(const ScriptOption& option);
std::string ScriptOptionRangeText(const ScriptOption& option);
