/*
 * Supplies the POSIX side of the Platform calls: text conversion, message box, display modes,
 * shared libraries, TCP sockets, files and debug text, built on libc and SDL. The two UTF helpers
 * feed the public text functions: DecodeUtf8 fills the caller's buffer in Utf8ToUtf16, EncodeUtf8
 * prepares the strings SDL shows. Library and Socket each wrap one handle, and their Close resets
 * it, so closing twice does no harm. Library failures leave their reason in one string shared by
 * all libraries, to be read before the next failure replaces it.
 */
#include "platform/platform.h"

#include <SDL.h>

#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace Platform {

namespace {

// Written only when Open or Find fails; a success leaves the older text in place.
std::string lastLibraryError;

// By the rules of Windows' UTF-8 conversion without flags: each maximal invalid subsequence
// becomes one U+FFFD.
std::u16string DecodeUtf8(std::string_view text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            ++i;
            continue;
        }
        int length = 0;
        // Bounds for the next continuation byte. Some leads narrow them for the second byte only,
        // which shuts out overlong forms, surrogates and values above U+10FFFF; the loop below
        // then restores 80 to BF.
        unsigned char low = 0x80, high = 0xBF;
        char32_t code = 0;
        // C0 and C1 could only begin overlong forms, so two-byte sequences start at C2.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            // A stray continuation byte or a lead that can begin no sequence costs one byte and
            // gives one U+FFFD.
            out += u'\uFFFD';
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++j) {
            unsigned char c = j < text.size() ? static_cast<unsigned char>(text[j]) : 0;
            if (j >= text.size() || c < low || c > high) {
                complete = false;
                break;
            }
            code = (code << 6) | (c & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        if (!complete) {
            out += u'\uFFFD';
            // The byte that broke the sequence is not consumed, since it may begin the next
            // character: E2 82 41 gives one U+FFFD and then 'A'.
            i = j;
            continue;
        }
        // Beyond the 16-bit range a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600,
        // which splits into D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i = j;
    }
    return out;
}

std::string EncodeUtf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // A high surrogate followed by a low one joins into one code point, and the ++i inside
        // consumes the second unit. A surrogate without its partner becomes U+FFFD.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

}  // namespace

// Returns the units written including the terminator, so empty text gives 1. When the result does
// not fit, it returns 0 and leaves out untouched; nothing is truncated.
int Utf8ToUtf16(const char* text, char16_t* out, int units)
{
    std::u16string wide = DecodeUtf8(text);
    if (units <= 0 || wide.size() + 1 > static_cast<size_t>(units))
        return 0;
    std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return static_cast<int>(wide.size() + 1);
}

void ShowMessageBoxOk(const char16_t* text, const char16_t* caption)
{
    std::string body = EncodeUtf8(text);
    std::string title = EncodeUtf8(caption);
    // If SDL cannot show the box, the message still reaches stderr.
    if (SDL_ShowSimpleMessageBox(0, title.c_str(), body.c_str(), nullptr) != 0)
        std::fprintf(stderr, "%s: %s\n", title.c_str(), body.c_str());
}

std::vector<DisplayMode> ListDisplayModes()
{
    std::vector<DisplayMode> modes;
    bool started = false;
    // Video is started here only if nobody has done so yet, and only then shut down at the end;
    // otherwise the caller's running video would be counted down too.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return modes;
        started = true;
    }
    // A failure gives a negative count, so the loop does not run and the list stays empty.
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            modes.push_back({mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)),
                             mode.refresh_rate});
    }
    if (started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return modes;
}

void Library::Close()
{
    if (handle)
        dlclose(handle);
    handle = nullptr;
}

Library Library::Open(const std::string& hostPath)
{
    // RTLD_NOW resolves the library's functions at load, so a missing one fails here and not at
    // its first call. RTLD_LOCAL keeps its symbols from serving libraries loaded later.
    void* h = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* error = dlerror();
        lastLibraryError = error ? error : "unknown";
    }
    return Library(h);
}

void* Library::Find(const char* name) const
{
    if (!handle)
        return nullptr;
    // Drops any error left by an earlier call, so that the text read after a failed dlsym belongs
    // to this lookup.
    dlerror();
    void* address = dlsym(handle, name);
    if (!address) {
        const char* error = dlerror();
        lastLibraryError = error ? error : "unknown";
    }
    return address;
}

std::string LastLibraryError()
{
    return lastLibraryError;
}

void Socket::Close()
{
    if (handle != invalid)
        close(static_cast<int>(handle));
    handle = invalid;
}

// Tries the resolved addresses in order, IPv4 and IPv6 alike, and keeps the first that accepts. A
// failed lookup or no accepting address returns a default-constructed Socket.
Socket Socket::Connect(const std::string& host, uint16_t port)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return Socket();
    int connected = -1;
    for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        int s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s < 0)
            continue;
        if (connect(s, a->ai_addr, a->ai_addrlen) == 0)
            connected = s;
        else
            close(s);
    }
    // The list can go only after the loop, which walks its nodes.
    freeaddrinfo(found);
    return connected < 0 ? Socket() : Socket(connected);
}

// Repeats until all bytes are handed over, since send may take only part of them. False after a
// failure does not mean nothing was sent: earlier parts may have gone out. With size 0 it just
// tells whether the socket is open.
bool Socket::Send(const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (handle != invalid && size > 0) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which ends the process by default.
        ssize_t sent = send(static_cast<int>(handle), bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
    return handle != invalid;
}

std::FILE* OpenFile(const std::string& hostPath, const char* mode)
{
    return std::fopen(hostPath.c_str(), mode);
}

std::string ProgramFilePath()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return {};
    // readlink adds no terminator, so the string is built from the returned length.
    return std::string(path, static_cast<size_t>(length));
}

void DebugOutput(const char* text)
{
    std::fputs(text, stderr);
}

}  // namespace Platform
