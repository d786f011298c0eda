// Shader effects: each is one program whose uniforms the batch draw looks up by name.
#include "engine/render/sprite_manager.h"

#include "engine/log.h"

namespace {

// Attribute slots shared by every 2D effect and the vertex layout of Vertex2D.
constexpr GLuint kPosition = 0;
constexpr GLuint kColor = 1;
constexpr GLuint kTexCoord = 2;

// On a little-endian machine the colour 0xFF112233 lies in memory as 33 22 11 FF, so the swizzle
// turns it back into red 11, green 22, blue 33 and alpha FF.
const char* const kVertex2D = R"(#version 110
uniform mat4 ProjectionMatrix;
attribute vec2 InPosition;
attribute vec4 InColor;
attribute vec2 InTexCoord;
varying vec4 Color;
varying vec2 TexCoord;
void main()
{
    gl_Position = ProjectionMatrix * vec4(InPosition, 0.0, 1.0);
    Color = InColor.bgra;  // bytes of 0xAARRGGBB in memory order
    TexCoord = InTexCoord;
}
)";

// The colour multiplies the texel, so opaque white leaves the image as it is and a lower alpha
// fades it.
const char* const kFragmentSprite = R"(#version 110
uniform sampler2D ColorMap;
varying vec4 Color;
varying vec2 TexCoord;
void main()
{
    gl_FragColor = texture2D(ColorMap, TexCoord) * Color;
}
)";

// Glyph pages hold white with coverage in alpha; the text colour supplies the rest.
const char* const kFragmentFont = R"(#version 110
uniform sampler2D ColorMap;
varying vec4 Color;
varying vec2 TexCoord;
void main()
{
    gl_FragColor = vec4(Color.rgb, Color.a * texture2D(ColorMap, TexCoord).a);
}
)";

const char* const kFragmentPrimitive = R"(#version 110
varying vec4 Color;
void main()
{
    gl_FragColor = Color;
}
)";

// The outline of a sprite: texels that are clear themselves but touch an opaque one. Texels
// outside the sprite's own place in its atlas page count as clear.
const char* const kFragmentContour = R"(#version 110
uniform sampler2D ColorMap;
uniform vec4 ColorMapSize;
uniform vec4 SpriteBorder;
varying vec4 Color;
varying vec2 TexCoord;
float Alpha(vec2 t)
{
    if (t.x < SpriteBorder.x || t.y < SpriteBorder.y || t.x > SpriteBorder.z || t.y > SpriteBorder.w)
        return 0.0;
    return texture2D(ColorMap, t).a;
}
void main()
{
    vec2 d = ColorMapSize.zw;
    float around = max(max(Alpha(TexCoord + vec2(d.x, 0.0)), Alpha(TexCoord - vec2(d.x, 0.0))),
                       max(Alpha(TexCoord + vec2(0.0, d.y)), Alpha(TexCoord - vec2(0.0, d.y))));
    if (Alpha(TexCoord) > 0.0 || around == 0.0)
        discard;
    gl_FragColor = Color;
}
)";

// The same work as kVertex2D, written with in and out for GLSL 1.50, so that it pairs with the
// multisample fragment shader, which needs that version for sampler2DMS.
const char* const kVertex2DMS = R"(#version 150
uniform mat4 ProjectionMatrix;
in vec2 InPosition;
in vec4 InColor;
in vec2 InTexCoord;
out vec4 Color;
out vec2 TexCoord;
void main()
{
    gl_Position = ProjectionMatrix * vec4(InPosition, 0.0, 1.0);
    Color = InColor.bgra;
    TexCoord = InTexCoord;
}
)";

// A multisampled texture has no filtering: resolve by averaging the samples of the texel.
const char* const kFragmentRTMS = R"(#version 150
uniform sampler2DMS ColorMap;
uniform vec4 ColorMapSize;
uniform int ColorMapSamples;
in vec4 Color;
in vec2 TexCoord;
out vec4 FragColor;
void main()
{
    ivec2 texel = ivec2(TexCoord * ColorMapSize.xy);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < ColorMapSamples; i++)
        sum += texelFetch(ColorMap, texel, i);
    FragColor = sum / float(ColorMapSamples) * Color;
}
)";

// Returns 0 after logging when the source does not compile. Otherwise the caller owns the shader
// and has to delete it.
GLuint CompileShader(GLenum kind, const char* source, const std::string& name)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled and passed as one byte shorter, so the text is terminated even when a long
        // log is cut.
        char info[2048] = {};
        glGetShaderInfoLog(shader, sizeof(info) - 1, nullptr, info);
        WriteLogF("SpriteManager::InitEffects", " - Shader of effect<%s> not compiled, log<%s>.\n",
                  name.c_str(), info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Compiles both shaders before testing either, so errors in both reach the log in one run. Returns
// null on any failure, with nothing left in GL.
std::unique_ptr<Effect> MakeEffect(const std::string& name, const char* vertex,
                                   const char* fragment)
{
    GLuint vs = CompileShader(GL_VERTEX_SHADER, vertex, name);
    GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragment, name);
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return nullptr;
    }
    // From here on the Effect owns the program, so the return after a failed link deletes it
    // through the destructor.
    auto effect = std::make_unique<Effect>();
    effect->Name = name;
    effect->Program = glCreateProgram();
    glAttachShader(effect->Program, vs);
    glAttachShader(effect->Program, fs);
    // Slots count only if they are bound before the link. Fixed slots let one vertex layout serve
    // every effect.
    glBindAttribLocation(effect->Program, kPosition, "InPosition");
    glBindAttribLocation(effect->Program, kColor, "InColor");
    glBindAttribLocation(effect->Program, kTexCoord, "InTexCoord");
    glLinkProgram(effect->Program);
    // The program still holds both shaders, so GL frees them only when the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(effect->Program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(effect->Program, sizeof(info) - 1, nullptr, info);
        WriteLogF("SpriteManager::InitEffects", " - Effect<%s> not linked, log<%s>.\n",
                  name.c_str(), info);
        return nullptr;
    }
    // A uniform that the program does not use gives -1, and GL ignores values set at -1. The
    // primitive shader, for one, has no ColorMap, so a missing name is no error here.
    effect->ProjectionMatrix = glGetUniformLocation(effect->Program, "ProjectionMatrix");
    effect->ColorMap = glGetUniformLocation(effect->Program, "ColorMap");
    effect->ColorMapSize = glGetUniformLocation(effect->Program, "ColorMapSize");
    effect->ZoomFactor = glGetUniformLocation(effect->Program, "ZoomFactor");
    return effect;
}

}  // namespace

// Needs the GL context still current, so effects have to be dropped before it is closed.
Effect::~Effect()
{
    if (Program)
        glDeleteProgram(Program);
}

// Stops at the first effect that can't be made and returns false; those made before it stay in the
// list and in their slots.
bool SpriteManager::InitEffects()
{
    struct EffectSource {
        // The address of the manager's own pointer for this effect, so that the loop can fill each
        // one by way of the table.
        Effect** slot;
        const char* name;
        const char* vertex;
        const char* fragment;
        bool needsMultisample;
    };
    const EffectSource sources[] = {
        {&effectGeneric, "2D_Default", kVertex2D, kFragmentSprite, false},
        {&effectFont, "Font_Default", kVertex2D, kFragmentFont, false},
        {&effectPrimitive, "Primitive_Default", kVertex2D, kFragmentPrimitive, false},
        {&effectFlushRT, "FlushRenderTarget", kVertex2D, kFragmentSprite, false},
        {&effectFlushRTMS, "FlushRenderTargetMS", kVertex2DMS, kFragmentRTMS, true},
        {&effectContour, "Contour_Default", kVertex2D, kFragmentContour, false},
    };
    for (const EffectSource& source : sources) {
        // Without the extension the effect is left null and the start-up still succeeds, so users
        // of effectFlushRTMS have to allow for null.
        if (source.needsMultisample && !GLEW_ARB_texture_multisample) {
            *source.slot = nullptr;
            continue;
        }
        auto effect = MakeEffect(source.name, source.vertex, source.fragment);
        if (!effect)
            return false;
        *source.slot = effect.get();
        // Moving the unique_ptr does not move the Effect itself, so the plain pointer stored in
        // the slot stays good as the list grows.
        effects.push_back(std::move(effect));
    }
    return true;
}

// The fragment source is linked with kVertex2D, so it has to take Color and TexCoord as varyings
// and suit GLSL 1.10. The manager keeps ownership, and the caller must not delete the result. Null
// means that the manager is not initialised or the source failed, the latter being logged.
Effect* SpriteManager::MakeSpriteEffect(const std::string& name, const char* fragmentSource)
{
    if (!isInit)
        return nullptr;
    auto effect = MakeEffect(name, kVertex2D, fragmentSource);
    if (!effect)
        return nullptr;
    effects.push_back(std::move(effect));
    return effects.back().get();
}
