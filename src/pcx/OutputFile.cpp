#include "pcx/OutputFile.h"

#include <algorithm>
#include <cerrno>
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
WriteOutcome WriteOutputFile(const std::string& outputName, const std::function<void(const PieceSink&)>& write)
{
    errno = 0;
    std::FILE* file = std::fopen(outputName.c_str(), "wb");
    if (file == nullptr) {
        const int error = errno;
        PrintError("could write image file.");
        return {WriteOutcome::Kind::Failed, error};
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    bool written = true;
    int error = 0;
    write([&](const std::uint8_t* bytes, std::size_t size) {
        if (written && std::fwrite(bytes, 1, size, file) != size) {
            written = false;
            error = errno;
        }
    });
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (written && !closed) {
        error = errno;
    }
    if (!closed || !written) {
        PrintError("could write image file.");
        RemovePartialFile(outputName);
        return {WriteOutcome::Kind::Failed, error};
    }
    return {WriteOutcome::Kind::Written, 0};
}

// A pair is refused before its file is opened, so an existing file of that
// name stays as it was.
void ReportMissingColors(const std::string& outputName, PaletteKind kind)
{
    PrintError("cannot write " + outputName + ": the image uses colors that the " + PaletteWord(kind) +
               " palette lacks.");
}
