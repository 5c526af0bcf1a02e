// Checks a benchmark run's outputs byte for byte, independently of the
// program's own code.
//
//   bench_check text EXPECTED ACTUAL
//       the table file equals the expected bytes;
//   bench_check images TABLES IMAGE...
//       every output NAME_J.pcx of every image equals the image recoloured
//       with table J of TABLES (kind byte and 256 entries per table) by the
//       plain run-by-run rule below, with the input's own palette block (the
//       tables have the images' palette kind).
//
// The run-by-run rule: each run of the input (a byte below 0xC0 is one
// pixel; a byte of 0xC0 or more is a run of its low six bits' length whose
// value is the next byte) is written back as one run with the value mapped:
// one byte when the run has length 1 and the new value is below 0xC0,
// otherwise 0xC0 + length and the new value (a zero-length run stays one).
// A last byte that starts a run without a value byte is copied through.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFiles.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kTrailerSize = 769;
constexpr std::size_t kTableRecordSize = 257;

Bytes RecolorRunByRun(const std::uint8_t* data, std::size_t size, const std::uint8_t* entries)
{
    Bytes out;
    out.reserve(size + size / 4);
    std::size_t i = 0;
    while (i < size) {
        std::uint32_t count = 1;
        std::uint8_t value = data[i];
        if (value >= 0xC0) {
            if (i + 1 == size) {
                out.push_back(value);
                break;
            }
            count = value & 0x3F;
            value = data[i + 1];
            i += 2;
        } else {
            i += 1;
        }
        const std::uint8_t mapped = entries[value];
        if (count == 1 && mapped < 0xC0) {
            out.push_back(mapped);
        } else {
            out.push_back(static_cast<std::uint8_t>(0xC0 | count));
            out.push_back(mapped);
        }
    }
    return out;
}

std::size_t FirstDifference(const Bytes& a, const Bytes& b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    return i;
}

int CheckText(const std::string& expectedName, const std::string& actualName)
{
    const Bytes expected = ReadFileOrDie(expectedName);
    const Bytes actual = ReadFileOrDie(actualName);
    if (expected != actual) {
        std::printf("MISMATCH %s: %zu bytes expected, %zu written, first difference at byte %zu\n",
                    actualName.c_str(), expected.size(), actual.size(), FirstDifference(expected, actual));
        return 1;
    }
    std::printf("ok: %s equals the expected %zu bytes\n", actualName.c_str(), actual.size());
    return 0;
}

bool CheckImage(const std::string& name, const Bytes& tables)
{
    const Bytes input = ReadFileOrDie(name);
    if (input.size() < kHeaderSize + kTrailerSize) {
        std::printf("MISMATCH %s: input too short\n", name.c_str());
        return false;
    }
    const std::uint8_t* data = input.data() + kHeaderSize;
    const std::size_t dataSize = input.size() - kHeaderSize - kTrailerSize;
    for (std::size_t j = 0; j * kTableRecordSize < tables.size(); ++j) {
        Bytes expected(input.begin(), input.begin() + kHeaderSize);
        const Bytes recolored = RecolorRunByRun(data, dataSize, tables.data() + j * kTableRecordSize + 1);
        expected.insert(expected.end(), recolored.begin(), recolored.end());
        expected.insert(expected.end(), input.end() - kTrailerSize, input.end());
        const std::string outputName = RecoloredName(name, static_cast<std::uint32_t>(j));
        const Bytes actual = ReadFileOrDie(outputName);
        if (actual != expected) {
            std::printf("MISMATCH %s: %zu bytes expected, %zu written, first difference at byte %zu\n",
                        outputName.c_str(), expected.size(), actual.size(), FirstDifference(expected, actual));
            return false;
        }
    }
    return true;
}

int CheckImages(const std::string& tablesName, int count, char* names[])
{
    const Bytes tables = ReadFileOrDie(tablesName);
    if (tables.empty() || tables.size() % kTableRecordSize != 0) {
        std::printf("MISMATCH %s: not a table list\n", tablesName.c_str());
        return 1;
    }
    std::size_t files = 0;
    for (int i = 0; i < count; ++i) {
        if (!CheckImage(names[i], tables)) {
            return 1;
        }
        files += tables.size() / kTableRecordSize;
    }
    std::printf("ok: %zu output images equal the run-by-run rule\n", files);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "text") == 0) {
        return CheckText(argv[2], argv[3]);
    }
    if (argc >= 4 && std::strcmp(argv[1], "images") == 0) {
        return CheckImages(argv[2], argc - 3, argv + 3);
    }
    std::fprintf(stderr, "usage: %s text EXPECTED ACTUAL | images TABLES IMAGE...\n", argv[0]);
    return 2;
}
