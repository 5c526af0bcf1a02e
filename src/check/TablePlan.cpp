/*
 * Gives the replace options consecutive table numbers and rebuilds single tables from their index
 * lists.
 */
#include "check/TablePlan.h"

#include "app/RemapJob.h"
#include "options/ReplaceOption.h"
#include "options/ValueSyntax.h"

std::vector<PlannedOption> PlanTables(const CRemapJob& job)
{
    std::vector<PlannedOption> plan;
    std::uint64_t next = 0;
    for (const auto& option : job.Options()) {
        if (const auto* replace = dynamic_cast<const CReplaceOption*>(option.get())) {
            // The plan keeps plain pointers, so the job's options must outlive it. Counts 3 and 2
            // give first tables 0 and 3.
            plan.push_back({replace, next, replace->GetTableCount()});
            next += replace->GetTableCount();
        }
    }
    return plan;
}

std::uint64_t TotalTables(const std::vector<PlannedOption>& plan)
{
    return plan.empty() ? 0 : plan.back().firstTable + plan.back().count;
}

CRemapTable BuildPlannedTable(const PlannedOption& planned, std::uint32_t k)
{
    const std::vector<std::string>& from = planned.option->From();
    const std::vector<std::string>& to = planned.option->To();
    CRemapTable table;
    for (std::size_t i = 0; i < from.size(); ++i) {
        // "To" holds one block of from.size() entries per table: with 4 sources, table 2 reads
        // entries 8 to 11.
        table.SetPair(ParseIndexText(from[i]), ParseIndexText(to[static_cast<std::size_t>(k) * from.size() + i]));
    }
    table.m_paletteKind = planned.option->GetPaletteKind();
    return table;
}
