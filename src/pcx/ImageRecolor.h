// Recolour one image under its tables: the image step's one door into
// pcx/. The scheduler (CRemapOutput::ApplyTables) cuts the step into runs
// of tables of an image and knows the job's shape; for each run this
// chooses how the recolouring plan (RecolorPlan.h) gets its position index
// (one of its own for the run's tables, the image's index shared with its
// other runs, or none), sizes it by the memory target (MemoryTarget.h),
// and writes each output file through the plan.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "pcx/PositionIndex.h"
#include "pcx/RecolorPlan.h"
#include "pcx/ValueMap.h"

class CPcxImage;

/// The shape of an image step, by which its plans are sized.
struct ImageStepShape {
    /// The workers that run at once; 1 is the plain loop without threads.
    unsigned workers = 1;
    /// The bytes of the largest image file (CPcxImage::FileSize).
    std::size_t largestFile = 0;
    /// The images whose tables are cut into runs that share one index per
    /// image; 0 when every run has a plan of its own.
    std::size_t sharingImages = 0;
    /// The workers that share each such index, and so wait while it is
    /// learnt.
    unsigned sharers = 1;
    /// Learns every index, whether or not it is estimated to pay; tests set
    /// it to reach every way of building a file.
    bool learnAlways = false;
};

/// The position index of one image whose tables are cut into runs, shared
/// by the plans of those runs: learnt by the first that needs it, where it
/// pays, and dropped when the last of its users is done. Safe to use from
/// several workers at once.
class CSharedIndex {
public:
    /// Counts one more run of tables that will use the index; all are
    /// counted before any worker starts.
    void AddUser() { ++m_users; }
    /// Ends one user's use; the last one drops the index.
    void Release();

private:
    friend class CImageRecolor;

    std::once_flag m_once;
    std::optional<CPositionIndex> m_index;
    std::atomic<std::uint32_t> m_users{0};
};

/// Recolours one image under a run of its tables, one output file each.
class CImageRecolor {
public:
    /// For the tables [firstTable, endTable) of `image`, whose value maps
    /// `maps` holds for every table of the job, made for the image's kind.
    /// With `shared`, the plan views the image's index there, which the
    /// first run learns for all of `maps` where that pays for the shape's
    /// sharers; without, it learns its own for the run's tables where that
    /// pays. `image`, `maps` and `shared` must outlive it.
    CImageRecolor(const CPcxImage& image, const std::vector<ValueMap>& maps, std::uint32_t firstTable,
                  std::uint32_t endTable, const ImageStepShape& shape, CSharedIndex* shared);
    CImageRecolor(const CImageRecolor&) = delete;
    CImageRecolor& operator=(const CImageRecolor&) = delete;

    /// Writes the image recoloured by table `tableIndex` of the run as
    /// NAME_INDEX.pcx beside the input, or prints why it cannot: one
    /// "Error: " line, and no partial file is left. Returns what became of
    /// the file.
    WriteOutcome Write(std::uint32_t tableIndex);
    /// Returns true iff the plan has a position index, its own or shared.
    bool HasIndex() const { return m_plan.HasIndex(); }

private:
    static CRecolorPlan MakePlan(const CPcxImage& image, const std::vector<ValueMap>& maps, std::uint32_t firstTable,
                                 std::uint32_t endTable, const ImageStepShape& shape, CSharedIndex* shared);

    const CPcxImage& m_image;
    const std::vector<ValueMap>& m_maps;
    CRecolorPlan m_plan;
};

/// Returns how many bytes longer than `image` an output file of one of
/// `maps` (made for the image's kind) can be: one per single pixel byte
/// that the map gives a value of 0xC0 or more, which then takes a run.
/// 0 for an uncompressed image, whose pixels stay bytes.
std::size_t GrowthBound(const CPcxImage& image, const std::vector<ValueMap>& maps);
