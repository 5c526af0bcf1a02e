#include "pcx/OutputFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/Console.h"
#include "base/NativePath.h"

namespace {

const char* PaletteWord(PaletteKind kind)
{
    return kind == PaletteKind::Dos ? "dos" : "win";
}

// Removes what a failed write left behind, but never a device or a link.
void RemovePartialFile(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path path = NativePath(name);
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        std::filesystem::remove(path, error);
    }
}

}  // namespace

void HandOverInPieces(const std::uint8_t* bytes, std::size_t size, const PieceSink& sink)
{
    constexpr std::size_t kHalfPiece = kPieceSize / 2;
    for (std::size_t at = 0; at < size; at += kHalfPiece) {
        sink(bytes + at, std::min(kHalfPiece, size - at));
    }
}

// An unbuffered C stream gives each piece to the system at once, where a
// file stream's buffer would cut it into pieces of its own size (4 KB
// under WebAssembly, a call each). "could write image file." lacks its
// "not" but stays as it is: scripts match the text (docs/HACKING.md).
void WriteOutputFile(const std::string& outputName, const std::function<void(const PieceSink&)>& write)
{
    std::FILE* file = std::fopen(outputName.c_str(), "wb");
    if (file == nullptr) {
        PrintError("could write image file.");
        return;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    bool written = true;
    write([&](const std::uint8_t* bytes, std::size_t size) {
        written = written && std::fwrite(bytes, 1, size, file) == size;
    });
    if (std::fclose(file) != 0 || !written) {
        PrintError("could write image file.");
        RemovePartialFile(outputName);
    }
}

// A pair is refused before its file is opened, so an existing file of that
// name stays as it was.
void ReportMissingColors(const std::string& outputName, PaletteKind kind)
{
    PrintError("cannot write " + outputName + ": the image uses colors that the " + PaletteWord(kind) +
               " palette lacks.");
}
