/*
 * Backs the script type `string` with std::string and registers it with AngelScript. Script
 * operators land in small free functions that take the ScriptString as first argument and either
 * change it in place or return a new one, whose single reference passes to the script. Numbers
 * become text through NumberText first, so joining them uses the same Concat as joining strings.
 * Concat and the appending operators ask Fits before growing a text; a refusal sets an exception
 * on the active script context, yet the native function still returns normally.
 */
#include "engine/script_string.h"

#include "engine/log.h"

#include <angelscript.h>

#include <charconv>
#include <cstdint>
#include <cstring>

using namespace AngelScript;

// MaxLength is not checked here; callers that join texts ask Fits first. The count starts at 1, so
// the caller must pass that reference on or Release it.
ScriptString* ScriptString::Create(std::string_view text)
{
    return new ScriptString(text);
}

void ScriptString::AddRef() const
{
    // Relaxed is enough: a new reference is taken through one already held, so the object cannot
    // vanish meanwhile.
    references.fetch_add(1, std::memory_order_relaxed);
}

void ScriptString::Release() const
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // acq_rel makes the other threads' earlier writes to the text visible before it is destroyed.
    if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

namespace {

void RaiseScriptException(const char* message)
{
    // Without a running script there is no context and the error goes unreported. SetException
    // does not unwind native code, so callers must still return a value.
    if (asIScriptContext* context = asGetActiveContext())
        context->SetException(message);
}

// A text a script is about to build must stay within the documented length; past it the
// script ends with an exception instead of exhausting memory.
bool Fits(size_t a, size_t b = 0)
{
    // Testing a first keeps MaxLength - a from wrapping below zero, and subtracting avoids
    // overflow in a + b. With a = 16777210, b = 6 passes and b = 7 is refused.
    if (a <= ScriptString::MaxLength && b <= ScriptString::MaxLength - a)
        return true;
    RaiseScriptException("String too long");
    return false;
}

// Numbers read as the scripts have always seen them: integers in decimal, floating point
// with six significant digits ("%g", whatever the locale).
std::string NumberText(int64_t value)
{
    return std::to_string(value);
}

std::string NumberText(uint64_t value)
{
    return std::to_string(value);
}

template <typename F>
std::string FloatText(F value)
{
    char buffer[64];
    // to_chars writes no terminator, so the text ends at result.ptr. 0.5 gives "0.5" and 1234567.0
    // gives "1.23457e+06".
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

std::string NumberText(double value)
{
    return FloatText(value);
}

std::string NumberText(float value)
{
    return FloatText(value);
}

std::string NumberText(bool value)
{
    return value ? "true" : "false";
}

// Returns a new string for the script to own, or null with the exception set when the sum is too
// long. Neither operand is changed.
ScriptString* Concat(std::string_view a, std::string_view b)
{
    if (!Fits(a.size(), b.size()))
        return nullptr;
    ScriptString* result = ScriptString::Create(a);
    result->Text().append(b);
    return result;
}

ScriptString* Factory()
{
    return ScriptString::Create();
}

ScriptString* CopyFactory(const ScriptString& other)
{
    return ScriptString::Create(other.Text());
}

void AddRef(const ScriptString* self)
{
    self->AddRef();
}

void Release(const ScriptString* self)
{
    self->Release();
}

ScriptString& Assign(ScriptString* self, const ScriptString& other)
{
    self->Text() = other.Text();
    return *self;
}

ScriptString& AddAssign(ScriptString* self, const ScriptString& other)
{
    // On refusal the text stays as it was and only the exception tells the script. Appending a
    // string to itself works, as std::string allows it.
    if (Fits(self->Text().size(), other.Text().size()))
        self->Text() += other.Text();
    return *self;
}

ScriptString* Add(const ScriptString* self, const ScriptString& other)
{
    return Concat(self->Text(), other.Text());
}

// T must match one NumberText overload exactly, or the call is ambiguous; NUMBER_METHODS therefore
// names the types explicitly.
template <typename T>
ScriptString& AssignNumber(ScriptString* self, T value)
{
    self->Text() = NumberText(value);
    return *self;
}

template <typename T>
ScriptString& AddAssignNumber(ScriptString* self, T value)
{
    std::string text = NumberText(value);
    if (Fits(self->Text().size(), text.size()))
        self->Text() += text;
    return *self;
}

template <typename T>
ScriptString* AddNumber(const ScriptString* self, T value)
{
    return Concat(self->Text(), NumberText(value));
}

// Serves opAdd_r, where the number stands on the left: 5 + "a" gives "5a".
template <typename T>
ScriptString* AddToNumber(const ScriptString* self, T value)
{
    return Concat(NumberText(value), self->Text());
}

bool Equals(const ScriptString* self, const ScriptString& other)
{
    return self->Text() == other.Text();
}

int Compare(const ScriptString* self, const ScriptString& other)
{
    // Compares bytes as unsigned values, so UTF-8 texts sort by code point. The result is reduced
    // to -1, 0 or 1 because std::string promises only its sign.
    int order = self->Text().compare(other.Text());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

asUINT Length(const ScriptString* self)
{
    // Counts bytes, not characters: "é" in UTF-8 has length 2.
    return static_cast<asUINT>(self->Text().size());
}

bool IsEmpty(const ScriptString* self)
{
    return self->Text().empty();
}

// Indexing reads and writes through accessors: a reference into the text would dangle once
// the script changed its length while holding it.
uint8_t CharAt(const ScriptString* self, asUINT index)
{
    // The index is unsigned, so a script's -1 arrives as 4294967295 and fails this same test.
    if (index >= self->Text().size()) {
        RaiseScriptException("Out of range");
        return 0;
    }
    // The cast keeps bytes above 127 positive: 0xC3 reads as 195.
    return static_cast<uint8_t>(self->Text()[index]);
}

void SetCharAt(ScriptString* self, asUINT index, uint8_t value)
{
    if (index >= self->Text().size()) {
        RaiseScriptException("Out of range");
        return;
    }
    self->Text()[index] = static_cast<char>(value);
}

// From start for count bytes (a negative count: to the end), clipped to the text.
ScriptString* Substr(const ScriptString* self, asUINT start, int count)
{
    const std::string& text = self->Text();
    // Needed before the substr below, which throws std::out_of_range when start lies past the end.
    if (start >= text.size() || count == 0)
        return ScriptString::Create();
    // string_view::substr clips the length itself: on "hello", (1, 3) gives "ell", (3, 10) gives
    // "lo" and (3, -1) also "lo".
    size_t length = count < 0 ? std::string::npos : static_cast<size_t>(count);
    return ScriptString::Create(std::string_view(text).substr(start, length));
}

int FindFirst(const ScriptString* self, const ScriptString& what, asUINT start)
{
    size_t at = self->Text().find(what.Text(), start);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int FindLast(const ScriptString* self, const ScriptString& what, int start)
{
    // start is the last position where a match may begin, not where it must end. For "abc" in
    // "abcabc", start 2 finds 0, while -1 searches the whole text and finds 3.
    size_t at =
        self->Text().rfind(what.Text(), start < 0 ? std::string::npos : static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// Literals: one string per literal in the compiled code, released with the code.
class LiteralFactory : public asIStringFactory {
public:
    // Equal literals are not pooled: each call makes a string whose one reference is given back
    // through ReleaseStringConstant.
    const void* GetStringConstant(const char* data, asUINT length) override
    {
        return ScriptString::Create(std::string_view(data, length));
    }
    int ReleaseStringConstant(const void* text) override
    {
        if (!text)
            return asERROR;
        static_cast<const ScriptString*>(text)->Release();
        return asSUCCESS;
    }
    // Either output may be null, so a caller can ask for the length first and then pass a buffer
    // of that size. No terminator is written.
    int GetRawStringData(const void* text, char* data, asUINT* length) const override
    {
        if (!text)
            return asERROR;
        const std::string& bytes = static_cast<const ScriptString*>(text)->Text();
        if (length)
            *length = static_cast<asUINT>(bytes.size());
        if (data)
            std::memcpy(data, bytes.data(), bytes.size());
        return asSUCCESS;
    }
};

// The engine keeps a pointer to this object, so it must outlive the engine; static storage
// provides that.
LiteralFactory literalFactory;

struct Method {
    const char* declaration;
    asSFuncPtr function;
};

// Expands to four table entries for one number type. `type` picks the template instance and
// `script` is the matching AngelScript name; the two must agree in size and kind, as the engine
// passes arguments by the declaration.
#define NUMBER_METHODS(type, script)                                                               \
    {"string& opAssign(" script ")", asFUNCTION(AssignNumber<type>)},                              \
        {"string& opAddAssign(" script ")", asFUNCTION(AddAssignNumber<type>)},                    \
        {"string@ opAdd(" script ") const", asFUNCTION(AddNumber<type>)},                          \
    {                                                                                              \
        "string@ opAdd_r(" script ") const", asFUNCTION(AddToNumber<type>)                         \
    }

}  // namespace

namespace Script {

bool RegisterString(asIScriptEngine* engine)
{
    int errors = 0;
    // Counts failures instead of stopping, so one run logs every refused registration.
    auto check = [&errors](int result, const char* what) {
        if (result < 0) {
            ++errors;
            WriteLogF("Script::RegisterString", " - Register<%s> fail, error<%d>.\n", what, result);
        }
    };
    // Must come first: the declarations below name `string` and would not parse without it.
    check(engine->RegisterObjectType("string", 0, asOBJ_REF), "string");
    check(engine->RegisterObjectBehaviour("string", asBEHAVE_FACTORY, "string@ f()",
                                          asFUNCTION(Factory), asCALL_CDECL),
          "factory");
    check(engine->RegisterObjectBehaviour("string", asBEHAVE_FACTORY, "string@ f(const string&in)",
                                          asFUNCTION(CopyFactory), asCALL_CDECL),
          "copy factory");
    check(engine->RegisterObjectBehaviour("string", asBEHAVE_ADDREF, "void f()", asFUNCTION(AddRef),
                                          asCALL_CDECL_OBJFIRST),
          "addref");
    check(engine->RegisterObjectBehaviour("string", asBEHAVE_RELEASE, "void f()",
                                          asFUNCTION(Release), asCALL_CDECL_OBJFIRST),
          "release");
    check(engine->RegisterStringFactory("string", &literalFactory), "literals");

    const Method methods[] = {
        {"string& opAssign(const string&in)", asFUNCTION(Assign)},
        {"string& opAddAssign(const string&in)", asFUNCTION(AddAssign)},
        {"string@ opAdd(const string&in) const", asFUNCTION(Add)},
        NUMBER_METHODS(int64_t, "int64"),
        NUMBER_METHODS(uint64_t, "uint64"),
        NUMBER_METHODS(double, "double"),
        NUMBER_METHODS(float, "float"),
        NUMBER_METHODS(bool, "bool"),
        {"bool opEquals(const string&in) const", asFUNCTION(Equals)},
        {"int opCmp(const string&in) const", asFUNCTION(Compare)},
        {"uint length() const", asFUNCTION(Length)},
        {"bool isEmpty() const", asFUNCTION(IsEmpty)},
        {"uint8 get_opIndex(uint) const property", asFUNCTION(CharAt)},
        {"void set_opIndex(uint, uint8) property", asFUNCTION(SetCharAt)},
        {"string@ substr(uint start = 0, int count = -1) const", asFUNCTION(Substr)},
        {"int findFirst(const string&in, uint start = 0) const", asFUNCTION(FindFirst)},
        {"int findLast(const string&in, int start = -1) const", asFUNCTION(FindLast)},
    };
    // OBJFIRST passes the object as the first native parameter, which is why the functions in the
    // table begin with `self`.
    for (const Method& method : methods)
        check(engine->RegisterObjectMethod("string", method.declaration, method.function,
                                           asCALL_CDECL_OBJFIRST),
              method.declaration);
    return errors == 0;
}

}  // namespace Script
