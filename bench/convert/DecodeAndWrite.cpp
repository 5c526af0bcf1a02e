// The floor of a conversion: decode the picture with the converter's decoder
// and write a PCX file of its size, with no colour looked up (each pixel's
// index is its red byte), as the converter writes its files.
//
//   bench_convert_floor PICTURE OUT.pcx
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <vector>

#include "convert/DecodedImage.h"
#include "convert/PcxCodec.h"

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE OUT.pcx\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> file(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
    DecodedImage picture;
    std::string error;
    if (!DecodeImage(file.data(), file.size(), std::uint64_t{1} << 29, picture, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    IndexedImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = picture.rgba.get()[4 * i];
    }
    const std::vector<std::uint8_t> pcx = EncodePcx(image, true);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(pcx.data()), static_cast<std::streamsize>(pcx.size()));
    return out ? 0 : 1;
}
