// The plain-loop baseline of an image job: what a straightforward program
// does. Reads each image once and, for every table, decodes its run stream,
// maps each run's value through the table's 256 entries and encodes the run
// again in one fused loop, into a buffer sized for the worst case, and
// writes the file with one write call. Like the floor, it takes the tables
// from TABLES (kind byte and 256 entries per table, of the images' palette
// kind) and keeps the input's palette block.
//
//   bench_plain_loop TABLES IMAGE...
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchFiles.h"

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kTrailerSize = 769;
constexpr std::size_t kTableRecordSize = 257;

std::size_t Recolor(const std::uint8_t* data, std::size_t size, const std::uint8_t* map, std::uint8_t* out)
{
    std::uint8_t* o = out;
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t byte = data[i];
        if (byte < 0xC0) {
            const std::uint8_t value = map[byte];
            if (value >= 0xC0) {
                *o++ = 0xC1;
            }
            *o++ = value;
            i += 1;
        } else if (i + 1 < size) {
            const std::uint8_t value = map[data[i + 1]];
            if (byte != 0xC1 || value >= 0xC0) {
                *o++ = byte;
            }
            *o++ = value;
            i += 2;
        } else {
            *o++ = byte;
            i += 1;
        }
    }
    return static_cast<std::size_t>(o - out);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TABLES IMAGE...\n", argv[0]);
        return 2;
    }
    const std::vector<std::uint8_t> tables = ReadFileOrDie(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const std::vector<std::uint8_t> input = ReadFileOrDie(argv[i]);
        const std::uint8_t* data = input.data() + kHeaderSize;
        const std::size_t size = input.size() - kHeaderSize - kTrailerSize;
        std::vector<std::uint8_t> file(kHeaderSize + 2 * size + kTrailerSize);
        std::copy(input.begin(), input.begin() + kHeaderSize, file.begin());
        for (std::size_t j = 0; j * kTableRecordSize < tables.size(); ++j) {
            const std::size_t length = Recolor(data, size, tables.data() + j * kTableRecordSize + 1,
                                               file.data() + kHeaderSize);
            std::copy(input.end() - kTrailerSize, input.end(), file.begin() + kHeaderSize + length);
            const std::string name = RecoloredName(argv[i], static_cast<std::uint32_t>(j));
            std::FILE* out = std::fopen(name.c_str(), "wb");
            const std::size_t total = kHeaderSize + length + kTrailerSize;
            if (out == nullptr || (std::setvbuf(out, nullptr, _IONBF, 0), std::fwrite(file.data(), 1, total, out)) != total ||
                std::fclose(out) != 0) {
                std::fprintf(stderr, "cannot write %s\n", name.c_str());
                return 1;
            }
        }
    }
    return 0;
}
