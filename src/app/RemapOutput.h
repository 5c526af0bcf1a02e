// The output stage of a run: made from the finished job, it writes the table
// file, keeping every table it builds for the image step, and then applies
// every table to every loaded image.
#pragma once

#include <algorithm>
#include <vector>

#include "app/RemapJob.h"
#include "tables/RemapTable.h"

/// The output stage. Shares the job's option objects.
class CRemapOutput : public CRemapJob {
public:
    /// Takes over a finished job (copy it to keep the original).
    explicit CRemapOutput(CRemapJob job);

    /// Writes the table file named by the generic option (default
    /// "recolor.txt"), then runs ApplyTables. Returns the exit status, 0.
    int WriteTables();
    /// Writes one recoloured copy of every loaded image for every table.
    void ApplyTables();

    /// Returns true iff built tables are kept: they serve only the image
    /// step, so a run without images keeps none (its image count is 0 either
    /// way).
    bool KeepsTables() const { return !m_images.empty(); }
    /// Appends a built table when tables are kept; its position is its
    /// table index.
    void AppendTable(const CRemapTable& table)
    {
        if (KeepsTables()) {
            m_tables.push_back(table);
        }
    }
    /// Makes room for `count` more tables at once; the room grows at least
    /// twofold, so that many small options do not move the list each time.
    void ReserveTables(std::size_t count)
    {
        if (KeepsTables() && m_tables.capacity() - m_tables.size() < count) {
            m_tables.reserve(std::max(m_tables.size() + count, 2 * m_tables.capacity()));
        }
    }
    const std::vector<CRemapTable>& Tables() const { return m_tables; }
    bool IsVerbose() const { return m_verbose; }

private:
    std::vector<CRemapTable> m_tables;
    bool m_verbose = false;
};
