// One event from the program's first frame: the title, the select scene, world 1 through the loader into
// the game scene, the stage card, world 1 stage 1 played live to its goal on its route, the clear
// screen and the hand-over to stage 2, all through g_SceneManager on a copy of the generated content.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/scenes.h"
#include "audio_input/music.h"
#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/scene_globals.h"
#include "frontend/select_scene.h"
#include "frontend/title_scene.h"
#include "game/game_scene.h"
#include "game/objects/player.h"
#include "game/play_state.h"
#include "game/route_file.h"
#include "platform/host/headless/headless.h"
#include "platform/keys.h"
#include "scene_fixture.h"
#include "stage/records.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFadeFrames = 16;
GameScene* Game() { return g_SceneManager.m_lpGame; }
int GameState() { return Game() ? Game()->m_nState : GAMESTATE_INIT; }

class RoadTest : public SceneTest {
 protected:
  RoadTest() {
    // Every stage background: the fixture copies only the first one.
    for (const auto& e : fs::directory_iterator(fs::path(OSTRELLE_GAME_DIR) / "bmp")) {
      const std::string name = e.path().filename().string();
      if (name.rfind("Back_", 0) == 0 && !fs::exists(dir / ("bmp/" + name))) fs::copy_file(e.path(), dir / ("bmp/" + name));
    }
  }

  // Runs frames without keys until `done` holds; false when it does not within `limit` frames.
  bool RunUntil(bool (*done)(), int limit) {
    Keys({});
    for (int i = 0; i < limit && !done(); ++i) {
      Run();
      if (HasFatalFailure()) return false;
    }
    return done();
  }

  // Waits for the game scene's card, checks it holds for its frames, then play begins.
  void ThroughTheCard(int stage) {
    ASSERT_TRUE(RunUntil([] { return GameState() == GAMESTATE_INTRO; }, 3 * kFadeFrames + 40)) << GameState();
    EXPECT_EQ(g_Progress.nStage, stage);
    EXPECT_EQ(g_Progress.nWorld, 1);
    ASSERT_TRUE(RunUntil([] { return GameState() == GAMESTATE_PLAY; }, 100));
  }
};

TEST_F(RoadTest, TitleToWorldOnePlayedToTheGoalHandsOverToStageTwo) {
  std::vector<RouteRun> route;
  std::string err;
  ASSERT_TRUE(ReadRoute(std::string(OSTRELLE_SOURCE_DIR) + "/tests/data/routes/world1-1.txt", &route, &err)) << err;
  int routeFrames = 0;
  for (const RouteRun& r : route) routeFrames += r.frames;

  // The first frame creates the title, which fades in and then takes its worlds row.
  Boot();
  Keys({});
  Run();
  ASSERT_NE(g_SceneManager.m_lpTitle, nullptr);
  EXPECT_EQ(g_CurrentScene, SCENE_TITLE);
  EXPECT_EQ(g_SceneManager.m_lpTitle->m_nState, 0);
  Run(kFadeFrames);
  ASSERT_EQ(g_SceneManager.m_lpTitle->m_nState, 1);
  ASSERT_EQ(g_SceneManager.m_lpTitle->m_nItems[g_MenuCursor.nRow], PLAYMODE_NORMAL);
  TakeSounds();
  Tap('Z');
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  EXPECT_EQ(g_NextScene, SCENE_SELECT);
  ASSERT_TRUE(RunUntil([] { return g_SceneManager.m_lpSelect && g_SceneManager.m_lpSelect->m_nState == 1; },
                       3 * kFadeFrames));
  EXPECT_EQ(g_PrevScene, SCENE_TITLE);
  EXPECT_EQ(g_PlayMode, PLAYMODE_NORMAL);

  // The select scene with world 1 open: its decision loads the stage and starts the game.
  ASSERT_GE(g_RecordTable.nWorldsOpen, 1);
  Run();
  ASSERT_EQ(g_MenuCursor.nRow, 0);
  TakeSounds();
  Tap('Z');
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  EXPECT_EQ(g_NextScene, SCENE_GAME);
  EXPECT_STREQ(g_PlayStagePath, "data\\通常1-1.stgxk");
  ASSERT_TRUE(RunUntil([] { return g_CurrentScene == SCENE_GAME && g_GameScene != nullptr; }, 3 * kFadeFrames));
  EXPECT_EQ(g_GameScene, Game());
  EXPECT_EQ(g_PrevScene, SCENE_SELECT);
  EXPECT_EQ(g_Music.nTune, TUNE_STAGE);
  ThroughTheCard(1);

  // Play, live: the route's keys on each play frame, a fresh Z every other frame for a message.
  int playFrames = 0;
  bool zDown = false;
  for (int frame = 0; frame < routeFrames + 1000 && GameState() != GAMESTATE_CLEARBONUS; ++frame) {
    const int state = GameState();
    uint16_t dir = 0, button = 0;
    if (state == GAMESTATE_PLAY) RouteKeysAt(route, playFrames, &dir, &button);
    if (state == GAMESTATE_MESSAGE) {
      zDown = !zDown;
      button = zDown ? 1 : 0;
    }
    HoldRouteKeys(dir, button);
    Run();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(Game(), nullptr);
    if (state == GAMESTATE_PLAY) ++playFrames;
    ASSERT_FALSE(g_Player.m_bDead) << "the hero died at play frame " << playFrames << ", x " << g_Player.m_dX << ", y "
                                   << g_Player.m_dY;
    ASSERT_NE(GameState(), GAMESTATE_FADEOUT) << "play frame " << playFrames;
  }
  ASSERT_EQ(GameState(), GAMESTATE_CLEARBONUS)
      << "no goal: state " << GameState() << " after play frame " << playFrames << ", hero at x " << g_Player.m_dX
      << ", y " << g_Player.m_dY;
  EXPECT_EQ(Game()->m_nGoalStage, 2);

  // The clear screen ignores button 1 until its count reaches 200.
  ASSERT_TRUE(RunUntil([] { return GameState() == GAMESTATE_CLEAR && Game()->m_nCount >= 150; }, 400));
  Tap('Z');
  EXPECT_EQ(GameState(), GAMESTATE_CLEAR);
  ASSERT_TRUE(RunUntil([] { return GameState() == GAMESTATE_CLEAR && Game()->m_nCount >= 200; }, 100));
  TakeSounds();
  Tap('Z');
  EXPECT_EQ(GameState(), GAMESTATE_FADEOUT);
  EXPECT_EQ(TakeSounds(), std::vector<int>{SOUND_DECIDE});
  EXPECT_EQ(g_NextScene, SCENE_GAME);
  EXPECT_STREQ(g_PlayStagePath, "data\\通常1-2.stgxk");

  // Stage 2 comes through its own card.
  ASSERT_TRUE(RunUntil([] { return GameState() == GAMESTATE_INIT || GameState() == GAMESTATE_FADEIN; }, 3 * kFadeFrames));
  ThroughTheCard(2);
  EXPECT_EQ(g_CurrentScene, SCENE_GAME);
  EXPECT_EQ(g_PrevScene, SCENE_GAME);
  EXPECT_EQ(g_Music.nTune, TUNE_STAGE);
}

}  // namespace
