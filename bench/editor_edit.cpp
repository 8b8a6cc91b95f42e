// Map edits on a 512 x 512 stage: the fill of a uniform stage from a corner and from the centre, an undo
// snapshot and its undo with 1 % of the items carrying texts, a stamp of a 20 x 15 brush and of a hero brush
// (the hero scan). Prints "editor_fill_512_corner: ... ms", "editor_fill_512_centre: ... ms",
// "editor_undo_snapshot_512: ... ms", "editor_stamp_20x15: ... us" and "editor_stamp_hero_512: ... us".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "editor_bench.h"
#include "stage/edit_data.h"
#include "stage/stage_model.h"

namespace {

constexpr editor_bench::Mode kMode = {"DD32", 0, 32};

// A uniform stage of block 3 with an item in every cell, every hundredth with a text.
void UniformStage() {
  InitEditData();
  ResizeStageWidth(g_StageHeader, g_StageGrid, 512, &g_UndoGrid);
  ResizeStageHeight(g_StageHeader, g_StageGrid, 512, &g_UndoGrid);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      Cell& c = CellAt(g_StageGrid, g_StageHeader, x, y);
      c.block = BlockData{};
      c.block.cGraphic = 3;
      c.item.cGraphic = 4;
      if ((x + 512 * y) % 100 == 0) {
        c.item.message = ItemMessage::FromString("a message of a few words");
        c.item.nMessageLength = static_cast<int32_t>(c.item.message.size());
      }
    }
  }
}

// Fills alternately with blocks 5 and 3, so that every fill covers the whole stage again.
void BM_Fill(benchmark::State& state, int x, int y) {
  editor_bench::Program p;
  if (!p.Start(kMode, UniformStage)) {
    state.SkipWithError("start-up failed");
    return;
  }
  int8_t next = 5;
  for (auto _ : state) {
    p.scene->m_FillTarget = CellAt(g_StageGrid, g_StageHeader, x, y).block;
    g_EditWork.BrushBlock[0][0] = BlockData{};
    g_EditWork.BrushBlock[0][0].cGraphic = next;
    p.scene->FillFrom(x, y, 0, 0);
    next = next == 5 ? 3 : 5;
  }
}

void BM_UndoSnapshot(benchmark::State& state) {
  editor_bench::Program p;
  if (!p.Start(kMode, UniformStage)) {
    state.SkipWithError("start-up failed");
    return;
  }
  p.scene->m_nMode = EDITMODE_ITEM;
  for (auto _ : state) {
    p.scene->TakeUndo();
    p.scene->Undo(&g_StageGrid);
  }
}

// One held-pen frame's stamp at the cursor (column 0, row 0 of a view at (240, 240)).
void BM_Stamp(benchmark::State& state, bool hero) {
  editor_bench::Program p;
  if (!p.Start(kMode, UniformStage)) {
    state.SkipWithError("start-up failed");
    return;
  }
  EditScene* e = p.scene;
  e->m_nScrollX = e->m_nScrollY = 240;
  g_MenuCursor.nCol = g_MenuCursor.nRow = 0;
  if (hero) {
    e->m_nMode = EDITMODE_CHARA;
    g_EditWork.nBrushW = g_EditWork.nBrushH = 1;
    g_EditWork.BrushChara[0] = CharaData{};
    g_EditWork.BrushChara[0].cClass = CHARA_HERO;
    g_EditWork.BrushChara[0].cGraphic = 1;
  } else {
    e->m_nMode = EDITMODE_BLOCK;
    g_EditWork.nBrushW = 20;
    g_EditWork.nBrushH = 15;
    for (auto& row : g_EditWork.BrushBlock)
      for (BlockData& b : row) b.cGraphic = 7;
  }
  g_EditWork.Mouse.bPressedL = 0;
  g_EditWork.Mouse.bHeldL = 1;
  e->m_bPenStroke = true;  // the stroke's snapshot is taken
  for (auto _ : state) {
    e->ToolPen();
    // The hero moves on, so that every stamp looks for it again.
    if (hero) g_MenuCursor.nCol = (g_MenuCursor.nCol + 1) % 20;
  }
}

class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      std::string name = r.benchmark_name();
      name = name.substr(0, name.find("/iterations:"));
      const double us = r.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (name.rfind("editor_stamp", 0) == 0) std::printf("%s: %.0f us\n", name.c_str(), us);
      else std::printf("%s: %.2f ms\n", name.c_str(), us / 1000);
    }
  }
  bool ReportContext(const Context&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = editor_bench::MakeGameDir("ostrelle-bench-editor-edit");
  plat::SetBaseDir(dir);
  benchmark::RegisterBenchmark("editor_fill_512_corner", BM_Fill, 0, 0)->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("editor_fill_512_centre", BM_Fill, 256, 256)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  benchmark::RegisterBenchmark("editor_undo_snapshot_512", BM_UndoSnapshot)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("editor_stamp_20x15", BM_Stamp, false)->Unit(benchmark::kMicrosecond)->Iterations(300);
  benchmark::RegisterBenchmark("editor_stamp_hero_512", BM_Stamp, true)->Unit(benchmark::kMicrosecond)->Iterations(100);
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
