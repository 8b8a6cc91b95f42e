// The grids of the faction lists kept across sub-steps: whatever moves, resizes, copies or takes out
// shots (or bodies), a query meets every shot (chara) of the lists that overlaps it, each once, with
// ranks in list order; the hero's side is ranked among its list but in no cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "game/rect_index.h"
#include "game_fixture.h"

namespace {

struct Lcg {
  uint64_t s;
  uint64_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return s >> 33;
  }
  double Real(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() % 100000) / 100000.0; }
};

using ShotGridTest = GameTest;

// Every shot of the attack lists overlapping the rectangle (the plain walk), against what the grid
// meets, filtered by the same overlap test.
size_t ExpectSameShots(GameScene& scene, const double q[4]) {
  std::set<const Shot*> plain;
  for (const AttackList& list : scene.m_FactionShots)
    for (const Shot* s : list)
      if (s->OverlapsRect(q[0], q[1], q[2], q[3])) plain.insert(s);
  std::multiset<const Shot*> met;
  scene.m_ShotGrid.Visit(q, kFactions, [&](const CellMark& m) {
    if (m.self->OverlapsRect(q[0], q[1], q[2], q[3])) met.insert(static_cast<const Shot*>(m.self));
  });
  EXPECT_EQ(std::set<const Shot*>(met.begin(), met.end()), plain) << q[0] << " " << q[1] << " " << q[2] << " " << q[3];
  EXPECT_EQ(met.size(), plain.size()) << "each shot met once";
  return plain.size();
}

void ExpectListsFiledInOrder(GameScene& scene) {
  size_t listed = 0;
  for (size_t i = 0; i < scene.m_FactionShots.size(); ++i) {
    uint64_t last = 0;
    bool first = true;
    for (const Shot* s : scene.m_FactionShots[i]) {
      ++listed;
      ASSERT_EQ(s->m_Cells.grid, &scene.m_ShotGrid);
      EXPECT_EQ(s->m_Cells.list, i);
      EXPECT_TRUE(first || s->m_Cells.rank > last) << "ranks follow the list order";
      last = s->m_Cells.rank;
      first = false;
    }
  }
  EXPECT_EQ(scene.m_ShotGrid.size(), listed);
  size_t clashing = 0;
  for (const AttackList& list : scene.m_FactionShots)
    for (const Shot* s : list) clashing += s->m_bClash != 0;
  EXPECT_EQ(scene.m_ShotGrid.Clashing().size(), clashing);
}

TEST_F(ShotGridTest, MetShotsAreTheOverlappingOnesWhateverMovesCopiesOrTakesThemOut) {
  std::vector<std::string> rows(14, std::string(64, '.'));
  rows.push_back(std::string(64, '#'));
  play.Build(rows, {.hitLevel = 3});
  std::vector<TestActor*> owners;
  for (int f = 0; f < 4; ++f) owners.push_back(&play.AddActor(TestChara(1, int8_t(f), 1), MapX(2 + f), MapY(2), 2));
  const double x0 = MapX(0) - 200, x1 = MapX(64) + 200, y0 = MapY(0) - 200, y1 = MapY(15) + 200;
  Lcg g{7};
  std::vector<Shot> copies;
  auto fire = [&](int k) {
    // Sizes up to 10 (swords of 320 px, filed as wide), clash flags, every faction, some off the map.
    ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 2, 0, int8_t(1 + g.Next() % 10), int8_t(g.Next() % 4));
    if (g.Next() % 3 == 0) page.cSize = 1;
    const int kind = g.Next() % 5 == 0 ? ACTION_SWORD : ACTION_SHOT;
    play.Fire(*owners[k % 4], page, g.Real(x0, x1), g.Real(y0, y1), g.Real(-40, 40), g.Real(-40, 40), kind,
              &play.scene.m_ShotList);
  };
  for (int k = 0; k < 120; ++k) fire(k);
  size_t met = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<Shot*> shots;
    for (Shot& s : play.scene.m_ShotList) shots.push_back(&s);
    for (Shot* s : shots) {
      switch (g.Next() % 6) {
        case 0:  // the shot's own moves
          s->MoveX();
          s->MoveY();
          break;
        case 1:  // placed anywhere, as a sword follows its owner
          s->m_dX = g.Real(x0 - 2000, x1 + 2000);
          s->ClampToMapX();
          s->m_dY = g.Real(y0 - 2000, y1 + 2000);
          s->ClampY(2);
          break;
        case 2:
          if (g.Next() % 4 == 0) RemoveShot(*s);
          break;
        case 3:  // a copy moved is filed nowhere, and its original stays where it was
          if (copies.size() < 30) {
            copies.push_back(*s);
            copies.back().m_dX += 500;
            copies.back().ClampToMapX();
          }
          break;
        default:
          break;
      }
    }
    for (int k = 0; k < 10; ++k) fire(round + k);
    if (round % 10 == 9) copies.clear();
    ExpectListsFiledInOrder(play.scene);
    for (int q = 0; q < 12; ++q) {
      const double x = g.Real(x0 - 500, x1 + 500), y = g.Real(y0 - 500, y1 + 500);
      const double r[4] = {x, y, x + g.Real(0, q % 4 == 0 ? 1500 : 60), y + g.Real(0, 60)};
      met += ExpectSameShots(play.scene, r);
    }
  }
  EXPECT_GT(met, 200u) << "the queries meet shots";
  EXPECT_GT(play.scene.m_ShotList.size(), 100u);
  for (const Shot& c : copies) EXPECT_EQ(c.m_Cells.grid, nullptr);

  // New faction lists leave every shot unfiled; the shots that go afterwards touch no grid.
  play.scene.ResetFactionLists();
  EXPECT_EQ(play.scene.m_ShotGrid.size(), 0u);
  EXPECT_TRUE(play.scene.m_ShotGrid.Clashing().empty());
  for (const Shot& s : play.scene.m_ShotList) {
    EXPECT_EQ(s.m_Cells.grid, nullptr);
    EXPECT_FALSE(s.m_CellWatch.on);
  }
  play.scene.m_ShotList.clear();
}

TEST_F(ShotGridTest, ShotsSteppingAboutAreMetOnceInEveryCellTheyCover) {
  std::vector<std::string> rows(20, std::string(64, '.'));
  play.Build(rows, {.hitLevel = 3});
  TestActor& owner = play.AddActor(TestChara(1, 1, 1), MapX(2), MapY(2), 2);
  // Boxes of 1 to 6 cells a side (the small ones move cell by cell, the others are filed anew),
  // three of each at one spot so that the cells hold several slots.
  std::vector<Shot*> shots;
  for (int8_t size : {1, 2, 3, 4, 6, 7, 8})
    for (int k = 0; k < 3; ++k)
      shots.push_back(play.Fire(owner, ShotPage(SHOTMOVE_STRAIGHT, 2, 0, size), MapX(20) + 5 * k, MapY(6) + 3 * k, 0,
                                0, ACTION_SHOT, &play.scene.m_ShotList));
  struct Step {
    double dx, dy;
  };
  // Within a cell, across one edge or both, by several cells, back and forth.
  const Step steps[] = {{13, 0}, {0, 11}, {-7, -9}, {31, 17}, {-45, 3}, {5, -40}, {64, 64}, {-64, -64}, {-96, 40}};
  const double x0 = MapX(8), y0 = MapY(0);
  for (int round = 0; round < 4; ++round) {
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << round << ": " << step.dx << ", " << step.dy);
      for (size_t i = 0; i < shots.size(); ++i) {
        Shot& s = *shots[i];
        s.m_dX += i % 2 ? step.dx : step.dy;
        s.ClampToMapX();
        s.m_dY += i % 2 ? step.dy : step.dx;
        s.ClampY(2);
      }
      ExpectListsFiledInOrder(play.scene);
      for (const Shot* s : shots) {
        const double box[4] = {s->m_dX, s->m_dY, s->m_dRight, s->m_dBottom};
        ExpectSameShots(play.scene, box);
      }
      for (double y = y0; y < y0 + 20 * 32; y += 32) {
        for (double x = x0; x < x0 + 30 * 32; x += 32) {
          const double cell[4] = {x + 1, y + 1, x + 30, y + 30};
          ExpectSameShots(play.scene, cell);
        }
      }
    }
  }
}

TEST_F(ShotGridTest, ANewMapSizeFilesTheShotsAgain) {
  std::vector<std::string> rows(14, std::string(64, '.'));
  play.Build(rows, {.hitLevel = 3});
  TestActor& owner = play.AddActor(TestChara(1, 1, 1), MapX(2), MapY(2), 2);
  std::vector<Shot*> shots;
  for (int k = 0; k < 40; ++k)
    shots.push_back(play.Fire(owner, ShotPage(SHOTMOVE_STRAIGHT, 2), MapX(k % 60), MapY(k % 12), 0, 0, ACTION_SHOT,
                              &play.scene.m_ShotList));
  for (const double size : {64.0, 1e9, 0.0, double(play.scene.m_ScrollX.m_nWorldSize)}) {
    SCOPED_TRACE(size);
    play.scene.m_ShotGrid.Shape(size, size / 2);
    ExpectListsFiledInOrder(play.scene);
    for (const Shot* s : shots) {
      const double r[4] = {s->m_dX + 3, s->m_dY + 3, s->m_dX + 4, s->m_dY + 4};
      ExpectSameShots(play.scene, r);
    }
  }
}

// Every chara of the body lists whose body or hurt rectangle overlaps the rectangle, against what the
// body grid meets.
size_t ExpectSameBodies(GameScene& scene, const double q[4]) {
  std::set<const Actor*> plain;
  for (const BodyList& list : scene.m_FactionBodies)
    for (const Actor* a : list)
      if (a->m_nKind != 1 && (RectsOverlap(a->m_rcBody, q) || RectsOverlap(a->m_rcHurt, q))) plain.insert(a);
  std::multiset<const Actor*> met;
  scene.m_BodyGrid.Visit(q, kFactions, [&](const CellMark& m) {
    EXPECT_FALSE(m.hero);
    const Actor* a = static_cast<const Actor*>(m.self);
    if (RectsOverlap(a->m_rcBody, q) || RectsOverlap(a->m_rcHurt, q)) met.insert(a);
  });
  EXPECT_EQ(std::set<const Actor*>(met.begin(), met.end()), plain) << q[0] << " " << q[1] << " " << q[2] << " " << q[3];
  EXPECT_EQ(met.size(), plain.size()) << "each chara met once";
  return plain.size();
}

void ExpectBodiesFiledInOrder(GameScene& scene) {
  size_t listed = 0, heroes = 0;
  for (size_t i = 0; i < scene.m_FactionBodies.size(); ++i) {
    uint64_t last = 0;
    bool first = true;
    for (const Actor* a : scene.m_FactionBodies[i]) {
      ++listed;
      ASSERT_EQ(a->m_Cells.grid, &scene.m_BodyGrid);
      EXPECT_EQ(a->m_Cells.list, i);
      EXPECT_EQ(a->m_Cells.hero, a->m_nKind == 1);
      heroes += a->m_nKind == 1;
      EXPECT_TRUE(first || a->m_Cells.rank > last) << "ranks follow the list order";
      last = a->m_Cells.rank;
      first = false;
    }
  }
  EXPECT_EQ(scene.m_BodyGrid.size(), listed);
  EXPECT_EQ(scene.m_BodyGrid.Heroes().size(), heroes);
}

using BodyGridTest = GameTest;

TEST_F(BodyGridTest, MetCharasAreTheOverlappingOnesWhateverMovesResizesCopiesOrMovesThemBetweenLists) {
  std::vector<std::string> rows(14, std::string(64, '.'));
  rows.push_back(std::string(64, '#'));
  play.Build(rows, {.hitLevel = 3});
  const double x0 = MapX(0) - 200, x1 = MapX(64) + 200, y0 = MapY(0) - 200, y1 = MapY(15) + 200;
  Lcg g{11};
  std::vector<TestActor*> bodies;
  for (int k = 0; k < 90; ++k) {
    // Sizes up to 10 (filed as wide when they cover many cells), every faction, one of the hero's side.
    CharaData cd = TestChara(int8_t(k % 7 == 0 ? 1 + g.Next() % 10 : 1), int8_t(k % 8), 1);
    TestActor& a = play.AddActor(cd, g.Real(x0, x1), g.Real(y0, y1), k == 5 ? 1 : 2);
    a.clampInSettle = k % 3 != 0;
    bodies.push_back(&a);
  }
  std::vector<TestActor> copies;
  size_t met = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    for (TestActor* a : bodies) {
      switch (g.Next() % 7) {
        case 0:  // its own moves
          a->m_dVX = g.Real(-40, 40);
          a->m_dVY = g.Real(-40, 40);
          a->MoveX();
          a->MoveY();
          break;
        case 1:  // placed anywhere, its rectangles refreshed
          a->m_dX = g.Real(x0 - 2000, x1 + 2000);
          a->SettleX();
          a->m_dY = g.Real(y0 - 2000, y1 + 2000);
          a->SettleY();
          break;
        case 2: {  // another size: the rectangles grow or shrink about the same corner
          const int n = 1 + static_cast<int>(g.Next() % 10);
          for (int i = 0; i < 4; ++i) {
            a->m_BodyBox[i] = a->m_BodyBoxBase[i] * (i == 0 ? 1 : n);
            a->m_HurtBox[i] = a->m_HurtBoxBase[i] * n;
          }
          a->UpdateHitRectsX();
          a->UpdateHitRectsY();
          break;
        }
        case 3:  // into another faction's list, last in it
          play.scene.UnregisterBody(*a);
          a->m_nFaction = static_cast<int32_t>(g.Next() % kFactions);
          play.scene.RegisterBody(*a);
          break;
        case 4: {  // takes the state of a moved copy (its rectangles without their own update)
          TestActor c = *a;
          c.m_dX += g.Real(-300, 300);
          c.SettleX();
          const BodyHandle kept = a->m_Body;
          *a = c;  // (the copy drops the list place: given back)
          a->m_Body.list = kept.list;
          a->m_Body.it = kept.it;
          break;
        }
        case 5:  // a copy moved is filed nowhere, and its original stays where it was
          if (copies.size() < 20) {
            copies.push_back(*a);
            copies.back().m_dY += 500;
            copies.back().SettleY();
          }
          break;
        default:
          break;
      }
    }
    if (round % 10 == 9) copies.clear();
    ExpectBodiesFiledInOrder(play.scene);
    for (int q = 0; q < 12; ++q) {
      const double x = g.Real(x0 - 500, x1 + 500), y = g.Real(y0 - 500, y1 + 500);
      const double r[4] = {x, y, x + g.Real(0, q % 4 == 0 ? 1500 : 60), y + g.Real(0, 60)};
      met += ExpectSameBodies(play.scene, r);
    }
  }
  EXPECT_GT(met, 100u) << "the queries meet charas";
  for (const TestActor& c : copies) EXPECT_EQ(c.m_Cells.grid, nullptr);

  // A chara that leaves its list leaves the grid; new faction lists leave every body unfiled.
  play.scene.UnregisterBody(*bodies[0]);
  EXPECT_EQ(bodies[0]->m_Cells.grid, nullptr);
  ExpectBodiesFiledInOrder(play.scene);
  play.scene.ResetFactionLists();
  EXPECT_EQ(play.scene.m_BodyGrid.size(), 0u);
  EXPECT_TRUE(play.scene.m_BodyGrid.Heroes().empty());
  for (const TestActor* a : bodies) EXPECT_EQ(a->m_Cells.grid, nullptr);
}

TEST_F(BodyGridTest, PairsAreEveryTwoCharasOfDifferentListsSharingACellOnceCrowdedOrWide) {
  // (A wide one is filed in no cell: every query meets it.)
  std::vector<std::string> rows(14, std::string(64, '.'));
  play.Build(rows, {.hitLevel = 3});
  Lcg g{5};
  // Piles of charas on a few spots (crowded cells, some of one list only), a few spread, a few wide.
  for (int k = 0; k < 160; ++k) {
    const int spot = k % 4;
    const int8_t faction = int8_t(spot == 3 ? 2 : g.Next() % 3);
    const double x = k < 140 ? MapX(4 + 9 * spot) + g.Real(0, 20) : g.Real(MapX(0), MapX(60));
    const int8_t size = int8_t(k % 37 == 0 ? 10 : 1);
    play.AddActor(TestChara(size, faction, 1), x, MapY(5) + g.Real(0, 20), 2);
  }
  std::set<std::pair<const CellMark*, const CellMark*>> plain;
  std::vector<const CellMark*> marks;
  for (const BodyList& list : play.scene.m_FactionBodies)
    for (const Actor* a : list) marks.push_back(&a->m_Cells);
  for (size_t i = 0; i < marks.size(); ++i) {
    for (size_t k = i + 1; k < marks.size(); ++k) {
      const CellMark& a = *marks[i];
      const CellMark& b = *marks[k];
      const bool share = std::max(a.x0, b.x0) <= std::min(a.x1, b.x1) && std::max(a.y0, b.y0) <= std::min(a.y1, b.y1);
      // Two wide ones are always paired (as every query meets a wide one).
      if (a.list != b.list && (share || (a.wide && b.wide))) plain.insert(std::minmax(&a, &b));
    }
  }
  std::multiset<std::pair<const CellMark*, const CellMark*>> met;
  play.scene.m_BodyGrid.VisitPairs([&](const ObjectGrid::Slot& a, const ObjectGrid::Slot& b) {
    EXPECT_NE(a.list, b.list);
    EXPECT_EQ(a.self, a.mark->self);
    EXPECT_EQ(a.rank, a.mark->rank);
    met.insert(std::minmax<const CellMark*>(a.mark, b.mark));
  });
  using Pairs = std::set<std::pair<const CellMark*, const CellMark*>>;
  EXPECT_EQ(Pairs(met.begin(), met.end()), plain);
  EXPECT_EQ(met.size(), plain.size()) << "each pair once";
  EXPECT_GT(plain.size(), 1000u);
  EXPECT_FALSE(play.scene.m_BodyGrid.Wide().empty());
}

}  // namespace
