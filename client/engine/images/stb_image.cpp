// stb_image's implementation, reduced to the two formats the engine reads. Its own size limit
// is the engine's, so an oversized file is refused before stb_image allocates for it.
#include "images/image_decoders.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS kMaxImageSide
#include <stb_image.h>
