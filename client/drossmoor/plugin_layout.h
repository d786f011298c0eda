// The layout-version test of script plug-in libraries.
//
// Glossary
//   kPluginLayoutVersion   the layout version of this program's engine objects (davuzad.h)
//   CheckPluginLayout      called by Script::LoadDynamicLibrary once the target test passed:
//                          true when the library may be used (its version is this program's,
//                          or it reports none, which is logged); false, logged, when it was
//                          built for another version. Calls no function of the library but
//                          "DAvuzadPluginAbiVersion".
#pragma once

#include <cstdint>

namespace Platform {
class Library;
}

extern const uint32_t kPluginLayoutVersion;

bool CheckPluginLayout(const Platform::Library& library, const char* name);
