// A [color] section: one named colour, a set of palette indices given
// directly ("index") or as RGB values ("value") looked up in the section's
// palette. Replace options refer to the colour by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "options/OptionObject.h"
#include "palette/PaletteKind.h"

class CPalette;

/// The option object of a [color] section.
class CColorOption : public COptionObject {
public:
    CColorOption() = default;
    ~CColorOption() override = default;

    /// Runs the name, index and value tests in that order; prints every
    /// error and the special-colour warnings. Returns true iff no error.
    bool Check(CRemapJob& job) override;
    /// Adds the indices of the RGB values not yet listed; empties m_values.
    /// REQUIRES: Check returned true.
    void Complete(CRemapJob& job) override;
    /// Keys "name", "index", "value" and "palette"; others are ignored.
    void ParseLine(const std::string& line) override;
    /// The keys of this section, as ParseLine compares them.
    static const std::vector<OptionKey>& Keys();

    std::string GetName() const { return m_name; }
    std::vector<std::uint32_t> GetIndices() const { return m_indices; }
    /// The index list without a copy, for callers on hot paths.
    const std::vector<std::uint32_t>& Indices() const { return m_indices; }
    PaletteKind GetPaletteKind() const { return m_paletteKind; }

private:
    std::uint32_t CheckName(const CRemapJob& job) const;
    std::uint32_t CheckIndices() const;
    std::uint32_t CheckValues() const;

    std::string m_name;
    std::vector<std::uint32_t> m_indices;
    std::vector<std::uint32_t> m_values;
    PaletteKind m_paletteKind = PaletteKind::Win;
};
