// Writes the palette files of both built-in palettes into a folder; the
// build runs it, and the install rules install what it wrote.
//
//   tintbrook-palette-files FOLDER

#include <fstream>
#include <iostream>

#include "palettefiles/PaletteFiles.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: tintbrook-palette-files FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    for (const PaletteFile& file : AllPaletteFiles()) {
        const std::string path = folder + "/" + file.name;
        std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        out.close();
        if (out.fail()) {
            std::cerr << "tintbrook-palette-files: cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
