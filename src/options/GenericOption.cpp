/*
 * Reads the run-wide settings, the table file name and the verbose switch, and lets a job take
 * only one such section.
 */
#include "options/GenericOption.h"

#include "app/RemapJob.h"
#include "options/ValueSyntax.h"

const std::vector<OptionKey>& CGenericOption::Keys()
{
    static const std::vector<OptionKey> keys = {{"output", false}, {"verbose", false}};
    return keys;
}

bool CGenericOption::Check(CRemapJob& job)
{
    // The section being checked is not in the job yet, so a match is an earlier one, which stays
    // in force.
    if (job.FindGenericOption() != nullptr) {
        ReportError(kErrorSecondGeneric);
        return false;
    }
    return true;
}

void CGenericOption::Complete(CRemapJob& /*job*/)
{
}

void CGenericOption::ParseLine(const std::string& line)
{
    const std::optional<KeyValue> keyValue = MatchKeyValueLine(line);
    if (!keyValue) {
        return;
    }
    if (keyValue->key == "output") {
        m_output = keyValue->value;
    } else if (keyValue->key == "verbose") {
        // SetVerbose compares lower-case words only; the output name above keeps its case.
        SetVerbose(ToLowerAscii(keyValue->value));
    }
}

void CGenericOption::SetVerbose(const std::string& word)
{
    if (word == "true" || word == "on") {
        m_verbose = true;
    } else if (word == "false" || word == "off") {
        m_verbose = false;
    }
}
