/*
 * Checks a run from option text to plan text. The constructor of CCheckedRun reads the options,
 * plans tables from them and checks the images against that plan, so each step depends on the
 * members filled before it. CheckRun wraps this for callers that want the plan as a string.
 */
#include "check/CheckRun.h"

#include <sstream>
#include <utility>

#include "check/RunPlan.h"
#include "options/OptionFileReader.h"

namespace {

std::vector<std::string> DosImageNames(const std::vector<CheckedImage>& images)
{
    std::vector<std::string> names;
    for (const CheckedImage& image : images) {
        if (image.loaded && image.image.GetPaletteKind() == PaletteKind::Dos) {
            names.push_back(image.name);
        }
    }
    return names;
}

}  // namespace

CCheckedRun::CCheckedRun(const std::string& optionFile, std::string text, const std::vector<std::string>& images,
                         CFindingList& findings)
    : m_options(optionFile, findings)
{
    m_options.Read(std::move(text));
    m_plan = PlanTables(m_options);
    m_images = CheckImages(images, m_plan, m_options, findings);
    // Comes last because it needs the palettes of the images, which are known once they are
    // loaded.
    m_options.CheckAssumedPalettes(DosImageNames(m_images));
}

void CCheckedRun::PrintPlan(std::ostream& out, const std::string& outputFolder) const
{
    PrintRunPlan(out, m_options, m_plan, m_images, outputFolder);
}

CheckOutcome CheckRun(const std::string& optionFile, const std::vector<std::string>& images, CFindingList& findings)
{
    CheckOutcome outcome;
    std::string text;
    if (!ReadOptionFileBytes(optionFile, text)) {
        // The outcome still holds its defaults here, and no finding is added.
        return outcome;
    }
    outcome.optionFileRead = true;
    const CCheckedRun run(optionFile, std::move(text), images, findings);
    std::ostringstream out;
    run.PrintPlan(out);
    outcome.plan = out.str();
    return outcome;
}
