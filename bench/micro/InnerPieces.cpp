// Micro-benchmarks of the inner pieces on the benchmark's own workloads:
// recolouring one table run by run and through a plan, each run-stream
// kernel on the hardest dither mix, building the files
// of the tables in order, building a plan, reading option lines and
// formatting table records. Console output of the
// program is sent nowhere while they run.
//
//   bench_micro [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ContentSweep.h"
#include "Workloads.h"
#include "app/RemapJob.h"
#include "app/RemapOutput.h"
#include "options/ReplaceOption.h"
#include "pcx/PcxImage.h"
#include "pcx/PcxEncoding.h"
#include "pcx/RecolorKernels.h"
#include "pcx/RecolorPlan.h"
#include "pcx/ValueMap.h"
#include "tables/RemapTable.h"
#include "tables/TableWriter.h"

namespace {

/// Sends std::cout nowhere for its lifetime.
class SilentConsole {
public:
    SilentConsole() : m_saved(std::cout.rdbuf(nullptr)) {}
    ~SilentConsole() { std::cout.rdbuf(m_saved); std::cout.clear(); }
    SilentConsole(const SilentConsole&) = delete;
    SilentConsole& operator=(const SilentConsole&) = delete;

private:
    std::streambuf* m_saved;
};

struct BigImage {
    CPcxImage image;
    std::vector<CRemapTable> tables;
};

BigImage LoadWorkloadImage(const Workload& workload)
{
    BigImage result;
    result.image = CPcxImage(workload.images[0].first);
    result.image.LoadBytes(workload.images[0].second);
    const std::vector<std::uint8_t>& bytes = workload.expected.bytes;
    for (std::size_t at = 0; at < bytes.size(); at += 257) {
        CRemapTable table;
        table.m_paletteKind = bytes[at] == 1 ? PaletteKind::Dos : PaletteKind::Win;
        for (std::size_t i = 0; i < 256; ++i) {
            table.m_entries[i] = bytes[at + 1 + i];
        }
        result.tables.push_back(table);
    }
    return result;
}

const BigImage& LoadBigImage()
{
    static const BigImage big = LoadWorkloadImage(BigImageWorkload());
    return big;
}

void SetImageBytes(benchmark::State& state, std::size_t bytesPerIteration)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
}

void BM_RecolorRunByRun(benchmark::State& state)
{
    const BigImage& big = LoadBigImage();
    std::vector<std::uint8_t> out;
    std::size_t j = 0;
    for (auto _ : state) {
        out.clear();
        big.image.RecolorData(big.tables[j++ % big.tables.size()], out);
        benchmark::DoNotOptimize(out.data());
    }
    SetImageBytes(state, big.image.Data().size());
}
BENCHMARK(BM_RecolorRunByRun)->Unit(benchmark::kMillisecond);

// The kernel alone, into a buffer sized once: what a table costs that the
// plan cannot patch.
void BM_RecolorRunsKernel(benchmark::State& state)
{
    const BigImage& big = LoadBigImage();
    const std::vector<ValueMap> maps = MakeValueMaps(big.image.GetPaletteKind(), big.tables);
    ByteBuffer out(RecoloredRunsBound(big.image.Data().size()));
    std::size_t j = 0;
    for (auto _ : state) {
        RecolorRuns(big.image.Data().data(), big.image.Data().size(), maps[j++ % maps.size()].values, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    SetImageBytes(state, big.image.Data().size());
}
BENCHMARK(BM_RecolorRunsKernel)->Unit(benchmark::kMillisecond);

// Each kernel of the table alone on three W5 mixes: dither 60 %/100 %,
// most runs single pixels and every table moving values across 0xC0, so
// that runs grow and shrink all over the stream; dither 90 %/50 %, where
// every other table crosses; and flat 20 %/50 %, long runs with few
// splices.
void BM_KernelOnMix(benchmark::State& state, const RecolorKernel& kernel, const BigImage& (*load)())
{
    if (!kernel.available()) {
        state.SkipWithError("this processor lacks the kernel's instructions");
        return;
    }
    const BigImage& mix = load();
    const std::vector<ValueMap> maps = MakeValueMaps(mix.image.GetPaletteKind(), mix.tables);
    ByteBuffer out(RecoloredRunsBound(mix.image.Data().size()));
    std::size_t j = 0;
    for (auto _ : state) {
        kernel.recolorRuns(mix.image.Data().data(), mix.image.Data().size(), maps[j++ % maps.size()].values,
                           out.data());
        benchmark::DoNotOptimize(out.data());
    }
    SetImageBytes(state, mix.image.Data().size());
}

template <bool dithered, std::uint32_t remapped, std::uint32_t crossing>
const BigImage& LoadMix()
{
    static const BigImage mix = LoadWorkloadImage(SweepWorkload(SweepMix{dithered, remapped, crossing}));
    return mix;
}

const bool kKernelsRegistered = [] {
    const std::pair<const char*, const BigImage& (*)()> mixes[] = {
        {"dither-60-100", LoadMix<true, 60, 100>}, {"dither-90-50", LoadMix<true, 90, 50>},
        {"flat-20-50", LoadMix<false, 20, 50>}};
    for (const auto& [mix, load] : mixes) {
        for (const RecolorKernel& kernel : RecolorKernels()) {
            benchmark::RegisterBenchmark((std::string("BM_KernelOnMix/") + kernel.name + "/" + mix).c_str(),
                                         BM_KernelOnMix, kernel, load)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

// The tables in order, as the program writes them: each file is patched
// from the last where the run layout allows.
void BM_BuildFilesInOrder(benchmark::State& state)
{
    const BigImage& big = LoadBigImage();
    CRecolorPlan plan(big.image.Header(), big.image.Data(), big.image.GetPaletteKind(),
                      MakeValueMaps(big.image.GetPaletteKind(), big.tables));
    std::size_t j = 0;
    for (auto _ : state) {
        plan.BuildFile(big.tables[j++ % big.tables.size()]);
        benchmark::DoNotOptimize(plan.File().data());
    }
    SetImageBytes(state, big.image.Data().size());
}
BENCHMARK(BM_BuildFilesInOrder)->Iterations(640)->Unit(benchmark::kMillisecond);

// The same with the caches emptied between tables, as the write of each
// file does in the program.
void BM_BuildFilesInOrderCold(benchmark::State& state)
{
    const BigImage& big = LoadBigImage();
    CRecolorPlan plan(big.image.Header(), big.image.Data(), big.image.GetPaletteKind(),
                      MakeValueMaps(big.image.GetPaletteKind(), big.tables));
    std::vector<std::uint8_t> sweep(32 << 20);
    std::size_t j = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < sweep.size(); i += 64) {
            sweep[i] = static_cast<std::uint8_t>(sweep[i] + 1);
        }
        state.ResumeTiming();
        plan.BuildFile(big.tables[j++ % big.tables.size()]);
        benchmark::DoNotOptimize(plan.File().data());
    }
    SetImageBytes(state, big.image.Data().size());
}
BENCHMARK(BM_BuildFilesInOrderCold)->Iterations(640)->Unit(benchmark::kMillisecond);

void BM_BuildPlan(benchmark::State& state)
{
    const BigImage& big = LoadBigImage();
    for (auto _ : state) {
        CRecolorPlan plan(big.image.Header(), big.image.Data(), big.image.GetPaletteKind(),
                      MakeValueMaps(big.image.GetPaletteKind(), big.tables));
        benchmark::DoNotOptimize(&plan);
    }
    SetImageBytes(state, big.image.Data().size());
}
BENCHMARK(BM_BuildPlan)->Unit(benchmark::kMillisecond);

void BM_ReadOptionLines(benchmark::State& state)
{
    const std::string options = LongOptionFileWorkload(static_cast<std::uint32_t>(state.range(0))).options;
    const SilentConsole silent;
    for (auto _ : state) {
        CRemapJob job;
        job.ReadOptionLines(options);
        benchmark::DoNotOptimize(job.Options().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 9);
}
BENCHMARK(BM_ReadOptionLines)->Arg(12500)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_WriteTableRecords(benchmark::State& state)
{
    const SilentConsole silent;
    CRemapJob job;
    job.ReadOptionLines(ManyTablesWorkload().options);
    std::ostringstream sink;
    for (auto _ : state) {
        CRemapOutput output(job);
        for (const auto& option : output.Options()) {
            if (const auto* replace = dynamic_cast<const CReplaceOption*>(option.get())) {
                sink.str("");
                WriteReplaceTables(sink, *replace, output);
            }
        }
        benchmark::DoNotOptimize(output.Tables().size());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_WriteTableRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
