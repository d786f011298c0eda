// The sprite manager's sprite shader as the benchmarks' own GL loops build it: the attributes
// P (position), C (BGRA colour) and T (texture place) at 0, 1 and 2; the texel times the colour.
#pragma once

#include <GL/glew.h>

inline GLuint CompileShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Links the program with `vertexShader` (which maps P to the window) and makes it current.
inline GLuint UseSpriteProgram(const char* vertexShader)
{
    const char* fs = "#version 110\nuniform sampler2D M; varying vec4 c; varying vec2 t;\n"
                     "void main() { gl_FragColor = texture2D(M, t) * c; }\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, CompileShader(GL_VERTEX_SHADER, vertexShader));
    glAttachShader(program, CompileShader(GL_FRAGMENT_SHADER, fs));
    glBindAttribLocation(program, 0, "P");
    glBindAttribLocation(program, 1, "C");
    glBindAttribLocation(program, 2, "T");
    glLinkProgram(program);
    glUseProgram(program);
    return program;
}
