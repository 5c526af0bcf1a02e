// Generates the benchmark's workloads (see Workloads.h) into a folder, the
// same bytes on every run:
//
//   w1/, w2/, w6/ images, options.ini, expected.txt (the table file the
//                program must write), tables.bin (per table a kind byte
//                and 256 entries), images.txt (the image names)
//   w3/, w4-N/   options.ini, expected.txt; N = 12500, 25000, 50000 units
//   w5-*/        as w1/, one folder per mix of the content sweep, and
//                note.txt, what the image turned out to be
//   w5.txt       the folder names of the sweep, in order
//   dos.pal, win.pal   the 768 palette bytes of each kind, for the Pillow job
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ContentSweep.h"
#include "PcxFileBuilder.h"
#include "Workloads.h"
#include "pcx/PcxEncoding.h"

namespace {

void WritePalettes(const std::string& root)
{
    for (PaletteKind kind : {PaletteKind::Dos, PaletteKind::Win}) {
        const PaletteBlock& block = GetPaletteBlock(kind);
        WriteFileOrDie(root + (kind == PaletteKind::Dos ? "/dos.pal" : "/win.pal"),
                       std::vector<std::uint8_t>(block.begin() + 1, block.end()));
    }
}

void WriteWorkload(const std::string& dir, const Workload& workload)
{
    std::filesystem::create_directories(dir);
    WriteFileOrDie(dir + "/options.ini", workload.options);
    WriteFileOrDie(dir + "/expected.txt", workload.expected.tableFile);
    if (workload.images.empty()) {
        return;
    }
    std::string list;
    for (const auto& image : workload.images) {
        WriteFileOrDie(dir + "/" + image.first, image.second);
        list += image.first + "\n";
    }
    WriteFileOrDie(dir + "/images.txt", list);
    WriteFileOrDie(dir + "/tables.bin", workload.expected.bytes);
    if (!workload.note.empty()) {
        WriteFileOrDie(dir + "/note.txt", workload.note + "\n");
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORK_DIR\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    std::filesystem::create_directories(root);
    WritePalettes(root);
    WriteWorkload(root + "/w1", BigImageWorkload());
    WriteWorkload(root + "/w2", SmallImagesWorkload());
    WriteWorkload(root + "/w6", SpriteWorkload());
    WriteWorkload(root + "/w3", ManyTablesWorkload());
    for (std::uint32_t units : {12500u, 25000u, 50000u}) {
        WriteWorkload(root + "/w4-" + std::to_string(units), LongOptionFileWorkload(units));
    }
    std::string sweep;
    for (const SweepMix& mix : SweepMixes()) {
        WriteWorkload(root + "/" + mix.Name(), SweepWorkload(mix));
        sweep += mix.Name() + "\n";
    }
    WriteFileOrDie(root + "/w5.txt", sweep);
    return 0;
}
