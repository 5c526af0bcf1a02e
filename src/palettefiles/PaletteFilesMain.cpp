// Writes the palette files of both built-in palettes into a folder; the
// build runs it, and the install rules install what it wrote. Each file
// takes its name only when whole, so that a stopped build never leaves a
// partial file that looks up to date.
//
//   tintbrook-palette-files FOLDER

#include <iostream>

#include "base/ReplacingFile.h"
#include "palettefiles/PaletteFiles.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: tintbrook-palette-files FOLDER\n";
        return 2;
    }
    IgnoreFileSizeSignal();
    const std::string folder = argv[1];
    for (const PaletteFile& file : AllPaletteFiles()) {
        CReplacingFile out(folder + "/" + file.name);
        if (!out.Write(file.bytes.data(), file.bytes.size()) || !out.Commit()) {
            std::cerr << "tintbrook-palette-files: cannot write " << out.Failure()->name << ": "
                      << out.Failure()->reason << '\n';
            return 1;
        }
    }
    return 0;
}
