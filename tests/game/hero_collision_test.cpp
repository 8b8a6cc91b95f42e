// The map-collision scenarios again, with the hero in place of the stand-in actor.
#include <gtest/gtest.h>

#include <cmath>

#include "game/play_map.h"
#include "game/trunc_to_int.h"
#include "game_fixture.h"

namespace {

using HeroCollisionTest = GameTest;

TEST_F(HeroCollisionTest, TheHeroLandsOnePixelAboveTheFloor) {
  for (int b : {1, 3, 10}) {
    SCOPED_TRACE(b);
    std::vector<std::string> rows(6, std::string(40, '.'));
    rows.push_back(std::string(40, '#'));
    play.Build(rows, {.hitLevel = b});
    Player& h = play.AddHero(HeroChara(), 5, 1, PadState{});
    for (int f = 0; f < 200 && !h.m_bTouchB; ++f) play.Frame();
    ASSERT_EQ(h.m_bTouchB, 1);
    EXPECT_EQ(TruncToInt(h.m_dBottom), MapY(6) - 1);
    EXPECT_EQ(h.m_dVY, 0);
    EXPECT_EQ(h.m_bFalling, 0);
    EXPECT_EQ(h.m_bDead, 0);
  }
}

TEST_F(HeroCollisionTest, ADeadlyWallKillsTheHeroAndASolidOneStopsIt) {
  for (char wall : {'#', 'X'}) {
    std::vector<std::string> rows(6, std::string(40, '.'));
    for (auto& r : rows) r[12] = wall;
    rows.push_back(std::string(40, '#'));
    play.Build(rows, {.hitLevel = 2});
    Player& h = play.AddHero(HeroChara(), 8, 5, PadState{});
    for (int f = 0; f < 60; ++f) {
      play.SetWord(play.frame, 1, PAD_RIGHT);
      play.SetWord(play.frame, 2, PAD_RIGHT);
      play.Frame();
    }
    if (wall == '#') {
      EXPECT_EQ(h.m_bDead, 0);
      EXPECT_EQ(h.m_dRight, MapX(12) - 1 + (h.m_dRight - std::trunc(h.m_dRight)));
    } else {
      EXPECT_EQ(h.m_bDead, 1);
      EXPECT_GT(play.heroDiedAt, 0);
    }
  }
}

TEST_F(HeroCollisionTest, SolidAboveDeadlyPushesTheHeroInsteadOfKillingIt) {
  std::vector<std::string> rows(6, std::string(40, '.'));
  rows[4][12] = '#';
  rows[5][12] = 'X';
  rows.push_back(std::string(40, '#'));
  play.Build(rows, {.hitLevel = 1});
  Player& h = play.AddHero(HeroChara(), 11, 5, PadState{});
  play.Run(3);
  // Standing, the hero's box spans rows 4 and 5 of the wall column: the solid cell ranks first.
  h.m_dX = MapX(12) - 12;
  h.SettleX();
  h.m_dY = MapY(5) - 12;
  h.SettleY();
  h.m_dVX = 1;
  EXPECT_EQ(play.scene.CollideMapX(h), 0);
  EXPECT_EQ(h.m_bTouchR, 1);
}

TEST_F(HeroCollisionTest, TheRerunsAfterThePushesWithTheHero) {
  // The hero is put a few pixels into a cell the way a solid chara's push would leave it.
  const struct {
    const char* name;
    char cell;
    int dx, dy;  // from standing in the free cell beside it
    bool x;      // rerun on x (else y)
    int result;
  } cases[] = {
      {"into a wall on the right: back out", '#', 4, 0, true, 0},
      {"into a deadly wall: dead", 'X', 4, 0, true, 2},
      {"into a floor: lands", '#', 0, 3, false, 0},
      {"into a deadly floor: dead", 'X', 0, 3, false, 2},
      {"into a ceiling: stopped", '#', 0, -3, false, 0},
      {"into a deadly ceiling: dead", 'X', 0, -3, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> rows(6, std::string(40, '.'));
    if (c.x) rows[4][12] = c.cell;
    else if (c.dy > 0) rows[5][11] = c.cell;
    else rows[3][11] = c.cell;
    play.Build(rows, {.hitLevel = 2, .gravity = 0});
    Player& h = play.AddHero(HeroChara(), 11, 4, PadState{});
    // Standing in its cell: box 16 x 24 with its bottom on the cell's last row.
    h.m_dX = c.x ? MapX(12) - 16 + c.dx : MapX(11) + 8.5;
    h.SettleX();
    h.m_dY = (c.dy > 0 ? MapY(5) - 24 : c.dy < 0 ? MapY(4) : MapY(4) + 4) + c.dy;
    h.SettleY();
    const int r = c.x ? play.scene.RecheckMapX(h) : play.scene.RecheckMapY(h);
    EXPECT_EQ(r, c.result);
    if (c.result != 0) continue;
    if (c.x) {
      EXPECT_EQ(h.m_bTouchR, 1);
      EXPECT_EQ(TruncToInt(h.m_dRight), MapX(12) - 1);
    } else if (c.dy > 0) {
      EXPECT_EQ(h.m_bTouchB, 1);
      EXPECT_EQ(TruncToInt(h.m_dBottom), MapY(5) - 1);
      // The ground is the cell under the feet where the push had left them.
      EXPECT_EQ(h.m_pGround, &PlayMapAt(play.scene.MapIndex(11 + g_StageHeader.nWidth / 2, 5 + 10)));
    } else {
      EXPECT_EQ(h.m_bTouchT, 1);
      EXPECT_EQ(h.m_dY, MapY(4));
    }
  }
}

}  // namespace
