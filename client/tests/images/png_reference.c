/* The reference decode for the PNG conformance images: a host program that reads each PNG
 * with libpng, expanded to 8-bit RGBA the way the engine's decoder gives it (palette and
 * low bit depths expanded, transparency to alpha, 16-bit samples cut to their high byte, no
 * gamma), and writes beside it, in OUT_DIR:
 *   NAME.rgba     width and height (32-bit little-endian) and the pixels, rows top first
 *   manifest.txt  one line per image: "decoded PNG" or "refused PNG"
 * usage: png_reference OUT_DIR PNG...
 */
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void quiet_warning(png_structp png, png_const_charp message)
{
    (void)png;
    (void)message;
}

static void quiet_error(png_structp png, png_const_charp message)
{
    (void)message;
    png_longjmp(png, 1);
}

static void put32(unsigned char* p, png_uint_32 v)
{
    for (int i = 0; i < 4; i++)
        p[i] = (unsigned char)(v >> (8 * i));
}

/* The decoded pixels, or NULL when libpng refuses the file. */
static unsigned char* decode(const char* path, png_uint_32* width, png_uint_32* height)
{
    FILE* in = fopen(path, "rb");
    if (!in)
        return NULL;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, quiet_error, quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : NULL;
    unsigned char* volatile pixels = NULL;
    png_bytep* volatile rows = NULL;
    if (!info || setjmp(png_jmpbuf(png))) {
        free(pixels);
        free(rows);
        png_destroy_read_struct(&png, info ? &info : NULL, NULL);
        fclose(in);
        return NULL;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != (size_t)*width * 4)
        png_error(png, "unexpected row size");
    pixels = malloc((size_t)*width * *height * 4);
    rows = malloc(sizeof(png_bytep) * *height);
    if (!pixels || !rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < *height; y++)
        rows[y] = pixels + (size_t)y * *width * 4;
    png_read_image(png, rows);
    png_read_end(png, NULL);
    free(rows);
    png_destroy_read_struct(&png, &info, NULL);
    fclose(in);
    return pixels;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: png_reference OUT_DIR PNG...\n");
        return 2;
    }
    char path[4096];
    snprintf(path, sizeof path, "%s/manifest.txt", argv[1]);
    FILE* manifest = fopen(path, "w");
    if (!manifest) {
        perror(path);
        return 1;
    }
    for (int i = 2; i < argc; i++) {
        const char* slash = strrchr(argv[i], '/');
        const char* name = slash ? slash + 1 : argv[i];
        png_uint_32 w = 0, h = 0;
        unsigned char* pixels = decode(argv[i], &w, &h);
        fprintf(manifest, "%s %s\n", pixels ? "decoded" : "refused", argv[i]);
        if (!pixels)
            continue;
        snprintf(path, sizeof path, "%s/%s.rgba", argv[1], name);
        FILE* out = fopen(path, "wb");
        unsigned char header[8];
        put32(header, w);
        put32(header + 4, h);
        const size_t size = (size_t)w * h * 4;
        if (!out || fwrite(header, 1, 8, out) != 8 || fwrite(pixels, 1, size, out) != size ||
            fclose(out) != 0) {
            perror(path);
            return 1;
        }
        free(pixels);
    }
    return fclose(manifest) == 0 ? 0 : 1;
}
