// One map-editing frame of the editor (block layer, pen, palette window) on a 512 x 512 stage full of
// blocks, charas and items, in three display modes, with the flag row's scan kept and redone every
// frame; the same frame on the chara layer with an action page of a stage cell's chara open in the
// parameter panel; the scan alone. Prints "editor_frame_<mode>: ... us", "editor_frame_panel_DD32: ... us",
// "editor_flag_row_scan_512: ... ms" and "editor_frame_cache_gain: ... x".
#include <benchmark/benchmark.h>

#include "editor_bench.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/scenes.h"
#include "base/settings.h"
#include "editor/edit_scene.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "platform/fault.h"
#include "platform/file.h"
#include "platform/message.h"
#include "stage/edit_data.h"
#include "stage/stage_model.h"

namespace {

using editor_bench::Mode;
constexpr Mode kModes[] = {{"DD32", 0, 32}, {"D3D32", 1, 32}, {"DD8", 0, 8}};

// Every cell holds a block, a chara and an item; a few items set switches and a few charas join groups.
void FillStage() {
  InitEditData();
  ResizeStageWidth(g_StageHeader, g_StageGrid, 512, &g_UndoGrid);
  ResizeStageHeight(g_StageHeader, g_StageGrid, 512, &g_UndoGrid);
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) {
      Cell& c = CellAt(g_StageGrid, g_StageHeader, x, y);
      c.block.cGraphic = static_cast<int8_t>(1 + (x + y) % 51);
      if (c.chara.cClass != CHARA_HERO) {
        c.chara.cClass = CHARA_OTHER;
        c.chara.cGraphic = static_cast<int8_t>(1 + (x * 3 + y) % 51);
        c.chara.cFacing = static_cast<int8_t>(x & 1);
        c.chara.cGroup = static_cast<int8_t>((x * 7 + y) % 200 == 0 ? 6 + (x % 60) : 0);
      }
      c.item.cGraphic = static_cast<int8_t>(1 + (x + y * 5) % 51);
      c.item.cSwitchOp = static_cast<int8_t>((x + y) % 97 == 0 ? 1 : 0);
      c.item.cSwitchNumber = static_cast<int8_t>(1 + (x * y) % 32);
    }
  }
  BumpEditCounter();
}

struct Program : editor_bench::Program {
  bool Start(const Mode& m) {
    if (!editor_bench::Program::Start(m, FillStage)) return false;
    scene->m_nMode = EDITMODE_BLOCK;
    scene->m_nScrollX = 200;
    scene->m_nScrollY = 200;
    g_EditWork.Mouse.pt = {200, 200};
    return true;
  }
};

// The parameter panel on action page 3 of the chara at (210, 207): a shot with its previews.
void OpenPanel(EditScene* scene) {
  Cell& cell = CellAt(g_StageGrid, g_StageHeader, 210, 207);
  ActionData& page = cell.chara.action[2];
  page.cKind = 1;
  page.cGraphic = 5;
  page.cItem = 3;
  scene->m_nMode = EDITMODE_CHARA;
  scene->m_nPanel = 1;
  g_EditWork.nAnchorX = 210;
  g_EditWork.nAnchorY = 207;
  scene->m_lpEditChara = &cell.chara;
  scene->m_nPage = 3;
  scene->m_nAction = 2;
}

void BM_EditorFrame(benchmark::State& state, Mode m, bool cached, bool panel) {
  Program p;
  if (!p.Start(m)) {
    state.SkipWithError("start-up failed");
    return;
  }
  if (panel) OpenPanel(p.scene);
  for (auto _ : state) {
    if (!cached) BumpEditCounter();
    p.scene->ModeEdit();
    DDEndScene();
  }
}

void BM_FlagRowScan(benchmark::State& state) {
  Program p;
  if (!p.Start(kModes[0])) {
    state.SkipWithError("start-up failed");
    return;
  }
  for (auto _ : state) {
    p.scene->ScanFlagRow();
    benchmark::DoNotOptimize(p.scene->m_dwFlagBits);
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
      times_[name] = us;
      if (name == "BM_FlagRowScan") {
        std::printf("editor_flag_row_scan_512: %.2f ms\n", us / 1000);
      } else if (name.rfind("BM_EditorFrame/", 0) == 0) {
        name = name.substr(15);
        for (char& c : name)
          if (c == '/') c = '_';
        std::printf("editor_frame_%s: %.0f us\n", name.c_str(), us);
      }
    }
  }
  bool ReportContext(const Context&) override { return true; }
  void Finalize() override {
    const double cached = times_["BM_EditorFrame/DD32"], rescan = times_["BM_EditorFrame/DD32_rescan"];
    if (cached > 0 && rescan > 0) std::printf("editor_frame_cache_gain: %.1f x\n", rescan / cached);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = editor_bench::MakeGameDir("ostrelle-bench-editor");
  plat::SetBaseDir(dir);
  for (const Mode& m : kModes)
    benchmark::RegisterBenchmark((std::string("BM_EditorFrame/") + m.name).c_str(), BM_EditorFrame, m, true, false)
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(300);
  benchmark::RegisterBenchmark("BM_EditorFrame/DD32_rescan", BM_EditorFrame, kModes[0], false, false)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(50);
  benchmark::RegisterBenchmark("BM_EditorFrame/panel_DD32", BM_EditorFrame, kModes[0], true, true)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(300);
  benchmark::RegisterBenchmark("BM_FlagRowScan", BM_FlagRowScan)->Unit(benchmark::kMicrosecond)->Iterations(50);
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
