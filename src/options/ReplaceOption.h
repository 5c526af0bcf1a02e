// A [replace] section: a list of source colours and a list of target
// colours, each a palette index or the name of an earlier colour. Once names
// are expanded, the targets fall into sets as long as the sources; each set
// is one remap table. Merge sections may later enlarge or absorb the option.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options/OptionObject.h"
#include "palette/PaletteKind.h"

/// The option object of a [replace] section. After Complete, m_from and m_to
/// hold index texts (lowercase hex) and m_fromNames and m_toNames the names
/// as the user wrote them, one per token.
class CReplaceOption : public COptionObject {
public:
    CReplaceOption() = default;
    ~CReplaceOption() override = default;

    /// Tests that both lists are given, that every name is a defined colour,
    /// that every index fits a table (0 to 255) and every colour the
    /// replacement's palette, and that the targets divide into whole tables.
    bool Check(CRemapJob& job) override;
    /// Expands both lists into index texts and display names.
    /// REQUIRES: Check returned true.
    void Complete(CRemapJob& job) override;
    /// Keys "name", "from", "to" and "palette" (exactly "dos" or "win").
    void ParseLine(const std::string& line) override;
    /// The keys of this section, as ParseLine compares them.
    static const std::vector<OptionKey>& Keys();

    std::string GetName() const { return m_name; }
    /// Returns the number of tables: size of m_to divided by size of m_from.
    std::uint32_t GetTableCount() const;
    PaletteKind GetPaletteKind() const { return m_paletteKind; }

    const std::vector<std::string>& From() const { return m_from; }
    const std::vector<std::string>& FromNames() const { return m_fromNames; }
    const std::vector<std::string>& To() const { return m_to; }
    const std::vector<std::string>& ToNames() const { return m_toNames; }

    /// Joins this option into `target` table by table: target's table k gets
    /// this option's pairs of table k (identity pairs where either option has
    /// fewer tables). This option is left unchanged.
    void MergeInto(CReplaceOption& target) const;
    /// Crosses this option into `target`: target's table i * b + j holds its
    /// former table i and this option's table j (b tables). This option is
    /// left unchanged.
    void CombineInto(CReplaceOption& target) const;

private:
    std::uint32_t CheckIndexRanges(const std::vector<std::string>& tokens, const CRemapJob& job) const;
    void CheckCounts(const CRemapJob& job, std::uint32_t& errors) const;
    // Appends the targets of table k, or the sources when k is past the last table.
    void AppendTargetsOrSources(std::uint32_t table, std::vector<std::string>& targets) const;

    std::string m_name;
    std::vector<std::string> m_from;
    std::vector<std::string> m_fromNames;
    std::vector<std::string> m_to;
    std::vector<std::string> m_toNames;
    PaletteKind m_paletteKind = PaletteKind::Win;

    friend void ExpandColorList(const CReplaceOption& option, std::vector<std::string>& tokens,
                                std::vector<std::string>& names, const CRemapJob& job);
};

/// Prints "Error: color NAME not found." for every token that is neither a
/// number nor a defined colour. Returns true iff none was printed.
bool CheckColorNames(const std::vector<std::string>& tokens, const CRemapJob& job);

/// Returns the number of indices the tokens stand for: 1 per number, the
/// colour's index count per defined name, 0 per undefined name.
std::uint32_t CountColorIndices(const std::vector<std::string>& tokens, const CRemapJob& job);

/// Rewrites `tokens` into index texts of the option's palette and appends one
/// display name per resolved token to `names`. Colour indices are carried
/// over to the option's palette by exact RGB value.
void ExpandColorList(const CReplaceOption& option, std::vector<std::string>& tokens,
                     std::vector<std::string>& names, const CRemapJob& job);
