// The stage set-up at its largest (a 512 x 512 stage whose 2,000 chara cells clone to 20,000 charas)
// with the peak memory of the process, and one play frame, drawing included, of a 512 x 64 stage at
// hit level 10 (ten sub-steps) with 1,000 charas, shooters among them, and items. Prints
// "game_set_stage_512x512_20k: ... ms", "game_set_stage_512x512_peak: ... MB" and
// "game_play_frame_b10_mixed: ... ms/frame".
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game_program.h"
#include "bench_game_dir.h"
#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/scenes.h"
#include "base/scene_globals.h"
#include "game/game_scene.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "game/play_state.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "platform/file.h"
#include "platform/message.h"
#include "stage/edit_data.h"
#include "stage/stage_model.h"

namespace {

std::string MakeGameDir() {
  return MakeBenchGameDir("ostrelle-bench-play", false,
                          "Direct3D=0\r\nWindow=0\r\nBpp=32\r\nVSync=0\r\nReserved=0\r\nFPS=0\r\nGame=0\r\n")
      .string();
}

// A stage of the given size with a floor, the hero at its left and charas spread over it.
void MakeStage(int w, int h, int hitLevel, int charaCells, int clones, bool mixed) {
  // The palette must be filled here, before its entry 2 is copied below; both resizes come before
  // the clear, so the clear works on the final size.
  InitEditData();
  ResizeStageWidth(g_StageHeader, g_StageGrid, w, &g_UndoGrid);
  ResizeStageHeight(g_StageHeader, g_StageGrid, h, &g_UndoGrid);
  ClearStageToDefault(g_StageHeader, g_StageGrid);
  SetHitCheckLevel(g_StageHeader, hitLevel);
  g_StageHeader.nTimeLimit = kUntimed;
  const CharaData walker = g_Palette.size() > 2 ? g_Palette[2].chara : CharaData{};
  int placed = 0;
  for (int i = 0; placed < charaCells && i < w * (h - 2); ++i) {
    // Steps of 7 wrap at w - 8 and move down a row. With w = 512 the span is 504, so a row takes
    // 72 charas at x = 4, 11 up to 501, and i = 72 starts row 2 at x = 4. Columns 0 to 3 and the
    // bottom two rows get no chara.
    const int x = 4 + (i * 7) % (w - 8), y = 1 + (i * 7) / (w - 8) % (h - 3);
    Cell& c = CellAt(g_StageGrid, g_StageHeader, x, y);
    if (c.chara.cClass != CHARA_NONE) continue;
    c.chara = walker;
    c.chara.cClass = CHARA_OTHER;
    if (c.chara.cGraphic == 0) c.chara.cGraphic = 2;
    // Clones come on top of the cell's own chara: 2,000 cells with 9 clones give 20,000. The field
    // is an int8_t, so the count must stay within 127.
    c.chara.cCloneCount = static_cast<int8_t>(clones);
    if (mixed && placed % 5 == 0) {
      ActionData& shot = c.chara.action[0];
      shot.cKind = ACTION_SHOT;
      shot.cKey = 0;
      shot.cGraphic = 1;
      shot.cSize = 1;
      shot.cSpeed = 4;
      shot.cCount = 1;
      shot.cDuration = 1;
      shot.cInterval = 10;
      shot.byDamage = 1;
      shot.cFaction = -1;
    }
    // The item goes one row below its chara. The occupied test above looks only at the chara
    // class, so a cell with an item can still take a chara later.
    if (mixed && placed % 3 == 0) {
      Cell& item = CellAt(g_StageGrid, g_StageHeader, x, y + 1 < h - 1 ? y + 1 : y);
      item.item.cGraphic = 3;
      item.item.cScore = 1;
    }
    ++placed;
  }
}

void BM_SetStage(benchmark::State& state) {
  GameProgram p;
  if (!p.Start()) {
    state.SkipWithError("start-up failed");
    return;
  }
  MakeStage(512, 512, 1, 2000, 9, false);
  GameScene scene;
  g_GameScene = &scene;
  for (auto _ : state) {
    scene.SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
    benchmark::DoNotOptimize(g_CharaList.size());
  }
  state.counters["charas"] = static_cast<double>(g_CharaList.size());
  // The global points at a local scene, so it is cleared before that scene is destroyed; p was
  // declared first and shuts down after it.
  g_GameScene = nullptr;
}

void BM_PlayFrame(benchmark::State& state) {
  GameProgram p;
  if (!p.Start()) {
    state.SkipWithError("start-up failed");
    return;
  }
  MakeStage(512, 64, 10, 1000, 0, true);
  g_PlayMode = PLAYMODE_USER;
  g_PrevScene = SCENE_SELECT;
  g_CurrentScene = g_NextScene = SCENE_GAME;
  // Fade-in and card, then play.
  for (int i = 0; i < 100; ++i) g_SceneManager.Frame();
  GameScene* scene = g_SceneManager.m_lpGame;
  // Frames of another state would give a misleading figure, so the run is marked as failed and the
  // reporter prints nothing for it.
  if (!scene || scene->m_nState != GAMESTATE_PLAY) {
    state.SkipWithError("the stage did not reach play");
    return;
  }
  for (auto _ : state) {
    scene->m_nFps = 60;
    scene->Update();
    // Update is called directly, without the scene manager, so the scene is ended here, inside the
    // timed part.
    DDEndScene();
  }
}

class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      std::string name = r.benchmark_name();
      // A fixed iteration count adds a suffix such as "/iterations:5" to the name; without one,
      // find returns npos and the whole name is kept.
      name = name.substr(0, name.find("/iterations:"));
      // The time comes in the benchmark's own unit: 5200 us * 1e3 / 1e6 is 5.2 ms.
      const double ms = r.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (name == "BM_SetStage") std::printf("game_set_stage_512x512_20k: %.1f ms\n", ms);
      if (name == "BM_PlayFrame") std::printf("game_play_frame_b10_mixed: %.2f ms/frame\n", ms);
    }
  }
  // Returning true lets the benchmarks run, while the override keeps the usual header out of the
  // output.
  bool ReportContext(const Context&) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = MakeGameDir();
  plat::SetBaseDir(dir);
  benchmark::RegisterBenchmark("BM_SetStage", BM_SetStage)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("BM_PlayFrame", BM_PlayFrame)->Unit(benchmark::kMillisecond)->Iterations(200);
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in kilobytes. It is the high-water mark of the whole process, so it
  // covers both benchmarks.
  std::printf("game_set_stage_512x512_peak: %.1f MB\n", usage.ru_maxrss / 1024.0);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing.
  std::filesystem::remove_all(dir, ec);
  return 0;
}
