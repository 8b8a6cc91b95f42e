// The stage model at its largest (512 x 512): create, fill with defaults, copy and clear, with the
// peak memory of the process.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>

#include "stage/edit_data.h"
#include "stage/param_schema.h"
#include "stage/stage_model.h"

namespace {

// 262144 cells. BM_StageClear sets its header to the same 512 x 512, so its grid size and header
// have to change together.
constexpr size_t kCells = 512 * 512;

void BM_StageCreate(benchmark::State& state) {
  for (auto _ : state) {
    // Construction and destruction both fall inside the loop, so the figure covers allocating and
    // freeing the grid.
    CellGrid grid(kCells);
    benchmark::DoNotOptimize(grid.data());
  }
}
BENCHMARK(BM_StageCreate)->Unit(benchmark::kMillisecond);

void BM_StageFillDefaults(benchmark::State& state) {
  CellGrid grid(kCells);
  for (auto _ : state) {
    FillParamDefaults(grid, false);
    benchmark::DoNotOptimize(grid.data());
  }
}
BENCHMARK(BM_StageFillDefaults)->Unit(benchmark::kMillisecond);

void BM_StageCopy(benchmark::State& state) {
  CellGrid grid(kCells);
  FillParamDefaults(grid, false);
  // Cells 0, 20, 40 and so on get a message, 13108 in all, so the copy below meets cells with and
  // without one.
  for (size_t i = 0; i < kCells; i += 20) grid[i].item.message = ItemMessage::FromString("a message of an item");
  for (auto _ : state) {
    CellGrid copy = grid;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_StageCopy)->Unit(benchmark::kMillisecond);

void BM_StageClear(benchmark::State& state) {
  CreateDefaultPalette(g_Palette, g_BlockNames, g_CharaNames, g_ItemNames);
  StageHeader h;
  MakeNewStageHeader(h);
  h.nWidth = 512;
  // The shift has to agree with the width: 1 << 9 = 512.
  h.nWidthShift = 9;
  h.nHeight = 512;
  CellGrid grid(kCells);
  for (auto _ : state) {
    ClearStageToDefault(h, grid);
    benchmark::DoNotOptimize(grid.data());
  }
}
BENCHMARK(BM_StageClear)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("stage_model_cell_bytes: %zu B\n", sizeof(Cell));
  // Linux gives ru_maxrss in kilobytes, hence the single division. It is the high-water mark of
  // the whole process, so it includes the moment when BM_StageCopy holds two grids.
  std::printf("stage_model_peak_rss: %.1f MB\n", usage.ru_maxrss / 1024.0);
  return 0;
}
