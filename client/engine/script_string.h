// The script type `string`: a reference-counted text of bytes (UTF-8 by the engine's
// convention), so that scripts may hold it by handle (`string@`) and pass it by plain
// reference (`string&`).
//
// Glossary
//   ScriptString::Create       a new string holding a copy of the text; the caller owns the one
//                              reference it comes with (return it as `string@` to hand it over)
//   ScriptString::Text         the bytes, read or changed in place by native functions that take
//                              `string&` or `const string&in`
//   ScriptString::MaxLength    the longest text a script can build; longer ends the script with
//                              the exception "String too long"
//   Script::RegisterString     registers the type, its literals and its operators; called by
//                              Script::Init before anything that names `string`
//
// A native function taking a string:   void f(ScriptString& text)  for "void f(string& text)"
// A native function making a string:   ScriptString* g() { return ScriptString::Create("x"); }
//                                      for "string@ g()"
// A string global made of accessors:  "string@ get___Name()" returning Create(value), and
//                                      "void set___Name(string& value)" reading value.Text()
// A `string@+` parameter arrives as a ScriptString* that may be null and is not released by
// the function. Elements of a `string[]` (CScriptArray::At) are ScriptString* (never null).
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace AngelScript {
class asIScriptEngine;
}

class ScriptString {
public:
    static constexpr size_t MaxLength = 16 * 1024 * 1024;

    static ScriptString* Create(std::string_view text = {});
    ScriptString(const ScriptString&) = delete;
    ScriptString& operator=(const ScriptString&) = delete;

    void AddRef() const;
    void Release() const;

    const std::string& Text() const { return text; }
    std::string& Text() { return text; }

private:
    explicit ScriptString(std::string_view text) : text(text) {}
    ~ScriptString() = default;

    std::string text;
    mutable std::atomic<int> references{1};
};

namespace Script {

// False (with a log line) when the engine refuses any part of the registration.
bool RegisterString(AngelScript::asIScriptEngine* engine);

}  // namespace Script
