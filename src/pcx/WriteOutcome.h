// What became of one output file of the image step: written whole, refused
// before it was opened (the image uses colours that the table's palette
// lacks), or failed with the system's reason. The program itself
// reports failures only by its console lines; tintbrook-run reads these to
// name each failed file with the system's reason.
#pragma once

#include <string>

/// The outcome of writing one output file.
struct WriteOutcome {
    enum class Kind { NotWritten, Written, Refused, Failed };
    Kind kind = Kind::NotWritten;
    std::string reason;  ///< The system's text for the failure when Failed; empty when it gave none.
};
