#include "check/CheckRun.h"

#include <sstream>

#include "check/ImageCheck.h"
#include "check/OptionFileCheck.h"
#include "check/RunPlan.h"
#include "check/TablePlan.h"
#include "options/OptionFileReader.h"

CheckOutcome CheckRun(const std::string& optionFile, const std::vector<std::string>& images, CFindingList& findings)
{
    CheckOutcome outcome;
    std::string text;
    if (!ReadOptionFileBytes(optionFile, text)) {
        return outcome;
    }
    outcome.optionFileRead = true;
    COptionFileCheck options(optionFile, findings);
    options.Read(text);
    const std::vector<PlannedOption> plan = PlanTables(options);
    const std::vector<CheckedImage> checked = CheckImages(images, plan, options, findings);
    std::vector<std::string> dosImages;
    for (const CheckedImage& image : checked) {
        if (image.loaded && image.image.GetPaletteKind() == PaletteKind::Dos) {
            dosImages.push_back(image.name);
        }
    }
    options.CheckAssumedPalettes(dosImages);
    std::ostringstream out;
    PrintRunPlan(out, options, plan, checked);
    outcome.plan = out.str();
    return outcome;
}
