#include "app/RemapOutput.h"

#include <array>
#include <fstream>
#include <optional>

#include "base/Console.h"
#include "options/GenericOption.h"
#include "options/ReplaceOption.h"
#include "pcx/RecolorPlan.h"
#include "pcx/ValueMap.h"
#include "tables/TableWriter.h"

CRemapOutput::CRemapOutput(CRemapJob job) : CRemapJob(std::move(job))
{
}

int CRemapOutput::WriteTables()
{
    std::string fileName = kDefaultTableFile;
    if (const CGenericOption* generic = FindGenericOption()) {
        fileName = generic->GetOutput();
        m_verbose = generic->IsVerbose();
    }

    // Binary, because the lines carry their own CR LF ends.
    std::ofstream file(fileName, std::ios::out | std::ios::binary | std::ios::trunc);
    if (file.is_open()) {
        for (const auto& option : m_options) {
            if (const auto* replace = dynamic_cast<const CReplaceOption*>(option.get())) {
                WriteReplaceTables(file, *replace, *this);
            }
        }
        file.close();
        // The file is never removed on failure: the name may be a device.
        if (file.fail()) {
            PrintError("Cannot write output file " + fileName + "!");
        } else {
            PrintLine("Tables written successfully.");
        }
    } else {
        PrintError("Cannot open output file " + fileName + "!");
    }
    ApplyTables();
    return 0;
}

void CRemapOutput::ApplyTables()
{
    const std::uint32_t imageCount = static_cast<std::uint32_t>(m_images.size());
    const std::uint32_t tableCount = static_cast<std::uint32_t>(m_tables.size());
    const std::uint32_t total = imageCount * tableCount;
    PrintLine("Creating " + std::to_string(total) + " images.");

    // The images are never changed, so each serves all its tables as it is,
    // through one plan that learns its run stream once. The tables' value
    // maps depend on the image only through its palette kind.
    std::array<std::optional<std::vector<ValueMap>>, kPaletteKinds> mapsByKind;
    for (std::uint32_t i = 0; i < imageCount && tableCount != 0; ++i) {
        const CPcxImage& image = m_images[i];
        std::optional<std::vector<ValueMap>>& maps = mapsByKind[static_cast<std::size_t>(image.m_paletteKind)];
        if (!maps) {
            maps = MakeValueMaps(image.m_paletteKind, m_tables);
        }
        CRecolorPlan plan(image.m_header, image.m_data, image.m_paletteKind, *maps);
        for (std::uint32_t j = 0; j < tableCount; ++j) {
            const std::uint32_t made = i * tableCount + j;
            if (total > 100 && made % 10 == 9) {
                PrintLine(std::to_string(made + 1) + "th image");
            }
            image.WriteRecolored(j, (*maps)[j], plan);
        }
    }
}

void WriteReplaceTables(std::ostream& stream, const CReplaceOption& option, CRemapOutput& job)
{
    WriteOptionTables(stream, option, job.m_verbose, job.KeepsTables() ? &job.m_tables : nullptr);
}
