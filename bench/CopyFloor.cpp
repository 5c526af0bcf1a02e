// The floor of an image job: the least any program must do to write the
// same files. Reads each image once and writes it unchanged under every
// output name, each file with one write call, in one process. With
// FIRST:END for the tables it writes only those outputs, so that the
// benchmark can split one job's floor over several processes.
//
//   bench_copy_floor TABLE_COUNT|FIRST:END IMAGE...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BenchFiles.h"

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TABLE_COUNT IMAGE...\n", argv[0]);
        return 2;
    }
    char* rest = nullptr;
    auto first = static_cast<std::uint32_t>(std::strtoul(argv[1], &rest, 10));
    std::uint32_t end = first;
    if (*rest == ':') {
        end = static_cast<std::uint32_t>(std::strtoul(rest + 1, nullptr, 10));
    } else {
        first = 0;
    }
    for (int i = 2; i < argc; ++i) {
        const std::vector<std::uint8_t> bytes = ReadFileOrDie(argv[i]);
        for (std::uint32_t j = first; j < end; ++j) {
            const std::string name = RecoloredName(argv[i], j);
            std::ofstream file(name, std::ios::out | std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            file.close();
            if (file.fail()) {
                std::fprintf(stderr, "cannot write %s\n", name.c_str());
                return 1;
            }
        }
    }
    return 0;
}
