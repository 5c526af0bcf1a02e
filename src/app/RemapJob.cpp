/*
 * Turns a command line into option objects and loaded images, and keeps fast lookups over the
 * option list. ParseCommandLine drives the stage and leaves its outcome in m_ok and m_helpShown.
 * AppendOption and RemoveOption change m_options together with the name maps, m_generic and
 * m_positions, because the Find methods read those lookups and not the list. The list holds the
 * objects' ownership; the lookups hold plain pointers or list iterators, so an entry must not
 * outlast its option.
 */
#include "app/RemapJob.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include <boost/program_options.hpp>

#include "base/Console.h"
#include "options/ColorOption.h"
#include "options/GenericOption.h"
#include "options/OptionObject.h"
#include "options/ReplaceOption.h"

namespace po = boost::program_options;

CRemapJob::CRemapJob() = default;

CRemapJob::CRemapJob(int argc, const char* const argv[])
{
    ParseCommandLine(argc, argv);
}

CRemapJob::CRemapJob(const CRemapJob& other)
    : m_helpShown(other.m_helpShown),
      m_ok(other.m_ok),
      m_imageNames(other.m_imageNames),
      m_images(other.m_images),
      m_optionFile(other.m_optionFile),
      m_options(other.m_options),
      m_colorsByName(other.m_colorsByName),
      m_replacesByName(other.m_replacesByName),
      m_generic(other.m_generic)
{
    // The pointer maps can be copied because both jobs share the objects, but the other job's
    // m_positions holds iterators into its own list. Erasing through one of those here would be
    // undefined, so the positions are made anew.
    IndexPositions();
}

// Moving a std::list keeps the iterators to its elements valid, so the moved m_positions still
// fits the moved m_options.
CRemapJob::CRemapJob(CRemapJob&& other) noexcept = default;

CRemapJob::~CRemapJob() = default;

void CRemapJob::ParseCommandLine(int argc, const char* const argv[])
{
    po::options_description description("Options");
    description.add_options()
        ("help,h", "show help message")
        ("config-file,c", po::value<std::string>(&m_optionFile), "set configuration file")
        ("apply,a", po::value<std::vector<std::string>>(&m_imageNames)->composing(), "apply recolor to image(s)");

    po::variables_map variables;
    try {
        po::store(po::parse_command_line(argc, argv, description), variables);
        // The bound members m_optionFile and m_imageNames are filled here, not by store, so
        // nothing may read them earlier.
        po::notify(variables);
    } catch (const po::error& error) {
        PrintError(error.what());
        m_ok = false;
        return;
    }

    // Help ends the stage before any file is read and leaves m_ok as it was.
    if (variables.count("help")) {
        m_helpShown = true;
        std::ostringstream help;
        help << description;
        PrintLine(help.str());
        return;
    }
    if (variables.count("config-file")) {
        ReadOptionFile();
    } else {
        // The job is marked as failed, but images named with "apply" are still loaded below.
        PrintError("No configuration specified.");
        m_ok = false;
    }
    if (variables.count("apply") && !LoadImages()) {
        m_ok = false;
    }
}

bool CRemapJob::LoadImages()
{
    bool allLoaded = true;
    for (const std::string& name : m_imageNames) {
        CPcxImage image(name);
        image.Load();
        if (image.IsValid()) {
            m_images.push_back(std::move(image));
        } else {
            // A failed image is left out and the loop goes on, so positions can differ from
            // m_imageNames: if the first of two names fails, the second becomes m_images[0].
            allLoaded = false;
        }
    }
    return allLoaded;
}

CColorOption* CRemapJob::FindColorOption(const std::string& name) const
{
    const auto found = m_colorsByName.find(name);
    return found == m_colorsByName.end() ? nullptr : found->second;
}

CReplaceOption* CRemapJob::FindReplaceOption(const std::string& name) const
{
    const auto found = m_replacesByName.find(name);
    // The vector is never empty here, since RemoveOption drops a name together with its last
    // option.
    return found == m_replacesByName.end() ? nullptr : found->second.front();
}

CGenericOption* CRemapJob::FindGenericOption() const
{
    return m_generic;
}

void CRemapJob::AppendOption(std::unique_ptr<COptionObject> option)
{
    IndexOption(option.get());
    // Taken before the move below, which leaves `option` null.
    const COptionObject* listed = option.get();
    m_options.push_back(std::move(option));
    m_positions.emplace(listed, std::prev(m_options.end()));
}

void CRemapJob::IndexPositions()
{
    m_positions.clear();
    for (auto entry = m_options.begin(); entry != m_options.end(); ++entry) {
        m_positions.emplace(entry->get(), entry);
    }
}

// Keeps the first of each name, as a scan of the list in order would find.
void CRemapJob::IndexOption(COptionObject* option)
{
    if (auto* color = dynamic_cast<CColorOption*>(option)) {
        m_colorsByName.emplace(color->GetName(), color);
    } else if (auto* replace = dynamic_cast<CReplaceOption*>(option)) {
        // Every option of a name is kept in list order. With A and then B under one name, removing
        // A makes B the one that FindReplaceOption returns.
        m_replacesByName[replace->GetName()].push_back(replace);
    } else if (auto* generic = dynamic_cast<CGenericOption*>(option)) {
        if (m_generic == nullptr) {
            m_generic = generic;
        }
    }
}

void CRemapJob::RemoveOption(const COptionObject* option)
{
    const auto listed = m_positions.find(option);
    if (listed == m_positions.end()) {
        return;
    }
    // The lookups are cleared before the list entry, whose erasure can destroy the object while
    // its name is still needed. That name must be the one it was listed under, because it is the
    // key used here.
    if (const auto* replace = dynamic_cast<const CReplaceOption*>(option)) {
        const auto named = m_replacesByName.find(replace->GetName());
        std::vector<CReplaceOption*>& sameName = named->second;
        sameName.erase(std::find(sameName.begin(), sameName.end(), replace));
        if (sameName.empty()) {
            m_replacesByName.erase(named);
        }
    } else if (const auto* color = dynamic_cast<const CColorOption*>(option)) {
        m_colorsByName.erase(color->GetName());
    } else if (option == m_generic) {
        m_generic = nullptr;
    }
    m_options.erase(listed->second);
    m_positions.erase(listed);
}
