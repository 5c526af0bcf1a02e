// The state of one run's input stage: the command-line values, the option
// objects read from the option file and the loaded images. Constructing a job
// from the command line runs the whole input stage; the output stage
// (CRemapOutput) is then made from the finished job.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pcx/PcxImage.h"

class COptionObject;
class CColorOption;
class CReplaceOption;
class CGenericOption;

/// The input stage of a run and the lookups by which option objects find
/// each other. The job owns its option objects: a copy of the job shares
/// them, and only the reader and a merge ever destroy one.
class CRemapJob {
public:
    /// The accepted options in the order their sections were closed. A list,
    /// so that a merge removes the options it absorbs in constant time.
    using OptionList = std::list<std::shared_ptr<COptionObject>>;

    /// Runs the input stage: command line, option file, images.
    CRemapJob(int argc, const char* const argv[]);
    /// An empty job that has handled no command line: for feeding option
    /// lines or text directly.
    CRemapJob();
    /// Copies every field; the option objects are shared, not copied.
    CRemapJob(const CRemapJob& other);
    CRemapJob(CRemapJob&& other) noexcept;
    CRemapJob& operator=(const CRemapJob&) = delete;
    CRemapJob& operator=(CRemapJob&&) = delete;
    ~CRemapJob();

    /// Parses the command line and runs the option-file and image steps it
    /// asks for. The outcome is in HelpShown() and Ok().
    void ParseCommandLine(int argc, const char* const argv[]);

    // The option file reader: defined in options/OptionFileReader.cpp, as
    // glue over the pieces declared in options/OptionFileReader.h.
    /// Reads the file named by the "config-file" option, as bytes.
    void ReadOptionFile();
    /// Runs the reader's counting and reading passes over the text of an
    /// option file, with the progress dots, and closes the last section.
    /// A UTF-8 byte-order mark at the start of the text is skipped.
    void ReadOptionLines(const std::string& text);
    /// Handles one line without line end. Returns false only when a section
    /// head closed a section whose check failed.
    bool ParseOptionLine(const std::string& line);
    /// Opens a new option object for a section name; any other name leaves
    /// no section open.
    void OpenSection(const std::string& name);
    /// Checks and completes the open section and lists it. Returns true when
    /// no section was open or its check passed, false when the check failed
    /// (the object is then destroyed).
    bool CloseSection();

    /// Loads every image named with "apply", in order. Returns false when at
    /// least one failed to load.
    bool LoadImages();

    /// Returns the first listed colour option named exactly `name`, or null.
    CColorOption* FindColorOption(const std::string& name) const;
    /// Returns the first listed replace option named exactly `name`, or null.
    CReplaceOption* FindReplaceOption(const std::string& name) const;
    /// Returns the first listed generic option, or null.
    CGenericOption* FindGenericOption() const;
    /// Removes `option` (compared by identity) from the option list, which
    /// destroys it; does nothing when it is not listed.
    void RemoveOption(const COptionObject* option);

    bool HelpShown() const { return m_helpShown; }
    bool Ok() const { return m_ok; }
    const std::vector<CPcxImage>& Images() const { return m_images; }
    const OptionList& Options() const { return m_options; }

protected:
    bool m_helpShown = false;
    bool m_ok = true;
    std::vector<std::string> m_imageNames;
    std::vector<CPcxImage> m_images;
    std::string m_optionFile;
    std::unique_ptr<COptionObject> m_current;
    OptionList m_options;

private:
    void AppendOption(std::unique_ptr<COptionObject> option);
    void IndexOption(COptionObject* option);
    void IndexPositions();

    // Constant-time lookups beside m_options. Colour names are unique among
    // accepted colour options; replace names need not be, so each name keeps
    // its options in list order.
    std::unordered_map<std::string, CColorOption*> m_colorsByName;
    std::unordered_map<std::string, std::vector<CReplaceOption*>> m_replacesByName;
    CGenericOption* m_generic = nullptr;
    std::unordered_map<const COptionObject*, OptionList::iterator> m_positions;
};
