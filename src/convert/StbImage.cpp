// The one translation unit that compiles the stb decoder and PNG writer.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "convert/StbImage.h"
