#include "check/TablePlan.h"

#include "app/RemapJob.h"
#include "options/ReplaceOption.h"

std::vector<PlannedOption> PlanTables(const CRemapJob& job)
{
    std::vector<PlannedOption> plan;
    std::uint64_t next = 0;
    for (const auto& option : job.Options()) {
        if (const auto* replace = dynamic_cast<const CReplaceOption*>(option.get())) {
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
