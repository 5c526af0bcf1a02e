// The output stage of a run: made from the finished job, it writes the table
// file, keeping every table it builds for the image step, and then applies
// every table to every loaded image.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "app/RemapJob.h"
#include "palette/PaletteKind.h"
#include "pcx/ImageRecolor.h"
#include "tables/RemapTable.h"

class CReplaceOption;
class CStepMarker;

/// The output stage. Shares the job's option objects.
class CRemapOutput : public CRemapJob {
public:
    /// Takes over a finished job (copy it to keep the original).
    explicit CRemapOutput(CRemapJob job);

    /// Writes the table file named by the generic option (default
    /// "recolor.txt"), then runs ApplyTables. Returns the exit status, 0.
    int WriteTables();
    /// The same with ApplyTables(cpus).
    int WriteTables(unsigned cpus);
    /// Returns the table file's name: the generic option's output, or
    /// "recolor.txt" without one.
    std::string TableFileName() const;
    /// Writes the table file's text, every replace option's tables in list
    /// order, to `stream`, verbose as the generic option says; WriteTables
    /// writes the same into the file of TableFileName.
    void WriteTableText(std::ostream& stream);
    /// Writes one recoloured copy of every loaded image for every table,
    /// on as many workers as the process has CPUs (ApplyTables(cpus)).
    void ApplyTables();
    /// The same on at most `cpus` workers. Files and console lines are
    /// those of the single-threaded run, which 1 gives (no threads).
    void ApplyTables(unsigned cpus);
    /// Makes the image step learn every image's position index, whether or
    /// not it is estimated to pay; tests use it to reach every way of
    /// building a file, also with the index shared between workers.
    void LearnIndexesAlways() { m_learnIndexesAlways = true; }

    /// Makes the image step record what becomes of each pair (PairOutcomes);
    /// the program reports failures only by its console lines and keeps
    /// none, as a job can have millions of pairs.
    void RecordPairOutcomes() { m_recordsOutcomes = true; }
    /// What became of each pair of the last image step, by pair k = i × T + j
    /// for image i and table j of T: written, refused or failed; empty
    /// unless RecordPairOutcomes was called.
    const std::vector<WriteOutcome>& PairOutcomes() const { return m_pairOutcomes; }
    /// Counts each pair of the image step in `counter` once it is done, from
    /// whichever thread did it, so that another thread can show progress;
    /// null (the default) counts nothing. REQUIRES: `counter` outlives the
    /// image step.
    void CountPairsIn(std::atomic<std::uint64_t>* counter) { m_pairsDone = counter; }

    /// Returns true iff built tables are kept: they serve only the image
    /// step, so a run without images keeps none (its image count is 0 either
    /// way).
    bool KeepsTables() const { return !m_images.empty(); }
    /// The kept tables; a table's position is its table index.
    const std::vector<CRemapTable>& Tables() const { return m_tables; }
    bool IsVerbose() const { return m_verbose; }

    /// Per palette kind, the value maps of the tables for images of that
    /// kind; made only for the kinds of the loaded images.
    using MapsByKind = std::array<std::optional<std::vector<ValueMap>>, kPaletteKinds>;

private:
    /// Writes the pairs of image `i` and tables [firstTable, endTable) for
    /// a job of `shape`, sharing the image's index in `shared` when given;
    /// with a `marker`, on a worker. Returns false when the marker ends it.
    bool WriteImagePairs(std::uint32_t i, std::uint32_t firstTable, std::uint32_t endTable,
                         const MapsByKind& mapsByKind, const ImageStepShape& shape, CSharedIndex* shared,
                         CStepMarker* marker);

    std::vector<CRemapTable> m_tables;
    std::vector<WriteOutcome> m_pairOutcomes;
    std::atomic<std::uint64_t>* m_pairsDone = nullptr;
    bool m_verbose = false;
    bool m_learnIndexesAlways = false;
    bool m_recordsOutcomes = false;

    friend void WriteReplaceTables(std::ostream& stream, const CReplaceOption& option, CRemapOutput& job);
};

/// Writes the tables of `option` to `stream` with the table writer
/// (WriteOptionTables, tables/TableWriter.h), verbose as the output stage
/// says, and appends them to the stage's kept tables when it keeps tables.
/// REQUIRES: `option` completed.
void WriteReplaceTables(std::ostream& stream, const CReplaceOption& option, CRemapOutput& job);
