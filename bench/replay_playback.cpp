// Headless playback of a 60-second attempt: the longest clearing replay of the built-in stages, played
// in replay mode through the game scene (play, drawing and the present, DirectDraw windowed at 32 bits)
// and looped as the title's replay entry loops it, until 3,600 play frames (60 seconds at 60 frames a
// second) have run. Prints "replay_playback_60s: ... x" (real time over the time the play frames took)
// and how many times the replay reached its goal and began again.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <time.h>

#include "game_program.h"
#include "bench_game_dir.h"
#include "quiet_reporter.h"
#include "base/scene_globals.h"
#include "game/game_scene.h"
#include "game/input_log.h"
#include "game/play_state.h"
#include "platform/file.h"
#include "platform/host/headless/frames.h"
#include "platform/input.h"
#include "stage/stage_file.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPlayFrames = 3600;
constexpr const char* kReplay = "world3-3";  // 873 play frames to its goal

double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A temporary game directory over the generated content, with the replay in user_data/rplx.
std::string MakeGameDir() {
  const fs::path dir = MakeBenchGameDir("ostrelle-bench-replay", true, kBenchSystemIniWindowed);
  const std::string name = std::string(kReplay) + ".rplxk411";
  fs::copy_file(fs::path(OSTRELLE_SOURCE_DIR) / "tests/data/replays" / name, dir / "user_data/rplx" / name,
                fs::copy_options::overwrite_existing);
  return dir.string();
}

struct Playback {
  double playMs = 0;  // the play frames' time
  int playFrames = 0, loops = 0;
};

// The replay loaded as the title loads it, then frames as the scene manager runs them without its
// pacing (input, the scene, the present) until enough play frames ran.
Playback Play() {
  Playback p;
  g_SceneManager.DestroyAll();
  const std::string path = std::string("user_data\\rplx\\") + kReplay + ".rplxk411";
  if (!ReadStageFile(StageGlobals(&g_InputLog.m_Words), path.c_str(), false)) return p;
  g_PlayMode = PLAYMODE_REPLAY;
  g_Progress.nWorld = 0;
  g_Progress.nStage = 1;
  g_Progress.nInitLives = g_Progress.nLives = 3;
  g_PrevScene = SCENE_TITLE;
  g_CurrentScene = g_NextScene = SCENE_GAME;
  bool wasPlaying = false, zDown = false;
  for (int guard = 0; guard < 20 * kPlayFrames && p.playFrames < kPlayFrames; ++guard) {
    GameScene* game = g_SceneManager.m_lpGame;
    const int state = game ? game->m_nState : GAMESTATE_INIT;
    const bool play = state == GAMESTATE_PLAY;
    // The viewer's Z closes a message and leaves the clear screen (a fresh press each other frame).
    zDown = !zDown && (state == GAMESTATE_MESSAGE || state == GAMESTATE_CLEARBONUS || state == GAMESTATE_CLEAR);
    plat::headless::SetKey('Z', zDown);
    const double t0 = NowMs();
    g_AppServices.ReadPad();
    g_SceneManager.SwitchTo(SCENE_GAME);
    g_SceneManager.m_lpGame->Update();
    g_SceneManager.m_lpGame->m_nFps = 60;  // as the manager counts at 60 frames a second
    g_SceneManager.Present();
    if (play) {
      p.playMs += NowMs() - t0;
      ++p.playFrames;
    }
    if (wasPlaying && !play) ++p.loops;
    wasPlaying = play;
  }
  return p;
}

Playback g_Result;

void BM_ReplayPlayback(benchmark::State& state) {
  GameProgram program;
  if (!program.Start()) {
    state.SkipWithError("start-up failed");
    return;
  }
  // The headless host's copy and hash of each present serve the tests: a player's frame has neither.
  plat::headless::SetCaptureFrames(false);
  for (auto _ : state) g_Result = Play();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = MakeGameDir();
  plat::SetBaseDir(dir);
  benchmark::RegisterBenchmark("BM_ReplayPlayback", BM_ReplayPlayback)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::Initialize(&argc, argv);
  QuietReporter quiet;
  benchmark::RunSpecifiedBenchmarks(&quiet);
  if (g_Result.playFrames < kPlayFrames || g_Result.playMs <= 0) {
    std::printf("replay_playback_60s: not played (%d play frames)\n", g_Result.playFrames);
  } else {
    std::printf("replay_playback_60s: %.1f x\n", kPlayFrames * (1000.0 / 60) / g_Result.playMs);
    std::printf("replay_playback_60s_loops: %d times\n", g_Result.loops);
  }
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
