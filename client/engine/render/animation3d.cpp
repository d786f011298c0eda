/*
 * Draws box models by turning the corners of a cube into coloured triangles on the CPU and sending
 * them to GL through a small shader program of its own. All boxes share one renderer state, which
 * holds the screen size, the program and the vertex buffer. CreateBox makes the GL objects when
 * there is no program yet, Draw rebuilds and uploads the vertices on each call, and Finish deletes
 * the GL objects. Draw needs a screen size set beforehand and a living program; without them it
 * returns false before any GL call.
 */
#include "engine/render/animation3d.h"

#include <cmath>
#include <vector>

#include <GL/glew.h>

#include "engine/log.h"
#include "engine/render/sprite_manager.h"

namespace {

struct Renderer {
    int screenWidth = 0;
    int screenHeight = 0;
    unsigned fps = 10;
    unsigned smoothTime = 0;
    GLuint program = 0;
    GLint projection = -1;
    GLuint buffer = 0;
};

// Built on the first call, so it is ready whenever another file first asks for it, even during
// static initialisation.
Renderer& State()
{
    static Renderer renderer;
    return renderer;
}

const char* const kVertex = R"(#version 110
uniform mat4 ProjectionMatrix;
attribute vec3 InPosition;
attribute vec4 InColor;
varying vec4 Color;
void main()
{
    gl_Position = ProjectionMatrix * vec4(InPosition, 1.0);
    Color = InColor;
}
)";

const char* const kFragment = R"(#version 110
varying vec4 Color;
void main()
{
    gl_FragColor = Color;
}
)";

// On failure the program goes back to 0, so the next CreateBox tries again. The buffer is made
// only after a good link, so a failed try leaves none behind.
bool MakeProgram(Renderer& r)
{
    GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    const char* sources[2] = {kVertex, kFragment};
    r.program = glCreateProgram();
    for (int i = 0; i < 2; i++) {
        glShaderSource(shaders[i], 1, &sources[i], nullptr);
        glCompileShader(shaders[i]);
        glAttachShader(r.program, shaders[i]);
        // An attached shader is only marked for deletion here; GL keeps it until the program
        // itself is deleted.
        glDeleteShader(shaders[i]);
    }
    // Attribute slots take effect at link time, so they are bound before glLinkProgram. Draw
    // relies on 0 for the position and 1 for the colour.
    glBindAttribLocation(r.program, 0, "InPosition");
    glBindAttribLocation(r.program, 1, "InColor");
    glLinkProgram(r.program);
    GLint ok = 0;
    glGetProgramiv(r.program, GL_LINK_STATUS, &ok);
    // A shader that did not compile also ends here, since a program holding it can't link.
    if (!ok) {
        WriteLogF("Animation3d::CreateBox", " - Model program not linked.\n");
        glDeleteProgram(r.program);
        r.program = 0;
        return false;
    }
    r.projection = glGetUniformLocation(r.program, "ProjectionMatrix");
    glGenBuffers(1, &r.buffer);
    return true;
}

// The layout is known to Draw: sizeof(Vertex3D) is the stride and the colour starts after three
// floats. Moving or adding a field means changing the attribute pointers too.
struct Vertex3D {
    float x, y, z;
    float r, g, b, a;
};

}  // namespace

bool Animation3d::SetScreenSize(int width, int height)
{
    // A refused size leaves the previous one in force.
    if (width <= 0 || height <= 0)
        return false;
    State().screenWidth = width;
    State().screenHeight = height;
    return true;
}

int Animation3d::GetScreenWidth()
{
    return State().screenWidth;
}

int Animation3d::GetScreenHeight()
{
    return State().screenHeight;
}

void Animation3d::SetTiming(unsigned fps, unsigned smoothTimeMs)
{
    State().fps = fps;
    State().smoothTime = smoothTimeMs;
}

std::unique_ptr<Animation3d> Animation3d::CreateBox(float size)
{
    // glCreateProgram is a GLEW function pointer, null until GLEW has loaded it, so this also
    // catches a call made before GL is set up.
    if (size <= 0.0f || !glCreateProgram)
        return nullptr;
    if (!State().program && !MakeProgram(State()))
        return nullptr;
    return std::unique_ptr<Animation3d>(new Animation3d(size));
}

// Needs the GL context still current. Boxes made earlier stay valid objects, but their Draw
// returns false until a new CreateBox makes the program again. Zeroing the names makes a second
// call do nothing.
void Animation3d::Finish()
{
    Renderer& r = State();
    if (r.program)
        glDeleteProgram(r.program);
    if (r.buffer)
        glDeleteBuffers(1, &r.buffer);
    r.program = 0;
    r.buffer = 0;
}

bool Animation3d::Draw(int x, int y)
{
    Renderer& r = State();
    if (!r.program || r.screenWidth <= 0 || r.screenHeight <= 0)
        return false;

    // Turned by the direction about the vertical axis, then tilted towards the viewer.
    const float kPi = 3.14159265f;
    // Direction 0 gives 30 degrees, 1 gives 90 and 5 gives 330, so each step turns the box by 60.
    float yaw = direction * kPi / 3.0f + kPi / 6.0f;
    float tilt = kPi / 6.0f;
    float half = size / 2.0f;
    // Takes a corner in -1..1, turns it, tilts it and scales it to pixels. With size 40 and
    // direction 1, corner (1, 1, 1) turns to x1 = 1, z1 = -1, tilts to y2 = 1.37, z2 = -0.37, and
    // lands at about (x + 20, y - 27.3) with depth -7.3.
    auto place = [&](float px, float py, float pz, const float* color) {
        float x1 = px * std::cos(yaw) + pz * std::sin(yaw);
        float z1 = -px * std::sin(yaw) + pz * std::cos(yaw);
        float y2 = py * std::cos(tilt) - z1 * std::sin(tilt);
        float z2 = py * std::sin(tilt) + z1 * std::cos(tilt);
        // Screen y grows downwards; the model's y grows upwards.
        return Vertex3D{x + x1 * half, y - y2 * half, z2 * half, color[0],
                        color[1],      color[2],      1.0f};
    };
    static const float kFaces[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
    };
    static const float kColors[6][3] = {{0.8f, 0.2f, 0.2f}, {0.2f, 0.8f, 0.2f}, {0.2f, 0.2f, 0.8f},
                                        {0.8f, 0.8f, 0.2f}, {0.2f, 0.8f, 0.8f}, {0.8f, 0.2f, 0.8f}};
    std::vector<Vertex3D> vertices;
    for (int f = 0; f < 6; f++) {
        // Splits each four-cornered face into two triangles along the diagonal from corner 0 to
        // corner 2, which makes 36 vertices for the box.
        const int order[6] = {0, 1, 2, 0, 2, 3};
        for (int i : order)
            vertices.push_back(
                place(kFaces[f][i][0], kFaces[f][i][1], kFaces[f][i][2], kColors[f]));
    }

    Matrix projection;
    // A corner is at most about 0.87 of the size from the centre, so a range of twice the size
    // each way never clips the box, however it is turned.
    float depth = size * 2.0f;
    gluStuffOrtho(projection[0], 0.0f, static_cast<float>(r.screenWidth),
                  static_cast<float>(r.screenHeight), 0.0f, -depth, depth);
    projection = Transpose(projection);

    // The faces are not sorted, so the depth test is what lets near ones hide far ones. It is
    // switched off again after the draw so that it does not stay on for what is drawn next.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glUseProgram(r.program);
    glUniformMatrix4fv(r.projection, 1, GL_FALSE, projection[0]);
    glBindBuffer(GL_ARRAY_BUFFER, r.buffer);
    glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(Vertex3D), vertices.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // Slot 2 carries texture coordinates in the 2D effects. Left enabled, it would make GL read an
    // array that this draw does not supply.
    glDisableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex3D), nullptr);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex3D),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glDisable(GL_DEPTH_TEST);
    return true;
}
