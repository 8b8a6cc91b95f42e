// The harness checks itself: its hashes repeat, see every field, and the drawing counts.
#include <gtest/gtest.h>

#include <functional>

#include "audio_input/pad.h"
#include "game_fixture.h"

namespace {

using HarnessTest = GameTest;

// A little of everything: falling actors, shots of each movement, an item; input words scripted.
std::vector<uint64_t> RunScenario(int frames) {
  // The harness is local, so a second call starts from a new stage and new actors; the hashes are
  // copied out before it goes.
  PlayHarness p;
  p.Build({"..........", "..........", "....#.....", "..........", "##########"}, {.hitLevel = 3});
  TestActor& hero = p.AddActor(TestChara(), MapX(1), MapY(0), 1);
  TestActor& chara = p.AddActor(TestChara(2, 3), MapX(6), MapY(0) + 0.5, 2);
  // Each of the movements 0 to 4 is fired once to the left by the second actor and once to the
  // right by the first, so both directions enter the hashes.
  for (int8_t move = 0; move <= 4; ++move) {
    p.Fire(chara, ShotPage(move, 3), chara.m_dX, chara.m_dY + 8, -3, 0);
    p.Fire(hero, ShotPage(move, 5, 6), hero.m_dX, hero.m_dY + 8, 5, 0);
  }
  ItemData d;
  d.cGraphic = 5;
  p.AddItem(d, 3, 1);
  // The hero with a jump on A and a sword on B.
  CharaData cd;
  cd.cClass = CHARA_HERO;
  cd.cGraphic = 1;
  cd.cSize = 1;
  cd.byHP = 10;
  cd.cSpeed = 3;
  cd.action[0].cKind = ACTION_JUMP;
  // The keys are bits: 1 for the jump and 2 for the sword. The scripted words below carry the same
  // bits in their upper half.
  cd.action[0].cKey = 1;
  cd.action[0].cDuration = 5;
  cd.action[1].cKind = ACTION_SWORD;
  cd.action[1].cKey = 2;
  cd.action[1].cDuration = 2;
  p.AddHero(cd, 2, 3, PadState{});
  // Steps of 7 and 11 frames drift against each other, so the jump and the sword fall into
  // changing situations instead of one repeated pattern.
  for (int f = 0; f < frames; f += 7) p.SetWord(f, 2, PAD_RIGHT | (1u << 16));
  for (int f = 3; f < frames; f += 11) p.SetWord(f, 1, PAD_LEFT | (2u << 16));
  p.Run(frames);
  return p.hashes;
}

TEST_F(HarnessTest, AStageAndScriptRunTwiceGiveTheSameHashes) {
  const std::vector<uint64_t> a = RunScenario(60), b = RunScenario(60);
  // Hit level 3 gives three hashes a frame, so 60 frames make 180. The size is asserted first
  // because two empty lists would also be equal.
  ASSERT_EQ(a.size(), 180u);
  EXPECT_EQ(a, b);
  // The state moves: the hashes are not all the same.
  EXPECT_NE(a.front(), a.back());
}

// One field and a change that must alter its value; the name appears in the message when the hash
// does not react.
template <class T>
struct FieldCase {
  const char* name;
  std::function<void(T&)> change;
};

// Hashes the base once, then a changed copy for each case, each in a new StateHash. A field that
// is left out of the hash function gives the same value again and fails under its name. The object
// has to be copyable, and what its copy leaves out cannot be tested this way.
template <class T>
void ExpectEveryFieldCounts(const T& base, void (*hash)(StateHash&, const T&),
                            const std::vector<FieldCase<T>>& fields) {
  StateHash h0;
  hash(h0, base);
  for (const FieldCase<T>& f : fields) {
    // Each case starts from the untouched base, so changes do not add up and a failure points to
    // one field.
    T changed = base;
    f.change(changed);
    StateHash h;
    hash(h, changed);
    EXPECT_NE(h.h, h0.h) << f.name;
  }
}

// The cases for the common part of an object, used for an actor and for a shot. Flags are flipped
// with ^= 1 and counters raised, so the new value differs whatever the old one was. The animation
// table is the exception: it is replaced by the item table, so the base must be using another one.
std::vector<FieldCase<GameObject>> ObjectFields() {
  return {
      {"kind", [](GameObject& o) { o.m_nKind++; }},       {"faction", [](GameObject& o) { o.m_nFaction++; }},
      {"id", [](GameObject& o) { o.m_nId++; }},           {"x", [](GameObject& o) { o.m_dX += 0.5; }},
      {"y", [](GameObject& o) { o.m_dY += 0.5; }},        {"right", [](GameObject& o) { o.m_dRight++; }},
      {"bottom", [](GameObject& o) { o.m_dBottom++; }},   {"cell l", [](GameObject& o) { o.m_nCellL++; }},
      {"cell t", [](GameObject& o) { o.m_nCellT++; }},    {"cell r", [](GameObject& o) { o.m_nCellR++; }},
      {"cell b", [](GameObject& o) { o.m_nCellB++; }},    {"graphic", [](GameObject& o) { o.m_nGraphic++; }},
      {"anim table", [](GameObject& o) { o.m_Anim.m_lpTable = g_ItemAnimTable; }},
      {"anim sequence", [](GameObject& o) { o.m_Anim.m_nId++; }},
      {"anim row", [](GameObject& o) { o.m_Anim.m_nRow++; }},
      {"anim tick", [](GameObject& o) { o.m_Anim.m_nTick++; }},
      {"screen l", [](GameObject& o) { o.m_rcScreen[0]++; }}, {"screen b", [](GameObject& o) { o.m_rcScreen[3]++; }},
      {"draw off x", [](GameObject& o) { o.m_nDrawOffX++; }}, {"draw off y", [](GameObject& o) { o.m_nDrawOffY++; }},
      {"sprite w", [](GameObject& o) { o.m_nSpriteW++; }},    {"sprite h", [](GameObject& o) { o.m_nSpriteH++; }},
      {"base off x", [](GameObject& o) { o.m_nBaseDrawOffX++; }},
      {"base off y", [](GameObject& o) { o.m_nBaseDrawOffY++; }},
      {"base sprite w", [](GameObject& o) { o.m_nBaseSpriteW++; }},
      {"base sprite h", [](GameObject& o) { o.m_nBaseSpriteH++; }},
      {"vx", [](GameObject& o) { o.m_dVX += 1; }},        {"vy", [](GameObject& o) { o.m_dVY += 1; }},
      {"force x", [](GameObject& o) { o.m_dForceX += 1; }}, {"force y", [](GameObject& o) { o.m_dForceY += 1; }},
      {"friction", [](GameObject& o) { o.m_dFriction += 1; }},
      {"max speed", [](GameObject& o) { o.m_dMaxSpeed += 1; }},
      {"hit w", [](GameObject& o) { o.m_nHitW++; }},      {"hit h", [](GameObject& o) { o.m_nHitH++; }},
      {"base hit w", [](GameObject& o) { o.m_nBaseHitW++; }}, {"base hit h", [](GameObject& o) { o.m_nBaseHitH++; }},
      {"facing", [](GameObject& o) { o.m_nFacing ^= 1; }}, {"flying", [](GameObject& o) { o.m_bFlying ^= 1; }},
      {"wall mode", [](GameObject& o) { o.m_byWallMode++; }}, {"active", [](GameObject& o) { o.m_bActive ^= 1; }},
      {"wave phase", [](GameObject& o) { o.m_nWavePhase++; }},
  };
}

TEST_F(HarnessTest, ChangingAnyFieldChangesTheHash) {
  play.Build({"..", "##"});
  TestActor& a = play.AddActor(TestChara(), MapX(0), MapY(0), 2);
  // A downward speed and a map collision after the move give the actor ground to stand on. Without
  // it m_pGround would be null, and the case that sets it to null would change nothing.
  a.MoveY();
  a.m_dVY = 1;
  play.scene.CollideMapY(a);  // a ground cell to point at
  // The type is named because the actor and the list would otherwise suggest different ones. The
  // copies made inside then hold only the GameObject part, which is all that HashObject reads.
  ExpectEveryFieldCounts<GameObject>(a, HashObject, ObjectFields());

  // For arrays and boxes one element is changed, often not the first, so a hash that stopped after
  // the start of the data would be caught.
  std::vector<FieldCase<Actor>> actorFields = {
      {"knock vx", [](Actor& o) { o.m_dKnockVX += 1; }},    {"knock vy", [](Actor& o) { o.m_dKnockVY += 1; }},
      {"knocked", [](Actor& o) { o.m_bKnocked ^= 1; }},     {"last knock", [](Actor& o) { o.m_dLastKnockVY += 1; }},
      {"falling", [](Actor& o) { o.m_bFalling ^= 1; }},     {"jump ended", [](Actor& o) { o.m_bJumpEnded ^= 1; }},
      {"jumping", [](Actor& o) { o.m_bJumping ^= 1; }},     {"jump lock", [](Actor& o) { o.m_bJumpLock ^= 1; }},
      {"air time", [](Actor& o) { o.m_nAirTime++; }},       {"ground", [](Actor& o) { o.m_pGround++; }},
      {"no ground", [](Actor& o) { o.m_pGround = nullptr; }}, {"dead", [](Actor& o) { o.m_bDead ^= 1; }},
      {"death count", [](Actor& o) { o.m_nDeathCount++; }}, {"touch l", [](Actor& o) { o.m_bTouchL ^= 1; }},
      {"touch r", [](Actor& o) { o.m_bTouchR ^= 1; }},      {"touch t", [](Actor& o) { o.m_bTouchT ^= 1; }},
      {"touch b", [](Actor& o) { o.m_bTouchB ^= 1; }},      {"pushed", [](Actor& o) { o.m_bPushed ^= 1; }},
      {"riding", [](Actor& o) { o.m_bRiding ^= 1; }},       {"carrier", [](Actor& o) { o.m_nCarrierId++; }},
      {"carrier box", [](Actor& o) { o.m_rcCarrier[3] += 1; }}, {"saved box", [](Actor& o) { o.m_rcSaved[1] += 1; }},
      {"chara data", [](Actor& o) { o.m_Chara.action[11].cDistance++; }},
      {"hp", [](Actor& o) { o.m_nHP++; }},                  {"bar time", [](Actor& o) { o.m_nHPBarTime++; }},
      {"bar change", [](Actor& o) { o.m_dHPBarChange += 1; }}, {"bar step", [](Actor& o) { o.m_dHPBarStep += 1; }},
      {"bar len", [](Actor& o) { o.m_nHPBarLen++; }},       {"hidden", [](Actor& o) { o.m_bHidden ^= 1; }},
      {"transparent", [](Actor& o) { o.m_bTransparent ^= 1; }},
      {"body", [](Actor& o) { o.m_rcBody[2] += 1; }},       {"body box", [](Actor& o) { o.m_BodyBox[3]++; }},
      {"body base", [](Actor& o) { o.m_BodyBoxBase[0]++; }}, {"hurt", [](Actor& o) { o.m_rcHurt[0] += 1; }},
      {"hurt box", [](Actor& o) { o.m_HurtBox[1]++; }},     {"hurt base", [](Actor& o) { o.m_HurtBoxBase[2]++; }},
  };
  ExpectEveryFieldCounts<Actor>(a, HashActor, actorFields);
  // The contact list is not copied with the actor: it is checked on the actor itself.
  StateHash h0, h1, h2;
  // Three hashes of the same actor: before the contact, with it, and with its timer one lower. The
  // first pair shows that the entry counts, the second that its contents do.
  HashActor(h0, a);
  a.m_pContacts.Add({3, 5});
  HashActor(h1, a);
  a.m_pContacts.Items()[0].nTimer--;
  HashActor(h2, a);
  EXPECT_NE(h0.h, h1.h);
  EXPECT_NE(h1.h, h2.h);

  Shot s;
  ActionData page = ShotPage(SHOTMOVE_WAVE_UP, 3, 4);
  // The shot is set up from a wave page fired by the actor, so its fields hold real values before
  // they are changed one at a time.
  s.Setup(1, a, ACTION_SHOT, page, MapX(0), MapY(0), 3, 0);
  std::vector<FieldCase<Shot>> shotFields = {
      {"bullet", [](Shot& o) { o.m_bBullet ^= 1; }},       {"life", [](Shot& o) { o.m_nLife++; }},
      {"pierce", [](Shot& o) { o.m_bPierceBlocks ^= 1; }}, {"clash", [](Shot& o) { o.m_bClash ^= 1; }},
      {"margin", [](Shot& o) { o.m_nScreenMargin ^= 1; }}, {"started", [](Shot& o) { o.m_bMoveStarted++; }},
      {"act first", [](Shot& o) { o.m_Act.cGraphic++; }}, {"act range", [](Shot& o) { o.m_Act.cDistance++; }},
  };
  ExpectEveryFieldCounts<Shot>(s, HashShot, shotFields);
  // The common fields are checked again on the shot, which holds other values than the actor did.
  ExpectEveryFieldCounts<GameObject>(s, HashObject, ObjectFields());

  ItemData d;
  d.cGraphic = 3;
  // The text is later changed from abc to abd. The length stays the same, so the hash has to read
  // the characters themselves.
  SetMessage(d, "abc");
  Item item;
  item.Setup(2, d, 0);
  std::vector<FieldCase<Item>> itemFields = {
      {"mask", [](Item& o) { o.m_dwSwitchMask++; }},      {"carried", [](Item& o) { o.m_bCarried ^= 1; }},
      {"data", [](Item& o) { o.m_Item.cScrollY++; }},     {"pages", [](Item& o) { o.m_Item.action[3].cKind++; }},
      {"text", [](Item& o) { SetMessage(o.m_Item, "abd"); }},
  };
  ExpectEveryFieldCounts<Item>(item, HashItem, itemFields);

  // The axis is taken from the built scene, so the changes start from its real bounds and sizes.
  std::vector<FieldCase<ScrollAxis>> axisFields = {
      {"pos", [](ScrollAxis& o) { o.m_dPos += 1; }},      {"clamped", [](ScrollAxis& o) { o.m_bClamped ^= 1; }},
      {"axis", [](ScrollAxis& o) { o.m_nAxis ^= 1; }},    {"screen", [](ScrollAxis& o) { o.m_nScreenSize++; }},
      {"min", [](ScrollAxis& o) { o.m_nMin++; }},         {"max", [](ScrollAxis& o) { o.m_nMax++; }},
      {"start", [](ScrollAxis& o) { o.m_nStageStart++; }}, {"end", [](ScrollAxis& o) { o.m_nStageEnd++; }},
      {"margin", [](ScrollAxis& o) { o.m_nMarginCells++; }}, {"world", [](ScrollAxis& o) { o.m_nWorldSize++; }},
      {"cells", [](ScrollAxis& o) { o.m_nMapCells++; }},  {"shift", [](ScrollAxis& o) { o.m_nRowShift++; }},
      {"speed", [](ScrollAxis& o) { o.m_dSpeed += 1; }},  {"locked", [](ScrollAxis& o) { o.m_bLocked ^= 1; }},
  };
  ExpectEveryFieldCounts<ScrollAxis>(play.scene.m_ScrollX, HashAxis, axisFields);

  // The scene's own values count in the play hash.
  const uint64_t base = play.Hash();
  // Each counter is raised and put back before the next, so every comparison with the base hash
  // differs by one value only.
  for (int32_t* v : {&play.scene.m_nCharaId, &play.scene.m_nItemId, &play.scene.m_nShotId}) {
    ++*v;
    EXPECT_NE(play.Hash(), base);
    --*v;
  }
  // Flips one switch bit. As the last change in the test it needs no restoring.
  play.scene.m_dwSwitch ^= 4;
  EXPECT_NE(play.Hash(), base);
}

}  // namespace
