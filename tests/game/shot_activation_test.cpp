#include <gtest/gtest.h>

#include <string>

#include "game/input_log.h"
#include "game/objects/player.h"
#include "game/play_state.h"
#include "game_fixture.h"

namespace {

using ShotActivation = GameTest;

}  // namespace

// The play frame's activation: after a sub-step every shot's flag is what the view at the start of
// the sub-step gave it (the view moves on during the sub-step), in both lists, also when the hero is
// dead and its shots do not run.
TEST_F(ShotActivation, FlagsComeFromTheViewTheSubStepStartedWith) {
  for (bool dead : {false, true}) {
    SCOPED_TRACE(dead ? "dead hero" : "live hero");
    const std::string open(60, '.');
    play.Build({open, open, open, "..H" + std::string(57, '.'), std::string(60, '#')}, {.hitLevel = 3});
    g_StageHeader.nTimeLimit = kUntimed;
    play.scene.SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
    play.scene.m_nState = GAMESTATE_PLAY;
    play.scene.m_nFps = 60;
    ScrollAxis& ax = play.scene.m_ScrollX;
    ax.m_dSpeed = 5;  // the view moves 5 px a sub-step
    ax.m_bLocked = 0;
    TestActor& owner = play.AddActor(TestChara(1, 3), MapX(30), MapY(1), 2);
    // Still shots around both edges of the view, in the charas' list and the hero's.
    for (int dx = -12; dx <= 12; dx += 3) {
      for (double edge : {ax.m_dPos - 16, ax.m_dPos + 640}) {
        play.Fire(owner, ShotPage(SHOTMOVE_STRAIGHT, 0), edge + dx, MapY(1), 0, 0, ACTION_SHOT, &play.scene.m_ShotList);
        play.Fire(g_Player, ShotPage(SHOTMOVE_STRAIGHT, 0), edge + dx, MapY(1), 0, 0, ACTION_SHOT, &g_Player.m_Shots);
      }
    }
    g_Player.m_bDead = dead ? 1 : 0;
    for (int step = 1; step <= 3; ++step) {
      const double cx = ax.m_dPos, cy = play.scene.m_ScrollY.m_dPos;
      play.scene.RunSubStep(step, 4);
      ASSERT_NE(ax.m_dPos, cx) << "the view moved";
      int flipped = 0;
      for (const ShotList* list : {&play.scene.m_ShotList, &g_Player.m_Shots}) {
        for (const Shot& s : *list) {
          const bool then = s.m_dRight >= cx && s.m_dX < cx + 640 && s.m_dBottom >= cy && s.m_dY < cy + 480;
          ASSERT_EQ(s.m_bActive != 0, then) << "step " << step << " x " << s.m_dX;
          flipped += then != s.IsOnScreen();
        }
      }
      EXPECT_GT(flipped, 0) << "some shot is on screen in only one of the two views";
    }
    g_Player.m_bDead = 0;
    g_CharaList.clear();
    g_InputLog = InputLog{};
  }
}
