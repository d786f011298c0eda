// The owning halves of Platform::Library and Platform::Socket, the same on every platform; the
// calls that open, use and close them are in the platform's own file.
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

Socket::~Socket()
{
    Close();
}

Socket& Socket::operator=(Socket&& other) noexcept
{
    if (this != &other) {
        Close();
        handle = other.handle;
        other.handle = invalid;
    }
    return *this;
}

}  // namespace Platform
