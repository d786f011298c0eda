// Drawing in interface and map pixels, read back from the frame exactly.
#include "render_fixture.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "../named_cases.h"
#include "drossmoor/options.h"
#include "engine/game_options.h"
#include "engine/log.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

GLint Filter(uint32_t sprite, GLenum which)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, SprMngr.GetSpriteInfo(sprite)->Surface->Id);
    glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
    return value;
}

}  // namespace

TEST_F(RenderTest, MapModeDrawsOneToOneAndUiModeScales)
{
    Open({1920, 1080, 150});
    SprMngr.BeginScene(kBlack);
    uint32_t id = SolidSprite(100, 100, kRed);

    SprMngr.SetUiMode(false);
    EXPECT_EQ(SprMngr.GetDrawWidth(), 1920);
    EXPECT_EQ(SprMngr.GetDrawHeight(), 1080);
    SprMngr.DrawSprite(id, 40, 20);
    SprMngr.Flush();
    EXPECT_EQ(Extent(FramePixels(), 1920, kRed), (Rect{40, 20, 140, 120}));

    SprMngr.ClearCurrentRenderTarget(kBlack);
    SprMngr.SetUiMode(true);
    EXPECT_EQ(SprMngr.GetDrawWidth(), 1280);
    EXPECT_EQ(SprMngr.GetDrawHeight(), 720);
    SprMngr.DrawSprite(id, 40, 20);
    SprMngr.Flush();
    EXPECT_EQ(Extent(FramePixels(), 1920, kRed), (Rect{60, 30, 210, 180}));
}

TEST_F(RenderTest, SwitchingModeDrawsWhatWasQueuedWithTheOldProjection)
{
    Open({1920, 1080, 150});
    SprMngr.BeginScene(kBlack);
    uint32_t id = SolidSprite(100, 100, kRed);
    SprMngr.DrawSprite(id, 0, 0);
    SprMngr.SetUiMode(false);
    EXPECT_EQ(Extent(FramePixels(), 1920, kRed), (Rect{0, 0, 150, 150}));
    SprMngr.SetUiMode(true);
}

TEST_F(RenderTest, SetUiModeToTheCurrentModeFlushesNothingAndKeepsTheProjection)
{
    Open({1920, 1080, 150});
    SprMngr.BeginScene(kBlack);
    SprMngr.DrawSprite(SolidSprite(100, 100, kRed), 0, 0);
    SprMngr.projectionMatrixCM[0][0] = 42.0f;  // a rebuild would overwrite it
    SprMngr.SetUiMode(true);
    EXPECT_EQ(Extent(FramePixels(), 1920, kRed).W(), 0);
    EXPECT_EQ(SprMngr.projectionMatrixCM[0][0], 42.0f);
    SprMngr.ApplyProjection();
}

TEST_F(RenderTest, ProjectionSpansTheDrawSizeOfTheMode)
{
    Open({1920, 1080, 150});
    struct Case {
        bool ui;
        float width, height;
    };
    for (Case c : {Case{true, 1280.0f, 720.0f}, Case{false, 1920.0f, 1080.0f}}) {
        SprMngr.SetUiMode(c.ui);
        const Matrix& m = SprMngr.projectionMatrixCM;
        // Column-major: x' = m[0][0] x + m[3][0], y' = m[1][1] y + m[3][1].
        EXPECT_FLOAT_EQ(m[0][0] * c.width + m[3][0], 1.0f) << c.ui;
        EXPECT_FLOAT_EQ(m[3][0], -1.0f) << c.ui;
        EXPECT_FLOAT_EQ(m[1][1] * c.height + m[3][1], -1.0f) << c.ui;
        EXPECT_FLOAT_EQ(m[3][1], 1.0f) << c.ui;
    }
    SprMngr.SetUiMode(true);
}

using case_printing::operator<<;

// An 8 x 8 one-pixel checkerboard on a linear texture, magnified twice (three times at 300).
// Nearest filtering gives only the texels' own colours; the linear filter always leaves
// in-between greys where black meets white.
struct FilterCase {
    const char* name;
    int uiScale;
    bool uiMode;
    bool effectHasColorMap;
    bool hardEdges;
};

// Samples the art through a sampler of another name: the effect has no "ColorMap".
const char* const kArtWithoutColorMap = R"(#version 110
uniform sampler2D Art;
varying vec4 Color;
varying vec2 TexCoord;
void main()
{
    gl_FragColor = texture2D(Art, TexCoord) * Color;
}
)";

class NearestFilterTable : public RenderTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(NearestFilterTable, MagnifiesInterfaceArtAtWholeScalesOnly)
{
    const FilterCase& c = GetParam();
    Open({1200, 900, c.uiScale}, /* linearArt */ true);
    SprMngr.BeginScene(kRed);
    uint32_t id = CheckerSprite(8, 8, kBlack, kWhite);
    ASSERT_EQ(Filter(id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    if (!c.effectHasColorMap) {
        Effect* effect = SprMngr.MakeSpriteEffect("ArtWithoutColorMap", kArtWithoutColorMap);
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(effect->ColorMap, -1);
        SprMngr.GetSpriteInfo(id)->DrawEffect = effect;
    }

    // The same screen size in both modes: in map mode it is the draw that magnifies.
    const int factor = c.uiScale / 100;
    const int side = 8 * c.uiScale / 100;
    SprMngr.SetUiMode(c.uiMode);
    if (c.uiMode)
        SprMngr.DrawSprite(id, 0, 0);
    else
        SprMngr.DrawSpriteSize(id, 0, 0, side, side, true, false);
    SprMngr.Flush();
    SprMngr.SetUiMode(true);

    std::vector<uint32_t> frame = FramePixels();
    bool hard = true;
    bool blended = false;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            uint32_t texel = (x / factor + y / factor) % 2 ? kWhite : kBlack;
            if (At(frame, x, y) != texel)
                hard = false;
            if (At(frame, x, y) != kWhite && At(frame, x, y) != kBlack)
                blended = true;
        }
    EXPECT_EQ(hard, c.hardEdges);
    EXPECT_EQ(blended, !c.hardEdges);
    EXPECT_EQ(Filter(id, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(Filter(id, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Scales, NearestFilterTable,
    ::testing::Values(FilterCase{"Ui200", 200, true, true, true},
                      FilterCase{"Ui300", 300, true, true, true},
                      FilterCase{"Ui150KeepsLinear", 150, true, true, false},
                      FilterCase{"Ui250KeepsLinear", 250, true, true, false},
                      FilterCase{"Map200KeepsLinear", 200, false, true, false},
                      FilterCase{"Ui200EffectWithoutColorMapKeepsLinear", 200, true, false, false}),
    CaseName());
// clang-format on

TEST_F(RenderTest, TextMeasuresDefaultToTheDrawSize)
{
    Open({1920, 1080, 150});
    ASSERT_TRUE(SprMngr.LoadFontTTF(0, kShippedFont, 16));
    Font* font = SprMngr.GetFont(0);
    const int step = SprMngr.FontLineHeight(font) + SprMngr.FontLineSpacing(font);

    // Wider than the interface (1280) and narrower than the real width (1920).
    std::string text;
    int tw = 0, th = 0, lines = 0;
    while (tw < 1500) {
        text += "word ";
        SprMngr.GetTextInfo(100000, 100, text.c_str(), 0, FT_NOBREAK, tw, th, lines);
    }
    ASSERT_LT(tw, 1900);

    EXPECT_EQ(SprMngr.CountTextLines(100, 0, "", 0), 0);
    EXPECT_EQ(SprMngr.CountTextLines(100, 10 * step, nullptr, 0), 10);
    EXPECT_EQ(SprMngr.CountTextLines(0, 100, text.c_str(), 0), 2);
    EXPECT_EQ(SprMngr.CountTextLines(-1, 100, text.c_str(), 0), 0);
    EXPECT_EQ(SprMngr.CountTextLines(0, 100, text.c_str(), 7), 0);

    ASSERT_TRUE(SprMngr.GetTextInfo(-1, 0, text.c_str(), 0, 0, tw, th, lines));
    EXPECT_EQ(lines, 2);
    EXPECT_LE(tw, 1280);
    EXPECT_EQ(th, 2 * SprMngr.FontLineHeight(font) + SprMngr.FontLineSpacing(font));

    SprMngr.SetUiMode(false);
    EXPECT_EQ(SprMngr.CountTextLines(0, 100, text.c_str(), 0), 1);
    ASSERT_TRUE(SprMngr.GetTextInfo(0, 0, text.c_str(), 0, 0, tw, th, lines));
    EXPECT_EQ(lines, 1);
    SprMngr.SetUiMode(true);

    EXPECT_FALSE(SprMngr.GetTextInfo(100, 100, "x", 7, 0, tw, th, lines));
    EXPECT_EQ(tw, 0);
    EXPECT_EQ(th, 0);
    EXPECT_EQ(lines, 0);
}

// With "OpenGLDebug" a GL error after a checked call logs the call and ends the process with 0.
using OpenGLDebugTest = RenderTest;

TEST_F(OpenGLDebugTest, AnErrorAfterACheckedCallLogsItAndExitsWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the build tree's working folder, shared with the death test's child and no other tree.
    const std::string log = (std::filesystem::current_path() / "render_gl_debug.log").string();
    std::filesystem::remove(log);
    EXPECT_EXIT(
        {
            LogToFile(log);
            Open({800, 600, 200});
            GameOpt.OpenGLDebug = true;
            glEnable(0xFFFF);  // leaves GL_INVALID_ENUM for the next check
            SprMngr.SetUiMode(false);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    // The error line is the log's last: the process ended right after it.
    const std::string text = ReadFile(log);
    const std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
    EXPECT_EQ(last,
              "SpriteManager::ApplyProjection - gluStuffOrtho( projectionMatrixCM[ 0 ], 0.0f, "
              "(float) GetDrawWidth(), (float) GetDrawHeight(), 0.0f, -1.0f, 1.0f ), "
              "error<0x00000500>.\n");
    std::filesystem::remove(log);
}

TEST_F(RenderTest, WithoutOpenGLDebugErrorsAreIgnored)
{
    Open({800, 600, 200});
    glEnable(0xFFFF);
    SprMngr.SetUiMode(false);
    SprMngr.SetUiMode(true);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
}
