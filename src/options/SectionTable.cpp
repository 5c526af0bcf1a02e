/*
 * Ties each section name to the class that handles it, through one constant table that serves
 * object creation, the name list and the key lookup alike. A new section takes one more row, and
 * its class needs a default constructor and a static Keys function.
 */
#include "options/SectionTable.h"

#include <algorithm>

#include "options/ColorOption.h"
#include "options/GenericOption.h"
#include "options/MergeOption.h"
#include "options/ReplaceOption.h"

namespace {

struct SectionKind {
    const char* name;
    std::unique_ptr<COptionObject> (*create)();
    const std::vector<OptionKey>& (*keys)();
};

// Gives each class a plain function of the same signature, so that the table can hold its address.
template <typename Option>
std::unique_ptr<COptionObject> Create()
{
    return std::make_unique<Option>();
}

// "merge" and "combine" make the same object; its keys decide what it does.
const SectionKind kSections[] = {
    {"color", &Create<CColorOption>, &CColorOption::Keys},
    {"replace", &Create<CReplaceOption>, &CReplaceOption::Keys},
    {"merge", &Create<CMergeOption>, &CMergeOption::Keys},
    {"combine", &Create<CMergeOption>, &CMergeOption::Keys},
    {"generic", &Create<CGenericOption>, &CGenericOption::Keys},
};

const SectionKind* FindSection(const std::string& name)
{
    // `name` is a std::string, so this compares characters, not pointers; "Color" finds no row.
    const auto found = std::find_if(std::begin(kSections), std::end(kSections),
                                    [&name](const SectionKind& kind) { return name == kind.name; });
    return found == std::end(kSections) ? nullptr : found;
}

}  // namespace

std::unique_ptr<COptionObject> CreateSection(const std::string& name)
{
    const SectionKind* kind = FindSection(name);
    return kind == nullptr ? nullptr : kind->create();
}

const std::vector<std::string>& SectionNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const SectionKind& kind : kSections) {
            list.emplace_back(kind.name);
        }
        return list;
    }();
    return names;
}

const std::vector<OptionKey>* SectionKeys(const std::string& name)
{
    const SectionKind* kind = FindSection(name);
    // The pointer outlives this call only because keys() returns a reference to a lasting list, as
    // CReplaceOption::Keys does with its static one.
    return kind == nullptr ? nullptr : &kind->keys();
}
