// Faction hit detection: shots against bodies, bodies against bodies and shots against shots.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio_input/sound.h"
#include "game_fixture.h"

namespace {

// A stand-in chara that carries an item, as charas do.
class CarrierActor : public TestActor {
 public:
  // Hands out a pointer into the actor itself, so the carrier has to be unregistered from the
  // scene before it goes out of scope, as the tests below do.
  Item* GetCarriedItem() override { return &carried; }
  Item carried;
};

// Fixture for the hit checks. A test calls Open first, then places targets with Body and aims at
// them with ShotAt, and at last runs CheckFactionHits by hand. Time does not pass by itself here,
// so one call is one sub-step.
class FactionHitTest : public GameTest {
 protected:
  // The owner belongs to faction 1, so its shots are found in AttackListAt(1). It stands at cell
  // (1, 1), well away from the targets around (10, 7). The argument b is the number of hit
  // sub-steps that the contact timers scale with.
  void Open(int b = 1) {
    play.Build({"."}, {.hitLevel = b, .gravity = 0});
    owner = &play.AddActor(TestChara(1, 1, 1), MapX(1), MapY(1), 2);
  }
  // A still body of a faction (flying, so that nothing moves it), active.
  TestActor& Body(int faction, int kind = 2, int8_t solid = 0, uint8_t hp = 10, double x = 0) {
    CharaData cd = TestChara(1, int8_t(faction), 1);
    cd.cSolid = solid;
    cd.byHP = hp;
    // An x of 0 means the usual column 10, so bodies made without an x share one place and
    // overlap. Several tests rely on that to have one shot reach two bodies or two bodies touch.
    TestActor& a = play.AddActor(cd, x == 0 ? MapX(10) : x, MapY(7), kind);
    a.m_bActive = 1;
    return a;
  }
  // A bullet or sword of the owner's faction over a body's hurt rectangle, active.
  Shot& ShotAt(const Actor& body, int kind = ACTION_SHOT, int8_t pierce = 0, int8_t charaPierce = 0,
               uint8_t damage = 3, int8_t impact = 2) {
    ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 4, 0, 1, pierce);
    page.byDamage = damage;
    page.cImpact = impact;
    page.cCharaPierce = charaPierce;
    // Starting 4 pixels up and left of the hurt rectangle makes the shot overlap its corner at
    // once, without a movement step first.
    Shot* s = play.Fire(*owner, page, body.m_rcHurt[0] - 4, body.m_rcHurt[1] - 4, 4, 0, kind, &play.scene.m_ShotList);
    s->m_bActive = 1;
    return *s;
  }
  // Looks for the shot by address and never reads through the pointer, so it may be asked about a
  // shot that has already been erased.
  bool InShots(const Shot* s) const {
    for (const Shot& o : play.scene.m_ShotList)
      if (&o == s) return true;
    return false;
  }
  TestActor* owner = nullptr;
};

TEST_F(FactionHitTest, ShotAgainstBodyTable) {
  SoundCapture sounds;
  ASSERT_TRUE(sounds.ok);
  enum Target { CHARA, SOLID, INVULNERABLE, HERO };
  const struct {
    const char* name;
    int kind;
    int8_t pierce, charaPierce;
    uint8_t damage;
    int8_t impact;
    Target body;
    int hpChange;
    // What the hit should cause: the damage sound, the knock-back flag on the body, and whether
    // the shot is used up and removed.
    bool sound, knocked, spent;
  } cases[] = {
      {"bullet on a chara", ACTION_SHOT, 0, 0, 3, 2, CHARA, -3, true, true, true},
      {"chara-piercing bullet passes a chara", ACTION_SHOT, 0, 1, 3, 2, CHARA, -3, true, true, false},
      {"chara-piercing bullet stops at a solid chara", ACTION_SHOT, 0, 1, 3, 2, SOLID, -3, true, true, true},
      {"piercing both passes a solid chara", ACTION_SHOT, 1, 1, 3, 2, SOLID, -3, true, true, false},
      {"bullet on an invulnerable block: stopped, silent", ACTION_SHOT, 0, 0, 3, 2, INVULNERABLE, 0, false, false, true},
      {"block-piercing bullet passes an invulnerable block", ACTION_SHOT, 1, 0, 3, 2, INVULNERABLE, 0, false, false,
       false},
      {"block-piercing bullet on a solid chara", ACTION_SHOT, 1, 0, 3, 2, SOLID, -3, true, true, true},
      {"clash bullet on a chara", ACTION_SHOT, 2, 0, 3, 2, CHARA, -3, true, true, true},
      {"sword on a chara", ACTION_SWORD, 0, 0, 3, 2, CHARA, -3, true, true, false},
      {"sword on an invulnerable block", ACTION_SWORD, 0, 0, 3, 2, INVULNERABLE, 0, false, false, false},
      {"bullet on the hero", ACTION_SHOT, 0, 0, 3, 2, HERO, -3, true, true, true},
      {"harmless bullet: no sound, no knock-back", ACTION_SHOT, 0, 0, 0, 0, CHARA, 0, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bodies and shots of the previous case have to go first, since new ones are placed on the
    // same spot and would meet them.
    play.actors.clear();
    play.scene.m_ShotList.clear();
    Open();
    // The hero is a body of kind 1. The invulnerable target is a solid chara with HP 255, so it
    // differs from SOLID by its HP alone.
    TestActor& b = c.body == HERO ? Body(0, 1) : Body(0, 2, c.body == CHARA ? 0 : 1, c.body == INVULNERABLE ? 255 : 10);
    Shot& s = ShotAt(b, c.kind, c.pierce, c.charaPierce, c.damage, c.impact);
    const int hp = b.m_nHP;
    // Emptied right before the check, so that the log holds just the sounds of this hit.
    plat::headless::ClearAudioLog();
    EXPECT_EQ(play.scene.CheckFactionHits(), 0);
    EXPECT_EQ(b.m_nHP - hp, c.hpChange);
    EXPECT_EQ(PlayedGroups(), c.sound ? std::vector<int>{SOUND_DAMAGE} : std::vector<int>{});
    EXPECT_EQ(b.m_bKnocked, c.knocked ? 1 : 0);
    EXPECT_EQ(!InShots(&s), c.spent);
    // A spent shot has to leave the faction's attack list as well as the shot list, or the next
    // check would work on a shot that no longer exists.
    EXPECT_EQ(play.scene.AttackListAt(1).size(), c.spent ? 0u : 1u);
    if (!c.spent && c.hpChange != 0) {
      // A shot that stays notes the id of the body it hurt. The repeated check overlaps the same
      // body and must not lower its HP again.
      EXPECT_EQ(s.m_pHitList.Items(), std::vector<int32_t>{b.m_nId});
      // Listed as hit: no second hurt from the same shot.
      EXPECT_EQ(play.scene.CheckFactionHits(), 0);
      EXPECT_EQ(b.m_nHP - hp, c.hpChange);
    }
  }
}

TEST_F(FactionHitTest, AKillPlaysTheDeathSoundAndAppliesTheCarriedItemOnce) {
  SoundCapture sounds;
  Open();
  CarrierActor chara;
  // This actor is not made by the harness, so it is set up, activated and registered by hand, and
  // unregistered at the end because it lives on the stack.
  chara.Setup(2, 50, TestChara(1, 0, 1), MapX(10), MapY(7));
  chara.m_bActive = 1;
  chara.carried.m_Item = NeutralItem();
  chara.carried.m_Item.cScore = 7;
  play.scene.RegisterBody(chara);
  // Damage 10 equals the HP, so the first hit kills. Only the death sound is expected then, not
  // the damage sound in addition.
  ShotAt(chara, ACTION_SHOT, 0, 1, 10);
  plat::headless::ClearAudioLog();
  EXPECT_EQ(play.scene.CheckFactionHits(), 0);
  EXPECT_EQ(chara.m_bDead, 1);
  EXPECT_EQ(PlayedGroups(), std::vector<int>{SOUND_DEATH});
  EXPECT_EQ(play.scene.m_nPointGot, 7);
  // Dead bodies take no more shots, and a second kill gives nothing.
  ShotAt(chara, ACTION_SHOT, 0, 0, 10);
  EXPECT_EQ(play.scene.CheckFactionHits(), 0);
  // Killing a body that is already dead returns 0 and leaves the score at 7, which is what keeps a
  // carried item from being given twice.
  EXPECT_EQ(play.scene.KillBody(chara), 0);
  EXPECT_EQ(play.scene.m_nPointGot, 7);
  play.scene.UnregisterBody(chara);
}

TEST_F(FactionHitTest, OwnFactionIsNeverHit) {
  Open();
  TestActor& mate = Body(1);
  TestActor& other = Body(1, 2, 0, 10, MapX(10) + 2);
  // With contact damage set, the overlapping pair would hurt each other if factions were ignored.
  // One check therefore covers both shot against body and body against body.
  mate.m_Chara.byDamage = other.m_Chara.byDamage = 5;
  Shot& s = ShotAt(mate);
  EXPECT_EQ(play.scene.CheckFactionHits(), 0);
  EXPECT_EQ(mate.m_nHP, 10);
  EXPECT_EQ(other.m_nHP, 10);
  EXPECT_TRUE(InShots(&s));
}

TEST_F(FactionHitTest, ASpentBulletStillHitsTheRestOfTheListThatSubStep) {
  Open();
  TestActor& first = Body(0);
  TestActor& second = Body(0);
  // The bullet does not pierce, yet both overlapping bodies go from 10 to 7: being spent removes
  // it after the walk through the body list, not at the first hit.
  Shot& s = ShotAt(first);
  EXPECT_EQ(play.scene.CheckFactionHits(), 0);
  EXPECT_EQ(first.m_nHP, 7);
  EXPECT_EQ(second.m_nHP, 7);
  EXPECT_FALSE(InShots(&s));
}

TEST_F(FactionHitTest, ASwordHurtsOnceASwingAndKnowsBodiesByIdNotAddress) {
  Open(2);
  TestActor& b = Body(0, 2, 0, 100);
  Shot& sword = ShotAt(b, ACTION_SWORD);
  // Ten checks of an overlapping sword cost 3 HP in total, not 30, because the hit list remembers
  // the body.
  for (int step = 0; step < 10; ++step) EXPECT_EQ(play.scene.CheckFactionHits(), 0);
  EXPECT_EQ(b.m_nHP, 97);
  // The chara is erased and a summoned one takes its node: a new id, so the swing hurts it.
  play.scene.UnregisterBody(b);
  // The same object gets id 77 and a fresh 10 HP, while its address stays as it was. A hit list
  // keyed by address would skip it; keyed by id it takes 3 and the list grows to two entries.
  b.Setup(2, 77, TestChara(1, 0, 1), b.m_dX, b.m_dY);
  b.m_bActive = 1;
  play.scene.RegisterBody(b);
  EXPECT_EQ(play.scene.CheckFactionHits(), 0);
  EXPECT_EQ(b.m_nHP, 7);
  EXPECT_EQ(sword.m_pHitList.Items().size(), 2u);
}

TEST_F(FactionHitTest, ContactPairsHurtAgainEveryThirtyBSubSteps) {
  for (int b : {1, 3}) {
    SCOPED_TRACE(b);
    play.actors.clear();
    Open(b);
    TestActor& t = Body(0, 2, 0, 200);
    TestActor& a = Body(2, 2, 0, 200);
    t.m_Chara.byDamage = 2;
    a.m_Chara.byDamage = 1;
    std::vector<int> hurtAt;
    for (int step = 0; step < 100 * b; ++step) {
      // The timers are counted down before the check, once in each sub-step. This order gives the
      // exact period: a hit at step 0 is followed by one at 30 * b.
      t.TickContactTimers();
      a.TickContactTimers();
      const int before = t.m_nHP;
      EXPECT_EQ(play.scene.CheckFactionHits(), 0);
      if (t.m_nHP != before) hurtAt.push_back(step);
    }
    // With b = 3 the hits fall on steps 0, 90, 180 and 270 of 300. Four hits cost t 4 * 1 and a 4
    // * 2 points, hence 196 and 192.
    EXPECT_EQ(hurtAt, (std::vector<int>{0, 30 * b, 60 * b, 90 * b}));
    EXPECT_EQ(t.m_nHP, 196);
    EXPECT_EQ(a.m_nHP, 192);
  }
}

TEST_F(FactionHitTest, SolidCharasNeverTouchInTheBodyPass) {
  Open();
  TestActor& t = Body(0, 2, 1);
  TestActor& a = Body(2);
  // Both sides could do damage, so unchanged HP on both shows that the solid one is left out of
  // the pass, both as the one hurting and as the one hurt.
  t.m_Chara.byDamage = a.m_Chara.byDamage = 3;
  EXPECT_EQ(play.scene.CheckFactionHits(), 0);
  EXPECT_EQ(t.m_nHP, 10);
  EXPECT_EQ(a.m_nHP, 10);
}

TEST_F(FactionHitTest, ABodyDyingInTheBodyPassStillHurtsTheRest) {
  Open();
  TestActor& t = Body(0, 2, 0, 1);
  TestActor& a1 = Body(3);
  TestActor& a2 = Body(3);
  // With 1 HP, t dies from its first contact, but it still deals its 4 points to both others,
  // which go from 10 to 6.
  t.m_Chara.byDamage = 4;
  a1.m_Chara.byDamage = a2.m_Chara.byDamage = 1;
  EXPECT_EQ(play.scene.CheckFactionHits(), 0);
  EXPECT_EQ(t.m_bDead, 1);
  EXPECT_EQ(a1.m_nHP, 6);
  EXPECT_EQ(a2.m_nHP, 6);
}

TEST_F(FactionHitTest, AHeroKillEndsTheCheckAtOnce) {
  Open();
  TestActor& hero = Body(0, 1, 0, 1);
  TestActor& later = Body(2);
  ShotAt(hero);
  ShotAt(later);
  // The result 2 reports the hero's death and the check returns right there. That is also why both
  // shots are still in the attack list below: the spent one has not been removed yet.
  EXPECT_EQ(play.scene.CheckFactionHits(), 2);
  EXPECT_EQ(later.m_nHP, 10);  // list 2 was never reached
  EXPECT_EQ(play.scene.AttackListAt(1).size(), 2u);
}

TEST_F(FactionHitTest, TwoGoalsInOneSubStepTheFirstInListOrderDecides) {
  Open();
  CarrierActor first, second;
  int id = 40;
  for (CarrierActor* c : {&first, &second}) {
    c->Setup(2, id++, TestChara(1, 0, 1), MapX(10), MapY(7));
    c->m_bActive = 1;
    // One point of HP lets the single piercing bullet kill both carriers, so both goals are within
    // reach of the same check.
    c->m_nHP = 1;
    c->carried.m_Item = NeutralItem();
    play.scene.RegisterBody(*c);
  }
  first.carried.m_Item.cStageClear = 3;
  second.carried.m_Item.cStageClear = 7;
  ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 4, 0, 1, 0);
  page.cCharaPierce = 1;
  play.Fire(*owner, page, first.m_rcHurt[0] - 4, first.m_rcHurt[1] - 4, 4, 0, ACTION_SHOT, &play.scene.m_ShotList)
      ->m_bActive = 1;
  // The result 1 reports a goal. The check stops with the first carrier, so stage 3 stands and the
  // second is not even hurt to death.
  EXPECT_EQ(play.scene.CheckFactionHits(), 1);
  EXPECT_EQ(play.scene.m_nGoalStage, 3);
  EXPECT_EQ(second.m_bDead, 0);
  play.scene.UnregisterBody(first);
  play.scene.UnregisterBody(second);
}

TEST_F(FactionHitTest, ClashesRemoveOnlyFlaggedShotsOfOtherFactions) {
  const struct {
    const char* name;
    int factionA, factionB;
    // The clash flag is the bit of value 2 in the pierce field: 2 and 3 carry it, 0 and 1 do not.
    // A flagged shot removes itself on meeting another faction's shot, whatever that one carries.
    int8_t pierceA, pierceB;
    bool aStays, bStays;
  } cases[] = {
      {"flagged against plain", 1, 2, 2, 0, false, true},
      {"plain against flagged", 1, 2, 0, 2, true, false},
      {"both flagged", 1, 2, 3, 2, false, false},
      {"neither", 1, 2, 1, 0, true, true},
      {"one faction never clashes", 2, 2, 2, 2, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    play.actors.clear();
    play.scene.m_ShotList.clear();
    Open();
    TestActor& ownerB = play.AddActor(TestChara(1, int8_t(c.factionB), 1), MapX(3), MapY(1), 2);
    // The faction is set before firing, so that the first shot is filed under it.
    owner->m_Chara.cFaction = int8_t(c.factionA);
    ActionData pa = ShotPage(SHOTMOVE_STRAIGHT, 4, 0, 1, c.pierceA), pb = ShotPage(SHOTMOVE_STRAIGHT, 4, 0, 1, c.pierceB);
    Shot* a = play.Fire(*owner, pa, MapX(10), MapY(7), 4, 0, ACTION_SHOT, &play.scene.m_ShotList);
    // The second shot is 8 pixels right and down, so the two 16-pixel squares overlap by half in
    // both directions.
    Shot* b = play.Fire(ownerB, pb, MapX(10) + 8, MapY(7) + 8, -4, 0, ACTION_SHOT, &play.scene.m_ShotList);
    EXPECT_EQ(play.scene.CheckFactionHits(), 0);
    EXPECT_EQ(InShots(a), c.aStays);
    EXPECT_EQ(InShots(b), c.bStays);
    // Counts the entries over the lists of all factions: a removed shot has to be gone from there
    // too, so the sum equals the number of survivors.
    size_t listed = 0;
    for (const AttackList& l : play.scene.m_FactionShots) listed += l.size();
    EXPECT_EQ(listed, size_t(c.aStays) + size_t(c.bStays));
  }
}

TEST_F(FactionHitTest, ItemsOnHitFromThePaletteWithTheGuardedEntry) {
  Open();
  ItemData& zero = CellAt(g_Palette, 0).item;
  ItemData& five = CellAt(g_Palette, 5).item;
  // The palette is global, so entries 0 and 5 are saved here and put back at the end for the tests
  // that follow.
  const ItemData savedZero = zero, savedFive = five;
  zero = NeutralItem(2);
  zero.cScore = 1;
  five = zero;
  five.cScore = 20;
  // Entry 5 gives its own 20 points. The entries 70 and -3 lie outside the palette, fall back to
  // entry 0 with 1 point, and leave an out-of-range line in the debug text.
  for (const auto& [entry, points, outOfRange] : {std::tuple{5, 20, false}, {70, 1, true}, {-3, 1, true}}) {
    SCOPED_TRACE(entry);
    play.scene.m_nPointGot = 0;
    TestActor& b = Body(0, 2, 0, 100);
    ActionData page = ShotPage(SHOTMOVE_STRAIGHT, 4, 0, 1, 0);
    page.cItem = int8_t(entry);
    play.Fire(*owner, page, b.m_rcHurt[0] - 4, b.m_rcHurt[1] - 4, 4, 0, ACTION_SHOT, &play.scene.m_ShotList)
        ->m_bActive = 1;
    EXPECT_EQ(play.scene.CheckFactionHits(), 0);
    EXPECT_EQ(play.scene.m_nPointGot, points);
    EXPECT_EQ(HasOutOfRangeLine(DebugText()), outOfRange);
    // The next body takes the same place, so this one is switched off; otherwise the next shot
    // would hit both and count its item twice.
    b.m_bActive = 0;
  }
  zero = savedZero;
  five = savedFive;
}

}  // namespace
