// The stage set-up: the play map, the camera, the hero, the charas with their copies and items, the
// riding links, the counters and the input logs, rebuilt the same at every start.
#include <gtest/gtest.h>

#include <climits>

#include "audio_input/pad.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/play_map.h"
#include "game/play_state.h"
#include "game_fixture.h"
#include "platform/fault.h"

namespace {

constexpr int kSolidCharaClone = 2;

// Build writes the stage into the globals and Set runs SetStage on them. They are separate so that
// a test can change the header, the progress or the logs in between, or call Set again for a
// restart.
class SetStageTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    g_PlayMode = PLAYMODE_NORMAL;
    g_InputLog = InputLog{};
  }
  void TearDown() override {
    g_CharaList.clear();
    g_InputLog = InputLog{};
    g_PrevInputLog = InputLog{};
    g_PlayMode = PLAYMODE_NORMAL;
    plat::fault::Reset();
    GameTest::TearDown();
  }
  // Cell templates: 'c' a chara, 'k' one with two clones carrying an item, 'S' a solid chara,
  // 'w' a walker on switch 2, '3' a block on switch 3, 'i' a free item.
  static std::map<char, Cell> Templates() {
    // k, s and w each begin as a copy of c, so the clones and the item of 'k' do not leak into 'S'
    // or 'w'. Switch numbers count from 1: the 2 of 'w' is bit 1 of the switch word, the 3 of
    // block '3' is bit 2.
    std::map<char, Cell> t = DefaultTemplates();
    Cell c;
    c.chara = TestChara();
    t['c'] = c;
    Cell k = c;
    k.chara.cCloneCount = kSolidCharaClone;
    k.item.cGraphic = 3;
    k.item.cScore = 5;
    t['k'] = k;
    Cell s = c;
    s.chara.cSolid = 1;
    t['S'] = s;
    Cell w = c;
    w.chara.cAppearSwitch = 2;
    t['w'] = w;
    Cell b;
    b.block = TemplateBlock(BLOCKHIT_SOLID);
    b.block.cSwitch = 3;
    t['3'] = b;
    Cell i;
    i.item.cGraphic = 4;
    t['i'] = i;
    return t;
  }
  void Build(const std::vector<std::string>& rows, const StageSettings& s = {}) {
    play.Build(rows, s, Templates());
  }
  void Set() { play.scene.SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items); }

  // Folds the objects and counters into one number in list order. Each faction list adds its size
  // before its ids: without it, lists {1} {2} and {1, 2} {} would hash alike. Ids stand in for the
  // body pointers, which may differ between two builds.
  uint64_t Hash() const {
    StateHash s;
    HashPlayer(s, g_Player);
    for (const Character& c : g_CharaList) HashActor(s, c);
    for (const Item& o : g_Items) HashItem(s, o);
    HashAxis(s, play.scene.m_ScrollX);
    HashAxis(s, play.scene.m_ScrollY);
    s.Add(play.scene.m_dwSwitch);
    s.Add(play.scene.m_nCharaId);
    s.Add(play.scene.m_nItemId);
    s.Add(play.scene.m_nShotId);
    s.Add(play.scene.m_nTime);
    for (const BodyList& l : play.scene.m_FactionBodies) {
      s.Add(l.size());
      for (const Actor* a : l) s.Add(a->m_nId);
    }
    return s.h;
  }
};

TEST_F(SetStageTest, APlayMapHasMarginsOfEmptyCellsTheIndexRuleAndTheSwitchMasks) {
  std::vector<std::string> rows(15, std::string(32, '.'));
  rows[3][4] = 'H';
  rows[14] = std::string(32, '#');
  rows[14][5] = '3';
  Build(rows);
  g_PlayMap.assign(7, BlockData{});  // what the last stage left is dropped
  Set();
  // A 32 x 15 stage gets 16 columns and 10 rows of margin on each side: 32 + 2 * 16 = 64 and 15 +
  // 2 * 10 = 35. The row stride is thus 64, which the shift by 6 in the lookup relies on.
  ASSERT_EQ(g_PlayMap.size(), 64u * 35u);
  const auto at = [](int c, int r) -> const BlockData& { return g_PlayMap[c + (r << 6)]; };
  for (int c = 0; c < 64; ++c) {
    for (int r = 0; r < 35; ++r) {
      const bool stage = c >= 16 && c < 48 && r >= 10 && r < 25;
      if (!stage) {
        ASSERT_EQ(at(c, r).cHitType, 0) << c << "," << r;
        ASSERT_EQ(at(c, r).cGraphic, 0) << c << "," << r;
      }
    }
  }
  EXPECT_EQ(at(16 + 4, 24).cHitType, BLOCKHIT_SOLID);
  EXPECT_EQ(at(16 + 5, 24).dwSwitchMask, 1u << 2);
  EXPECT_EQ(at(16 + 4, 24).dwSwitchMask, 0u);
  EXPECT_EQ(play.scene.m_bSetupFailed, 0);
}

// The first four are the header's scroll limits in stage cells, -1 for none; the last four are the
// expected camera limits in play map pixels.
struct LimitCase {
  int minX, maxX, minY, maxY;
  int32_t xMin, xMax, yMin, yMax;
};

class SetStageLimitTest : public SetStageTest, public ::testing::WithParamInterface<LimitCase> {};

// A 32 x 15 stage: margins of 16 columns and 10 rows.
TEST_P(SetStageLimitTest, TheCameraLimitsComeFromTheHeader) {
  const LimitCase& p = GetParam();
  std::vector<std::string> rows(15, std::string(32, '.'));
  rows[2][2] = 'H';
  StageSettings s;
  s.scrollMinX = p.minX;
  s.scrollMaxX = p.maxX;
  s.scrollMinY = p.minY;
  s.scrollMaxY = p.maxY;
  Build(rows, s);
  Set();
  EXPECT_EQ(play.scene.m_ScrollX.m_nMin, p.xMin);
  EXPECT_EQ(play.scene.m_ScrollX.m_nMax, p.xMax);
  EXPECT_EQ(play.scene.m_ScrollY.m_nMin, p.yMin);
  EXPECT_EQ(play.scene.m_ScrollY.m_nMax, p.yMax);
}

// With -1 the limits are the stage's edges, columns 16 to 48 and rows 10 to 25. Otherwise the
// margin is added, and to a maximum also the view of 20 x 15 cells: 2 + 16 = 18 and 30 + 16 + 20 =
// 66. In the third case 0 + 16 + 20 = 36 lies below 40 + 16 = 56 and is raised to 56.
INSTANTIATE_TEST_SUITE_P(
    Limits, SetStageLimitTest,
    ::testing::Values(LimitCase{-1, -1, -1, -1, 16 * 32, 48 * 32, 320, 25 * 32},
                      LimitCase{2, 30, 1, 20, 18 * 32, 66 * 32, 11 * 32, 45 * 32},
                      // a maximum below the minimum is raised to it
                      LimitCase{40, 0, 30, 0, 56 * 32, 56 * 32, 40 * 32, 40 * 32},
                      // limits near the int32 edge saturate instead of overflowing
                      LimitCase{INT_MAX - 1, INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX, INT_MIN, INT_MIN}));

TEST_F(SetStageTest, TheCameraStartsCentredOnTheHeroAndClampedToTheStageArea) {
  std::vector<std::string> rows(30, std::string(64, '.'));
  rows[20][40] = 'H';
  Build(rows);
  Set();
  // Centred: the hero's box (16 x 24 in the generated palette's hero) halves added.
  EXPECT_EQ(play.scene.m_ScrollX.m_dPos, g_Player.m_dX - 320 + g_Player.m_nHitW / 2);
  EXPECT_EQ(play.scene.m_ScrollY.m_dPos, g_Player.m_dY - 240 + g_Player.m_nHitH / 2);
  // Near the top-left corner the stage area holds it, not the margins.
  rows[20][40] = '.';
  rows[1][1] = 'H';
  Build(rows);
  Set();
  // A 64-column stage has 32 columns of margin, so its left edge is at 1024 and its top at 10 * 32
  // = 320. Centring on a hero near the corner would put the camera left of and above these.
  EXPECT_EQ(play.scene.m_ScrollX.m_dPos, 32 * 32);
  EXPECT_EQ(play.scene.m_ScrollY.m_dPos, 320);
  EXPECT_EQ(g_Player.m_nId, 0);
}

TEST_F(SetStageTest, AChangeWithTwoClonesAndAnItemGivesThreeCharasAtOneCellEachWithItsItem) {
  Build({"..H..k..c.", "##########"});
  Set();
  ASSERT_EQ(g_CharaList.size(), 4u);
  int id = 1;
  // The hero has id 0, so the charas count from 1 in list order, clones included, and the next
  // free id is 5.
  for (const Character& c : g_CharaList) EXPECT_EQ(c.m_nId, id++);
  auto it = g_CharaList.begin();
  const Character& first = *it;
  for (int i = 0; i < 3; ++i, ++it) {
    EXPECT_EQ(it->m_nCellL, first.m_nCellL);
    EXPECT_EQ(it->m_nCellT, first.m_nCellT);
    EXPECT_EQ(it->m_CarriedItem.m_Item.cGraphic, 3);
    EXPECT_EQ(it->m_CarriedItem.m_bCarried, 1);
  }
  EXPECT_EQ(it->m_CarriedItem.m_Item.cGraphic, 0);  // the plain chara carries nothing
  EXPECT_TRUE(g_Items.empty());                     // a carried item is not free
  EXPECT_EQ(play.scene.m_nCharaId, 5);
  // No item is free, so the item counter still stands at 1: the three carried ones took no id from
  // it.
  EXPECT_EQ(play.scene.m_nItemId, 1);
  // Every chara is registered with its faction, after the hero.
  size_t registered = 0;
  for (const BodyList& l : play.scene.m_FactionBodies) registered += l.size();
  EXPECT_EQ(registered, 5u);
  EXPECT_EQ(play.scene.BodyListAt(g_Player.m_nFaction).front(), &g_Player);
  EXPECT_EQ(play.scene.BodyListAt(0).back(), &g_CharaList.back());
}

// upper is the template letter placed over the solid 'S' chara, and switches is the stage's
// starting switch word. A 'w' needs bit 1, so it rides with 1u << 1 and not with 0.
struct RideCase {
  const char* upper;
  uint32_t switches;
  bool rides;
};

class SetStageRideTest : public SetStageTest, public ::testing::WithParamInterface<RideCase> {};

TEST_P(SetStageRideTest, ACharaStandingOnASolidCharaRidesItOnlyWhenBothAreSwitchedOn) {
  const RideCase& p = GetParam();
  StageSettings s;
  s.switches = p.switches;
  Build({"H.........", std::string("..") + p.upper + ".......", "..S.......", "##########"}, s);
  Set();
  const Character* carrier = nullptr;
  const Actor* rider = nullptr;
  for (const Character& c : g_CharaList) {
    if (c.m_Chara.cSolid == 1) carrier = &c;
    else rider = &c;
  }
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(rider->m_bRiding, p.rides ? 1 : 0);
  if (p.rides) {
    EXPECT_EQ(rider->m_nCarrierId, carrier->m_nId);
    EXPECT_EQ(rider->m_bFalling, 0);
    EXPECT_EQ(rider->m_rcCarrier[0], carrier->m_dX);
    EXPECT_EQ(rider->m_rcCarrier[3], carrier->m_dBottom);
  }
}

INSTANTIATE_TEST_SUITE_P(Rides, SetStageRideTest,
                         ::testing::Values(RideCase{"c", 0, true}, RideCase{"w", 0, false},
                                           RideCase{"w", 1u << 1, true}));

TEST_F(SetStageTest, TheHeroOnASolidCharaRidesIt) {
  Build({"..........", "..H.......", "..S.......", "##########"});
  Set();
  ASSERT_EQ(g_CharaList.size(), 1u);
  EXPECT_EQ(g_Player.m_bRiding, 1);
  EXPECT_EQ(g_Player.m_nCarrierId, g_CharaList.front().m_nId);
}

TEST_F(SetStageTest, EveryRestartRebuildsTheSameObjectsWithTheSameIds) {
  Build({"..H..k..c.", "...S.....i", "##########"});
  Set();
  const uint64_t first = Hash();
  // Disturbs the hero, a chara, the switches and an id counter, so that whatever the second Set
  // fails to rebuild can show in the hash.
  g_Player.m_dX += 40;
  g_Player.m_bDead = 1;
  g_CharaList.front().m_dY -= 3;
  play.scene.m_dwSwitch = 7;
  play.scene.m_nShotId = 99;
  Set();
  EXPECT_EQ(Hash(), first);
  EXPECT_EQ(g_Player.m_bDead, 0);
}

TEST_F(SetStageTest, LivePlaySlidesTheLogAndAReplayPlaysItsLogFromTheStart) {
  Build({"H.", "##"});
  g_InputLog.m_Words = {1, 2, 3};
  g_InputLog.m_nCursor = 3;
  g_PrevInputLog.m_Words = {9};
  Set();
  EXPECT_EQ(g_PrevInputLog.m_Words, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_TRUE(g_InputLog.m_Words.empty());
  EXPECT_EQ(g_InputLog.m_nCursor, 0);

  g_PlayMode = PLAYMODE_REPLAY;
  g_InputLog.m_Words = {4, 5};
  g_InputLog.m_nCursor = 2;
  // A replay keeps its words and the previous log and rewinds the cursor. Its score of 70 goes
  // back to 0 here, while live play keeps the score it comes in with.
  g_Progress.nScore = 70;
  Set();
  EXPECT_EQ(g_InputLog.m_Words, (std::vector<uint32_t>{4, 5}));
  EXPECT_EQ(g_InputLog.m_nCursor, 0);
  EXPECT_EQ(g_PrevInputLog.m_Words, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(g_Progress.nScore, 0);
}

TEST_F(SetStageTest, TheCountersAndTheStageStartSnapshotAreReset) {
  Build({"H.", "##"});
  g_StageHeader.nTimeLimit = 123;
  g_Progress.nLives = 4;
  g_Progress.nScore = 50;
  g_Progress.nClearPercent = 80;
  play.scene.m_nFrame = 9;
  play.scene.m_nCount = 9;
  play.scene.m_nGoalStage = 2;
  play.scene.m_dwAwakeGroups = 3;
  Set();
  EXPECT_EQ(play.scene.m_nTime, 123);
  EXPECT_EQ(play.scene.m_nFrame, 0);
  EXPECT_EQ(play.scene.m_nCount, 0);
  EXPECT_EQ(play.scene.m_nGoalStage, 0);
  EXPECT_EQ(play.scene.m_dwAwakeGroups, 0u);
  EXPECT_EQ(g_Progress.nClearPercent, 0);
  // Lives and score are kept and copied into the start fields, while the clear percentage begins
  // anew.
  EXPECT_EQ(g_Progress.nStartLives, 4);
  EXPECT_EQ(g_Progress.nStartScore, 50);
  EXPECT_EQ(g_Progress.nScore, 50);
}

TEST_F(SetStageTest, WithoutAHeroCellTheHeroStartsAtTheFirstCellAsThePalettesHero) {
  Build({"....", "####"});
  Set();
  EXPECT_EQ(g_Player.m_Chara.cClass, CHARA_HERO);
  EXPECT_EQ(g_Player.m_nFacing, 1);
  // The stage's first cell lies at the inner corner of the margins: half the stage width across
  // and 10 rows down.
  EXPECT_EQ(g_Player.m_nCellL, g_StageHeader.nWidth / 2);
  EXPECT_EQ(g_Player.m_nCellT, 10);
}

TEST_F(SetStageTest, APlayMapThatCannotBeAllocatedStopsTheSetUpAndAsksForTheClose) {
  Build({"H.", "##"});
  plat::fault::Arm("play.alloc");
  Set();
  EXPECT_EQ(play.scene.m_bSetupFailed, 1);
  EXPECT_TRUE(g_PlayMap.empty());
  EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"メモリ不足により、ステージの初期設定に失敗しました！"});
  EXPECT_EQ(TakeCloseRequests(), 1);
  // Nothing runs until the close arrives.
  play.scene.m_nState = GAMESTATE_PLAY;
  // The state was set to play first, so the failed set-up is what keeps the frame count still.
  const int frame = play.scene.m_nFrame;
  play.scene.Update();
  EXPECT_EQ(play.scene.m_nFrame, frame);
}

}  // namespace
