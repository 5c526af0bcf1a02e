// The stb image decoder and PNG writer as this program builds them: only the
// four input formats, no floating-point or file interfaces, and a limit on
// each side. StbImage.cpp holds their one implementation.
#pragma once

#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 65535
#include <stb_image.h>

#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
