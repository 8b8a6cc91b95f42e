#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "game/objects/game_object_inline.h"
#include "game/play_map.h"
#include "game/trunc_to_int.h"
#include "game_fixture.h"

namespace {

using CollisionTest = GameTest;

// Templates of the collision stages: '1' a solid block on switch 1, '3' a solid block exempting
// faction 3, 'x' a deadly block exempting none (as 'X').
std::map<char, Cell> CollisionTemplates() {
  std::map<char, Cell> t = DefaultTemplates();
  t['1'].block = TemplateBlock(BLOCKHIT_SOLID);
  t['1'].block.cSwitch = 1;
  t['3'].block = TemplateBlock(BLOCKHIT_SOLID);
  t['3'].block.cExemptFaction = 3;
  return t;
}

TEST_F(CollisionTest, ADroppedActorLandsOnePixelAboveTheFloorKeepingItsFraction) {
  for (int b : {1, 3, 10}) {
    SCOPED_TRACE(b);
    play.actors.clear();
    play.Build({".....", ".....", ".....", ".....", ".....", "#####"}, {.hitLevel = b});
    TestActor& a = play.AddActor(TestChara(), MapX(1) + 3.5, MapY(1) + 0.25, 2);
    double predicted = 0;
    int landedAt = -1;
    for (int step = 0; step < 2000 && landedAt < 0; ++step) {
      const double vy = std::min(a.m_dVY + g_StageHeader.dGravityStep, g_StageHeader.dSpeedLimitStep);
      predicted = a.m_dBottom + vy;
      play.SubStep(1);
      if (a.m_bTouchB) landedAt = step;
    }
    ASSERT_GE(landedAt, 0);
    EXPECT_EQ(TruncToInt(a.m_dBottom), MapY(5) - 1);
    EXPECT_EQ(a.m_dBottom - std::trunc(a.m_dBottom), predicted - std::trunc(predicted));
    EXPECT_EQ(a.m_dVY, 0);
    EXPECT_EQ(a.m_dForceY, 0);
    EXPECT_EQ(a.m_bFalling, 0);
    EXPECT_EQ(a.m_pGround, &PlayMapAt(play.scene.MapIndex(a.m_nCellL, a.m_nCellB + 1)));

    // The floor goes: the falling flag comes after 6b sub-steps in the air, not at the first.
    for (int x = 0; x < 5; ++x) PlayMapAt(play.scene.MapIndex(16 + x, 15)) = BlockData{};
    for (int step = 1; step <= 6 * b; ++step) {
      play.SubStep(1);
      EXPECT_EQ(a.m_bFalling, step == 6 * b ? 1 : 0) << step;
      EXPECT_EQ(a.m_nAirTime, step);
    }
  }
}

TEST_F(CollisionTest, AJumpSpeedRisesSixteenPixelsAPower) {
  std::vector<std::string> rows(14, "....");
  rows.push_back("####");
  for (int b = 1; b <= 10; ++b) {
    if (b == 2) continue;
    for (int h = b == 1 ? 3 : 1; h <= 20; ++h) {
      play.actors.clear();
      play.Build(rows, {.hitLevel = b, .gravity = 0.4});
      TestActor& a = play.AddActor(TestChara(), MapX(1), MapY(14) - 24, 2);
      const double y0 = a.m_dY;
      a.m_dVY = a.CalcJumpSpeed(int8_t(h));
      double top = y0;
      for (int step = 0; step < 2000; ++step) {
        play.SubStep(1);
        top = std::min(top, a.m_dY);
        if (a.m_dVY >= 0) break;
      }
      const double rise = y0 - top;
      // At b = 1 the limit of 6 px a sub-step caps every start from power 3 up.
      const double want = b == 1 && h >= 3 ? 48 : 16.0 * h;
      EXPECT_NEAR(rise, want, 0.01) << "b " << b << " h " << h;
    }
  }
}

TEST_F(CollisionTest, WallsPushOutKeepingTheFraction) {
  play.Build({"...#..", "...#..", "......"});
  // Right edge at 16.5 px into the wall cell: 17 px back, to 0.5 px short of the boundary.
  TestActor& a = play.AddActor(TestChara(), MapX(3) + 16.5 - 15, MapY(0), 2);
  a.m_dVX = 2;
  EXPECT_EQ(play.scene.CollideMapX(a), 0);
  EXPECT_EQ(a.m_dRight, MapX(3) - 0.5);
  EXPECT_EQ(a.m_bTouchR, 1);
  EXPECT_EQ(a.m_dForceX, 0);
  // Left edge at 6.25 px into the wall cell: 26 px on, to 0.25 px past its far boundary.
  a.m_dX = MapX(3) + 6.25;
  a.SettleX();
  a.m_dVX = -2;
  a.m_dForceX = -1;
  EXPECT_EQ(play.scene.CollideMapX(a), 0);
  EXPECT_EQ(a.m_dX, MapX(4) + 0.25);
  EXPECT_EQ(a.m_bTouchL, 1);
  EXPECT_EQ(a.m_dForceX, 0);
}

TEST_F(CollisionTest, ACeilingStopsTheRiseAtTheCellBoundary) {
  play.Build({"###", "...", "...", "###"}, {.gravity = 0});
  TestActor& a = play.AddActor(TestChara(), MapX(1), MapY(1) + 20.75, 2);
  a.m_dVY = -5;
  a.m_bFalling = 0;
  for (int i = 0; i < 10 && !a.m_bTouchT; ++i) play.SubStep(1);
  ASSERT_EQ(a.m_bTouchT, 1);
  EXPECT_EQ(a.m_dY, MapY(1) + 0.75);
  EXPECT_EQ(a.m_dVY, 0);
  EXPECT_EQ(a.m_bJumpEnded, 1);
  EXPECT_EQ(a.m_bJumping, 1);
  EXPECT_EQ(a.m_bJumpLock, 1);
}

// An actor moving right into column 2 of a one-row corridor; its result and where it ends.
struct SideCase {
  const char* name;
  char wall;
  int kind, faction, flight;
  uint32_t switches;
  int result;
  bool pushed;
};

TEST_F(CollisionTest, EachSideAndModeMeetsTheWallAsItShould) {
  const SideCase cases[] = {
      {"solid pushes the hero", '#', 1, 0, 0, 0, 0, true},
      {"deadly kills the hero", 'X', 1, 0, 0, 0, 2, false},
      {"deadly pushes a chara", 'X', 2, 0, 0, 0, 0, true},
      {"switched off is passed", '1', 1, 0, 0, 0, 0, false},
      {"switched on pushes", '1', 1, 0, 0, 1, 0, true},
      {"its exempt faction passes", '3', 1, 3, 0, 0, 0, false},
      {"another faction is pushed", '3', 1, 2, 0, 0, 0, true},
      {"wall mode 0 passes through", '#', 1, 0, 1, 0, 0, false},
      {"wall mode 0 passes deadly", 'X', 1, 0, 1, 0, 0, false},
      {"wall mode 1 is pushed", '#', 2, 0, 2, 0, 0, true},
      {"wall mode 2 dies on solid", '#', 2, 0, 3, 0, 2, false},
      {"wall mode 2 dies on deadly", 'X', 2, 0, 3, 0, 2, false},
  };
  for (const SideCase& c : cases) {
    SCOPED_TRACE(c.name);
    play.actors.clear();
    std::string row = "..";
    row += c.wall;
    play.Build({row, "..."}, {.switches = c.switches}, CollisionTemplates());
    TestActor& a = play.AddActor(TestChara(1, int8_t(c.faction), int8_t(c.flight)), MapX(2) - 12, MapY(0) + 4,
                                 c.kind);
    a.m_dVX = 1;
    const double before = a.m_dX;
    EXPECT_EQ(play.scene.CollideMapX(a), c.result);
    EXPECT_EQ(a.m_dX != before, c.pushed);
    if (c.pushed) {
      EXPECT_EQ(a.m_dRight, MapX(2) - 1);
    }
    EXPECT_EQ(play.scene.RecheckMapX(a), c.result == 2 ? 2 : 0);
  }
}

TEST_F(CollisionTest, DeadlyFloorsBySideAndSolidAboveDeadly) {
  // Wholly on deadly cells the hero dies; a chara walks on them.
  for (int kind : {1, 2}) {
    play.actors.clear();
    play.Build({"...", "XXX"});
    TestActor& a = play.AddActor(TestChara(), MapX(1), MapY(1) - 22, kind);
    a.m_dVY = 3;
    a.MoveY();
    EXPECT_EQ(play.scene.CollideMapY(a), kind == 1 ? 2 : 0) << kind;
    EXPECT_EQ(a.m_bTouchB, kind == 2 ? 1 : 0);
  }
  // Across a deadly and a solid floor cell the hero lands (solid wins).
  play.actors.clear();
  play.Build({"...", "X#."});
  TestActor& h = play.AddActor(TestChara(), MapX(1) - 8, MapY(1) - 22, 1);
  h.m_dVY = 3;
  h.MoveY();
  EXPECT_EQ(play.scene.CollideMapY(h), 0);
  EXPECT_EQ(h.m_bTouchB, 1);
  // A vertical edge meeting a solid cell above a deadly one: pushed, not killed.
  play.actors.clear();
  play.Build({"..#", "..X"});
  TestActor& w = play.AddActor(TestChara(), MapX(2) - 12, MapY(1) - 12, 1);
  w.m_dVX = 1;
  EXPECT_EQ(play.scene.CollideMapX(w), 0);
  EXPECT_EQ(w.m_bTouchR, 1);
}

TEST_F(CollisionTest, EdgeSamplesOfAScaledActorAndTheGroundCell) {
  // A size-3 actor (48 x 72) samples its left edge at 0, 23, 46, 69: a cell met only by its last
  // two pixel rows is not seen.
  play.Build({"#...", "#...", "#...", "....", "...."});
  TestActor& a = play.AddActor(TestChara(3), MapX(1) - 4, MapY(0), 2);
  ASSERT_EQ(a.m_nHitH, 72);
  // The wall column 0 reaches rows 0..2 (pixels 0..95); bottom at 71 + 26 = 97 would meet row 3.
  a.m_dY = MapY(0) + 26;  // samples 26, 49, 72, 95: row 2 still (95), last two rows (96, 97) unseen
  a.SettleY();
  PlayMapAt(play.scene.MapIndex(16, 10)) = BlockData{};
  PlayMapAt(play.scene.MapIndex(16, 11)) = BlockData{};
  PlayMapAt(play.scene.MapIndex(16, 12)) = BlockData{};
  PlayMapAt(play.scene.MapIndex(16, 13)) = TemplateBlock(BLOCKHIT_SOLID);
  a.m_dVX = -1;
  EXPECT_EQ(play.scene.CollideMapX(a), 0);
  EXPECT_EQ(a.m_bTouchL, 0) << "the cell of the last two rows is not sampled";
  a.m_dY = MapY(0) + 27;  // the last sample reaches 96: row 3
  a.SettleY();
  play.scene.CollideMapX(a);
  EXPECT_EQ(a.m_bTouchL, 1);

  // The ground cell: an odd count of samples; equal classes go to the one nearest the middle.
  play.actors.clear();
  play.Build({"....", "####"});
  TestActor& g = play.AddActor(TestChara(1), MapX(1) + 8, MapY(1) - 20, 1);
  // n = 3 samples at 8, 16, 23 px into column 1: all solid, the middle one wins.
  EXPECT_EQ(play.scene.FindGroundCell(g), play.scene.MapIndex(17, 11));
  g.m_dX = MapX(1) + 24;  // samples at 24 (column 1), 32 and 39 (column 2); the middle is 31
  g.SettleX();
  EXPECT_EQ(play.scene.FindGroundCell(g), play.scene.MapIndex(18, 11));
  PlayMapAt(play.scene.MapIndex(18, 11)) = BlockData{};
  EXPECT_EQ(play.scene.FindGroundCell(g), play.scene.MapIndex(17, 11)) << "a higher class beats the middle";
}

TEST_F(CollisionTest, PlaceBlockedAndWarpsUndoneBitExactly) {
  play.Build({"....#...", "........"});
  TestActor& a = play.AddActor(TestChara(), MapX(1) + 0.375, MapY(0) + 0.625, 2);
  EXPECT_EQ(play.scene.IsPlaceBlocked(a), 0);
  a.m_dX = MapX(4) - 4;
  a.SettleX();
  EXPECT_EQ(play.scene.IsPlaceBlocked(a), 1);
  TestActor& ghost = play.AddActor(TestChara(1, 0, 1), MapX(4), MapY(0), 2);
  EXPECT_EQ(play.scene.IsPlaceBlocked(ghost), 0) << "a pass-through object is never blocked";

  a.m_dX = MapX(1) + 0.375;
  a.SettleX();
  const TestActor before = a;
  ActionState warp;
  warp.adData.cDirection = DIR_RIGHT;
  warp.dDistance = 3 * 32;  // into the wall
  EXPECT_EQ(a.MoveWith(warp, ghost), 0);
  StateHash h1, h2;
  HashActor(h1, a);
  HashActor(h2, before);
  EXPECT_EQ(h1.h, h2.h);
  warp.adData.cDirection = DIR_UP;
  warp.dDistance = 20 * 32;  // out of the map: clamped to its top edge, where nothing blocks
  EXPECT_EQ(a.MoveWith(warp, ghost), 1);
  EXPECT_EQ(a.m_dY, 0);
  a.m_dY = before.m_dY;
  a.SettleY();
  a.clampInSettle = false;  // a settle that lets the box out: the warp is undone
  EXPECT_EQ(a.MoveWith(warp, ghost), 0);
  StateHash h3;
  HashActor(h3, a);
  a.clampInSettle = true;
  EXPECT_EQ(a.m_dY, before.m_dY);
  EXPECT_EQ(a.m_dBottom, before.m_dBottom);
  warp.adData.cDirection = DIR_RIGHT;
  warp.dDistance = 32;
  EXPECT_EQ(a.MoveWith(warp, ghost), 1);
  EXPECT_EQ(a.m_dX, before.m_dX + 32);
}

}  // namespace

// One actor's moves with the edge searches kept (EdgeMemoScope) against the same moves searching
// every time, from positions all over a small stage of walls, floors, a switched block and a block
// its faction passes, for both sizes of sample count, falling, rising and standing.
TEST_F(CollisionTest, KeptEdgeSearchesGiveWhatSearchingAgainGives) {
  play.Build({"..#..3.", ".....#.", "..1....", "...##..", "#######"}, {.switches = 1}, CollisionTemplates());
  auto run = [&](TestActor& t, bool keep, double vx, double vy) {
    std::optional<EdgeMemoScope> scope;
    if (keep) scope.emplace(t);
    std::vector<double> out;
    t.ClearContactFlags();
    t.m_dVX = vx;
    t.m_dX += vx;
    t.SettleX();
    out.push_back(play.scene.CollideMapX(t));
    t.m_dVY = vy;
    t.m_dY += vy;
    t.SettleY();
    out.push_back(play.scene.CollideMapY(t));
    out.push_back(play.scene.RecheckMapX(t));
    out.push_back(play.scene.RecheckMapY(t));
    out.push_back(play.scene.CollideMapTop(t));
    out.push_back(play.scene.CollideMapBottom(t));
    for (double v : {t.m_dX, t.m_dY, t.m_dRight, t.m_dBottom, t.m_dVY}) out.push_back(v);
    for (int f : {t.m_bTouchL, t.m_bTouchR, t.m_bTouchT, t.m_bTouchB, t.m_nAirTime, t.m_bFalling}) out.push_back(f);
    out.push_back(t.m_pGround ? static_cast<double>(t.m_pGround - g_PlayMap.data()) : -1);
    return out;
  };
  int compared = 0;
  for (int size : {1, 2})
    for (int faction : {2, 3})
      for (double x = MapX(0) - 20.5; x < MapX(7); x += 5)
        for (double y = MapY(0) - 12.25; y < MapY(4); y += 7)
          for (double vy : {-3.0, 0.0, 2.5}) {
            play.actors.clear();
            TestActor& kept = play.AddActor(TestChara(int8_t(size), int8_t(faction)), x, y, 2);
            TestActor& searched = play.AddActor(TestChara(int8_t(size), int8_t(faction)), x, y, 2);
            for (double vx : {1.5, -1.5, 0.0}) {
              ASSERT_EQ(run(kept, true, vx, vy), run(searched, false, vx, vy))
                  << "size " << size << " faction " << faction << " x " << x << " y " << y << " vx " << vx
                  << " vy " << vy;
              ++compared;
            }
          }
  EXPECT_GT(compared, 1000);
}

// What one actor's searches found serves neither another actor nor the same one after its scope.
TEST_F(CollisionTest, KeptEdgeSearchesServeOnlyTheirActorWithinTheScope) {
  play.Build({"..3..", ".....", "#####"}, {}, CollisionTemplates());
  TestActor& passes = play.AddActor(TestChara(1, 3), MapX(2) - 12, MapY(0) + 4, 2);
  TestActor& meets = play.AddActor(TestChara(1, 2), MapX(2) - 12, MapY(0) + 4, 2);
  {
    const EdgeMemoScope scope(passes);
    EXPECT_EQ(play.scene.CollideMapRight(passes), 0);
    EXPECT_EQ(passes.m_bTouchR, 0);
    EXPECT_EQ(play.scene.CollideMapRight(meets), 0);
    EXPECT_EQ(meets.m_bTouchR, 1) << "the same pixels, another faction";
  }
  {
    const EdgeMemoScope scope(passes);
    EXPECT_EQ(play.scene.CollideMapRight(passes), 0);
  }
  PlayMapAt(play.scene.MapIndex(18, 10)) = TemplateBlock(BLOCKHIT_SOLID);
  {
    const EdgeMemoScope scope(passes);
    EXPECT_EQ(play.scene.CollideMapRight(passes), 0);
    EXPECT_EQ(passes.m_bTouchR, 1) << "a new scope searches again";
  }
}

// The cell an edge's search finds is the best of its samples (the highest class; between equal classes
// along a row, the one nearest the middle), for columns and rows of sizes 1 and 2, on cells of every
// class (switched, exempting a faction, deadly) and from beyond the map's ends.
TEST_F(CollisionTest, AnEdgesCellIsTheBestOfItsSamples) {
  play.Build({"..#..3.", ".X...#.", "..1..X.", "...##..", "#######"}, {.switches = 1}, CollisionTemplates());
  for (int size : {1, 2})
    for (int faction : {2, 3}) {
      play.actors.clear();
      const TestActor& a = play.AddActor(TestChara(int8_t(size), int8_t(faction)), MapX(1), MapY(1), 2);
      // The samples of the edge one by one, each cell read through the guarded access.
      auto best = [&](int x1, int y1, int x2) {
        const bool column = x1 == x2;
        const ptrdiff_t middle = (static_cast<ptrdiff_t>(x1) + x2) >> 1;
        ptrdiff_t cell = 0, bestDist = 0;
        int bestClass = -1;
        for (int k = 0; k <= size; ++k) {
          const ptrdiff_t x = column ? x1 : static_cast<ptrdiff_t>(x1) + k * (a.m_nBaseHitW - 1);
          const ptrdiff_t y = column ? static_cast<ptrdiff_t>(y1) + k * (a.m_nBaseHitH - 1) : y1;
          const ptrdiff_t i = play.scene.MapIndex(x >> 5, y >> 5);
          const int c = object_ops::BlockHit(PlayMapAt(i), faction);
          const ptrdiff_t dist = column ? 0 : std::abs(x - middle);
          if (c > bestClass || (!column && c == bestClass && dist < bestDist)) {
            cell = i;
            bestClass = c;
            bestDist = dist;
          }
        }
        return cell;
      };
      for (int x = -40; x < 66 * 32; x += 29)
        for (int y = -40; y < 26 * 32; y += 23)
          for (int w : {0, 7, a.m_nBaseHitW - 1, 40})
            EXPECT_EQ(play.scene.FindEdgeCell(a, x, y, x + w, y), best(x, y, x + w))
                << "size " << size << " faction " << faction << " x " << x << " y " << y << " w " << w;
    }
}

// The class of an edge's cell, for columns and rows of sizes 1 and 2, also from beyond the map's ends,
// is the class that reading the cell the search found gives; within the actor's moves too, where a
// column's search is kept (each column is also asked from a pixel lower in the same rows and from
// one in the next rows).
TEST_F(CollisionTest, AnEdgesClassIsTheClassOfItsCell) {
  play.Build({"..#..3.", ".....#.", "..1....", "...##..", "#######"}, {.switches = 1}, CollisionTemplates());
  for (bool kept : {false, true})
    for (int size : {1, 2})
      for (int faction : {2, 3}) {
        play.actors.clear();
        TestActor& a = play.AddActor(TestChara(int8_t(size), int8_t(faction)), MapX(1), MapY(1), 2);
        std::optional<EdgeMemoScope> scope;
        if (kept) scope.emplace(a);
        for (int x = -40; x < 66 * 32; x += 61)
          for (int y = -40; y < 26 * 32; y += 37)
            for (int w : {0, 7, 40})
              for (int dy : {0, 1, 31}) {
                const ptrdiff_t cell = play.scene.FindEdgeCell(a, x, y + dy, x + w, y + dy);
                EXPECT_EQ(play.scene.FindEdgeClass(a, x, y + dy, x + w), object_ops::BlockHit(PlayMapAt(cell), faction))
                    << "kept " << kept << " size " << size << " x " << x << " y " << y + dy << " w " << w;
              }
      }
}

// The clear cells kept around an actor across its scopes hold for one build of the map: a cell of
// them (or next to them) made solid with a new generation of the map is met by every collision, as
// by an actor searching afresh.
TEST_F(CollisionTest, KeptClearCellsHoldForTheirBuildOfTheMapOnly) {
  using Chain = int (*)(GameScene&, TestActor&);
  const Chain chains[] = {
      [](GameScene& g, TestActor& t) { return g.CollideMapX(t); },
      [](GameScene& g, TestActor& t) { return g.CollideMapY(t); },
      [](GameScene& g, TestActor& t) { return g.RecheckMapX(t); },
      [](GameScene& g, TestActor& t) { return g.RecheckMapY(t); },
      [](GameScene& g, TestActor& t) {
        const int front = TruncToInt(t.m_dRight) + 1;  // a walker's look ahead
        return g.FindEdgeClass(t, front, TruncToInt(t.m_dY), front);
      },
  };
  // Where the new solid cell lies, from the actor's top-left pixel.
  const int spots[][2] = {{0, 0}, {20, 0}, {0, 30}, {20, 30}, {40, 10}, {-20, 10}, {10, 50}, {10, -20}, {40, 50}};
  int chain = 0;
  for (const Chain run : chains) {
    for (const auto& spot : spots)
      for (double vy : {2.5, -2.0}) {
        SCOPED_TRACE(testing::Message() << "chain " << chain << " spot " << spot[0] << "," << spot[1] << " vy " << vy);
        play.actors.clear();
        play.Build({".......", ".......", ".......", ".......", "#######"});
        TestActor& kept = play.AddActor(TestChara(1, 2), MapX(3) + 5.5, MapY(1) + 20.25, 2);
        TestActor& searched = play.AddActor(TestChara(1, 2), MapX(3) + 5.5, MapY(1) + 20.25, 2);
        kept.m_dVY = searched.m_dVY = vy;
        {
          const EdgeMemoScope scope(kept);
          EXPECT_EQ(run(play.scene, kept), 0) << "all clear at first";
        }
        EXPECT_EQ(kept.m_ClearCells.generation, g_PlayMapGeneration);
        EXPECT_LT(kept.m_ClearCells.x0, kept.m_ClearCells.x1) << "the clear cells were found";
        const int column = (TruncToInt(kept.m_dX) + spot[0]) >> 5, row = (TruncToInt(kept.m_dY) + spot[1]) >> 5;
        PlayMapAt(play.scene.MapIndex(column, row)) = TemplateBlock(BLOCKHIT_SOLID);
        ++g_PlayMapGeneration;
        searched.m_nAirTime = kept.m_nAirTime;
        int keptResult;
        {
          const EdgeMemoScope scope(kept);
          keptResult = run(play.scene, kept);
        }
        EXPECT_EQ(keptResult, run(play.scene, searched));
        EXPECT_EQ(kept.m_dX, searched.m_dX);
        EXPECT_EQ(kept.m_dY, searched.m_dY);
        for (const auto& [k, s] : {std::pair{kept.m_bTouchL, searched.m_bTouchL}, {kept.m_bTouchR, searched.m_bTouchR},
                                   {kept.m_bTouchT, searched.m_bTouchT}, {kept.m_bTouchB, searched.m_bTouchB},
                                   {kept.m_nAirTime, searched.m_nAirTime}})
          EXPECT_EQ(k, s);
        EXPECT_EQ(kept.m_pGround, searched.m_pGround);
      }
    ++chain;
  }
}
