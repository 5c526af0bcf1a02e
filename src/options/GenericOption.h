// The [generic] section: the settings of the run itself, the name of the
// table file and whether it carries verbose comments. Only one may be
// accepted; the output stage reads it before the first table is written.
#pragma once

#include <string>
#include <vector>

#include "options/OptionObject.h"

/// The table file of a run whose option file names none.
inline constexpr char kDefaultTableFile[] = "recolor.txt";

/// The option object of a [generic] section.
class CGenericOption : public COptionObject {
public:
    CGenericOption() = default;
    ~CGenericOption() override = default;

    /// Returns false (flag 256) when the job already lists a generic option.
    bool Check(CRemapJob& job) override;
    /// Nothing to complete.
    void Complete(CRemapJob& job) override;
    /// Keys "output" (the name as written) and "verbose".
    void ParseLine(const std::string& line) override;
    /// The keys of this section, as ParseLine compares them.
    static const std::vector<OptionKey>& Keys();

    /// Returns the table file name.
    std::string GetOutput() const { return m_output; }
    /// Returns true iff the table file carries the verbose comment lines.
    bool IsVerbose() const { return m_verbose; }
    /// Sets m_verbose from a lower-case word: "true"/"on" or "false"/"off";
    /// any other word changes nothing.
    void SetVerbose(const std::string& word);

private:
    std::string m_output = kDefaultTableFile;
    bool m_verbose = false;
};
