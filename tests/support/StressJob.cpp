#include "support/StressJob.h"

#include <cstdint>
#include <filesystem>

#include "support/PcxFixture.h"
#include "support/ScratchDir.h"

namespace {

constexpr int kImages = 36;

// 1 to 6 lack in the DOS palette, 32 and 33 in the Windows one.
const std::string kOptions =
    "[replace]\nname = dark\npalette = dos\nfrom = 1 2 32 33 200\n"
    "to = 7 8 9 10 11\nto = 200 201 202 203 204\nto = 1 1 1 1 1\nto = 40 41 42 43 44\n"
    "to = 2 3 4 5 6\nto = 250 251 252 253 254\n"
    "[replace]\nname = light\npalette = win\nfrom = 1 2 7 100 192\n"
    "to = 3 4 5 6 7\nto = 192 193 194 195 196\nto = 9 9 9 9 9\nto = 60 61 62 63 64\n"
    "to = 100 101 102 103 104\nto = 1 2 3 4 5\n";

std::string ImageName(int i)
{
    return "img" + std::to_string(i) + ".pcx";
}

// Runs of many lengths and values, some below 0xC0 written alone; image i
// has i * 97 runs, and every third one the DOS palette.
std::string ImageFile(int i)
{
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(i);
    Bytes data;
    for (int run = 0; run < i * 97; ++run) {
        state = state * 1103515245u + 12345u;
        const std::uint8_t value = static_cast<std::uint8_t>(state >> 16);
        const std::uint8_t length = static_cast<std::uint8_t>((state >> 8) % 64);
        if (length <= 1 && value < 0xC0) {
            data.push_back(value);
        } else {
            data.push_back(static_cast<std::uint8_t>(0xC0 | length));
            data.push_back(value);
        }
    }
    return AsText(MakePcxFile(data, i % 3 == 0 ? PaletteKind::Dos : PaletteKind::Win));
}

}  // namespace

void PrepareStressJob(const ScratchDir& dir, const std::string& tableFile)
{
    namespace fs = std::filesystem;
    dir.Write("opt.txt", "[generic]\noutput = " + tableFile + "\n" + kOptions);
    for (int i = 0; i < kImages; ++i) {
        dir.Write(ImageName(i), ImageFile(i));
    }
    // A folder in the way, an old output to be replaced, one that a refused
    // pair leaves alone, and a read-only file (which an administrator may
    // still write, the same on every run).
    dir.Write("img4_8.pcx/keep", "kept");
    dir.Write("img8_11.pcx", "old");
    dir.Write("img3_10.pcx", "old");
    dir.Write("img7_9.pcx", "read only");
    fs::permissions(dir.PathOf("img7_9.pcx"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#ifndef _WIN32
    // Outputs that meet through links, at the same table and at another:
    // the pairs that write them must keep their order.
    fs::create_symlink("img11_3.pcx", dir.PathOf("img10_3.pcx"));
    fs::create_symlink("./img13_7.pcx", dir.PathOf("img12_2.pcx"));
#endif
}

std::vector<std::string> StressJobArgs(const std::string& prefix, bool fewImages)
{
    std::vector<std::string> args = {"-c", prefix + "opt.txt"};
    if (fewImages) {
        args.insert(args.end(), {"-a", prefix + ImageName(kImages - 1), "-a", prefix + ImageName(kImages - 2), "-a",
                                 prefix + "./" + ImageName(kImages - 2)});
        return args;
    }
    for (int i = 0; i < kImages; ++i) {
        args.insert(args.end(), {"-a", prefix + ImageName(i)});
        if (i == 20) {
            args.insert(args.end(), {"-a", prefix + "./" + ImageName(5)});
        }
    }
    args.insert(args.end(), {"-a", prefix + ImageName(5)});
    return args;
}
