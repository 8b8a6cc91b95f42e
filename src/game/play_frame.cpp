// The play state: one displayed frame reads the input once, advances the world by the stage's
// sub-steps in a fixed order and draws. Replays depend on this order.
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/diagnostics.h"
#include "base/scene_globals.h"
#include "game/game_scene.h"
#include "game/id_counter.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/objects/game_object_inline.h"
#include "game/objects/item.h"
#include "game/objects/player.h"
#include "game/play_map.h"
#include "game/play_state.h"
#include "stage/stage_model.h"

std::vector<const char*>* g_PlayTrace = nullptr;
void (*g_SubStepHook)() = nullptr;

// Inline: the walk asks it of every chara each sub-step.
inline bool GameScene::TakesPart(Character& c, bool solid) {
  return (c.m_Chara.cSolid == 1) == solid && !c.m_bDead && IsSwitchOn(c.m_dwAppearMask) && c.Appear(m_dwAwakeGroups);
}

namespace {

// Calls the sub-step hook once: where the sub-step ends, or earlier when asked.
struct SubStepEnd {
  bool called = false;
  void operator()() {
    if (!called && g_SubStepHook) g_SubStepHook();
    called = true;
  }
  ~SubStepEnd() { (*this)(); }
};

// Both arrows of an axis cancel, as the live reader counts them (left does not win over right).
int DirectionNumberFromBits(uint16_t dir) {
  return 5 - !!(dir & PAD_LEFT) + !!(dir & PAD_RIGHT) - 3 * !!(dir & PAD_UP) + 3 * !!(dir & PAD_DOWN);
}

// A walk over thousands of charas asks for the hot lines of the chara this many places ahead, or
// it waits for memory at every one.
constexpr uint32_t kCharasAhead = 4;

// Two doubles at once, and the lanes' results of comparing two of them (all bits set where true).
typedef double DoublePair __attribute__((vector_size(16)));
typedef int64_t MaskPair __attribute__((vector_size(16)));

// On screen by each axis, as bits (1 x, 2 y): a box's high edges at or past the view's low ones and
// its low edges before the view's high ones.
inline int InViewBits(DoublePair low, DoublePair high, DoublePair viewLow, DoublePair viewHigh) {
#if defined(__SSE2__)
  return _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(high, viewLow), _mm_cmplt_pd(low, viewHigh)));
#else
  const MaskPair in = (high >= viewLow) & (low < viewHigh);
  return (in[0] != 0) | (in[1] != 0) << 1;
#endif
}

// The view's low and high edges from its top-left, x and y side by side: a box's two axes are
// tested in one.
struct ViewEdges {
  DoublePair low, high;
};
inline ViewEdges ViewAt(double left, double top) {
  ViewEdges v;
  v.low = DoublePair{left, top};
  v.high = DoublePair{left + 640, top + 480};
  return v;
}

// A chara's part of the sub-step's opening: its contact timers, whether it is active and in view
// (ORing its group into groups), its contact flags cleared and its position saved.
[[gnu::always_inline]] inline void PrepareOne(Character& c, DoublePair viewLow, DoublePair viewHigh, uint32_t switches,
                                              uint32_t* groups) {
  c.TickContactTimers();
  int32_t active = 0, inView = 0;
  if (c.m_dwAppearMask == 0 || (c.m_dwAppearMask & switches) != 0) {
    // On screen by each axis; both for the activation, the ones it does not skip for the view.
    const DoublePair low = {c.m_dX, c.m_dY}, high = {c.m_dRight, c.m_dBottom};
    const int in = InViewBits(low, high, viewLow, viewHigh);
    active = in == 3;
    inView = c.CollectGroupBits((in & 1) != 0, (in & 2) != 0, groups);
  }
  c.m_bActive = active;
  c.m_bInView = inView;
  c.ClearContactFlags();
  c.SavePosition();
}

// One pass over the charas of one kind (solid or not); false when the frame ends. Steps through the
// list's places itself: a visit removes no chara but the visited one and adds charas only at the
// end, so the place after the visited one is the next to look at, and the places are counted again
// after each visit (charas it summoned are visited in this pass).
template <bool kSolid>
bool RunCharaPass(GameScene& scene) {
  CharaList& list = g_CharaList;
  // The whole-map clamps' inner pairs, once for the pass: only the stage set-up writes the axes'
  // limits, and no step of the pass sets a stage up.
  const object_ops::MapInner innerX = object_ops::MapInnerOf(g_GameScene->m_ScrollX);
  const object_ops::MapInner innerY = object_ops::MapInnerOf(g_GameScene->m_ScrollY);
  // The charas of this kind the opening left to the pass, up to the visit the pass ends at.
  GameScene::CharaPrep& prep = scene.m_CharaPrep;
  const uint32_t prepEnd = prep.pending ? prep.end : 0;
  const ViewEdges view = ViewAt(prep.viewL, prep.viewT);
  const uint32_t switches = prep.switches;
  uint32_t noGroups = 0;  // no chara of the list has a group mask
  size_t at = 0;
  struct Reached {
    uint32_t& from;
    const size_t& at;
    uint32_t end;
    ~Reached() {
      if (at + 1 > from) from = at + 1 < end ? static_cast<uint32_t>(at + 1) : end;
    }
  } reached{kSolid ? prep.solidsFrom : prep.othersFrom, at, prepEnd};
  for (;;) {
    Character* const* const place = list.PlacesBegin() + at;
    Character* const* const end = list.PlacesEnd();
    if (place >= end) break;
    Character* const visited = *place;
    if (!visited) {
      ++at;
      continue;
    }
    Character& c = *visited;
    // The lines of the chara this many places ahead (its map cells and action states are not asked
    // for: the walk was measured no faster with them).
    if (end - place > ptrdiff_t(kCharasAhead))
      if (const Character* ahead = place[kCharasAhead]) ahead->Prefetch();
    if (at < prepEnd && (c.m_Chara.cSolid == 1) == kSolid) PrepareOne(c, view.low, view.high, switches, &noGroups);
    if (!scene.TakesPart(c, kSolid)) {
      ++at;
      continue;
    }
    bool killed = false, silent = false, spent = false;
    {
      // Its pattern's probe and the map collisions and rechecks of its moves often search the same
      // edge cells again; nothing between them changes the map, the switches or the chara's size
      // and faction (an item given by a chara's death is applied after the scope).
      const EdgeMemoScope edges(c);
      if (c.Update(g_Player, scene.m_ShotList)) {
        spent = true;
      } else {
        if (!kSolid && c.m_bRiding) scene.FollowCarrier(c);
        const auto crushed = [&c] { return (c.m_bTouchL && c.m_bTouchR) || (c.m_bTouchT && c.m_bTouchB); };
        // The chara's own moves, inline, with the pass's inner pairs; a flyer's both at once where
        // they can be.
        auto moveY = [&] {
          const int y = c.MoveYIn(innerY);
          if (y == 7) killed = true;
          else if (y == 8) silent = true;
        };
        if (PassesThrough(c)) {
          // It meets neither the map nor the solid charas (each of those tests gives 0 for it at
          // once; nothing here changes its flight or wall mode), and a flyer feels no gravity.
          if (c.MoveThroughIn(innerX, innerY)) {
            // Its knock-back speeds are zero (nothing is left to decay) and only a crush ends it.
            if (kSolid || !crushed()) {
              ++at;
              continue;
            }
            killed = true;
          } else {
            if (c.MoveXIn(innerX) == 4) silent = true;
            moveY();
            if (!kSolid && crushed()) killed = true;
          }
        } else {
          if (c.MoveXIn(innerX) == 4) silent = true;
          // The X collision searches its sides alone: when they read clear cells it finds nothing,
          // and only the chara's y moves before the Y collision, which tests the rest (the tests are
          // the chara's own scope's: only the scope above sets whose moves run).
          bool clear = SidesClearInScope(scene, c);
          if (!clear && scene.CollideMapXSearched(c) == 2) killed = true;
          c.ApplyGravityInAir();
          moveY();
          clear = clear ? EdgesClearAfterY(scene, c) : EdgesClearInScope(scene, c);
          if (clear) CollideClearY(scene, c);
          else if (scene.CollideMapYSearched(c) == 2) killed = true;
          if (!kSolid) {
            // Its edges still read clear cells when the solid charas did not move it: the rechecks
            // would find nothing, and it touches nothing.
            bool quiet;
            if (scene.CollideSolidsStill(c, &quiet) == 2) killed = true;
            if (!(clear && quiet)) {
              scene.RecheckMapX(c);
              scene.RecheckMapY(c);
              if (crushed()) killed = true;
            }
          }
        }
      }
    }
    if (spent) {
      // Killed by its own action's cost: its item is applied and it vanishes at once.
      const int r = scene.DestroyCharacter(&c, list);
      RemoveCharacter(scene, list, list.IteratorTo(c));
      if (r) return false;
      ++at;
      continue;
    }
    if (killed) {
      DSPlay(&g_SoundGroups[SOUND_DEATH], 0);
      const int r = scene.DestroyCharacter(&c, list);
      if (r == 1) {
        RemoveCharacter(scene, list, list.IteratorTo(c));
        return false;
      }
      if (r != 0) return false;
      // Dead until its death animation has been drawn.
      ++at;
      continue;
    }
    if (silent) {
      RemoveCharacter(scene, list, list.IteratorTo(c));
      ++at;
      continue;
    }
    c.DecayKnocks();
    ++at;
  }
  return true;
}

}  // namespace

CharaList::iterator RemoveCharacter(GameScene& scene, CharaList& list, CharaList::iterator it) {
  scene.UnregisterBody(*it);
  return list.erase(it);
}

void GameScene::TrimLists() {
  ShotList& heroShots = g_Player.m_Shots;
  while (heroShots.size() > kMaxListEntries) RemoveShot(heroShots, std::prev(heroShots.end()));
  while (g_CharaList.size() > kMaxListEntries) RemoveCharacter(*this, g_CharaList, std::prev(g_CharaList.end()));
  while (m_ShotList.size() > kMaxListEntries) RemoveShot(m_ShotList, std::prev(m_ShotList.end()));
}

bool GameScene::KillHero() {
  PlayTrace("death");
  DSPlay(&g_SoundGroups[SOUND_SCREAM], 0);
  g_Player.m_bDead = 1;
  return false;
}

void GameScene::RunShots(ShotList& list, bool swords) { RunShotPass(list, g_Player, swords); }

// One walk instead of one per step: each step reads and writes its own chara only (the groups are
// ORed together), and nothing between the steps reads a chara. Nothing in the walk moves the camera
// or sets a switch (both are read once) or reads the groups (collected here, stored at the end).
bool GameScene::PrepareCharas() {
  CharaList& list = g_CharaList;
  // No chara of the list is held here: the holes left by removals can be closed.
  list.Compact();
  list.CountNew();
  const bool solids = list.Solids() > 0;
  const double viewL = g_GameScene->m_ScrollX.m_dPos, viewT = g_GameScene->m_ScrollY.m_dPos;
  const uint32_t switches = m_dwSwitch;
  if (list.Grouped() == 0 && !m_bPlainLoops) {
    // No chara adds to the groups: each chara's steps are left to the pass of its kind, which
    // visits it before anything reads it, so the charas are walked once in the sub-step instead of
    // twice. A chara read before its own pass's visit is of the other kind: a solid one, prepared
    // by the solid pass, which runs first.
    const uint32_t end = static_cast<uint32_t>(list.Places());
    m_CharaPrep = {true, end, solids ? 0 : end, 0, viewL, viewT, switches, list.Epoch()};
    return solids;
  }
  m_CharaPrep.pending = false;
  const ViewEdges view = ViewAt(viewL, viewT);
  uint32_t groups = m_dwAwakeGroups;
  bool walked = false;  // the walk's own finding (the reference for the count)
  // Nothing in the walk pushes a chara: its places stay. Each step reads and writes its own chara
  // only and the groups are ORed, so the order does not matter: the walk goes from the last place
  // to the first, and the pass that follows, which starts at the first, finds the lines it read
  // last still in the cache (as the walk finds the pass's last ones).
  for (Character* const *begin = list.PlacesBegin(), *const *place = list.PlacesEnd(); place != begin;) {
    Character* const visited = *--place;
    if (!visited) continue;
    // Nothing is asked for ahead: the walk was measured no faster with the lines it reads asked for.
    walked |= visited->m_Chara.cSolid == 1;
    PrepareOne(*visited, view.low, view.high, switches, &groups);
  }
  m_dwAwakeGroups = groups;
  return m_bPlainLoops ? walked : solids;
}

void GameScene::FinishCharaPrep() {
  CharaPrep& p = m_CharaPrep;
  if (!p.pending) return;
  p.pending = false;
  CharaList& list = g_CharaList;
  // Emptied since (a new stage): nothing is left to prepare.
  if (list.Epoch() != p.epoch) return;
  const ViewEdges view = ViewAt(p.viewL, p.viewT);
  uint32_t noGroups = 0;  // no chara of the list has a group mask
  for (uint32_t at = p.solidsFrom < p.othersFrom ? p.solidsFrom : p.othersFrom; at < p.end; ++at) {
    Character* c = list.At(at);
    if (c && at >= (c->m_Chara.cSolid == 1 ? p.solidsFrom : p.othersFrom))
      PrepareOne(*c, view.low, view.high, p.switches, &noGroups);
  }
}

// Kept a call of its own: the profiles of the passes count from it.
[[gnu::noinline]] bool GameScene::RunCharas(bool solid) { return solid ? RunCharaPass<true>(*this) : RunCharaPass<false>(*this); }

// The hero's sub-step; false when it died (the frame ends).
bool GameScene::RunHero() {
  Player& h = g_Player;
  MovePlayer(h, &g_Pad);
  ApplyGroundEffect(h);
  if (h.m_bRiding) FollowCarrier(h);
  h.MoveX();
  KeepInScreenX(h);
  if (CollideMapX(h) == 2) return KillHero();
  KeepInScreenX(h);
  h.ApplyGravityInAir();
  if (h.MoveY() == 7) return KillHero();
  if (KeepInScreenY(h) == 2) return KillHero();
  if (CollideMapY(h) == 2) return KillHero();
  if (KeepInScreenY(h) == 2) return KillHero();
  if (CollideSolids(h) == 2 && !h.m_bDead) {
    DebugLog("Dead1");
    return KillHero();
  }
  if ((h.m_bTouchL || h.m_bTouchR) && RecheckMapX(h) == 2 && !h.m_bDead) return KillHero();
  if ((h.m_bTouchT || h.m_bTouchB) && RecheckMapY(h) == 2 && !h.m_bDead) return KillHero();
  if ((h.m_bTouchL && h.m_bTouchR) || (h.m_bTouchT && h.m_bTouchB)) {
    DebugLogf("Tavik.LRUD = %d,%d,%d,%d", h.m_bTouchL, h.m_bTouchR, h.m_bTouchT, h.m_bTouchB);
    h.RestorePosition();
    DebugLog("Dead4");
    return KillHero();
  }
  h.DecayKnockX();
  h.DecayKnockY();
  return true;
}

// What an applied item or a hit gives: false when the frame ends.
bool GameScene::TakeResult(int r) {
  switch (r) {
    case 1: m_nState = GAMESTATE_CLEARBONUS; return false;
    case 2: return KillHero();
    case 3: m_nState = GAMESTATE_MESSAGE; return false;
    default: return true;
  }
}

bool GameScene::RunSubStep(int d, int subSteps) {
  if (!StepWorld(d)) return false;
  if (d == subSteps) {
    PlayTrace("q");
    DrawPlay(0, 1);
    return false;
  }
  return true;
}

bool GameScene::StepWorld(int d) {
  Player& h = g_Player;
  PlayTrace("a");
  m_nSubStep = d;

  PlayTrace("b");
  if (g_PlayMode == PLAYMODE_REPLAY) {
    ClearPadDirection(&g_Pad);
    ClearPadButtons(&g_Pad);
    if (g_InputLog.Play(&g_Pad)) {
      g_NextScene = SCENE_GAME;
      m_nState = GAMESTATE_FADEOUT;
      return false;
    }
    g_Pad.nDirNumber = DirectionNumberFromBits(g_Pad.wDir);
  } else {
    g_InputLog.Record(g_Pad);
  }
  SubStepEnd ended;

  PlayTrace("c");
  h.TickContactTimers();

  PlayTrace("d");
  h.m_bActive = 1;
  m_dwAwakeGroups = 0;
  const bool solids = PrepareCharas();
  for (Item& item : g_Items) item.m_bActive = IsSwitchOn(item.m_dwSwitchMask) ? item.IsOnScreen() : 0;
  ActivateShots(h.m_Shots);
  ActivateShots(m_ShotList);
  // What the shot passes do not apply (the hero is dead, or the sub-step ends early) is applied when
  // the sub-step ends.
  struct ShotActivation {
    GameScene& scene;
    ~ShotActivation() {
      ApplyShotActivation(g_Player.m_Shots);
      ApplyShotActivation(scene.m_ShotList);
    }
  } activation{*this};

  PlayTrace("e");
  h.ClearContactFlags();
  h.SavePosition();
  h.SaveFacing();

  PlayTrace("f");
  m_ScrollX.Step();
  m_ScrollY.Step();

  {
    // The charas the passes did not prepare (they ended early or did not run) are prepared as the
    // block ends, before the shots read them.
    struct PrepEnd {
      GameScene& scene;
      ~PrepEnd() { scene.FinishCharaPrep(); }
    } prepEnd{*this};
    // The solid charas stand still from their pass until the other charas have moved: the hero and
    // the others test them through the place index, whichever way the sub-step ends.
    struct SolidIndex {
      GameScene& scene;
      ~SolidIndex() { scene.DropSolidIndex(); }
    } index{*this};
    if (!h.m_bDead) {
      PlayTrace("h");
      // With no solid chara the solid pass would visit nobody (and summon nothing): it is skipped.
      if (solids && !RunCharas(true)) return false;
      IndexSolids(solids);
      if (!h.m_bDead) {
        PlayTrace("j");
        if (!RunHero()) return false;
      }
    }
    if (!h.m_bDead) {
      PlayTrace("l");
      if (!RunCharas(false)) return false;
    }
  }
  if (!h.m_bDead) RunShots(h.m_Shots, true);
  PlayTrace("m");
  RunShots(m_ShotList, false);

  if (!h.m_bDead) {
    PlayTrace("n");
    if (!TakeResult(CheckFactionHits())) return false;
  }
  PlayTrace("o");
  TrimLists();
  if (!h.m_bDead) {
    PlayTrace("p");
    if (!TakeResult(CheckItemZones(h, g_Items))) return false;
  }
  return true;
}

void GameScene::StatePlay() {
  Player& h = g_Player;
  if (h.m_bMoveKeysOff) ClearPadDirection(&g_Pad);
  if (h.m_bActionKeysOff) ClearPadButtons(&g_Pad);
  RecordInputHistory(&g_Pad);
  if (g_Pad.wButton == 0) m_bInputLatch = 0;
  else if (m_bInputLatch) g_Pad.wButton = 0;
  if (CheckPauseKey()) {
    m_nSubState = 0;
    m_nState = GAMESTATE_PAUSE;
    return;
  }
  if (SaveReplayOnKey()) return;
  AdvanceId(m_nFrame);
  if (CountDownTime(-1) && !h.m_bDead) {
    KillHero();
    return;
  }
  const int subSteps = g_StageHeader.nSubSteps;
  if (subSteps < 1) {
    DrawPlay(0, 1);
    return;
  }
  for (int d = 1; d <= subSteps; ++d) {
    if (!RunSubStep(d, subSteps)) return;
  }
}
