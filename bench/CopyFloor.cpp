// The floor of an image job: the least any program must do to write the
// same files the same way. Reads each image once and writes it unchanged
// under every output name, in one process, each file in writes of 512 KB:
// on Linux a write of several megabytes of a fresh file can be several
// times slower, as the system then fills the file with large pages, so
// pieces are the quicker way, and the one Tintbrook takes. Each file goes
// to a temporary file renamed over its name when whole, through the
// program's own CReplacingFile, as Tintbrook writes; with --in-place it is
// written straight under its name instead, the cheapest way there is. With
// FIRST:END for the tables it writes only those outputs, so that the
// benchmark can split one job's floor over several processes.
//
//   bench_copy_floor [--in-place] TABLE_COUNT|FIRST:END IMAGE...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchFiles.h"
#include "base/ReplacingFile.h"

namespace {
constexpr std::size_t kPiece = std::size_t{512} << 10;

bool WriteInPlace(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    bool written = file != nullptr && std::setvbuf(file, nullptr, _IONBF, 0) == 0;
    for (std::size_t at = 0; written && at < bytes.size(); at += kPiece) {
        const std::size_t piece = std::min(kPiece, bytes.size() - at);
        written = std::fwrite(bytes.data() + at, 1, piece, file) == piece;
    }
    return file != nullptr && std::fclose(file) == 0 && written;
}

bool WriteReplacing(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    CReplacingFile file(name);
    bool written = file.IsOpen();
    for (std::size_t at = 0; written && at < bytes.size(); at += kPiece) {
        written = file.Write(bytes.data() + at, std::min(kPiece, bytes.size() - at));
    }
    return written && file.Commit();
}

}  // namespace

int main(int argc, char* argv[])
{
    const bool inPlace = argc > 1 && std::strcmp(argv[1], "--in-place") == 0;
    if (inPlace) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_copy_floor [--in-place] TABLE_COUNT|FIRST:END IMAGE...\n");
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
            if (!(inPlace ? WriteInPlace(name, bytes) : WriteReplacing(name, bytes))) {
                std::fprintf(stderr, "cannot write %s\n", name.c_str());
                return 1;
            }
        }
    }
    return 0;
}
