// Charas: the decode tables, set-up, copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <limits>
#include <vector>

#include "base/helpers.h"
#include "game/rect_index.h"
#include "game_fixture.h"

namespace {

class CharacterTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    play.Build({"........", "........", "........", "########"});
  }
};

TEST(DecodeArea, EveryByteGivesTheRangeAndKindOfItsBand) {
  for (int n = -128; n <= 127; ++n) {
    SCOPED_TRACE(n);
    int32_t range = -7, kind = -7;
    DecodeArea(&range, &kind, static_cast<int8_t>(n));
    int wantRange = -7, wantKind = -7;  // bytes -128..-3 leave both as they were
    if (n == 0) wantRange = 0, wantKind = AREA_ALWAYS;
    else if (n == -1) wantRange = 0, wantKind = AREA_RIDING;
    else if (n == -2) wantRange = 0, wantKind = AREA_RIDDEN;
    else if (n >= 1 && n <= 11) wantRange = (n - 1) * 32, wantKind = AREA_NEAR;
    else if (n >= 12 && n <= 22) wantRange = (n - 12) * 32, wantKind = AREA_NEAR_ONCE;
    else if (n >= 23 && n <= 32) wantRange = (n - 22) * 32, wantKind = AREA_FRONT;
    else if (n >= 33) wantRange = (n - 32) * 32, wantKind = AREA_FRONT_ONCE;
    EXPECT_EQ(range, wantRange);
    EXPECT_EQ(kind, wantKind);
  }
}

TEST(DecodeGroup, BandsGiveMaskGroupAndScreenCondition) {
  const struct {
    int n;
    uint32_t mask;
    int group, skipX, skipY;
  } cases[] = {
      {0, 0, GROUP_A, 0, 0},        {1, 0, GROUP_A, 0, 1},        {2, 0, GROUP_A, 1, 0},
      {3, 0, GROUP_B, 0, 0},        {4, 0, GROUP_B, 0, 1},        {5, 0, GROUP_B, 1, 0},
      {6, 1, GROUP_A, 0, 0},        {7, 1, GROUP_A, 0, 1},        {8, 1, GROUP_A, 1, 0},
      {9, 2, GROUP_A, 0, 0},        {65, 1u << 19, GROUP_A, 1, 0}, {66, 1, GROUP_B, 0, 0},
      {70, 2, GROUP_B, 0, 1},       {125, 1u << 19, GROUP_B, 1, 0}, {126, 0, GROUP_ALL, 1, 1},
      {127, 0, GROUP_ALL, 0, 0},    {-1, 0, GROUP_ALL, 0, 0},     {-128, 0, GROUP_ALL, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    uint32_t mask = 99;
    int32_t group = 99, skipX = 99, skipY = 99;
    DecodeGroup(static_cast<int8_t>(c.n), &mask, &group, &skipX, &skipY);
    EXPECT_EQ(mask, c.mask);
    EXPECT_EQ(group, c.group);
    EXPECT_EQ(skipX, c.skipX);
    EXPECT_EQ(skipY, c.skipY);
  }
}

TEST_F(CharacterTest, BoxesBySolidByteAndSize) {
  const struct {
    int8_t solid, size;
    int hitW, hitH, offX, offY, sprite;
    int32_t body[4], hurt[4];
  } cases[] = {
      {0, 1, 16, 30, 8, 2, 32, {2, 8, 12, 22}, {0, 0, 16, 30}},
      {0, 3, 48, 90, 24, 6, 96, {6, 24, 36, 66}, {0, 0, 48, 90}},
      {1, 1, 32, 32, 0, 0, 32, {2, 8, 12, 22}, {0, 0, 32, 32}},
      {1, 3, 96, 96, 0, 0, 96, {0, 0, 96, 96}, {0, 0, 96, 96}},
      // Another solid byte: the walker's hit box, the whole-box look of the solid ones.
      {2, 1, 16, 30, 8, 2, 32, {2, 8, 12, 22}, {0, 0, 32, 32}},
      {2, 2, 32, 60, 16, 4, 64, {0, 0, 32, 60}, {0, 0, 32, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "solid " << int(c.solid) << " size " << int(c.size));
    CharaData cd = TestChara(c.size);
    cd.cSolid = c.solid;
    Character& ch = play.AddChara(cd, 2, 1);
    EXPECT_EQ(ch.m_nHitW, c.hitW);
    EXPECT_EQ(ch.m_nHitH, c.hitH);
    EXPECT_EQ(ch.m_nDrawOffX, c.offX);
    EXPECT_EQ(ch.m_nDrawOffY, c.offY);
    EXPECT_EQ(ch.m_nSpriteW, c.sprite);
    EXPECT_EQ(ch.m_nSpriteH, c.sprite);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(ch.m_BodyBox[i], c.body[i]) << i;
      EXPECT_EQ(ch.m_HurtBox[i], c.hurt[i]) << i;
    }
    // Placed in its cell with the scale anchored at the cell's bottom centre.
    EXPECT_EQ(ch.m_dX, MapX(2) + c.offX / c.size + 0.5 - (c.size - 1) * ((c.hitW / c.size) >> 1));
    EXPECT_EQ(ch.m_dBottom, MapY(1) + c.offY / c.size + c.hitH / c.size - 1);
    EXPECT_EQ(ch.m_rcBody[0], static_cast<int>(ch.m_dX) + c.body[0]);
    EXPECT_EQ(ch.m_rcHurt[3], static_cast<int>(ch.m_dY) + c.hurt[1] + c.hurt[3] - 1);
  }
}

TEST_F(CharacterTest, HostileSetUpBytesAreTamed) {
  const struct {
    const char* name;
    int8_t size, facing, appear, flight;
    int8_t sizeAfter, cellSizeAfter;
    int facingAfter;
    uint32_t appearMask;
    int sequence;
  } cases[] = {
      {"plain", 1, 0, 0, 0, 1, 1, 0, 0, 1},
      {"size 0 is 1, written back", 0, 1, 1, 1, 1, 1, 1, 1, 0},
      {"size -1", -1, 7, 32, 0, 1, -1, 1, 1u << 31, 1},
      {"size 100", 100, -1, 40, 2, 10, 100, 1, static_cast<uint32_t>(GetBitMask(39)), 0},
      {"appear -5", 2, 0, -5, 0, 2, 2, 0, static_cast<uint32_t>(GetBitMask(-6)), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CharaData cd = TestChara(c.size, 0, c.flight);
    cd.cFacing = c.facing;
    cd.cAppearSwitch = c.appear;
    Character& ch = play.AddChara(cd, 3, 0);
    EXPECT_EQ(ch.m_Chara.cSize, c.sizeAfter);
    EXPECT_EQ(CellAt(g_StageGrid, g_StageHeader, 3, 0).chara.cSize, c.cellSizeAfter);
    EXPECT_EQ(ch.m_nFacing, c.facingAfter);
    EXPECT_EQ(ch.m_dwAppearMask, c.appearMask);
    EXPECT_EQ(ch.m_Anim.GetId(), c.sequence);
    EXPECT_EQ(ch.m_nSpriteW, 32 * c.sizeAfter);
  }
}

TEST_F(CharacterTest, CopiesStartWithoutListsAndLeaveTheOriginalsAlone) {
  CharaData cd = TestChara();
  cd.action[0] = ActionPage(ACTION_SHOT, 0, 2, 3);
  cd.action[4] = ActionPage(ACTION_TURN, 0, 1, 1);
  ItemData item;
  item.cGraphic = 5;
  Item carried;
  carried.Setup(7, item, 1);
  Character& c = play.AddChara(cd, 1, 1, &carried);
  c.m_pContacts.Add({3, 10});
  ASSERT_EQ(c.m_pActions.Items().size(), 2u);
  {
    Character copy(c);
    EXPECT_TRUE(copy.m_pActions.Items().empty());
    EXPECT_TRUE(copy.m_pContacts.Items().empty());
    EXPECT_EQ(copy.m_CarriedItem.m_Item.cGraphic, 5);
    EXPECT_EQ(copy.m_dX, c.m_dX);
    Character assigned;
    assigned.m_pActions.Add(ActionState{});
    assigned = c;
    EXPECT_TRUE(assigned.m_pActions.Items().empty());
    EXPECT_EQ(assigned.m_nId, c.m_nId);
  }
  EXPECT_EQ(c.m_pActions.Items().size(), 2u);
  EXPECT_EQ(c.m_pContacts.Items().size(), 1u);
  EXPECT_EQ(c.GetCarriedItem()->m_Item.cGraphic, 5);
  EXPECT_EQ(c.m_pActions.Items()[0].adData.cKind, ACTION_SHOT);
  EXPECT_EQ(c.m_pActions.Items()[1].adData.cKind, ACTION_TURN);
}

// The chara's rectangles are those a full update of both axes gives.
void ExpectRectsOfAFullUpdate(const Character& c) {
  Character full(c);
  full.UpdateHitRectsX();
  full.UpdateHitRectsY();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.m_rcBody[i], full.m_rcBody[i]) << i;
    EXPECT_EQ(c.m_rcHurt[i], full.m_rcHurt[i]) << i;
  }
}

// A chara's moves keep its rectangles while it stays within the pixel they were worked out at: after
// each step of moves within a pixel, across pixels and to other sizes they are those a full update
// gives, and the grid files it under their cells.
TEST_F(CharacterTest, KeptRectanglesFollowEveryMoveAndSize) {
  const struct {
    const char* name;
    double dx, dy;
    int size;  // 0: unchanged
  } steps[] = {
      {"within a pixel", 0.25, 0.25, 0},  {"back within it", -0.25, -0.25, 0}, {"across a pixel", 0.75, 0.5, 0},
      {"across a cell", 32, -32, 0},     {"grown in place", 0, 0, 3},          {"grown, within a pixel", 0.1, 0.1, 0},
      {"shrunk in place", 0, 0, 1},       {"shrunk and moved", -5.5, 3.25, 2},  {"to the map's left edge", -1e6, 0, 0},
  };
  for (int8_t solid : {0, 1}) {
    CharaData cd = TestChara();
    cd.cSolid = solid;
    Character& c = play.AddChara(cd, 3, 1);
    int size = 1;
    for (const auto& st : steps) {
      SCOPED_TRACE(testing::Message() << "solid " << int(solid) << ": " << st.name);
      if (st.size != 0) {
        c.SetScale(st.size, size);
        size = st.size;
      }
      c.m_dX += st.dx;
      c.m_dY += st.dy;
      if (st.dx != 0) c.SettleX();
      else c.Character::MoveX();
      if (st.dy != 0) c.SettleY();
      else c.Character::MoveY();
      ExpectRectsOfAFullUpdate(c);
      if (c.m_Cells.grid) {
        int32_t cells[4];
        BodyCellsOf(c, cells);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(c.m_Cells.cells[i], cells[i]) << i;
      }
    }
    // Forgotten rectangles are worked out again even at a position that truncates to the value
    // noted for forgotten ones (NaN's).
    SCOPED_TRACE(testing::Message() << "solid " << int(solid) << ": forgotten, at NaN");
    c.ForgetHitRects();
    c.m_dX = c.m_dY = std::numeric_limits<double>::quiet_NaN();
    c.SettleX();
    c.SettleY();
    ExpectRectsOfAFullUpdate(c);
  }
}

// The moves against the step and clamps they stand for (a speed-limited step, the whole-map clamp,
// the second clamp of a box wider than the map, the rectangles following): for scroll ranges inside,
// across and outside the stage span and a box wider than the map, positions at, just inside and just
// outside every bound, NaN, the infinities and both zeros, at speeds 0, -0 and a half pixel either
// way, give the same bits, cells, rectangles and end codes.
TEST_F(CharacterTest, MovesMatchTheStepsAndClampsTheyStandFor) {
  ScrollAxis& sx = play.scene.m_ScrollX;
  ScrollAxis& sy = play.scene.m_ScrollY;
  const struct {
    int minX, maxX, minY, maxY;
  } ranges[] = {{200, 300, 330, 380}, {0, 512, 0, 768}, {-50, 600, -20, 900}};
  auto positions = [](const ScrollAxis& a, int size) { return PositionsAroundBounds(a, size, 250.25); };
  auto same = [&](const Character& c, const Character& ref) {
    EXPECT_EQ(DoubleBits(c.m_dX), DoubleBits(ref.m_dX));
    EXPECT_EQ(DoubleBits(c.m_dY), DoubleBits(ref.m_dY));
    EXPECT_EQ(DoubleBits(c.m_dRight), DoubleBits(ref.m_dRight));
    EXPECT_EQ(DoubleBits(c.m_dBottom), DoubleBits(ref.m_dBottom));
    EXPECT_EQ(DoubleBits(c.m_dVX), DoubleBits(ref.m_dVX));
    EXPECT_EQ(DoubleBits(c.m_dVY), DoubleBits(ref.m_dVY));
    EXPECT_EQ(c.m_nCellL, ref.m_nCellL);
    EXPECT_EQ(c.m_nCellR, ref.m_nCellR);
    EXPECT_EQ(c.m_nCellT, ref.m_nCellT);
    EXPECT_EQ(c.m_nCellB, ref.m_nCellB);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(DoubleBits(c.m_rcBody[i]), DoubleBits(ref.m_rcBody[i])) << i;
      EXPECT_EQ(DoubleBits(c.m_rcHurt[i]), DoubleBits(ref.m_rcHurt[i])) << i;
    }
  };
  for (int8_t flight : {0, 1}) {
    CharaData cd = TestChara(1, 0, flight);
    Character& c = play.AddChara(cd, 3, 1);
    for (int size : {1, 40}) {  // 40: 640 pixels wide, more than the map
      c.SetScale(size, c.m_Chara.cSize);
      c.m_Chara.cSize = static_cast<int8_t>(size);
      for (const auto& r : ranges) {
        sx.m_nMin = r.minX;
        sx.m_nMax = r.maxX;
        sy.m_nMin = r.minY;
        sy.m_nMax = r.maxY;
        for (double v : {0.0, -0.0, 0.5, -0.5}) {
          for (double x0 : positions(sx, c.m_nHitW)) {
            SCOPED_TRACE(testing::Message() << "flight " << int(flight) << " size " << size << " min " << r.minX
                                            << " v " << v << " x " << x0);
            c.m_dX = x0;
            c.m_dVX = v;
            Character ref(c);
            int want = object_ops::StepX(ref, 2);
            if (ref.m_nHitW > sx.m_nWorldSize) object_ops::ClampX(ref, 2);
            ref.FollowHitRectsX();
            if (want == 3) want = 4;
            EXPECT_EQ(c.Character::MoveX(), want);
            same(c, ref);
          }
          for (double y0 : positions(sy, c.m_nHitH)) {
            SCOPED_TRACE(testing::Message() << "flight " << int(flight) << " size " << size << " min " << r.minY
                                            << " v " << v << " y " << y0);
            c.m_dY = y0;
            c.m_dVY = v;
            Character ref(c);
            int want = object_ops::StepY(ref, 2);
            if (ref.m_nHitH > sy.m_nWorldSize) object_ops::ClampY(ref, 2);
            ref.FollowHitRectsY();
            if (flight ? want == 3 || want == 6 : want == 5 || want == 6) want = flight ? 8 : 7;
            EXPECT_EQ(c.Character::MoveY(), want);
            same(c, ref);
          }
        }
      }
    }
    g_CharaList.clear();
  }
}

// What the moves write, bit for bit, where the two differ ("" when none).
std::string MoveDifference(const Character& c, const Character& ref) {
  std::string d;
  auto bits = [&](const char* name, double a, double b) {
    if (DoubleBits(a) != DoubleBits(b)) d += std::string(" ") + name;
  };
  auto num = [&](const char* name, int32_t a, int32_t b) {
    if (a != b) d += std::string(" ") + name;
  };
  bits("x", c.m_dX, ref.m_dX);
  bits("y", c.m_dY, ref.m_dY);
  bits("right", c.m_dRight, ref.m_dRight);
  bits("bottom", c.m_dBottom, ref.m_dBottom);
  bits("vx", c.m_dVX, ref.m_dVX);
  bits("vy", c.m_dVY, ref.m_dVY);
  bits("forceX", c.m_dForceX, ref.m_dForceX);
  bits("forceY", c.m_dForceY, ref.m_dForceY);
  bits("knockX", c.m_dKnockVX, ref.m_dKnockVX);
  bits("knockY", c.m_dKnockVY, ref.m_dKnockVY);
  bits("lastKnockY", c.m_dLastKnockVY, ref.m_dLastKnockVY);
  num("cellL", c.m_nCellL, ref.m_nCellL);
  num("cellT", c.m_nCellT, ref.m_nCellT);
  num("cellR", c.m_nCellR, ref.m_nCellR);
  num("cellB", c.m_nCellB, ref.m_nCellB);
  num("rectsAtX", c.m_nRectsAtX, ref.m_nRectsAtX);
  num("rectsAtY", c.m_nRectsAtY, ref.m_nRectsAtY);
  for (int i = 0; i < 4; ++i) {
    bits("body", c.m_rcBody[i], ref.m_rcBody[i]);
    bits("hurt", c.m_rcHurt[i], ref.m_rcHurt[i]);
  }
  return d;
}

// A flyer's two moves at once against the two moves (and the gravity between them) that they stand
// for: from positions at and around every bound of both axes and across cell edges, at speeds 0, -0,
// half a pixel, at the step limit and past it and NaN, with and without knock-back and force speeds,
// for a box inside the map and one wider than it. Where they run they give the same bits, cells and
// rectangles and stand for moves that end with code 0; where they do not, they change nothing.
TEST_F(CharacterTest, AFlyersMovesAtOnceMatchItsTwoMoves) {
  ScrollAxis& sx = play.scene.m_ScrollX;
  ScrollAxis& sy = play.scene.m_ScrollY;
  // Scroll ranges that cross the stage span's start: every bound of the inner pairs counts.
  sx.m_nMin = sx.m_nStageStart - 50;
  sx.m_nMax = sx.m_nStageStart + 200;
  sy.m_nMin = sy.m_nStageStart + 10;
  sy.m_nMax = sy.m_nStageStart + 90;
  const object_ops::MapInner innerX = object_ops::MapInnerOf(sx), innerY = object_ops::MapInnerOf(sy);
  const double limit = g_StageHeader.dSpeedLimitStep;
  const double speeds[] = {0.0, -0.0, 0.5, -0.5, limit, -limit, std::nextafter(limit, 1e9),
                           std::numeric_limits<double>::quiet_NaN()};
  const struct {
    double knockX, forceX, knockY, forceY;
  } pushes[] = {{0, 0, 0, 0}, {-0.0, -0.0, -0.0, -0.0}, {0.25, 0, 0, 0}, {0, 0, 0, -0.25}};
  int together = 0, apart = 0;
  for (int size : {1, 40}) {  // 40: 640 pixels wide, more than the map
    CharaData cd = TestChara(1, 0, 1);
    cd.cSize = static_cast<int8_t>(size);
    Character& c = play.AddChara(cd, 3, 1);
    ASSERT_TRUE(PassesThrough(c));
    std::vector<std::pair<double, double>> starts;
    // In a cell's last quarter pixel (the stage span starts on a cell).
    const double midX = sx.m_nStageStart + 95.75, midY = sy.m_nStageStart + 31.75;
    for (double x : PositionsAroundBounds(sx, c.m_nHitW, midX)) starts.push_back({x, midY});
    for (double y : PositionsAroundBounds(sy, c.m_nHitH, midY)) starts.push_back({midX, y});
    for (const auto& [x0, y0] : starts)
      for (double vx : speeds)
        for (double vy : speeds)
          for (const auto& p : pushes) {
            c.m_dX = x0;
            c.m_dY = y0;
            c.m_dRight = x0 + c.m_nHitW - 1;
            c.m_dBottom = y0 + c.m_nHitH - 1;
            object_ops::SetCellsX(c);
            object_ops::SetCellsY(c);
            c.UpdateHitRectsX();
            c.UpdateHitRectsY();
            c.m_dVX = vx;
            c.m_dVY = vy;
            c.m_dKnockVX = p.knockX;
            c.m_dForceX = p.forceX;
            c.m_dKnockVY = p.knockY;
            c.m_dForceY = p.forceY;
            c.m_dLastKnockVY = 7;
            Character ref(c);
            const int codeX = ref.MoveXIn(innerX);
            ref.ApplyGravityInAir();
            const int codeY = ref.MoveYIn(innerY);
            const Character before(c);
            const bool moved = c.MoveThroughIn(innerX, innerY);
            const std::string d = MoveDifference(c, moved ? ref : before);
            if (!d.empty() || (moved && (codeX != 0 || codeY != 0)))
              ADD_FAILURE() << "size " << size << " at " << x0 << "," << y0 << " v " << vx << "," << vy << " push "
                            << p.knockX << "," << p.forceX << "," << p.knockY << "," << p.forceY
                            << (moved ? " moved, codes " : " stayed:") << (moved ? codeX * 10 + codeY : 0) << d;
            ++(moved ? together : apart);
          }
    g_CharaList.clear();
  }
  EXPECT_GT(together, 0);
  EXPECT_GT(apart, 0);
}

// The chara pass reads the map's extent as it is when the pass starts: a map narrowed (shortened)
// between two sub-steps under a flyer that stays still removes it at the next one.
TEST_F(CharacterTest, ThePassClampsToTheMapAsItIsWhenItStarts) {
  for (int axis : {0, 1}) {
    SCOPED_TRACE(axis);
    play.AddHero(HeroChara(1, 1), 6, 0, PadState{});
    CharaData cd = TestChara(1, 0, 1);
    cd.cGroup = 126;  // always awake
    Character& c = play.AddChara(cd, 3, 1);
    play.SubStep(1);
    ASSERT_EQ(g_CharaList.size(), 1u);
    ScrollAxis& a = axis == 0 ? play.scene.m_ScrollX : play.scene.m_ScrollY;
    const int world = a.m_nWorldSize;
    a.m_nWorldSize = static_cast<int>(axis == 0 ? c.m_dRight : c.m_dBottom);
    play.SubStep(2);
    EXPECT_EQ(g_CharaList.size(), 0u);
    a.m_nWorldSize = world;
  }
}

TEST_F(CharacterTest, OverlapsRectCountsTouchingEdges) {
  Character& c = play.AddChara(TestChara(), 2, 1);
  const double l = c.m_dX, t = c.m_dY, r = c.m_dRight, b = c.m_dBottom;
  const struct {
    double left, top, right, bottom;
    int result;
  } cases[] = {
      {l - 10, t, l, b, 1},           {l - 10, t, l - 0.5, b, 0}, {r, b, r + 5, b + 5, 1},
      {r + 0.25, t, r + 9, b, 0},     {l + 1, t + 1, r - 1, b - 1, 1}, {l, b + 0.5, r, b + 9, 0},
      {l - 50, t - 50, r + 50, b + 50, 1},
  };
  for (const auto& k : cases) EXPECT_EQ(c.OverlapsRect(k.left, k.top, k.right, k.bottom), k.result);
}

}  // namespace
