// The game scene through the real scene manager: the program's start-up on the generated content,
// a stage made by the harness, frames run by g_SceneManager.Frame().
#include <gtest/gtest.h>

#include "app/scenes.h"
#include "base/scene_globals.h"
#include "frontend/scene_fixture.h"
#include "game/game_scene.h"
#include "game/play_state.h"
#include "game_harness.h"
#include "gfx/dd_device.h"
#include "gfx/dd_surface.h"
#include "stage/edit_data.h"
#include "stage/stage_model.h"

namespace {

constexpr int kFadeFrames = 16;
constexpr int kFontSpRow = 29;

class GameSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    Boot();
    if (g_Palette.size() < kPaletteSize) CreateDefaultPalette(g_Palette, g_BlockNames, g_CharaNames, g_ItemNames);
    BuildStage({"....................",
                "....................",
                "..H.................",
                "####################"},
               StageSettings{});
    g_StageHeader.nTimeLimit = kUntimed;
    g_PlayMode = PLAYMODE_USER;
    g_Progress.nStage = 3;
    g_PrevScene = SCENE_SELECT;
    g_CurrentScene = g_NextScene = SCENE_GAME;
    TakeCloseRequests();
    TakeSounds();
  }
  static GameScene* Game() { return g_SceneManager.m_lpGame; }
  static SurfaceDesc* FontSp() { return &g_SurfaceTable[kFontSpRow]; }
  // Fade-in and card: the scene then plays.
  void ToPlay() {
    Run(kFadeFrames + 80);
    ASSERT_EQ(Game()->m_nState, GAMESTATE_PLAY);
  }
};

TEST_F(GameSceneTest, TheManagerMakesTheSceneWhichFadesInShowsTheCardAndPlays) {
  Run();
  ASSERT_NE(Game(), nullptr);
  EXPECT_EQ(g_GameScene, Game());
  EXPECT_EQ(Game()->m_nState, GAMESTATE_FADEIN);
  Run(kFadeFrames - 2);
  EXPECT_EQ(Game()->m_nState, GAMESTATE_FADEIN);
  Run();  // the 16th fade-in frame ends it
  EXPECT_EQ(Game()->m_nState, GAMESTATE_INTRO);
  Run();
  EXPECT_EQ(Game()->m_nCount, 1);
  EXPECT_TRUE(Shown(210, 224, FontSp(), 192, 128, 112, 32, true));  // its right end lies under the next
  EXPECT_TRUE(Shown(322, 224, FontSp(), 320, 128, 64, 32, true));
  EXPECT_TRUE(Shown(402, 224, FontSp(), 192 + 3 * 32, 288, 32, 32, true));  // stage 3
  Run(78);
  EXPECT_EQ(Game()->m_nCount, 79);
  EXPECT_EQ(Game()->m_nState, GAMESTATE_INTRO);
  Run();
  EXPECT_EQ(Game()->m_nState, GAMESTATE_PLAY);
  EXPECT_EQ(Game()->m_nCount, 0);
  EXPECT_EQ(TakeCloseRequests(), 0);
}

}  // namespace
