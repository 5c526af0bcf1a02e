/*
 * Gives each option error flag its message and prints it as an error line for the section classes.
 */
#include "options/OptionObject.h"

#include "base/Console.h"

const char* OptionErrorMessage(std::uint32_t flag)
{
    switch (flag) {
    case kErrorNoColorName: return "no name for color defined.";
    case kErrorColorNameBlanks: return "color name must not contain whitespaces.";
    case kErrorColorNameInUse: return "color name already in use.";
    case kErrorNoColorValues: return "no color values or indices specified.";
    case kErrorIndexRange: return "index value out of range.";
    case kErrorRgbCount: return "incorrect number of values for RGB definition.";
    case kErrorColorValueRange: return "color value out of range.";
    case kErrorColorNotInPalette: return "color not in palette.";
    case kErrorSecondGeneric: return "only one generic section is allowed.";
    case kErrorFromToMissing: return "Both from and to values for replacement need to be given.";
    // The "!." stays as it is: scripts match the text (docs/HACKING.md).
    case kErrorReplaceCountMismatch: return "number of replacement options does not fit!.";
    case kErrorReplaceNotFound: return "replace option not found.";
    case kErrorMergeTooFew: return "at least two options have to be given to merge them.";
    case kErrorMergeOverlap: return "cannot merge options as they work on the same table indices.";
    case kErrorMergePalette: return "cannot merge options because output palette differs.";
    // A flag without a message ends here, and so does a word of several flags: 3, which is 1 and 2
    // together, matches no case. Callers therefore pass one flag at a time.
    default: return "";
    }
}

void COptionObject::ReportError(std::uint32_t flag) const
{
    // The line is printed even when the message is empty. That is why CReplaceOption::Check sets
    // kErrorColorUndefined in its error word directly and does not go through RaiseError.
    PrintError(OptionErrorMessage(flag));
}
