// The spawners of the summon actions: charas with their clones, and items.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/chara_moves.h"
#include "game/objects/character.h"
#include "game_fixture.h"

namespace {

constexpr int kEntry = 12;  // the palette entry the tests summon

// The tests overwrite a shared g_Palette entry, so the fixture copies it in SetUp and puts it back
// in TearDown; otherwise a summoned chara or item would leak into later tests.
class SpawnTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    saved_ = CellAt(g_Palette, kEntry);
  }
  void TearDown() override {
    g_CharaList.clear();
    CellAt(g_Palette, kEntry) = saved_;
    GameTest::TearDown();
  }
  // Empty rows give an open map of 14 rows by 40 cells. Clearing the list and setting the next id
  // to 20 lets each test expect fixed ids and counts.
  void Open(std::vector<std::string> rows = {}) {
    if (rows.empty()) rows.assign(14, std::string(40, '.'));
    g_CharaList.clear();
    play.Build(rows, {.hitLevel = 2, .gravity = 0});
    play.scene.m_nCharaId = 20;
  }
  // Returns a reference into the palette itself, so fields set through it after this reset are
  // what the next Spawn reads.
  CharaData& Summoned() {
    CharaData& cd = CellAt(g_Palette, kEntry).chara;
    cd = TestChara(1, 5, 1);
    return cd;
  }
  void Spawn(double x, double y, int8_t facing = 0, int direction = DIR_FRONT, int flip = 0) {
    play.scene.SpawnCharacters(g_CharaList, x, y, kEntry, facing, direction, flip, &play.scene.m_nCharaId);
  }
  Cell saved_;
};

TEST_F(SpawnTest, ACopyLandingInAWallTakesNoIdAndTheNextCopyGetsIt) {
  // A circle mover starts its radius below the spawn point when it faces right; each clone's radius is
  // one cell larger, and the second one's start lies in a wall.
  std::vector<std::string> rows(14, std::string(40, '.'));
  // With the draw offsets of 8 and 2 the spawn point is cell (10, 6), so radii 1, 2 and 3 start in
  // rows 7, 8 and 9. Only the middle copy is blocked.
  rows[8][10] = '#';
  Open(rows);
  CharaData& cd = Summoned();
  cd.cMoveType = MOVE_CIRCLE;
  cd.cFlight = 2;
  cd.cSpeed = 2;
  cd.cMoveRange = 1;
  cd.cCloneCount = 2;
  cd.cCloneRange = 1;
  Spawn(MapX(10) - 8, MapY(6) - 2, 1);
  ASSERT_EQ(g_CharaList.size(), 2u);
  EXPECT_EQ(g_CharaList.front().m_nId, 20);
  EXPECT_EQ(g_CharaList.back().m_nId, 21);
  // 1 + 2 * 1 = 3: the blocked copy still counts towards the radius, though not towards the ids.
  EXPECT_EQ(g_CharaList.back().m_Chara.cMoveRange, 3);
  EXPECT_EQ(play.scene.m_nCharaId, 22);
  EXPECT_EQ(play.scene.BodyListAt(5).size(), 2u);
  EXPECT_EQ(play.scene.BodyListAt(5).back(), &g_CharaList.back());
}

TEST_F(SpawnTest, EachCopyTakesTheDirectionOnce) {
  // The speed's sign follows the facing before the flip: DIR_RIGHT with flip 1 turns facing 0 to
  // 1, negates 2 to -2, then flips the facing back to 0. Direction 9 gives facing 0 even from 1.
  const struct {
    int direction;
    int8_t facing;
    int flip;
    int outFacing;
    int8_t speed;
  } cases[] = {
      {DIR_FRONT, 1, 0, 1, -2}, {DIR_FRONT, 0, 0, 0, 2}, {DIR_BACK, 1, 0, 1, -2}, {DIR_UP, 0, 0, 0, 2},
      {DIR_DOWN, 1, 0, 1, -2},  {DIR_LEFT, 1, 0, 0, 2},  {DIR_RIGHT, 0, 0, 1, -2}, {DIR_RIGHT, 0, 1, 0, -2},
      {DIR_FRONT, 0, 1, 1, 2},  {9, 1, 0, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction << " " << int(c.facing) << " " << c.flip);
    Open();
    CharaData& cd = Summoned();
    cd.cMoveType = MOVE_VERT_STRAIGHT;
    cd.cSpeed = 2;
    cd.cSubSpeed = 1;
    cd.cCloneCount = 2;
    Spawn(MapX(10), MapY(6), c.facing, c.direction, c.flip);
    ASSERT_EQ(g_CharaList.size(), 3u);
    // If the copies shared one negated speed, it would run -2, 2, -2, so all three are checked.
    for (const Character& ch : g_CharaList) {
      EXPECT_EQ(ch.m_nFacing, c.outFacing);
      EXPECT_EQ(ch.m_Chara.cSpeed, c.speed);
      EXPECT_EQ(ch.m_Chara.cSubSpeed, c.speed < 0 ? -1 : 1);
    }
  }
  // Other movement types keep their speeds.
  Open();
  Summoned().cSpeed = 2;
  Spawn(MapX(10), MapY(6), 1, DIR_RIGHT);
  EXPECT_EQ(g_CharaList.front().m_Chara.cSpeed, 2);
}

TEST_F(SpawnTest, PlacedAtTheDrawOffsetsOnlyInsideTheMapAndOnlyAboveFiveFps) {
  Open();
  Summoned();
  play.scene.m_nFps = 5;
  Spawn(MapX(10), MapY(6));
  EXPECT_TRUE(g_CharaList.empty());
  play.scene.m_nFps = 6;
  Spawn(MapX(10), MapY(6));
  ASSERT_EQ(g_CharaList.size(), 1u);
  EXPECT_EQ(g_CharaList.front().m_dX, MapX(10) + 8);
  EXPECT_EQ(g_CharaList.front().m_dY, MapY(6) + 2);
  // -20 + 8 = -12 lies left of the map, and the second spawn lands only 8 above the world's lower
  // end. Both are refused without using an id, so the counter stays at 21.
  Spawn(-20, MapY(6));
  Spawn(MapX(10), play.scene.m_ScrollY.m_nWorldSize - 10);
  EXPECT_EQ(g_CharaList.size(), 1u);
  EXPECT_EQ(play.scene.m_nCharaId, 21);
  // A place overlapping a solid chara is blocked too.
  Open();
  CharaData& cd = Summoned();
  cd.cSolid = 1;
  cd.cFlight = 0;
  cd.cCloneCount = 1;
  // The first copy is placed and then blocks its own clone, so one id is used.
  Spawn(MapX(10), MapY(6));
  EXPECT_EQ(g_CharaList.size(), 1u);
  EXPECT_EQ(play.scene.m_nCharaId, 21);
}

TEST_F(SpawnTest, CharaCopiesStopPastFiftyThousand) {
  Open();
  Summoned().cCloneCount = 3;
  for (int i = 0; i < 49999; ++i) g_CharaList.push_back(Character{});
  // A copy is still admitted at exactly 50000, so from 49999 two of the four copies fit, with ids
  // 20 and 21.
  Spawn(MapX(10), MapY(6));
  EXPECT_EQ(g_CharaList.size(), 50001u);
  Spawn(MapX(10), MapY(6));
  EXPECT_EQ(g_CharaList.size(), 50001u);
  EXPECT_EQ(play.scene.m_nCharaId, 22);
}

TEST_F(SpawnTest, ItemsAreClampedNeverBlockedAndCappedPastFiftyThousand) {
  std::vector<std::string> rows(14, std::string(40, '#'));
  Open(rows);
  CellAt(g_Palette, kEntry).item = NeutralItem(4);
  int32_t id = 7;
  play.scene.m_nFps = 5;
  play.scene.SpawnItem(g_Items, MapX(3), MapY(3), kEntry, &id);
  EXPECT_TRUE(g_Items.empty());
  play.scene.m_nFps = 60;
  play.scene.SpawnItem(g_Items, MapX(3), MapY(3), kEntry, &id);  // inside a wall: no test for items
  ASSERT_EQ(g_Items.size(), 1u);
  EXPECT_EQ(g_Items[0].m_nId, 7);
  EXPECT_EQ(g_Items[0].m_dX, MapX(3) + 7);
  EXPECT_EQ(g_Items[0].m_dBottom, MapY(3) + 8 + 23);
  EXPECT_EQ(g_Items[0].m_bCarried, 0);
  // -10 + 7 = -3 is outside the map, so nothing is added and id stays 8.
  play.scene.SpawnItem(g_Items, -10, MapY(3), kEntry, &id);
  EXPECT_EQ(g_Items.size(), 1u);
  EXPECT_EQ(id, 8);
  id = INT32_MAX;
  play.scene.SpawnItem(g_Items, MapX(3), MapY(3), kEntry, &id);
  EXPECT_EQ(g_Items.size(), 2u);
  EXPECT_EQ(id, INT32_MIN);  // wraps instead of overflowing
  g_Items.resize(50000);
  play.scene.SpawnItem(g_Items, MapX(3), MapY(3), kEntry, &id);
  EXPECT_EQ(g_Items.size(), 50001u);
  play.scene.SpawnItem(g_Items, MapX(3), MapY(3), kEntry, &id);
  EXPECT_EQ(g_Items.size(), 50001u);
  // SpawnTest's own TearDown clears only the charas, so the items are emptied here.
  g_Items.clear();
}

}  // namespace
