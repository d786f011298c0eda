// Text: fonts made with SDL2_ttf, the layout of a text in a rectangle, and its drawing.
#include "engine/render/font.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/log.h"

namespace {

// The code points rasterised at load: Latin with its supplement, and Cyrillic.
const uint32_t kRanges[][2] = {{0x20, 0x7E}, {0xA0, 0xFF}, {0x400, 0x45F}};
// Side of the square atlas page in texels, and the divisor that turns texel positions into UVs.
constexpr int kPageSize = 1024;

// Reads one UTF-8 sequence; an invalid byte reads as itself so that no text stalls.
uint32_t NextCodepoint(const char*& s)
{
    // Plain char may be signed; without the cast a lead byte could be negative and pass the ASCII
    // test.
    auto b = static_cast<unsigned char>(*s++);
    if (b < 0x80)
        return b;
    // The lead byte gives the count of continuation bytes, and the mask below keeps its payload
    // bits. For 0xD0 0x96, extra is 1, the mask 0x1F leaves 0x10, and the 0x16 of the second byte
    // joins it to make 0x416.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = b & (0x3F >> extra);
    for (int i = 0; i < extra; i++) {
        auto c = static_cast<unsigned char>(*s);
        // The offending byte is not consumed but starts the next sequence, so a text cut off in
        // mid-sequence still shows its terminating zero to the caller's loop.
        if ((c & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (c & 0x3F);
        s++;
    }
    return extra ? cp : 0xFFFD;
}

}  // namespace

bool SpriteManager::LoadFontTTF(int index, const std::string& path, int pointSize)
{
    return LoadFontFace(index, path, SDL_RWFromFile(path.c_str(), "rb"), pointSize);
}

bool SpriteManager::LoadFontTTF(int index, const std::string& name,
                                const std::vector<uint8_t>& bytes, int pointSize)
{
    // The stream reads the caller's bytes in place, which is enough because the face is closed
    // before LoadFontFace returns.
    return LoadFontFace(
        index, name, SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), pointSize);
}

// Takes ownership of the file, which may be null, on success and failure alike. Both overloads
// open it before anything is checked, so the early exits close it through refuse.
bool SpriteManager::LoadFontFace(int index, const std::string& name, SDL_RWops* file, int pointSize)
{
    constexpr const char* kFunc = "SpriteManager::LoadFontTTF";
    auto refuse = [file]() {
        if (file)
            SDL_RWclose(file);
        return false;
    };
    if (!isInit || index < 0)
        return refuse();
    if (!TTF_WasInit() && TTF_Init() != 0) {
        WriteLogF(kFunc, " - SDL_ttf not initialized, error<%s>.\n", TTF_GetError());
        return refuse();
    }
    // The face owns the file from here and reads it only while the glyphs are rasterised below.
    TTF_Font* face = TTF_OpenFontRW(file, 1, pointSize);
    if (!face) {
        WriteLogF(kFunc, " - Font not loaded, file<%s>, error<%s>.\n", name.c_str(),
                  TTF_GetError());
        // refuse is not used here: with its second argument 1, TTF_OpenFontRW closes the file even
        // when it fails.
        return false;
    }
    auto font = std::make_unique<Font>();
    font->LineHeight = TTF_FontHeight(face);
    // The line skip can be smaller than the height; the gap between lines is then 0 rather than
    // negative.
    font->LineSpacing = std::max(0, TTF_FontLineSkip(face) - font->LineHeight);

    std::vector<uint32_t> pixels(static_cast<size_t>(kPageSize) * kPageSize, 0);
    // Glyphs are packed left to right in rows; x and y are the next free corner, and rowHeight is
    // the tallest glyph of the current row.
    int x = 0, y = 0, rowHeight = 0;
    const SDL_Color white = {255, 255, 255, 255};
    for (const auto& range : kRanges) {
        for (uint32_t cp = range[0]; cp <= range[1]; cp++) {
            if (!TTF_GlyphIsProvided32(face, cp))
                continue;
            int minx, maxx, miny, maxy, advance;
            if (TTF_GlyphMetrics32(face, cp, &minx, &maxx, &miny, &maxy, &advance) != 0)
                continue;
            SDL_Surface* glyph = TTF_RenderGlyph32_Blended(face, cp, white);
            if (!glyph)
                continue;
            // A fixed 32-bit format lets the copy below read each pixel as one 0xAARRGGBB value.
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(glyph);
            if (!argb)
                continue;
            // One texel is kept free after each glyph so that neighbours do not touch. At x 1000 a
            // glyph 24 wide needs 1025 texels and starts a new row.
            if (x + argb->w + 1 > kPageSize) {
                x = 0;
                y += rowHeight + 1;
                rowHeight = 0;
            }
            // The page is full for this glyph: the rest of this range is dropped, but the next
            // range is still tried.
            if (y + argb->h + 1 > kPageSize) {
                SDL_FreeSurface(argb);
                break;
            }
            // Rows are addressed by pitch, since a surface may pad them beyond its width.
            for (int row = 0; row < argb->h; row++) {
                const auto* src = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(argb->pixels) + row * argb->pitch);
                for (int col = 0; col < argb->w; col++)
                    pixels[static_cast<size_t>(y + row) * kPageSize + x + col] =
                        (src[col] & 0xFF000000) | 0x00FFFFFF;
            }
            Font::Glyph g;
            g.Width = argb->w;
            g.Height = argb->h;
            g.Advance = advance;
            g.UV[0] = static_cast<float>(x) / kPageSize;
            g.UV[1] = static_cast<float>(y) / kPageSize;
            g.UV[2] = static_cast<float>(x + argb->w) / kPageSize;
            g.UV[3] = static_cast<float>(y + argb->h) / kPageSize;
            font->Glyphs[cp] = g;
            x += argb->w + 1;
            rowHeight = std::max(rowHeight, argb->h);
            SDL_FreeSurface(argb);
        }
    }
    TTF_CloseFont(face);
    auto space = font->Glyphs.find(' ');
    // A face without a space glyph gets a third of the point size: 6 for size 18.
    font->SpaceAdvance = space != font->Glyphs.end() ? space->second.Advance : pointSize / 3;

    font->Page = CreateAtlasTexture(kPageSize, kPageSize);
    font->Page->Pixels = std::move(pixels);
    // The page keeps its pixels in memory as well, and the upload reads them from there because
    // the local vector has been moved from.
    glBindTexture(GL_TEXTURE_2D, font->Page->Id);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPageSize, kPageSize, GL_BGRA, GL_UNSIGNED_BYTE,
                    font->Page->Pixels.data());
    if (fonts.size() <= static_cast<size_t>(index))
        fonts.resize(index + 1);
    // A font already at this index is destroyed here, so pointers to it from GetFont must not be
    // kept across a reload.
    fonts[index] = std::move(font);
    return true;
}

void SpriteManager::SetDefaultFont(int index, uint32_t color)
{
    // The index is not checked here; GetFont checks it at each use.
    defaultFont = index;
    defaultFontColor = color;
}

Font* SpriteManager::GetFont(int index)
{
    if (index < 0)
        index = defaultFont;
    // A negative default turns into a huge size_t and fails the bound, so it gives null just as an
    // index past the end or an empty slot does.
    return static_cast<size_t>(index) < fonts.size() ? fonts[index].get() : nullptr;
}

int SpriteManager::FontLineHeight(Font* font) const
{
    return font ? font->LineHeight : 0;
}

int SpriteManager::FontLineSpacing(Font* font) const
{
    return font ? font->LineSpacing : 0;
}

// Splits the text into words, wraps them into lines, then aligns the lines that fit. Glyph
// positions come out relative to the rectangle's corner, and a glyph colour of 0 leaves the choice
// to DrawStr.
bool SpriteManager::LayoutText(Font* font, int width, int height, const char* text, uint32_t flags,
                               TextLayout& out)
{
    out = TextLayout();
    if (!font || !text || width <= 0 || height <= 0)
        return false;

    // Words are glyph runs; a colour tag "|<number> " changes the colour of what follows.
    struct Line {
        std::vector<TextLayout::Glyph> glyphs;
        int width = 0;
    };
    std::vector<Line> lines(1);
    std::vector<TextLayout::Glyph> word;
    int wordWidth = 0;
    int pendingSpaces = 0;
    uint32_t color = 0;

    auto placeWord = [&]() {
        Line* line = &lines.back();
        int spaceWidth = pendingSpaces * font->SpaceAdvance;
        // A word moves to a new line only if the current one has glyphs, so a word wider than the
        // rectangle gets a line of its own without an empty one before it. With width 100, a line
        // of 60, a space of 5 and a word of 40 make 105: the word wraps, and the space is dropped.
        if (!(flags & FT_NOBREAK) && !line->glyphs.empty() &&
            line->width + spaceWidth + wordWidth > width) {
            lines.emplace_back();
            line = &lines.back();
            spaceWidth = 0;
        }
        int x = line->width + spaceWidth;
        for (TextLayout::Glyph g : word) {
            g.X += x;
            line->glyphs.push_back(g);
        }
        line->width = x + wordWidth;
        word.clear();
        wordWidth = 0;
        pendingSpaces = 0;
    };

    for (const char* s = text; *s;) {
        if (*s == '|') {
            char* end = nullptr;
            // Base 0 accepts decimal, 0x and octal numbers. One blank after the number belongs to
            // the tag, and the tag does not end the current word. With no number after it, the bar
            // is laid out as an ordinary character.
            unsigned long value = std::strtoul(s + 1, &end, 0);
            if (end != s + 1) {
                color = static_cast<uint32_t>(value);
                s = *end == ' ' ? end + 1 : end;
                continue;
            }
        }
        uint32_t cp = NextCodepoint(s);
        if (cp == '\n') {
            if (!word.empty())
                placeWord();
            // Spaces before a line break do not widen the line; those after it stay pending and
            // indent the next word.
            pendingSpaces = 0;
            lines.emplace_back();
            continue;
        }
        if (cp == ' ') {
            if (!word.empty())
                placeWord();
            pendingSpaces++;
            continue;
        }
        auto it = font->Glyphs.find(cp);
        // A character missing from the atlas is shown as '?'; if that is missing too, it is left
        // out and takes no width.
        if (it == font->Glyphs.end())
            it = font->Glyphs.find('?');
        if (it == font->Glyphs.end())
            continue;
        // X counts from the word's start until placeWord knows the line. The key stored is that of
        // the glyph found, so DrawStr's lookup hits an existing entry.
        word.push_back({wordWidth, 0, it->first, color});
        wordWidth += it->second.Advance;
    }
    if (!word.empty())
        placeWord();

    // Only the lines that fit the rectangle's height are laid out.
    int step = font->LineHeight + font->LineSpacing;
    // The last line needs no spacing below it, hence the added LineSpacing. With height 56, line
    // height 16 and spacing 4, (56 + 4) / 20 gives 3 lines, which fill 3 * 16 + 2 * 4 = 56.
    int fitting = (height + font->LineSpacing) / step;
    if (static_cast<int>(lines.size()) > fitting)
        lines.resize(fitting);

    out.Lines = static_cast<int>(lines.size());
    int blockHeight =
        out.Lines ? out.Lines * font->LineHeight + (out.Lines - 1) * font->LineSpacing : 0;
    int top = 0;
    if (flags & FT_CENTERY)
        top = (height - blockHeight) / 2;
    else if (flags & FT_BOTTOM)
        top = height - blockHeight;
    for (int i = 0; i < out.Lines; i++) {
        const Line& line = lines[i];
        // An unbroken line or a single long word can be wider than the rectangle; left is then
        // negative for centred and right-aligned text.
        int left = 0;
        if (flags & FT_CENTERX)
            left = (width - line.width) / 2;
        else if (flags & FT_CENTERR)
            left = width - line.width;
        for (TextLayout::Glyph g : line.glyphs) {
            g.X += left;
            g.Y = top + i * step;
            out.Glyphs.push_back(g);
        }
        out.LineWidths.push_back(line.width);
        out.Width = std::max(out.Width, line.width);
    }
    return true;
}

// Both measures default a missing size to the draw size of the current mode (interface or real
// pixels, drossmoor/sprite_modes.cpp); they differ in what counts as missing.
int SpriteManager::CountTextLines(int width, int height, const char* text, int font)
{
    Font* f = GetFont(font);
    if (!f)
        return 0;
    // With no text, the answer is how many line steps the given height holds, before any default
    // size is applied.
    if (!text || !*text)
        return height / (FontLineHeight(f) + FontLineSpacing(f));
    // Exactly 0 means the whole draw area of the current mode; negative sizes stay.
    if (width == 0)
        width = GetDrawWidth();
    if (height == 0)
        height = GetDrawHeight();
    TextLayout layout;
    if (!LayoutText(f, width, height, text, 0, layout))
        return 0;
    return layout.Lines;
}

bool SpriteManager::GetTextInfo(int width, int height, const char* text, int font, int flags,
                                int& tw, int& th, int& lines)
{
    // Cleared first, so a call that fails leaves zeros in the results.
    tw = th = lines = 0;
    if (width <= 0)
        width = GetDrawWidth();
    if (height <= 0)
        height = GetDrawHeight();
    Font* f = GetFont(font);
    if (!f)
        return false;
    TextLayout layout;
    if (!LayoutText(f, width, height, text, static_cast<uint32_t>(flags), layout))
        return false;
    lines = layout.Lines;
    th = lines * FontLineHeight(f) + (lines - 1) * FontLineSpacing(f);
    tw = layout.Width;
    return true;
}

bool SpriteManager::DrawStr(const Rect& r, const char* text, uint32_t flags, uint32_t color,
                            int fontIndex)
{
    Font* font = GetFont(fontIndex);
    TextLayout layout;
    // A null font is refused here too, so the loop below can use it unchecked.
    if (!LayoutText(font, r.W(), r.H(), text, flags, layout))
        return false;
    if (!color)
        color = defaultFontColor;
    // A colour from a tag wins over the caller's colour, which in turn wins over the default.
    for (const TextLayout::Glyph& g : layout.Glyphs) {
        const Font::Glyph& glyph = font->Glyphs[g.Codepoint];
        float x = static_cast<float>(r.L + g.X);
        float y = static_cast<float>(r.T + g.Y);
        QueueQuad(font->Page.get(), effectFont, x, y, x + glyph.Width, y + glyph.Height,
                  glyph.UV[0], glyph.UV[1], glyph.UV[2], glyph.UV[3], g.Color ? g.Color : color);
    }
    return true;
}
