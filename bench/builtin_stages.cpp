// The clearing replays of the built-in stages played back as fast as they go: the game scene's whole
// frame (play and drawing) and the present, DirectDraw windowed at 32 bits, from the first play frame
// to the goal, three times over. Prints "builtin_<stage>: ... frames/s" and "builtin_<stage>_worst: ... ms".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <time.h>

#include "game_program.h"
#include "bench_game_dir.h"
#include "quiet_reporter.h"
#include "app/app_services.h"
#include "app/app_shell.h"
#include "app/scenes.h"
#include "base/scene_globals.h"
#include "game/game_scene.h"
#include "game/input_log.h"
#include "game/play_state.h"
#include "platform/file.h"
#include "platform/host/headless/frames.h"
#include "platform/message.h"
#include "stage/stage_file.h"

namespace {

namespace fs = std::filesystem;

struct Stage {
  std::string name;  // the replay's name: "world1-1", "hell3"
  int world, stage;
};

std::vector<Stage> Stages() {
  const int perWorld[] = {5, 4, 4, 4};
  std::vector<Stage> all;
  for (int w = 1; w <= 4; ++w)
    for (int s = 1; s <= perWorld[w - 1]; ++s)
      all.push_back({"world" + std::to_string(w) + "-" + std::to_string(s), w, s});
  for (int n = 1; n <= 8; ++n) all.push_back({"hell" + std::to_string(n), 0, n});
  return all;
}

// A temporary game directory over the generated content, with the replays in user_data/rplx.
std::string MakeGameDir() {
  const fs::path dir = MakeBenchGameDir("ostrelle-bench-builtin", true, kBenchSystemIniWindowed);
  for (const Stage& s : Stages()) {
    const fs::path replay = fs::path(OSTRELLE_SOURCE_DIR) / "tests/data/replays" / (s.name + ".rplxk411");
    std::error_code ec;
    fs::copy_file(replay, dir / "user_data/rplx" / replay.filename(), ec);
  }
  return dir.string();
}

// One frame as the scene manager runs it, without its pacing: input, the scene, the present.
void GameFrame() {
  g_AppServices.ReadPad();
  g_SceneManager.SwitchTo(SCENE_GAME);
  g_SceneManager.m_lpGame->Update();
  g_SceneManager.m_lpGame->m_nFps = 60;  // as the manager counts at 60 frames a second
  g_SceneManager.Present();
}

// Each play frame's time, from the first play frame to the goal.
struct Attempt {
  std::vector<double> frameMs;
  bool cleared = false;
};

Attempt PlayReplay(const Stage& s) {
  Attempt run;
  g_SceneManager.DestroyAll();
  const std::string path = "user_data\\rplx\\" + s.name + ".rplxk411";
  if (!ReadStageFile(StageGlobals(&g_InputLog.m_Words), path.c_str(), false)) return run;
  g_PlayMode = PLAYMODE_REPLAY;
  g_Progress.nWorld = 0;
  g_Progress.nStage = s.stage;
  g_Progress.nInitLives = g_Progress.nLives = 3;
  g_PrevScene = SCENE_TITLE;
  g_CurrentScene = g_NextScene = SCENE_GAME;
  auto now = [] {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  for (int guard = 0; guard < 100000; ++guard) {
    GameScene* game = g_SceneManager.m_lpGame;
    const bool play = game && game->m_nState == GAMESTATE_PLAY;
    const double t0 = now();
    GameFrame();
    if (play) run.frameMs.push_back(now() - t0);
    game = g_SceneManager.m_lpGame;
    if (game->m_nState == GAMESTATE_CLEARBONUS || game->m_nState == GAMESTATE_CLEAR) {
      run.cleared = true;
      break;
    }
    if (game->m_nState == GAMESTATE_FADEOUT) break;
  }
  return run;
}

// Every stage is played kRuns times. The rate is the fastest run's; the worst frame is the
// slowest of the frames' best times, so a frame counts only when it is slow in every run: on
// a shared machine a single slow frame is as often another program's as the game's.
constexpr int kRuns = 3;

struct Timing {
  double framesPerSecond = 0, worstMs = 0;
  bool cleared = true, sameFrames = true;
};

void Add(Timing& t, std::vector<double>& best, const Attempt& run) {
  t.cleared = t.cleared && run.cleared;
  double total = 0;
  for (double ms : run.frameMs) total += ms;
  if (!run.frameMs.empty() && total > 0)
    t.framesPerSecond = std::max(t.framesPerSecond, double(run.frameMs.size()) * 1000.0 / total);
  if (best.empty()) best = run.frameMs;
  // A replay plays the same frames every time; a run that differs keeps only the common ones.
  if (best.size() != run.frameMs.size()) t.sameFrames = false;
  best.resize(std::min(best.size(), run.frameMs.size()));
  for (size_t i = 0; i < best.size(); ++i) best[i] = std::min(best[i], run.frameMs[i]);
}

std::vector<std::pair<std::string, Timing>> g_Results;

void BM_BuiltinStages(benchmark::State& state) {
  GameProgram p;
  if (!p.Start()) {
    state.SkipWithError("start-up failed");
    return;
  }
  // The headless host's copy and hash of each present serve the tests: a player's frame has neither.
  plat::headless::SetCaptureFrames(false);
  for (auto _ : state) {
    const std::vector<Stage> stages = Stages();
    std::vector<Timing> timings(stages.size());
    std::vector<std::vector<double>> best(stages.size());
    for (int r = 0; r < kRuns; ++r)
      for (size_t i = 0; i < stages.size(); ++i) Add(timings[i], best[i], PlayReplay(stages[i]));
    g_Results.clear();
    for (size_t i = 0; i < stages.size(); ++i) {
      for (double ms : best[i]) timings[i].worstMs = std::max(timings[i].worstMs, ms);
      g_Results.push_back({stages[i].name, timings[i]});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = MakeGameDir();
  plat::SetBaseDir(dir);
  benchmark::RegisterBenchmark("BM_BuiltinStages", BM_BuiltinStages)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::Initialize(&argc, argv);
  QuietReporter quiet;
  benchmark::RunSpecifiedBenchmarks(&quiet);
  for (auto& [name, t] : g_Results) {
    std::string id = name;
    std::replace(id.begin(), id.end(), '-', '_');
    if (!t.cleared) {
      std::printf("builtin_%s: not cleared\n", id.c_str());
      continue;
    }
    if (!t.sameFrames) {
      std::printf("builtin_%s: frames differ between runs\n", id.c_str());
      continue;
    }
    std::printf("builtin_%s: %.0f frames/s\n", id.c_str(), t.framesPerSecond);
    std::printf("builtin_%s_worst: %.2f ms\n", id.c_str(), t.worstMs);
  }
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
