// Writes the converter's benchmark pictures, truecolour PNG files of
// SIDE x SIDE pixels (default 4000) into FOLDER:
//   photo.png  smooth gradients with a little grain, as a painting or photo
//              has: some hundred thousand colours, neighbours alike
//   noise.png  every pixel a random colour: the lookup cache's worst case
//   flat.png   blocks of a few dozen flat colours, as pixel art has
//
//   bench_convert_pictures FOLDER [SIDE]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

using Pixels = std::vector<std::uint8_t>;

// Limits the value before the cast, because converting a double outside 0 to 255 to a byte is
// undefined. The fraction is dropped, so 254.9 becomes 254.
std::uint8_t Clamp(double value)
{
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Colours depend on the position as a fraction of the side, so the same gradients fill a picture
// of any size. Grain is drawn afresh for each channel.
Pixels Photo(int side, std::mt19937& random)
{
    std::normal_distribution<double> grain(0.0, 1.5);
    Pixels rgb(static_cast<std::size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double u = static_cast<double>(x) / side;
            const double v = static_cast<double>(y) / side;
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * side + x) * 3];
            p[0] = Clamp(128 + 100 * std::sin(6.0 * u + 2.0 * v) + grain(random));
            p[1] = Clamp(110 + 90 * std::cos(4.0 * v - 3.0 * u * v) + grain(random));
            p[2] = Clamp(60 + 150 * u * v + 30 * std::sin(20.0 * v) + grain(random));
        }
    }
    return rgb;
}

Pixels Noise(int side, std::mt19937& random)
{
    Pixels rgb(static_cast<std::size_t>(side) * side * 3);
    for (std::uint8_t& value : rgb) {
        // Keeps the low 8 bits of each 32-bit draw, one draw per channel.
        value = static_cast<std::uint8_t>(random());
    }
    return rgb;
}

Pixels Flat(int side, std::mt19937& random)
{
    std::vector<std::uint32_t> colors(40);
    for (std::uint32_t& color : colors) {
        color = random() & 0xFFFFFF;
    }
    Pixels rgb(static_cast<std::size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Blocks are 37 pixels wide and 23 high. Pixel (40, 50) lies in block column 1, row 2,
            // and takes colour 7 + 26 = 33. Steps of 7 and 13 modulo 40 give adjoining blocks
            // different entries of the list.
            const std::uint32_t color = colors[((x / 37) * 7 + (y / 23) * 13) % colors.size()];
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * side + x) * 3];
            p[0] = static_cast<std::uint8_t>(color >> 16);
            p[1] = static_cast<std::uint8_t>(color >> 8);
            p[2] = static_cast<std::uint8_t>(color);
        }
    }
    return rgb;
}

// Output callback for stb_image_write; `context` is the file that WritePng opened.
void WriteToFile(void* context, void* data, int size)
{
    std::fwrite(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(context));
}

bool WritePng(const std::string& path, int side, const Pixels& rgb)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    // The last argument is the length of a row in bytes; rows follow each other without padding.
    const bool written = stbi_write_png_to_func(WriteToFile, file, side, side, 3, rgb.data(), side * 3) != 0;
    // The file is closed first, so that it is closed even when the encoding failed.
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [SIDE]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const int side = argc > 2 ? std::atoi(argv[2]) : 4000;
    // One generator with a fixed seed serves all the pictures in turn, so their order matters: a
    // change to the draws of one picture also changes the random values of those after it.
    std::mt19937 random(2026);
    const struct {
        const char* name;
        Pixels (*make)(int, std::mt19937&);
    } pictures[] = {{"photo.png", Photo}, {"noise.png", Noise}, {"flat.png", Flat}};
    for (const auto& picture : pictures) {
        const Pixels rgb = picture.make(side, random);
        const std::string path = folder + "/" + picture.name;
        if (!WritePng(path, side, rgb)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
