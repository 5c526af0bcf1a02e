// The base of the four section classes of the option file, and the error
// flags their checks raise. The option file reader creates one object per
// section, hands it the section's key/value lines, then checks it and, if the
// check passed, completes it and lists it in the job.
#pragma once

#include <cstdint>
#include <string>

class CRemapJob;

/// Option error flags. Each is a distinct power of two, so that one check can
/// add the flags it raised into one error word.
enum OptionError : std::uint32_t {
    kErrorNoColorName = 1,
    kErrorColorNameBlanks = 2,
    kErrorColorNameInUse = 4,
    kErrorNoColorValues = 8,
    kErrorIndexRange = 16,
    kErrorRgbCount = 32,
    kErrorColorValueRange = 64,
    kErrorColorNotInPalette = 128,
    kErrorSecondGeneric = 256,
    kErrorFromToMissing = 512,
    kErrorColorUndefined = 1024,  ///< Has no message: the replace option prints its own lines.
    kErrorReplaceCountMismatch = 2048,
    kErrorReplaceNotFound = 4096,
    kErrorMergeTooFew = 8192,
    kErrorMergeOverlap = 16384,
    kErrorMergePalette = 32768,
};

/// One key a section knows: its lower-case name, and whether a later line of
/// the key adds to the earlier ones (true) or replaces them (false).
struct OptionKey {
    const char* name;
    bool accumulates;
};

/// Returns the message of one error flag, or the empty text for a flag
/// that has none.
const char* OptionErrorMessage(std::uint32_t flag);

/// Abstract base of CColorOption, CReplaceOption, CMergeOption and
/// CGenericOption. The reader calls, in this order: ParseLine for each
/// key/value line, Check once at the close, and Complete only after Check
/// returned true.
class COptionObject {
public:
    COptionObject() = default;
    COptionObject(const COptionObject&) = delete;
    COptionObject& operator=(const COptionObject&) = delete;
    virtual ~COptionObject() = default;

    /// Returns true iff the section is free of errors; reports every error
    /// found through ReportError as it finds it.
    virtual bool Check(CRemapJob& job) = 0;
    /// Finishes the object after a passed check, before it is listed.
    virtual void Complete(CRemapJob& job) = 0;
    /// Takes one key/value line of the section, without line end.
    virtual void ParseLine(const std::string& line) = 0;
    /// Prints "Error: " and the message of `flag` as one line.
    virtual void ReportError(std::uint32_t flag) const;

protected:
    /// Reports `flag` at once and adds it to a check's error word.
    void RaiseError(std::uint32_t flag, std::uint32_t& errors) const
    {
        ReportError(flag);
        errors |= flag;
    }
};
