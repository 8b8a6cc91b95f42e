// The clearing replays of the built-in stages, played back through the real scene manager on the
// generated content: each one must reach its stage's goal without a death and within the time limit,
// its stage part must be the generated stage file byte for byte, and its playback must retrace the
// live attempt of its route (the same words, the same state of every object after every sub-step).
//
// Recording (when a stage or play changes on purpose):
//   OSTRELLE_RECORD_REPLAYS=/path/to/tests/data/replays ./test_game --gtest_filter='*BuiltinReplay*'
// plays each route of tests/data/routes/ live, requires the goal, checks that the playback of the new
// log retraces the live attempt sub-step by sub-step, and writes the replay there. A stage without a route file
// needs OSTRELLE_SEARCH_ROUTES=1 as well: a small search then writes one (right held, shots, jumps).
// OSTRELLE_REPLAY_PNG=folder writes pictures of each playback (first play frame, half way, goal).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/scenes.h"
#include "audio_input/pad.h"
#include "base/scene_globals.h"
#include "builtin_stages.h"
#include "frontend/scene_fixture.h"
#include "game/game_scene.h"
#include "game/input_log.h"
#include "game/objects/player.h"
#include "game/play_state.h"
#include "game_harness.h"
#include "platform/host/headless/frames.h"
#include "platform/host/headless/headless.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "route_file.h"
#include "stage/stage_file.h"
#include "stage/stage_loader.h"
#include "sub_step_hashes.h"

namespace {

namespace fs = std::filesystem;

std::string SourcePath(const std::string& rel) { return std::string(OSTRELLE_SOURCE_DIR) + "/" + rel; }

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// How an attempt ended.
struct Outcome {
  bool goal = false, died = false, restarted = false;
  int playFrames = 0;  // play frames run
  int goalStage = 0, timeLeft = 0;
  double furthest = 0;  // the hero's furthest x
  bool stalled = false;  // no progress for a while (the route search gives up on the attempt)
  int progressFrame = 0;  // the last play frame that took the hero further
  std::vector<uint64_t> subSteps;  // the scene after each sub-step, when asked for
};

// How an attempt is played: the route's keys (none in replay mode: the words drive the pad), when to
// give up, pictures to write, the state to collect, and play frames on which F1 is pressed instead of
// the route's keys, each after a stall of the clock.
struct AttemptPlan {
  const std::vector<RouteRun>* route = nullptr;
  int maxFrames = 0;
  int stallFrames = 0;   // give up after this many play frames without progress (0 never)
  std::string png;       // <png>-start.png, -half.png and -goal.png
  int half = 0;          // the play frame of -half.png
  bool hashes = false;   // Outcome::subSteps
  std::vector<int> f1At;       // route frames before which F1 is pressed for a frame
  std::vector<int> stallAt;    // route frames before which the clock jumps (no key)
  uint32_t stallMs = 0;        // the clock's jump before each of these frames
};

class BuiltinPlay : public SceneTest {
 protected:
  void SetUp() override {
    // The stages' backgrounds, which the scene fixture leaves out of its copy.
    for (const auto& e : fs::directory_iterator(fs::path(OSTRELLE_GAME_DIR) / "bmp")) {
      const std::string name = e.path().filename().string();
      if (name.rfind("Back_", 0) == 0 && !fs::exists(dir / ("bmp/" + name))) fs::copy_file(e.path(), dir / ("bmp/" + name));
    }
    Boot();
  }
  void TearDown() override { plat::headless::SetCaptureFrames(true); }

  // The play of the stage now in memory, from the scene's start: no key until play begins, the keys of
  // each play frame from the plan's route, Z for a waiting message.
  Outcome Attempt(const AttemptPlan& plan) {
    // The host's copy of each present is needed only for pictures.
    plat::headless::SetCaptureFrames(!plan.png.empty());
    std::unique_ptr<SubStepHashes> collect;
    if (plan.hashes) collect = std::make_unique<SubStepHashes>();
    Outcome out = RunAttempt(plan);
    if (collect) out.subSteps = collect->Take();
    return out;
  }
  Outcome RunAttempt(const AttemptPlan& plan) {
    Outcome out;
    g_PrevScene = SCENE_TITLE;
    g_CurrentScene = g_NextScene = SCENE_GAME;
    bool zDown = false;
    int lastProgress = 0;
    int routeFrame = 0;
    size_t nextF1 = 0;
    const std::string& png = plan.png;
    for (int frame = 0; frame < plan.maxFrames; ++frame) {
      GameScene* game = g_SceneManager.m_lpGame;
      const int state = game ? game->m_nState : GAMESTATE_INIT;
      uint16_t dir = 0, button = 0;
      const bool f1 = state == GAMESTATE_PLAY && nextF1 < plan.f1At.size() && plan.f1At[nextF1] == routeFrame;
      if (state == GAMESTATE_PLAY && plan.route && !f1) RouteKeysAt(*plan.route, routeFrame, &dir, &button);
      if (state == GAMESTATE_MESSAGE) {
        zDown = !zDown;  // a fresh press each other frame
        button = zDown ? 1 : 0;
      }
      HoldRouteKeys(dir, button);
      plat::headless::SetKey(plat::kVkF1, f1);
      if (f1) ++nextF1;
      const bool stall = state == GAMESTATE_PLAY &&
                         (f1 || std::count(plan.stallAt.begin(), plan.stallAt.end(), routeFrame) > 0);
      if (stall) plat::headless::AdvanceMs(plan.stallMs);
      Run();
      plat::headless::SetKey(plat::kVkF1, false);
      if (HasFatalFailure() || !g_SceneManager.m_lpGame) return out;
      game = g_SceneManager.m_lpGame;
      if (state == GAMESTATE_PLAY) {
        ++out.playFrames;
        if (!f1) ++routeFrame;
        if (!png.empty() && (out.playFrames == 1 || out.playFrames == plan.half)) {
          plat::headless::WritePng(*plat::headless::LastFrame(), png + (out.playFrames == 1 ? "-start.png" : "-half.png"));
        }
        if (out.playFrames == 1 || g_Player.m_dX > out.furthest + 0.5) {
          out.furthest = g_Player.m_dX;
          lastProgress = out.playFrames;
          out.progressFrame = lastProgress;
        }
        if (plan.stallFrames && out.playFrames - lastProgress > plan.stallFrames) {
          out.stalled = true;
          return out;
        }
      }
      if (g_Player.m_bDead) {
        out.died = true;
        return out;
      }
      if (game->m_nState == GAMESTATE_CLEARBONUS || game->m_nState == GAMESTATE_CLEAR) {
        out.goal = true;
        if (!png.empty()) plat::headless::WritePng(*plat::headless::LastFrame(), png + "-goal.png");
        out.goalStage = game->m_nGoalStage;
        out.timeLeft = game->m_nTime;
        return out;
      }
      if (game->m_nState == GAMESTATE_FADEOUT) {
        out.restarted = true;  // the replay's words ran out
        return out;
      }
    }
    return out;
  }

  // The stage's designed next stage: what its goal items lead to from this stage.
  static int DesignedNext(const BuiltinStage& st) {
    for (const Cell& c : g_StageGrid)
      if (c.item.cGraphic != 0 && c.item.cStageClear >= 0) return c.item.cStageClear == 0 ? st.stage + 1 : c.item.cStageClear;
    return -1;
  }

  static void SetProgress(const BuiltinStage& st, int mode) {
    g_PlayMode = mode;
    g_Progress.nWorld = st.world ? st.world : -1;
    g_Progress.nStage = st.stage;
    g_Progress.nInitLives = g_Progress.nLives = 3;
  }

  static std::string Describe(const BuiltinStage& st, const Outcome& o) {
    std::string s = st.Name() + ": ";
    if (o.died) s += "the hero died";
    else if (o.restarted) s += "the words ran out before the goal";
    else if (!o.goal) s += "no goal";
    else s += "goal";
    return s + " at play frame " + std::to_string(o.playFrames);
  }

  bool LoadDesigned(const BuiltinStage& st);
  // The stage's route played live from the generated stage file: the goal is required.
  Outcome PlayRoute(const BuiltinStage& st, const std::vector<RouteRun>& route, AttemptPlan plan = {});
  // Words played back in replay mode from a replay file written with them, as the title loads it.
  Outcome PlayBack(const BuiltinStage& st, const std::vector<uint32_t>& words, const char* path);
};

class BuiltinReplay : public BuiltinPlay, public ::testing::WithParamInterface<BuiltinStage> {
 protected:
  void Record(const BuiltinStage& st, const std::string& outDir);
  bool SearchRoute(const BuiltinStage& st, std::vector<RouteRun>* route);
};

// The keys of a searched route: right held throughout, X pressed six frames of every twelve, Z held for
// each jump (start frame, frames held).
std::vector<RouteRun> SearchedRoute(const std::vector<std::pair<int, int>>& jumps, int frames) {
  std::vector<RouteRun> runs;
  for (int f = 0; f < frames; ++f) {
    RouteRun k{1, PAD_RIGHT, static_cast<uint16_t>((f / 6) % 2 == 0 ? 2 : 0)};
    for (const auto& [start, hold] : jumps)
      if (f >= start && f < start + hold) k.button |= 1;
    if (!runs.empty() && runs.back().dir == k.dir && runs.back().button == k.button) ++runs.back().frames;
    else runs.push_back(k);
  }
  return runs;
}

bool BuiltinPlay::LoadDesigned(const BuiltinStage& st) {
  g_SceneManager.DestroyAll();
  SetProgress(st, st.world ? PLAYMODE_NORMAL : PLAYMODE_HELL);
  std::string path = st.DataFile();
  for (char& c : path)
    if (c == '/') c = '\\';
  std::string cp932;
  return plat::Utf8ToCp932Exact(path, &cp932) && ReadStageFile(StageGlobals(nullptr), cp932.c_str(), false);
}

// Jumps added one at a time, each a little before the place where the hero last died or stopped,
// keeping the first that takes it clearly further; the route is kept when it reaches the goal.
bool BuiltinReplay::SearchRoute(const BuiltinStage& st, std::vector<RouteRun>* route) {
  constexpr int kFrames = 3600;
  std::vector<std::pair<int, int>> jumps;
  auto attempt = [&](const std::vector<std::pair<int, int>>& j) {
    const std::vector<RouteRun> r = SearchedRoute(j, kFrames);
    if (!LoadDesigned(st)) return Outcome{};
    AttemptPlan plan;
    plan.route = &r;
    plan.maxFrames = kFrames + 400;
    plan.stallFrames = 90;
    return Attempt(plan);
  };
  Outcome best = attempt(jumps);
  auto say = [&](const Outcome& o) {
    std::fprintf(stderr, "%s: %zu jumps, x %.0f at play frame %d%s\n", st.Name().c_str(), jumps.size(), o.furthest,
                 o.progressFrame, o.goal ? ", goal" : o.died ? ", died" : o.stalled ? ", stopped" : "");
  };
  say(best);
  for (int step = 0; step < 80 && !best.goal && !HasFatalFailure(); ++step) {
    const int f = best.progressFrame;
    bool better = false;
    for (int back : {10, 16, 6, 24, 32, 3, 44}) {
      for (int hold : {24, 10, 40}) {
        const int start = f - back;
        if (start < 0 || (!jumps.empty() && start <= jumps.back().first + jumps.back().second + 1)) continue;
        std::vector<std::pair<int, int>> cand = jumps;
        cand.push_back({start, hold});
        const Outcome o = attempt(cand);
        if (o.goal || o.furthest > best.furthest + 48) {
          jumps = cand;
          best = o;
          better = true;
          say(best);
          break;
        }
      }
      if (better) break;
    }
    if (!better) break;
  }
  if (!best.goal) return false;
  *route = SearchedRoute(jumps, best.playFrames);
  return true;
}

Outcome BuiltinPlay::PlayRoute(const BuiltinStage& st, const std::vector<RouteRun>& route, AttemptPlan plan) {
  if (!LoadDesigned(st)) {
    ADD_FAILURE() << st.Name() << ": the stage did not load";
    return {};
  }
  int routeFrames = 0;
  for (const RouteRun& r : route) routeFrames += r.frames;
  plan.route = &route;
  plan.maxFrames = routeFrames + static_cast<int>(plan.f1At.size()) + 1000;
  plan.hashes = true;
  const Outcome live = Attempt(plan);
  EXPECT_TRUE(live.goal) << Describe(st, live);
  return live;
}

Outcome BuiltinPlay::PlayBack(const BuiltinStage& st, const std::vector<uint32_t>& words, const char* path) {
  EXPECT_EQ(WriteStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, &words,
                           path),
            1);
  g_SceneManager.DestroyAll();
  SetProgress(st, PLAYMODE_REPLAY);
  if (!ReadStageFile(StageGlobals(&g_InputLog.m_Words), path, false)) {
    ADD_FAILURE() << st.Name() << ": the replay did not load";
    return {};
  }
  AttemptPlan plan;
  plan.maxFrames = static_cast<int>(words.size()) + 1000;
  plan.hashes = true;
  const Outcome back = Attempt(plan);
  EXPECT_TRUE(back.goal) << Describe(st, back);
  return back;
}

void BuiltinReplay::Record(const BuiltinStage& st, const std::string& outDir) {
  std::vector<RouteRun> route;
  std::string err;
  const std::string routePath = SourcePath("tests/data/routes/" + st.Name() + ".txt");
  if (!ReadRoute(routePath, &route, &err)) {
    ASSERT_TRUE(std::getenv("OSTRELLE_SEARCH_ROUTES")) << err;
    ASSERT_TRUE(SearchRoute(st, &route)) << st.Name() << ": the search found no route";
    fs::create_directories(fs::path(routePath).parent_path());
    std::ofstream(routePath) << "# " << st.Name() << ": frames of play, then the keys held (L R U D, Z X C V, - none)\n"
                             << FormatRoute(route);
  }
  const Outcome live = PlayRoute(st, route);
  ASSERT_TRUE(live.goal);
  const std::vector<uint32_t> words = g_InputLog.m_Words;
  // The playback of what was recorded retraces the live attempt.
  const Outcome back = PlayBack(st, words, "user_data\\rplx\\recorded.rplxk411");
  ASSERT_TRUE(back.goal);
  ASSERT_EQ(FirstDifference(live.subSteps, back.subSteps), "") << st.Name() << ": the playback leaves the live attempt";
  fs::create_directories(outDir);
  fs::copy_file(dir / "user_data/rplx/recorded.rplxk411", outDir + "/" + st.Name() + ".rplxk411",
                fs::copy_options::overwrite_existing);
}

TEST_P(BuiltinReplay, ClearsItsStage) {
  const BuiltinStage st = GetParam();
  if (const char* out = std::getenv("OSTRELLE_RECORD_REPLAYS")) {
    Record(st, out);
    return;
  }
  const std::vector<uint8_t> stage = ReadBytes(std::string(OSTRELLE_GAME_DIR) + "/" + st.DataFile());
  const std::vector<uint8_t> replay = ReadBytes(SourcePath("tests/data/replays/" + st.Name() + ".rplxk411"));
  ASSERT_FALSE(stage.empty()) << st.DataFile();
  ASSERT_GT(replay.size(), stage.size()) << st.Name() << ": no replay (record it from its route)";
  ASSERT_TRUE(std::equal(stage.begin(), stage.end(), replay.begin()))
      << st.Name() << ": the stage changed since its replay was recorded";

  dir.Write("user_data/rplx/builtin.rplxk411", std::string(replay.begin(), replay.end()));
  SetProgress(st, PLAYMODE_REPLAY);
  ASSERT_TRUE(ReadStageFile(StageGlobals(&g_InputLog.m_Words), "user_data\\rplx\\builtin.rplxk411", false));
  const int expectedNext = DesignedNext(st);
  const size_t words = g_InputLog.m_Words.size();
  // OSTRELLE_REPLAY_PNG=folder: pictures of the playback to look at.
  std::string png;
  if (const char* folder = std::getenv("OSTRELLE_REPLAY_PNG")) {
    fs::create_directories(folder);
    png = std::string(folder) + "/" + st.Name();
  }
  const int subSteps = g_StageHeader.nSubSteps > 0 ? g_StageHeader.nSubSteps : 1;
  AttemptPlan plan;
  plan.maxFrames = static_cast<int>(words) + 1000;
  plan.png = png;
  plan.half = static_cast<int>(words) / subSteps / 2;
  plan.hashes = true;
  const Outcome o = Attempt(plan);
  ASSERT_TRUE(o.goal) << Describe(st, o);
  EXPECT_EQ(o.goalStage, expectedNext) << st.Name();
  EXPECT_GT(o.timeLeft, 0) << st.Name();
  EXPECT_EQ(TakeCloseRequests(), 0);

  // The live attempt of the stage's route records the same words and passes through the same states,
  // sub-step by sub-step.
  const std::vector<uint32_t> replayWords = g_InputLog.m_Words;
  std::vector<RouteRun> route;
  std::string err;
  ASSERT_TRUE(ReadRoute(SourcePath("tests/data/routes/" + st.Name() + ".txt"), &route, &err)) << err;
  const Outcome live = PlayRoute(st, route);
  ASSERT_TRUE(live.goal);
  EXPECT_TRUE(g_InputLog.m_Words == replayWords) << st.Name() << ": the route no longer records its replay";
  EXPECT_EQ(live.subSteps.size(), replayWords.size()) << "a word for every sub-step";
  EXPECT_EQ(FirstDifference(live.subSteps, o.subSteps), "") << st.Name() << ": the playback leaves the live attempt";
}

// Long stalls of the clock in the middle of a recording lose no word: F1 on two frames close together
// (the first dialog cancelled, the second saving the attempt so far), then two plain frames after a
// stall each (an inactive window); the attempt still records a word for every sub-step and plays back
// the same.
TEST_F(BuiltinPlay, StallsWhileRecordingLoseNoWord) {
  const BuiltinStage st{1, 1};
  std::vector<RouteRun> route;
  std::string err;
  ASSERT_TRUE(ReadRoute(SourcePath("tests/data/routes/" + st.Name() + ".txt"), &route, &err)) << err;
  // Stalls a frame apart: the frame-rate count must not restart from the frame or two between them.
  plat::headless::ScriptFileDialog(false);
  plat::headless::ScriptFileDialog(true, "user_data\\rplx\\stalled.rplxk411");
  AttemptPlan plan;
  plan.f1At = {300, 301};
  plan.stallAt = {303, 304};
  plan.stallMs = 3000;
  const Outcome live = PlayRoute(st, route, plan);
  ASSERT_TRUE(live.goal);
  EXPECT_EQ(plat::headless::TakeFileDialogs().size(), 2u);
  const std::vector<uint32_t> words = g_InputLog.m_Words;
  ASSERT_EQ(live.subSteps.size(), words.size()) << "a word for every sub-step";

  // The save holds the words of the 301 route frames before it.
  std::vector<uint32_t> saved;
  ASSERT_TRUE(ReadStageFile(StageGlobals(&saved), "user_data\\rplx\\stalled.rplxk411", false));
  ASSERT_EQ(saved.size(), 301u * static_cast<size_t>(g_StageHeader.nSubSteps));
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), words.begin()));

  // The dialogs' frames ran no sub-step: the words are the built-in replay's.
  const std::vector<uint8_t> replay = ReadBytes(SourcePath("tests/data/replays/" + st.Name() + ".rplxk411"));
  dir.Write("user_data/rplx/builtin.rplxk411", std::string(replay.begin(), replay.end()));
  std::vector<uint32_t> builtin;
  ASSERT_TRUE(ReadStageFile(StageGlobals(&builtin), "user_data\\rplx\\builtin.rplxk411", false));
  EXPECT_TRUE(words == builtin);

  const Outcome back = PlayBack(st, words, "user_data\\rplx\\whole.rplxk411");
  EXPECT_EQ(FirstDifference(live.subSteps, back.subSteps), "");
}

INSTANTIATE_TEST_SUITE_P(Stages, BuiltinReplay, ::testing::ValuesIn(BuiltinStageList()),
                         [](const ::testing::TestParamInfo<BuiltinStage>& i) { return i.param.TestName(); });

}  // namespace
