// The engine's GL call check. With the option "OpenGLDebug" on, a GL error after the call writes
// "<func> - <the call as written>, error<0x%08X>.\n" through the function-tagged log and ends the
// process with exit code 0; with the option off, GL errors are ignored.
//
//   GL("SpriteManager::Init", glDisable( GL_SCISSOR_TEST ));
//
// The call's text in the log line is the call exactly as it is spelled in the source (the
// preprocessor keeps single blanks), so a call's spelling is part of its log line.
#pragma once

#include <cstdlib>

#include <GL/glew.h>

#include "engine/game_options.h"
#include "engine/log.h"

#define GL(func, expr)                                                                             \
    do {                                                                                           \
        expr;                                                                                      \
        if (GameOpt.OpenGLDebug) {                                                                 \
            GLenum gl_error_ = glGetError();                                                       \
            if (gl_error_ != GL_NO_ERROR) {                                                        \
                WriteLogF(func, " - " #expr ", error<0x%08X>.\n",                                  \
                          static_cast<unsigned>(gl_error_));                                       \
                std::_Exit(0);                                                                     \
            }                                                                                      \
        }                                                                                          \
    } while (0)
