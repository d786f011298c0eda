// The owning half of Platform::Library, the same on every platform; Open, Find and Close are
// in the platform's own file.
#include "platform/platform.h"

namespace Platform {

Library::~Library()
{
    Close();
}

Library& Library::operator=(Library&& other) noexcept
{
    if (this != &other) {
        Close();
        handle = other.handle;
        other.handle = nullptr;
    }
    return *this;
}

}  // namespace Platform
