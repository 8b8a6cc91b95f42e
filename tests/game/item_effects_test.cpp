// What an item does when it is taken, in its fixed order, and the hero's item zones.
#include <gtest/gtest.h>

#include <functional>

#include "audio_input/sound.h"
#include "game/objects/character.h"
#include "game/play_state.h"
#include "game_fixture.h"

namespace {

class ItemEffectTest : public GameTest {
 protected:
  // Builds a fresh stage for each case: 14 open rows with a floor in row 14, so the hero at column
  // 10, row 13 is right above it.
  Player& Open() {
    std::vector<std::string> rows(14, std::string(40, '.'));
    rows.push_back(std::string(40, '#'));
    play.Build(rows, {.hitLevel = 2});
    play.scene.m_nTime = 100;
    play.scene.m_nPointGot = 0;
    play.scene.m_nGoalStage = 0;
    play.scene.m_Messages.clear();
    play.scene.m_szPopup[0] = '\0';
    // An item with stage clear 0 leads to the stage after this one, so its goal is 4.
    g_Progress.nStage = 3;
    return play.AddHero(HeroChara(), 10, 13, PadState{});
  }
};

TEST_F(ItemEffectTest, ApplyItemInItsOrder) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  struct Case {
    const char* name;
    std::function<void(ItemData&, GameScene&)> make;
    // 0 carries on, 1 is a goal, 2 kills the hero and 3 asks for the message state.
    int result;
    std::function<void(const GameScene&, const Player&)> check;
    std::vector<int> sounds;
  };
  // Several cases set two effects at once to fix which wins: hit points at 0 return 2 in spite of
  // cPause 1, and the pause flag returns 3 although cStageClear 2 has set the goal stage.
  const Case cases[] = {
      {"graphic 0 does nothing", [](ItemData& d, GameScene&) { d.cGraphic = 0, d.cScore = 5, d.cPause = 1; }, 0,
       [](const GameScene& g, const Player&) { EXPECT_EQ(g.m_nPointGot, 0); }, {}},
      {"a never item does nothing", [](ItemData& d, GameScene&) { d.cPickUp = 2, d.cScore = 5; }, 0,
       [](const GameScene& g, const Player&) { EXPECT_EQ(g.m_nPointGot, 0); }, {}},
      {"switched off does nothing",
       [](ItemData& d, GameScene& g) { d.cScore = 5, d.cAppearSwitch = 4, g.m_dwSwitch = 1; }, 0,
       [](const GameScene& g, const Player&) { EXPECT_EQ(g.m_nPointGot, 0); }, {}},
      {"score adds, negative scores do not", [](ItemData& d, GameScene& g) { d.cScore = -3, g.m_nPointGot = 4; }, 0,
       [](const GameScene& g, const Player&) { EXPECT_EQ(g.m_nPointGot, 4); }, {}},
      {"time to 0 kills before the size changes",
       [](ItemData& d, GameScene&) { d.cTimeChange = -100, d.cSize = 2, d.cScore = 1; }, 2,
       [](const GameScene& g, const Player& h) {
         // 100 - 100 is 0, which kills. The score is added before that and the size comes after
         // it, so the point counts while size and width keep their old 1 and 16.
         EXPECT_EQ(g.m_nTime, 0);
         EXPECT_EQ(g.m_nPointGot, 1);
         EXPECT_EQ(h.m_Chara.cSize, 1);
         EXPECT_EQ(h.m_nHitW, 16);
       },
       {}},
      {"time above 600 is capped", [](ItemData& d, GameScene& g) { d.cTimeChange = 100, g.m_nTime = 590; }, 0,
       [](const GameScene& g, const Player&) { EXPECT_EQ(g.m_nTime, 600); }, {}},
      {"an untimed stage keeps its time", [](ItemData& d, GameScene& g) { d.cTimeChange = -100, g.m_nTime = 601; },
       0, [](const GameScene& g, const Player&) { EXPECT_EQ(g.m_nTime, 601); }, {}},
      {"size", [](ItemData& d, GameScene&) { d.cSize = 2; }, 0,
       [](const GameScene&, const Player& h) {
         EXPECT_EQ(h.m_Chara.cSize, 2);
         EXPECT_EQ(h.m_nHitW, 32);
         EXPECT_EQ(h.m_nHitH, 48);
       },
       {}},
      {"hit points by percent of the maximum, truncated", [](ItemData& d, GameScene&) { d.cHPChange = -55; }, 0,
       [](const GameScene&, const Player& h) { EXPECT_EQ(h.m_nHP, 5); }, {}},
      {"hit points to 0 kill", [](ItemData& d, GameScene&) { d.cHPChange = -100, d.cPause = 1; }, 2,
       [](const GameScene&, const Player& h) { EXPECT_EQ(h.m_nHP, 0); }, {}},
      {"a hero with maximum 255 takes no hit-point item",
       [](ItemData& d, GameScene&) {
         // make receives no player, so it writes to g_Player, the hero that Open has just added. A
         // maximum of 255 makes the hero immune to the change: -100 percent leaves all 255.
         d.cHPChange = -100;
         g_Player.m_Chara.byHP = 255;
         g_Player.m_nHP = 255;
       },
       0, [](const GameScene&, const Player& h) { EXPECT_EQ(h.m_nHP, 255); }, {}},
      {"damage, impact, speed, max speed",
       [](ItemData& d, GameScene&) { d.cDamage = 9, d.cImpact = 4, d.cSpeed = 6, d.cMaxSpeed = 8; }, 0,
       [](const GameScene&, const Player& h) {
         EXPECT_EQ(h.m_Chara.byDamage, 9);
         EXPECT_EQ(h.m_Chara.cImpact, 4);
         // With hitLevel 2 the speeds come out as half the bytes, 6 as 3.0 and 8 as 4.0, while
         // damage and impact are taken as they are.
         EXPECT_EQ(h.m_dSpeed, 3.0);
         EXPECT_EQ(h.m_dMaxSpeed, 4.0);
       },
       {}},
      {"inertia 0 stops the inertial speeds",
       [](ItemData& d, GameScene&) {
         // 0 is an effect of its own here and not a blank: it clears the speeds on both axes,
         // whatever their sign, 1.5 as well as -2.
         d.cInertia = 0;
         g_Player.m_dForceX = 1.5;
         g_Player.m_dForceY = -2;
       },
       0,
       [](const GameScene&, const Player& h) {
         EXPECT_EQ(h.m_dForceX, 0);
         EXPECT_EQ(h.m_dForceY, 0);
       },
       {}},
      {"flight", [](ItemData& d, GameScene&) { d.cFlight = 2; }, 0,
       [](const GameScene&, const Player& h) { EXPECT_EQ(h.m_bFlying, 1); }, {}},
      {"warp", [](ItemData& d, GameScene&) { d.cWarpX = 20; }, 0,
       [](const GameScene& g, const Player& h) { EXPECT_EQ(h.m_dX, (g.m_ScrollX.m_nMarginCells + 20) * 32 + 8.5); },
       {}},
      {"scroll speeds", [](ItemData& d, GameScene&) { d.cScrollX = 121, d.cScrollY = 10; }, 0,
       [](const GameScene& g, const Player&) {
         EXPECT_EQ(g.m_ScrollX.m_bLocked, 1);
         EXPECT_NE(g.m_ScrollY.m_dSpeed, 0);
       },
       {}},
      {"an action page is filed", [](ItemData& d, GameScene&) { d.action[3] = ActionPage(ACTION_SWORD, 2); }, 0,
       [](const GameScene&, const Player& h) { EXPECT_EQ(h.m_Actions[1].size(), 1u); }, {}},
      {"sound 2", [](ItemData& d, GameScene&) { d.cSound = 2; }, 0, nullptr, {SOUND_GEM}},
      {"sound 16", [](ItemData& d, GameScene&) { d.cSound = 16; }, 0, nullptr, {SOUND_ERROR}},
      {"sound 17 plays nothing", [](ItemData& d, GameScene&) { d.cSound = 17; }, 0, nullptr, {}},
      {"sound -1 plays nothing", [](ItemData& d, GameScene&) { d.cSound = -1; }, 0, nullptr, {}},
      {"stage clear 0 goes to the next stage", [](ItemData& d, GameScene&) { d.cStageClear = 0; }, 1,
       [](const GameScene& g, const Player&) { EXPECT_EQ(g.m_nGoalStage, 4); }, {}},
      {"stage clear 7", [](ItemData& d, GameScene&) { d.cStageClear = 7; }, 1,
       [](const GameScene& g, const Player&) { EXPECT_EQ(g.m_nGoalStage, 7); }, {}},
      {"a text with the pause flag is queued as a modal message",
       [](ItemData& d, GameScene&) {
         SetMessage(d, "ひらけ");
         d.cPause = 1;
       },
       3,
       [](const GameScene& g, const Player&) {
         ASSERT_EQ(g.m_Messages.size(), 1u);
         EXPECT_STREQ(g.m_Messages[0].text, "ひらけ");
       },
       {}},
      {"a text without it is the popup, and the goal still counts",
       [](ItemData& d, GameScene&) {
         // Without the pause flag the text goes to m_szPopup, no message is queued, and the result
         // stays free for the goal, 1.
         SetMessage(d, "ゴール");
         d.cStageClear = 2;
       },
       1,
       [](const GameScene& g, const Player&) {
         EXPECT_STREQ(g.m_szPopup, "ゴール");
         EXPECT_TRUE(g.m_Messages.empty());
       },
       {}},
      {"the pause flag without text still asks for the message state",
       [](ItemData& d, GameScene&) { d.cPause = 1, d.cStageClear = 2; }, 3,
       [](const GameScene& g, const Player&) { EXPECT_EQ(g.m_nGoalStage, 2); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player& h = Open();
    ItemData d = NeutralItem();
    // Runs after Open and before Setup: earlier, its changes to the scene and g_Player would be
    // overwritten; later, the switch mask would miss its cAppearSwitch. Switch 4 gives mask 8,
    // which m_dwSwitch 1 does not contain, so that item does nothing.
    c.make(d, play.scene);
    Item item;
    item.Setup(0, d, 0);
    plat::headless::ClearAudioLog();
    EXPECT_EQ(play.scene.ApplyItem(&item), c.result);
    if (c.check) c.check(play.scene, h);
    EXPECT_EQ(PlayedGroups(), c.sounds);
  }
  EXPECT_EQ(play.scene.ApplyItem(nullptr), 0);
}

TEST_F(ItemEffectTest, SwitchOperationsAndHostileBytes) {
  // Op 1 sets the bit, 0 clears it and 2 flips it. The bit is (number - 1) modulo 32: 3 gives the
  // value 4, 33 wraps to bit 0, and -1 gives -2, which is bit 30. Number 0 names no switch and
  // changes nothing.
  const struct {
    int8_t op, number;
    uint32_t before, after;
  } switches[] = {
      {1, 3, 0, 4},           {0, 3, 5, 1},           {2, 3, 5, 1},           {2, 3, 1, 5},
      {7, 1, 1, 0},           {1, 32, 0, 1u << 31},   {1, 33, 0, 1},          {1, -1, 0, 1u << 30},
      {1, 0, 0, 0},
  };
  for (const auto& c : switches) {
    SCOPED_TRACE(testing::Message() << int(c.op) << " " << int(c.number));
    Open();
    play.scene.m_dwSwitch = c.before;
    ItemData d = NeutralItem();
    d.cSwitchOp = c.op;
    d.cSwitchNumber = c.number;
    Item item;
    item.Setup(0, d, 0);
    play.scene.ApplyItem(&item);
    EXPECT_EQ(play.scene.m_dwSwitch, c.after);
  }
  // Sizes outside 1..10 leave the size; stage-clear bytes outside 0..9 are no goal.
  for (int8_t size : {0, 11, -5, 127}) {
    Player& h = Open();
    Item item;
    // The data goes straight into m_Item, because Setup would replace size 0 by 1 before ApplyItem
    // could see it. ApplyItem must therefore check the range for itself.
    item.m_Item = NeutralItem();
    item.m_Item.cSize = size;
    EXPECT_EQ(play.scene.ApplyItem(&item), 0) << int(size);
    EXPECT_EQ(h.m_Chara.cSize, 1);
    EXPECT_EQ(h.m_nHitW, 16);
  }
  for (int8_t clear : {10, -2, -128}) {
    Open();
    Item item;
    item.m_Item = NeutralItem();
    item.m_Item.cStageClear = clear;
    EXPECT_EQ(play.scene.ApplyItem(&item), 0) << int(clear);
    EXPECT_EQ(play.scene.m_nGoalStage, 0);
  }
}

TEST_F(ItemEffectTest, AnUnlimitedItemFiresOnEntryNotWhileInsideAndAgainAfterLeaving) {
  Player& h = Open();
  ItemData d = NeutralItem();
  // 1 makes the item unlimited: it stays in the list after being taken, and entering its zone
  // again takes it again.
  d.cPickUp = 1;
  d.cScore = 1;
  play.AddItem(d, 10, 13);
  const double inside = h.m_dX;
  // Offsets from the start and the points expected after each: entering gives the first point, two
  // more checks inside give none, 100 pixels away the hero is out, and coming back gives the
  // second. Staying inside then adds nothing.
  const struct {
    double dx;
    int points;
  } steps[] = {{0, 1}, {0, 1}, {0, 1}, {100, 1}, {100, 1}, {0, 2}, {0, 2}};
  for (const auto& s : steps) {
    h.m_dX = inside + s.dx;
    h.SettleX();
    EXPECT_EQ(play.scene.CheckItemZones(h, g_Items), 0);
    EXPECT_EQ(play.scene.m_nPointGot, s.points) << s.dx;
  }
  EXPECT_EQ(g_Items.size(), 1u);
}

TEST_F(ItemEffectTest, OnceOnlyItemsAreErasedAndAGoalLeavesTheRestForTheNextSubStep) {
  Player& h = Open();
  ItemData goal = NeutralItem(), points = NeutralItem();
  goal.cStageClear = 5;
  points.cScore = 3;
  // Ids count up in the order of adding: points 0 and 1, the goal 2, points 3.
  play.AddItem(points, 10, 13);
  play.AddItem(points, 10, 13);  // erased in the same pass: the index steps back
  play.AddItem(goal, 10, 13);
  play.AddItem(points, 10, 13);
  // The pass takes 3 + 3 points, then the goal ends it with 1, so item 3 is not reached. The goal
  // is erased as well, which is why one item is left.
  EXPECT_EQ(play.scene.CheckItemZones(h, g_Items), 1);
  EXPECT_EQ(play.scene.m_nGoalStage, 5);
  EXPECT_EQ(play.scene.m_nPointGot, 6);
  ASSERT_EQ(g_Items.size(), 1u);
  EXPECT_EQ(g_Items[0].m_nId, 3);
  // A second pass no longer finds the goal, so the remaining item brings 6 + 3 = 9 and the result
  // is back to 0.
  EXPECT_EQ(play.scene.CheckItemZones(h, g_Items), 0);
  EXPECT_EQ(play.scene.m_nPointGot, 9);
  EXPECT_TRUE(g_Items.empty());
}

TEST_F(ItemEffectTest, CarriedNeverAndSwitchedOffItemsAreNotTaken) {
  Player& h = Open();
  ItemData d = NeutralItem();
  d.cScore = 1;
  play.AddItem(d, 10, 13).m_bCarried = 1;
  d.cPickUp = 2;
  play.AddItem(d, 10, 13);
  // d is reused, so the pick-up byte returns to 0; the third item is then held back by its switch
  // alone.
  d.cPickUp = 0;
  d.cAppearSwitch = 5;
  play.AddItem(d, 10, 13);
  EXPECT_EQ(play.scene.CheckItemZones(h, g_Items), 0);
  EXPECT_EQ(play.scene.m_nPointGot, 0);
  EXPECT_EQ(g_Items.size(), 3u);
}

}  // namespace

namespace {

TEST_F(ItemEffectTest, DestroyingACharaAppliesItsItemAndSetsTheStateByTheResult) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  const struct {
    const char* name;
    void (*make)(ItemData&);
    // The result is ApplyItem's, and the state follows from it: 1 starts the clear bonus, 3 the
    // message state, while 2 leaves the state at play and kills the hero instead.
    int result, state;
    bool heroDead;
    std::vector<int> sounds;
  } cases[] = {
      {"a goal: the clear bonus", [](ItemData& d) { d.cStageClear = 0; }, 1, GAMESTATE_CLEARBONUS, false, {}},
      {"a deadly item: the hero screams and dies", [](ItemData& d) { d.cHPChange = -100; }, 2, GAMESTATE_PLAY, true,
       {SOUND_SCREAM}},
      {"a pause: the message state", [](ItemData& d) { d.cPause = 1; }, 3, GAMESTATE_MESSAGE, false, {}},
      {"a never item is not applied", [](ItemData& d) { d.cPickUp = 2, d.cStageClear = 0; }, 0, GAMESTATE_PLAY,
       false, {}},
      {"no item", [](ItemData& d) { d.cGraphic = 0; }, 0, GAMESTATE_PLAY, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Player& h = Open();
    play.scene.m_nState = GAMESTATE_PLAY;
    ItemData d = NeutralItem();
    c.make(d);
    CharaData cd = TestChara();
    Character chara;
    Item carried;
    carried.Setup(0, d, 1);
    // The chara is given pointers to its data and its item, so both are locals built before its
    // Setup and alive until the loop body ends.
    chara.Setup(5, &cd, &carried);
    plat::headless::ClearAudioLog();
    EXPECT_EQ(play.scene.DestroyCharacter(&chara, g_CharaList), c.result);
    EXPECT_EQ(play.scene.m_nState, c.state);
    EXPECT_EQ(h.m_bDead, c.heroDead ? 1 : 0);
    EXPECT_EQ(chara.m_bDead, 1);
    EXPECT_EQ(PlayedGroups(), c.sounds);
  }
}

}  // namespace
