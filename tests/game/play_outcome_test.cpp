// What the play frame does with a chara that falls below the stage and with one that leaves the map:
// the first stays in the list, dead, for its death animation; the second vanishes at once.
#include <gtest/gtest.h>

#include "game/chara_moves.h"
#include "game/objects/character.h"
#include "game/play_state.h"
#include "game_fixture.h"

namespace {

class PlayOutcomeTest : public GameTest {
 protected:
  void TearDown() override {
    g_CharaList.clear();
    g_PlayMode = PLAYMODE_NORMAL;
    GameTest::TearDown();
  }
  static std::map<char, Cell> Templates(int8_t moveType, int8_t flight) {
    std::map<char, Cell> t = DefaultTemplates();
    Cell w;
    w.chara = TestChara(1, 1, flight);
    w.chara.cMoveType = moveType;
    w.chara.cSpeed = 4;
    w.chara.cFacing = 1;
    t['w'] = w;
    return t;
  }
  void Play(const std::vector<std::string>& rows, int8_t moveType, int8_t flight) {
    StageSettings s;
    s.scrollMinX = s.scrollMaxX = 0;  // the camera stays on the stage's left part
    play.Build(rows, s, Templates(moveType, flight));
    g_StageHeader.nTimeLimit = kUntimed;
    play.scene.SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
    play.scene.m_nState = GAMESTATE_PLAY;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      play.scene.m_nFps = 60;
      play.scene.Update();
    }
  }
};

TEST_F(PlayOutcomeTest, ACharaKilledByTheMapStaysDeadUntilItsDeathAnimationIsOver) {
  // It walks off the floor's edge and falls below the stage.
  Play({"..........", "H..w......", "#####....."}, MOVE_HORZ_STRAIGHT, 0);
  ASSERT_EQ(g_CharaList.size(), 1u);
  int frames = 0;
  while (!g_CharaList.front().m_bDead && frames < 200) {
    Frames(1);
    ++frames;
  }
  ASSERT_LT(frames, 200);
  // It stays in the list, dead, for the drawing's death animation (which erases it).
  Frames(5);
  ASSERT_EQ(g_CharaList.size(), 1u);
  EXPECT_EQ(g_CharaList.front().m_bDead, 1);
}

TEST_F(PlayOutcomeTest, AFlyerLeavingTheMapAtItsSideVanishesAtOnce) {
  std::vector<std::string> rows(15, std::string(32, '.'));
  rows[5][0] = 'H';
  rows[8][30] = 'w';
  rows[14] = std::string(32, '#');
  Play(rows, MOVE_HORZ_STRAIGHT, 1);
  play.scene.m_ScrollX.m_nMin = 0;  // the view may follow it into the margin
  play.scene.m_ScrollX.m_nMax = 64 * 32;
  ASSERT_EQ(g_CharaList.size(), 1u);
  const BodyList& bodies = play.scene.BodyListAt(1);
  const size_t registered = bodies.size();
  for (int i = 0; i < 400 && !g_CharaList.empty(); ++i) {
    play.scene.m_ScrollX.m_dPos = g_CharaList.front().m_dX - 320;
    Frames(1);
  }
  EXPECT_TRUE(g_CharaList.empty());
  EXPECT_EQ(bodies.size(), registered - 1);
}

}  // namespace
