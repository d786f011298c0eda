#pragma once
// Owners of Windows handles.
//   UniqueResource  owns one resource and releases it on every path; moves, never copies
//   ScopedHandle    a file handle; ScopedFindHandle a search; ScopedModule a loaded module
#include <windows.h>

#include <utility>

// Owns one resource and releases it through Traits::Close unless it holds Traits::Invalid().
// Moves, never copies: a copy would release the same resource twice.
template <typename Traits>
class UniqueResource {
public:
    using Type = typename Traits::Type;
    UniqueResource() = default;
    explicit UniqueResource(Type value) : value_(value) {}
    ~UniqueResource() { Reset(); }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    Type Get() const { return value_; }
    bool Valid() const { return value_ != Traits::Invalid(); }
    Type Release() { return std::exchange(value_, Traits::Invalid()); }
    // Keeps GetLastError, as WIL's owners do: a failure can be read after its handle is closed.
    void Reset(Type value = Traits::Invalid()) {
        if (value_ != Traits::Invalid()) {
            DWORD lastError = GetLastError();
            Traits::Close(value_);
            SetLastError(lastError);
        }
        value_ = value;
    }
    // For calls that hand back a resource through a pointer; what was held is released first.
    Type* Put() {
        Reset();
        return &value_;
    }

private:
    Type value_ = Traits::Invalid();
};

// A null file handle is not special: only INVALID_HANDLE_VALUE means "nothing held".
struct FileHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { CloseHandle(h); }
};
struct FindHandleTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Type h) { FindClose(h); }
};
struct ModuleTraits {
    using Type = HMODULE;
    static Type Invalid() { return nullptr; }
    static void Close(Type h) { FreeLibrary(h); }
};

using ScopedHandle = UniqueResource<FileHandleTraits>;
using ScopedFindHandle = UniqueResource<FindHandleTraits>;
using ScopedModule = UniqueResource<ModuleTraits>;
