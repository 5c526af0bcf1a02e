#include "pcx/OutputFile.h"

#include <algorithm>

#include "base/Console.h"
#include "base/ReplacingFile.h"

namespace {

const char* PaletteWord(PaletteKind kind)
{
    return kind == PaletteKind::Dos ? "dos" : "win";
}

}  // namespace

void HandOverInPieces(const std::uint8_t* bytes, std::size_t size, const PieceSink& sink)
{
    constexpr std::size_t kHalfPiece = kPieceSize / 2;
    for (std::size_t at = 0; at < size; at += kHalfPiece) {
        sink(bytes + at, std::min(kHalfPiece, size - at));
    }
}

// Each piece goes to the system at once, where a file stream's buffer
// would cut it into pieces of its own size (4 KB under WebAssembly, a call
// each). The file takes the place of the name only when whole, so a failed
// write leaves the name as it was. "could write image file." lacks its
// "not" but stays as it is: scripts match the text (docs/HACKING.md).
WriteOutcome WriteOutputFile(const std::string& outputName, const std::function<void(const PieceSink&)>& write)
{
    CReplacingFile file(outputName);
    bool written = file.IsOpen();
    if (written) {
        write([&](const std::uint8_t* bytes, std::size_t size) { written = written && file.Write(bytes, size); });
        written = written && file.Commit();
    }
    if (!written) {
        PrintError("could write image file.");
        return {WriteOutcome::Kind::Failed, file.Failure() ? file.Failure()->reason : ""};
    }
    return {WriteOutcome::Kind::Written, ""};
}

// A pair is refused before its file is opened, so an existing file of that
// name stays as it was.
void ReportMissingColors(const std::string& outputName, PaletteKind kind)
{
    PrintError("cannot write " + outputName + ": the image uses colors that the " + PaletteWord(kind) +
               " palette lacks.");
}
