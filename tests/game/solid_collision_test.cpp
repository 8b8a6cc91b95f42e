// Solid charas as moving blocks: landing and riding, side pushes, head bumps and crushing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/chara_moves.h"
#include "game/objects/character.h"
#include "game_fixture.h"

namespace {

// Each case runs on the plain walk and on the index of the solid charas.
class SolidTest : public GameTest, public testing::WithParamInterface<bool> {
 protected:
  void Open(int b = 1, std::vector<std::string> rows = {}, double gravity = 0) {
    if (rows.empty()) rows.assign(14, std::string(40, '.'));
    play.actors.clear();
    g_CharaList.clear();
    play.Build(rows, {.hitLevel = b, .gravity = gravity});
    X0 = MapX(10);
    Y0 = MapY(6);
  }
  // A 32 x 32 solid chara (flying, so that only its velocity moves it) at its box's top-left.
  Character& Solid(double x, double y, double vx = 0, double vy = 0) {
    CharaData cd = TestChara(1, 3, 1);
    cd.cSolid = 1;
    Character& c = play.AddCharaAt(cd, x, y);
    Drive(c, vx, vy);
    return c;
  }
  // A straight horizontal or vertical mover of that velocity a sub-step (or one that stays), as its
  // pattern sets it in the harness's sub-steps and as the direct calls read it.
  static void Drive(Character& c, double vx, double vy) {
    c.m_Chara.cMoveType = vx != 0 ? MOVE_HORZ_STRAIGHT : vy != 0 ? MOVE_VERT_STRAIGHT : MOVE_STAY;
    c.m_dMoveSpeed = std::fabs(vx != 0 ? vx : vy);
    c.m_dSubSpeed = 0;
    c.m_nFacing = (vx != 0 ? vx : vy) > 0 ? 1 : 0;
    c.m_dVX = vx;
    c.m_dVY = vy;
  }
  // A 16 x 24 walker whose box was at (sx, sy) at the start of the sub-step and is at (x, y) now.
  TestActor& Walker(double x, double y, double sx, double sy, int8_t flight = 0) {
    TestActor& a = play.AddActor(TestChara(1, 0, flight), sx, sy, 2);
    a.SavePosition();
    a.m_dX = x;
    a.SettleX();
    a.m_dY = y;
    a.SettleY();
    a.m_dVX = x - sx;
    a.m_dVY = y - sy;
    return a;
  }
  int Collide(Actor& a) {
    if (GetParam()) play.scene.IndexSolids();
    const int r = play.scene.CollideSolids(a, g_CharaList);
    play.scene.DropSolidIndex();
    return r;
  }
  double X0 = 0, Y0 = 0;
};

TEST_P(SolidTest, WalkingIntoAStandingSolidCharaStopsHalfAPixelShort) {
  for (bool carrier : {false, true}) {
    SCOPED_TRACE(carrier);
    Open();
    Character& c = Solid(X0, Y0);
    TestActor& a = Walker(X0 - 14, Y0 + 4, X0 - 16, Y0 + 4);
    if (carrier) {
      a.m_bRiding = 1;
      a.m_nCarrierId = c.m_nId;
    }
    EXPECT_EQ(Collide(a), 0);
    EXPECT_EQ(a.m_bTouchR, 1);
    EXPECT_EQ(a.m_dRight, X0 - 1.5);
    EXPECT_EQ(a.m_bPushed, carrier ? 0 : 1);
    EXPECT_EQ(a.m_dForceX, 0);
  }
}

TEST_P(SolidTest, AFastFallFromAboveLandsAndRidesAndFromTheSidePushes) {
  for (int b : {1, 4}) {
    SCOPED_TRACE(b);
    // From above, 14 px deep (reaching into the upper half) at more than 2/b a sub-step.
    Open(b);
    Character& c = Solid(X0, Y0);
    TestActor& a = Walker(X0 + 8, Y0 - 10, X0 + 8, Y0 - 24);
    a.m_bFalling = a.m_bJumping = 1;
    EXPECT_EQ(Collide(a), 0);
    EXPECT_EQ(a.m_bRiding, 1);
    EXPECT_EQ(a.m_nCarrierId, c.m_nId);
    EXPECT_EQ(a.m_dBottom, Y0 - 1);
    EXPECT_EQ(a.m_dVY, 0);
    EXPECT_EQ(a.m_bFalling + a.m_bJumping, 0);
    EXPECT_EQ(a.m_bPushed, 0);
    // Beside it a sub-step ago: pushed aside, no landing.
    Open(b);
    Solid(X0, Y0);
    TestActor& s = Walker(X0 - 13, Y0 - 6, X0 - 17, Y0 - 20);
    EXPECT_EQ(Collide(s), 0);
    EXPECT_EQ(s.m_bRiding, 0);
    EXPECT_EQ(s.m_bTouchR, 1);
    EXPECT_EQ(s.m_dRight, X0 - 1.5);
    EXPECT_EQ(s.m_bPushed, 1);
  }
}

TEST_P(SolidTest, ASlowWalkerSteppingOntoALowPlatformLandsOnIt) {
  Open(2);
  Character& c = Solid(X0, Y0);
  // Four pixels into the platform's side, feet three pixels below its top, no fall at all.
  TestActor& a = Walker(X0 - 12, Y0 + 2 - 24, X0 - 16, Y0 + 2 - 24);
  EXPECT_EQ(Collide(a), 0);
  EXPECT_EQ(a.m_bRiding, 1);
  EXPECT_EQ(a.m_nCarrierId, c.m_nId);
  EXPECT_EQ(a.m_dBottom, Y0 - 1);
}

TEST_P(SolidTest, ACarrierMovingThreePixelsASubStepKeepsTheRidersOffset) {
  std::vector<std::string> rows(14, std::string(64, '.'));
  Open(1, rows, 0.4);
  Character& c = Solid(MapX(10), MapY(8));
  Player& h = play.AddHero(HeroChara(), 10, 7, PadState{});
  play.drawing = false;
  for (int i = 0; i < 60 && !h.m_bRiding; ++i) play.SubStep(1);
  ASSERT_EQ(h.m_bRiding, 1);
  EXPECT_EQ(h.m_dBottom, c.m_dY - 1);
  const double dx = h.m_dX - c.m_dX;
  Drive(c, 3, 0);
  for (int i = 0; i < 100; ++i) {
    play.SubStep(1);
    ASSERT_EQ(h.m_bRiding, 1) << i;
  }
  EXPECT_EQ(c.m_dX, MapX(10) + 300);
  EXPECT_NEAR(h.m_dX - c.m_dX, dx, 1e-9);
  EXPECT_EQ(h.m_dBottom, c.m_dY - 1);
  EXPECT_EQ(h.m_bDead, 0);
  // Up and down again: the rider stays on it.
  for (double vy : {-2.0, 2.0}) {
    Drive(c, 0, vy);
    for (int i = 0; i < 20; ++i) play.SubStep(1);
    EXPECT_EQ(h.m_bRiding, 1) << vy;
    EXPECT_NEAR(h.m_dBottom, c.m_dY - 1, 1e-9) << vy;
  }
}

TEST_P(SolidTest, RidingEndsWhenTheCarrierIsMoreThanFivePixelsBelowTheFeet) {
  // The strip under the feet reaches 5 px below the bottom edge.
  for (const auto& [gap, riding] : {std::pair{0.0, 1}, {4.0, 1}, {5.0, 0}}) {
    SCOPED_TRACE(gap);
    Open();
    Character& c = Solid(X0, Y0 + gap);
    TestActor& a = Walker(X0 + 8, Y0 - 24, X0 + 8, Y0 - 24);
    a.m_bRiding = 1;
    a.m_nCarrierId = c.m_nId;
    EXPECT_EQ(Collide(a), 0);
    EXPECT_EQ(a.m_bRiding, riding);
    if (riding) {
      EXPECT_EQ(a.m_rcCarrier[1], c.m_dY);
    }
  }
}

TEST_P(SolidTest, SqueezedBetweenTwoSolidCharasIsCrushed) {
  // Left and right while standing on a third: both edges touched.
  Open();
  Solid(X0 - 30, Y0 + 18);
  Solid(X0 + 14, Y0 + 18);
  Solid(X0 - 8, Y0 + 26);
  TestActor& a = Walker(X0, Y0 + 4, X0, Y0 + 4);
  EXPECT_EQ(Collide(a), 2);
  EXPECT_EQ(a.m_bTouchL + a.m_bTouchR, 2);
  // Squeezed sideways in the air it is put under the first one instead.
  Open();
  Character& first = Solid(X0 - 30, Y0 - 20);
  Solid(X0 + 14, Y0 - 20);
  TestActor& air = Walker(X0, Y0 + 4, X0, Y0 + 4);
  EXPECT_EQ(Collide(air), 0);
  EXPECT_EQ(air.m_bTouchL + air.m_bTouchR, 0);
  EXPECT_EQ(air.m_dY, first.m_dBottom + 1);
  // Pushed against a wall.
  std::vector<std::string> rows(14, std::string(40, '.'));
  rows[6][11] = '#';
  Open(1, rows);
  Solid(MapX(11) - 47, Y0 + 4);
  TestActor& w = Walker(MapX(11) - 16, Y0 + 4, MapX(11) - 16, Y0 + 4);
  w.m_dVX = 1;
  w.m_dX += 1;
  w.SettleX();
  EXPECT_EQ(play.scene.CollideMapX(w), 0);
  EXPECT_EQ(w.m_bTouchR, 1);
  EXPECT_EQ(Collide(w), 2);
  // Top and bottom: the upper one moving down onto the actor, the lower one moving up.
  Open();
  Solid(X0, Y0 - 28, 0, 1);
  Solid(X0, Y0 + 22, 0, -1);
  TestActor& b = Walker(X0 + 8, Y0, X0 + 8, Y0);
  EXPECT_EQ(Collide(b), 2);
  EXPECT_EQ(b.m_bTouchT + b.m_bTouchB, 2);
}

TEST_P(SolidTest, TwoSolidCharasCoveringTheFourCornersCrushWithoutASideFlag) {
  Open();
  Solid(X0, Y0);
  Solid(X0, Y0 + 40);
  TestActor& a = Walker(X0 + 8, Y0 + 20, X0 + 8, Y0 + 20);
  EXPECT_EQ(Collide(a), 2);
  EXPECT_EQ(a.m_bTouchL + a.m_bTouchR + a.m_bTouchT + a.m_bTouchB, 0);
}

TEST_P(SolidTest, BetweenTwoTheActorFollowsTheUpperOneOnlyIntoRoom) {
  const struct {
    const char* name;
    double upperVY;
    bool follows;
  } cases[] = {
      {"a still upper chara is followed", 0, true},
      // Moving up, the copy at its new top would overlap the lower chara: the actor lands instead.
      {"an upper chara moving up into no room: landing", -2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    Character& upper = Solid(X0, Y0, 0, c.upperVY);
    Character& lower = Solid(X0 + 16, Y0 + 50);
    TestActor& a = Walker(X0 + 20, Y0 + 28, X0 + 20, Y0 + 28);
    EXPECT_EQ(Collide(a), 0);
    if (c.follows) {
      EXPECT_EQ(a.m_dY, upper.m_dBottom + 1);
      EXPECT_EQ(a.m_bJumping + a.m_bJumpEnded + a.m_bJumpLock, 3);
      EXPECT_EQ(a.m_bRiding, 0);
    } else {
      EXPECT_EQ(a.m_dBottom, lower.m_dY - 1);
      EXPECT_EQ(a.m_bRiding, 1);
      EXPECT_EQ(a.m_nCarrierId, lower.m_nId);
    }
  }
}

TEST_P(SolidTest, TheCopyIsTestedAtItsNewPlaceNotCarriedIntoACeiling) {
  // The upper chara moves up past a ceiling cell: following would put the actor's top in it.
  std::vector<std::string> rows(14, std::string(40, '.'));
  rows[5][10] = '#';
  Open(1, rows);
  Solid(X0, MapY(5) + 20, 0, -2);
  Character& lower = Solid(X0, MapY(6) + 45);
  TestActor& a = Walker(X0 + 8, MapY(6) + 22, X0 + 8, MapY(6) + 22);
  EXPECT_EQ(Collide(a), 0);
  EXPECT_GE(a.m_dY, MapY(6));
  EXPECT_EQ(a.m_dBottom, lower.m_dY - 1);
}

TEST_P(SolidTest, AHeadBumpAloneStopsNothing) {
  Open(2);
  Solid(X0, Y0);
  // Jumping up into the underside: one-way platform.
  TestActor& a = Walker(X0 + 8, Y0 + 20, X0 + 8, Y0 + 26);
  EXPECT_EQ(Collide(a), 0);
  EXPECT_EQ(a.m_dY, Y0 + 20);
  EXPECT_EQ(a.m_dVY, -6);
  EXPECT_EQ(a.m_bTouchT, 0);
  // A rider carried up into a solid chara that comes down on it is crushed.
  Open(2);
  Solid(X0, Y0 - 30, 0, 1);
  Character& lift = Solid(X0, Y0 + 23, 0, -1);
  TestActor& r = Walker(X0 + 8, Y0, X0 + 8, Y0 + 1);
  r.m_bRiding = 1;
  r.m_nCarrierId = lift.m_nId;
  EXPECT_EQ(Collide(r), 2);
}

TEST_P(SolidTest, PushedIntoAWallTheActorStepsBackAtMostOneAndAHalfPixels) {
  std::vector<std::string> rows(14, std::string(40, '.'));
  rows[6][11] = '#';
  rows[6][12] = '#';
  for (const auto& [into, back] : {std::pair{1.35, 0.4}, {3.0, 1.5}}) {
    SCOPED_TRACE(into);
    Open(1, rows);
    // The chara on the left pushes the actor's right edge `into` pixels into the wall at X0 + 32.
    const double left = MapX(11) + into - 16;
    Character& c = Solid(left - 1.5 - 31, Y0, 2, 0);
    TestActor& a = Walker(left - 2, Y0 + 4, left - 2, Y0 + 4);
    EXPECT_EQ(Collide(a), 0);
    EXPECT_EQ(a.m_bTouchL, 1);
    EXPECT_NEAR(a.m_dX, c.m_dRight + 1.5 - back, 1e-9);
  }
}

TEST_P(SolidTest, DeadSwitchedOffAndSameIdCharasAreIgnored) {
  const struct {
    const char* name;
    void (*change)(Character&, TestActor&);
  } cases[] = {
      {"dead", [](Character& c, TestActor&) { c.m_bDead = 1; }},
      {"switched off", [](Character& c, TestActor&) { c.m_dwAppearMask = 4; }},
      {"same id", [](Character& c, TestActor& a) { a.m_nId = c.m_nId; }},
      {"not solid", [](Character& c, TestActor&) { c.m_Chara.cSolid = 2; }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Open();
    Character& c = Solid(X0, Y0);
    TestActor& a = Walker(X0 - 14, Y0 + 4, X0 - 16, Y0 + 4);
    k.change(c, a);
    EXPECT_EQ(Collide(a), 0);
    EXPECT_EQ(a.m_dX, X0 - 14);
    EXPECT_EQ(a.m_bTouchR + a.m_bPushed, 0);
    EXPECT_EQ(play.scene.OverlapsSolid(a, g_CharaList), 0);
    EXPECT_EQ(play.scene.IsPlaceBlocked(a), 0);
  }
}

TEST_P(SolidTest, FlyersByWallMode) {
  // Flight byte 1 passes through, 2 is stopped with no gap, 3 is destroyed by any contact.
  for (int8_t flight : {1, 2, 3}) {
    SCOPED_TRACE(int(flight));
    Open();
    Solid(X0, Y0 - 14);
    TestActor& a = Walker(X0 - 14, Y0 + 4, X0 - 16, Y0 + 4, flight);
    EXPECT_EQ(play.scene.IsPlaceBlocked(a), flight == 1 ? 0 : 1);
    EXPECT_EQ(Collide(a), flight == 3 ? 2 : 0);
    EXPECT_EQ(play.scene.CornersInSolids(a, a.m_rcSaved), 0);
    if (flight == 1) {
      EXPECT_EQ(a.m_dX, X0 - 14);
      EXPECT_EQ(a.m_bTouchR + a.m_bTouchT + a.m_bTouchB, 0);
    } else if (flight == 2) {
      EXPECT_EQ(a.m_dRight, X0 - 1);
      EXPECT_EQ(a.m_bPushed, 1);
    }
  }
}

TEST_P(SolidTest, AFlyerLeftBehindByACharaMovingAwayStaysInPlace) {
  Open();
  Solid(X0, Y0, 3, 0);  // moving right, away from an actor on its left
  TestActor& a = Walker(X0 - 14, Y0 + 4, X0 - 14, Y0 + 4, 2);
  a.m_dVX = 0;
  EXPECT_EQ(Collide(a), 0);
  EXPECT_EQ(a.m_dX, X0 - 14);
  EXPECT_EQ(a.m_bTouchR, 0);
  EXPECT_EQ(a.m_bPushed, 0);
}

TEST_P(SolidTest, AGoneCarrierMovesNobody) {
  for (int gone = 0; gone < 3; ++gone) {
    SCOPED_TRACE(gone);
    Open();
    Character& c = Solid(X0, Y0);
    TestActor& a = Walker(X0 + 8, Y0 - 24, X0 + 8, Y0 - 24);
    a.m_bRiding = 1;
    a.m_nCarrierId = c.m_nId;
    a.m_rcCarrier[0] = X0 - 4;
    a.m_rcCarrier[1] = Y0 + 2;
    if (gone == 1) c.m_bDead = 1;
    if (gone == 2) a.m_nCarrierId = 99;
    a.m_dVX = 1;
    play.scene.FollowCarrier(a);
    EXPECT_EQ(a.m_dVX, gone ? 1.0 : 5.0);
    EXPECT_EQ(a.m_dVY, gone ? 0.0 : -2.0);
    EXPECT_EQ(play.scene.IsOnCarrier(a), gone ? 0 : 1);
  }
}

TEST_P(SolidTest, AHeroPushedIntoAWallIsCrushedAndIntoADeadlyOneDies) {
  for (char wall : {'.', '#', 'X'}) {
    SCOPED_TRACE(wall);
    std::vector<std::string> rows(13, std::string(40, '.'));
    rows[12][8] = wall;
    rows.push_back(std::string(40, '#'));
    Open(2, rows, 0.4);
    Player& h = play.AddHero(HeroChara(), 10, 12, PadState{});
    play.drawing = false;
    play.Run(10);
    ASSERT_EQ(h.m_bDead, 0);
    // A solid block sliding left along the floor shoves the hero toward the wall.
    Character& c = Solid(h.m_dRight + 3, MapY(12) + 4, -1, 0);
    for (int i = 0; i < 300 && !h.m_bDead; ++i) play.SubStep(1);
    if (wall == '.') {
      EXPECT_EQ(h.m_bDead, 0);
      EXPECT_LT(h.m_dRight, c.m_dX);
      EXPECT_EQ(h.m_bPushed, 1);
    } else {
      EXPECT_EQ(h.m_bDead, 1);
      EXPECT_GT(h.m_dX, MapX(9) - 4);  // it never got through the wall
    }
  }
}

TEST_P(SolidTest, AnErasedIndexedCharaTakesTheIndexWithIt) {
  Open();
  Solid(X0, Y0);
  Character& other = Solid(X0 + 100, Y0);
  play.scene.IndexSolids();
  play.scene.UnregisterBody(g_CharaList.front());
  g_CharaList.erase(g_CharaList.begin());
  TestActor& a = Walker(X0 - 14, Y0 + 4, X0 - 16, Y0 + 4);
  EXPECT_EQ(play.scene.CollideSolids(a, g_CharaList), 0);
  EXPECT_EQ(a.m_bTouchR, 0);
  EXPECT_EQ(play.scene.OverlapsSolid(other), 0);
  play.scene.DropSolidIndex();
}

// The solid charas are kept from one index to the next: a walker falling onto a stack of them at one
// place lands on the first in list order, whatever joined the list, left it (holes, closed holes) or
// emptied it in between.
TEST_P(SolidTest, TheSolidCharasKeptFromOneIndexToTheNextFollowTheList) {
  Open();
  auto carrierAt = [&](double x) {
    TestActor& a = Walker(x + 8, Y0 - 10, x + 8, Y0 - 24);
    a.m_bFalling = a.m_bJumping = 1;
    EXPECT_EQ(Collide(a), 0);
    return a.m_bRiding ? a.m_nCarrierId : -1;
  };
  auto erase = [&](Character& c) { play.RemoveChara(g_CharaList.IteratorTo(c)); };
  std::vector<Character*> fillers;
  for (int k = 0; k < 12; ++k) fillers.push_back(&play.AddCharaAt(TestChara(1, 3, 1), MapX(30), MapY(2)));
  const int32_t first = Solid(X0, Y0).m_nId;
  EXPECT_EQ(carrierAt(X0), first);
  Character& second = Solid(X0, Y0);  // joins after it
  EXPECT_EQ(carrierAt(X0), first);
  erase(*std::find_if(g_CharaList.begin(), g_CharaList.end(), [&](const Character& c) { return c.m_nId == first; }));
  EXPECT_EQ(carrierAt(X0), second.m_nId) << "a solid chara gone";
  Character& third = Solid(X0, Y0);
  for (int k = 0; k < 10; ++k) erase(*fillers[k]);  // holes, then closed
  EXPECT_EQ(carrierAt(X0), second.m_nId);
  g_CharaList.Compact();
  EXPECT_EQ(carrierAt(X0), second.m_nId) << "the holes closed";
  erase(second);
  EXPECT_EQ(carrierAt(X0), third.m_nId);
  // While the index is in use, a solid chara joins unannounced, then one a spawner announces: the
  // next index keeps them in list order.
  const double x1 = X0 + 100;
  play.scene.IndexSolids();
  const int32_t quiet = Solid(x1, Y0).m_nId;
  Character& told = Solid(x1, Y0);
  play.scene.IndexSpawnedSolid(g_CharaList, told);
  play.scene.DropSolidIndex();
  EXPECT_EQ(carrierAt(x1), quiet);
  EXPECT_EQ(carrierAt(X0), third.m_nId);
  g_CharaList.clear();
  const int32_t last = Solid(x1, Y0).m_nId;
  EXPECT_EQ(carrierAt(x1), last) << "the list emptied and filled again";
  EXPECT_EQ(carrierAt(X0), -1);
}

// With no solid chara in the index the scene takes a short way; it must end as the plain walk does
// over the same list (one chara in it, not solid), whatever the touch flags, ride and wall say.
TEST_P(SolidTest, AnEmptyIndexEndsAsThePlainWalk) {
  std::vector<std::string> rows(14, std::string(40, '.'));
  rows[6][12] = '#';
  const struct {
    const char* name;
    int8_t flight;
    int touch;  // bits: left, right, top, bottom
    bool riding;
    double knockVY, intoWall;
    uint8_t wallMode;
  } cases[] = {
      {"free walker", 0, 0, false, 0, 0, 0},
      {"walker touching both sides", 0, 3, false, 0, 0, 0},
      {"walker touching top and bottom", 0, 12, false, 0, 0, 0},
      {"walker touching its right side inside a wall", 0, 2, false, 0, 1.0, 0},
      {"walker touching its left side away from a wall", 0, 1, false, 0, 0, 0},
      {"rider of a gone carrier", 0, 0, true, 0, 0, 0},
      {"knocked-up rider", 0, 8, true, -1.5, 0, 0},
      {"flyer touching both sides", 1, 3, false, 0, 0, 0},
      {"flyer by wall mode 2", 1, 15, false, 0, 0, 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    struct Outcome {
      int r;
      double x, y, vy, forceX, forceY;
      int touch, riding, pushed;
    };
    auto run = [&](bool indexed) {
      Open(1, rows);
      play.AddCharaAt(TestChara(1, 3, 1), MapX(30), MapY(2));
      const double x = MapX(12) + k.intoWall - 16;
      TestActor& a = Walker(x, Y0 + 4, x - 1, Y0 + 4, k.flight);
      a.m_Chara.cMoveType = MOVE_GROUND_TURN;
      a.m_bTouchL = k.touch & 1;
      a.m_bTouchR = (k.touch >> 1) & 1;
      a.m_bTouchT = (k.touch >> 2) & 1;
      a.m_bTouchB = (k.touch >> 3) & 1;
      a.m_bRiding = k.riding;
      a.m_nCarrierId = 77;
      a.m_dKnockVY = k.knockVY;
      a.m_byWallMode = k.wallMode;
      if (indexed) play.scene.IndexSolids(GetParam());
      const int r = play.scene.CollideSolids(a, g_CharaList);
      play.scene.DropSolidIndex();
      return Outcome{r,
                     a.m_dX,
                     a.m_dY,
                     a.m_dVY,
                     a.m_dForceX,
                     a.m_dForceY,
                     a.m_bTouchL | a.m_bTouchR << 1 | a.m_bTouchT << 2 | a.m_bTouchB << 3,
                     a.m_bRiding,
                     a.m_bPushed};
    };
    const Outcome plain = run(false), fast = run(true);
    EXPECT_EQ(fast.r, plain.r);
    EXPECT_EQ(fast.x, plain.x);
    EXPECT_EQ(fast.y, plain.y);
    EXPECT_EQ(fast.vy, plain.vy);
    EXPECT_EQ(fast.forceX, plain.forceX);
    EXPECT_EQ(fast.forceY, plain.forceY);
    EXPECT_EQ(fast.touch, plain.touch);
    EXPECT_EQ(fast.riding, plain.riding);
    EXPECT_EQ(fast.pushed, plain.pushed);
  }
}

INSTANTIATE_TEST_SUITE_P(PlainAndIndexed, SolidTest, testing::Bool());

}  // namespace
