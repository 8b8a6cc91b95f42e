// A chara: every actor of play that is not the hero, made from a cell's chara data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/chara_moves.h"
#include "game/game_scene.h"
#include "game/objects/action_state.h"
#include "game/objects/actor.h"
#include "game/objects/game_object_inline.h"
#include "game/objects/item.h"
#include "game/objects/own_list.h"
#include "game/slot_list.h"

class Player;
struct SurfaceDesc;

// The hero is in a territory or trigger area: kinds of DecodeArea.
enum : int32_t {
  AREA_ALWAYS = 0,
  AREA_RIDING = 1,
  AREA_RIDDEN = 2,       // latched
  AREA_NEAR = 3,
  AREA_NEAR_ONCE = 4,    // latched
  AREA_FRONT = 5,
  AREA_FRONT_ONCE = 6,   // latched
};

// Wake-up groups of a chara.
enum : int32_t { GROUP_A = 0, GROUP_B = 1, GROUP_ALL = 2 };

// Asks for the cache lines of bytes begin..end of an object that starts on a line (the list nodes
// do), up to N of them; inlined by force with constant bounds, the tests fold away and one
// instruction per line is left.
template <size_t... K>
[[gnu::always_inline]] inline void PrefetchLines(const char* base, ptrdiff_t begin, ptrdiff_t end,
                                                 std::index_sequence<K...>) {
  const ptrdiff_t first = begin & ~ptrdiff_t(63), last = (end - 1) & ~ptrdiff_t(63);
  ((first + static_cast<ptrdiff_t>(K) * 64 <= last ? __builtin_prefetch(base + first + static_cast<ptrdiff_t>(K) * 64)
                                                   : void()),
   ...);
}

class Character : public Actor {
 public:
  // Copies get every field but no action or contact list: a stored copy gets its lists from its
  // creator (BuildActions, CreateContactList), a probe copy never has any.
  Character() = default;
  Character(const Character&) = default;
  Character& operator=(const Character&) = default;
  ~Character() override = default;

  Item* GetCarriedItem() override { return &m_CarriedItem; }
  int SettleX() override;
  int SettleY() override;
  // 4: the chara left the map at a side (it is removed).
  int MoveX() override;
  // 8: a flyer left the map at its top or bottom (removed); 7: a walker fell below the stage (dies).
  int MoveY() override;
  // The same moves with the whole-map clamp's inner pair of the axis given (the chara pass works
  // both out once, before its first move); inline below.
  int MoveXIn(object_ops::MapInner inner);
  int MoveYIn(object_ops::MapInner inner);
  // Both moves at once for a chara that passes through the map (nothing runs between its moves but
  // the gravity, which a flyer does not feel), where they are the plain ones: no knock-back or force
  // speed on either axis, both speeds within the step limit, the box inside both inner pairs and on
  // the cells it was on. True when it moved so; false, with nothing changed, for any other case (the
  // two moves then run). Inline below.
  bool MoveThroughIn(object_ops::MapInner innerX, object_ops::MapInner innerY);

  // Size 0 in the data is written back as 1; carried null carries an empty item.
  void Setup(int id, CharaData* cd, const Item* carried);
  void SetScale(int n, int o);
  void PlaceAtCell(int column, int row);
  // Speeds, territory and the pattern's period; on the stored chara, after it was placed.
  void SetupMovement();
  // The action states of the twelve pages (empty pages skipped).
  void BuildActions();

  // In view by its screen condition, from the on-screen tests of its box by axis (an axis it skips
  // passes): ORs its group mask into bits and gives 1. Inline, as is the next: the walks ask both of
  // every chara each sub-step.
  int CollectGroupBits(bool inX, bool inY, uint32_t* bits) const {
    if (!((m_bSkipX != 0 || inX) && (m_bSkipY != 0 || inY))) return 0;
    *bits |= m_dwGroupMask;
    return 1;
  }
  // Awake this sub-step (in view, its group awake, or in a jump or fall once woken).
  int Appear(uint32_t awakeGroups) {
    const bool awake = m_bInView || (m_dwGroupMask & awakeGroups) != 0 ||
                       (!m_bFlying && (m_bJumping || (m_bAppeared && m_bFalling)));
    if (!awake) return 0;
    m_bAppeared = 1;
    // Once awake, a group-B chara counts as in view wherever it goes.
    if (m_nGroup == GROUP_B) m_bSkipX = m_bSkipY = 1;
    return 1;
  }
  // The screen rectangles of both (from the last draw) decide the near and front kinds.
  int TestArea(const Player& hero, int32_t* latch, int range, int kind) const;
  int TestTrigger(const Player& hero, ActionState& s) const;
  // One sub-step of an awake chara: territory, pattern, actions. 1 when an action's cost killed it.
  // Inline below: the chara pass asks it of every awake chara, and most have no action pages.
  int Update(Player& hero, ShotList& shots);
  // Update's build for a chara with action pages (kPages true; Update is the one without) and the
  // pages' part.
  template <bool kPages>
  [[gnu::noinline]] int UpdateAs(Player& hero, ShotList& shots);
  // Update's parts before and after the action pages: the territory and the pattern, then the end
  // of the attack animation.
  void RunPattern(Player& hero);
  void EndAttackAnim();
  int RunActions(Player& hero, ShotList& shots);
  int StartPage(ActionState& s);
  int RunPagesFrom(Player& hero, ShotList& shots, ActionState* s);
  int FinishPages(Player& hero, ShotList& shots, ActionState* s);
  int UpdatePaged(Player& hero, ShotList& shots);
  void Draw(SurfaceDesc* target, bool keepFrame);
  // 1 once the dying animation has ended.
  int DrawDying(SurfaceDesc* target, bool keepFrame);

  // The probes and moves of the patterns (chara_moves.cpp).
  static void ProbeMove(double v, int noEdge, Character& c, Player& h);
  static int ProbeMoveY(double v, Character& c);
  static void StartJump(Character& c, double v);
  static void BossMoveX(Character& c, Player& h, double w);
  void StartAttackAnim(const ActionState& s);
  void PlaySoundNear(const Player& h, int graphic, int mode) const;

  // Asks ahead of a visit for every cache line that the sub-step's walks may read: the fields up
  // to the chara data's bytes that the moves read (the rest of its head serves a few patterns and
  // the hits), and from the walkers' ground to the grid mark's places (a line of their own, never
  // read in the walks). A line read and not asked for is a wait for memory even when it is read a
  // few times in ten sub-steps, as the rectangles' are: asked for, it costs only the transfer.
  // Inlined by force: GCC takes a function that only prefetches for one without effect and drops
  // the calls before it would inline it.
  [[gnu::always_inline]] void Prefetch() const {
    const char* const base = reinterpret_cast<const char*>(this);
    const ptrdiff_t hotEnd = reinterpret_cast<const char*>(&m_Chara.cMoveRange) - base;
    const ptrdiff_t walkBegin = reinterpret_cast<const char*>(&m_pGround) - base;
    const ptrdiff_t walkEnd = reinterpret_cast<const char*>(&m_Cells.pos) - base;
    // The spans are fixed: written out, the walk asks for each line with one instruction (a loop
    // over them was left a loop).
    PrefetchLines(base, 0, hotEnd, std::make_index_sequence<16>{});
    PrefetchLines(base, walkBegin, walkEnd, std::make_index_sequence<16>{});
  }

  // What a few patterns read (the speed, the territory's range and latch and the wake-up fields
  // are the actor's, with what every sub-step reads).
  int32_t m_nAreaKind = 0;
  int32_t m_nPeriod = 0;
  double m_dSubSpeed = 0;
  double m_dChargeVX = 0, m_dChargeVY = 0;
  int32_t m_nPatternFlag = 0;  // the charge has aimed; the boss's vertical direction
  int32_t m_nPhase = 0;
  int32_t m_nSignX = 0, m_nSignY = 0;  // the circle's direction
  uint8_t m_nListKinds = 0;  // its kinds as the chara list counted them (no state of play)
  // Last, away from what every sub-step reads: given when it dies; all zero when it carries none.
  Item m_CarriedItem;

 private:
  // The moves' clamps and end codes for a position outside the inner pair (and NaN).
  int ClampOutsideX();
  int ClampOutsideY();
};

// A position inside the inner pair passes every test of the whole-map clamp's chain: nothing is
// clamped, the code is 0, and the box is no wider (taller) than the map, so the second clamp of the
// full move is not run either. Only the edge and the cells follow the position.
inline int Character::MoveXIn(object_ops::MapInner inner) {
  if (!BothZero(m_dKnockVX, m_dForceX)) {
    if (m_dKnockVX != 0) {
      m_dVX = m_dKnockVX;
    } else if (m_dForceX != 0) {
      object_ops::ApplyFriction(*this, m_dForceX);
      m_dVX += m_dForceX;
    }
  }
  object_ops::LimitStepSpeed(m_dVX);
  m_dX += m_dVX;
  const double right = m_dX + m_nHitW - 1;
  if (!(m_dX >= inner.lo && right < inner.hi)) return ClampOutsideX();
  m_dRight = right;
  object_ops::UpdateCellsX(*this);
  FollowHitRectsX();
  return 0;
}

inline int Character::MoveYIn(object_ops::MapInner inner) {
  if (BothZero(m_dKnockVY, m_dForceY)) {
    m_dLastKnockVY = m_dKnockVY;  // all the knock-back step does for no speed
  } else {
    ApplyKnockY();
    if (m_dKnockVY == 0 && m_bFlying && m_dForceY != 0) {
      object_ops::ApplyFriction(*this, m_dForceY);
      m_dVY += m_dForceY;
    }
  }
  object_ops::LimitStepSpeed(m_dVY);
  m_dY += m_dVY;
  const double bottom = m_dY + m_nHitH - 1;
  if (!(m_dY >= inner.lo && bottom < inner.hi)) return ClampOutsideY();
  m_dBottom = bottom;
  object_ops::UpdateCellsY(*this);
  FollowHitRectsY();
  return 0;
}

inline void Character::RunPattern(Player& hero) {
  m_dVX = 0;
  if (m_bFlying) m_dVY = 0;
  // A latched area test answers 1 at once.
  const bool inArea = m_bAreaLatch != 0 || TestArea(hero, &m_bAreaLatch, m_nAreaRange, m_nAreaKind) != 0;
  if (inArea) {
    if (m_Chara.cFlight == 4) {
      m_bFlying = 0;
      if (m_Anim.GetId() == 0) m_Anim.Start(1);
    }
    if (m_Chara.cTransparent == 2) m_bHidden = 0;
    const int type = m_Chara.cMoveType;
    // Type 0 stays: its pattern sets nothing.
    if (type > MOVE_STAY && type < kMovePatterns) g_MovePatternHandlers[type](*this, hero);
  } else {
    if (m_Chara.cFlight == 4) {
      m_bFlying = 1;
      if (m_Anim.GetId() == 1) m_Anim.Start(0);
    }
    if (m_Chara.cTransparent == 2) m_bHidden = 1;
  }
  m_bTransparent = 0;
}

inline void Character::EndAttackAnim() {
  if (m_Anim.GetId() == 2 && m_Anim.PeekNext() == -3) m_Anim.Start(m_bFlying ? 0 : 1);
}

// The build without action pages, without a call but the pattern's.
inline int Character::Update(Player& hero, ShotList& shots) {
  if (!m_pActions.Items().empty()) return UpdateAs<true>(hero, shots);
  RunPattern(hero);
  EndAttackAnim();
  return 0;
}

// Each lane of the pairs (x, y) gives the bits of the axis's scalar move: the same sums in the same
// order, the same truncations (both give INT_MIN for NaN and out of range), and a NaN fails every
// test as it does there.
inline bool Character::MoveThroughIn(object_ops::MapInner innerX, object_ops::MapInner innerY) {
#if defined(__SSE2__)
  if (!(BothZero(m_dKnockVX, m_dForceX) && BothZero(m_dKnockVY, m_dForceY))) return false;
  const __m128d v = _mm_set_pd(m_dVY, m_dVX);
  const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
  if (_mm_movemask_pd(_mm_cmple_pd(magnitude, _mm_set1_pd(g_StageHeader.dSpeedLimitStep))) != 3) return false;
  const __m128d low = _mm_add_pd(_mm_set_pd(m_dY, m_dX), v);
  const __m128d high = _mm_sub_pd(_mm_add_pd(low, _mm_cvtepi32_pd(_mm_set_epi32(0, 0, m_nHitH, m_nHitW))),
                                  _mm_set1_pd(1.0));
  const __m128d inside = _mm_and_pd(_mm_cmpge_pd(low, _mm_set_pd(innerY.lo, innerX.lo)),
                                    _mm_cmplt_pd(high, _mm_set_pd(innerY.hi, innerX.hi)));
  if (_mm_movemask_pd(inside) != 3) return false;
  const __m128i lowPx = _mm_cvttpd_epi32(low);
  const __m128i cells = _mm_srai_epi32(_mm_unpacklo_epi64(lowPx, _mm_cvttpd_epi32(high)), 5);
  const __m128i was = _mm_set_epi32(m_nCellB, m_nCellR, m_nCellT, m_nCellL);
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(cells, was)) != 0xFFFF) return false;
  m_dLastKnockVY = m_dKnockVY;
  m_dX = _mm_cvtsd_f64(low);
  m_dY = _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
  m_dRight = _mm_cvtsd_f64(high);
  m_dBottom = _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
  FollowHitRectsXAt(_mm_cvtsi128_si32(lowPx));
  FollowHitRectsYAt(_mm_cvtsi128_si32(_mm_srli_si128(lowPx, 4)));
  return true;
#else
  (void)innerX;
  (void)innerY;
  return false;
#endif
}

// The list counts its solid charas and those of a wake-up group with a mask: the opening of a
// sub-step walks every chara only when one of them is of a group.
enum : uint8_t { CHARAKIND_SOLID = 1, CHARAKIND_GROUPED = 2 };
struct CharaSlot {
  static constexpr int kKinds = 2;
  uint32_t& operator()(Character& c) const { return c.m_nListPlace; }
  static uint8_t KindsOf(const Character& c) {
    return (c.m_Chara.cSolid == 1 ? CHARAKIND_SOLID : 0) | (c.m_dwGroupMask != 0 ? CHARAKIND_GROUPED : 0);
  }
  static uint8_t& Counted(Character& c) { return c.m_nListKinds; }
};

// The charas in play, by value, in pooled nodes that never move (the faction lists hold their
// addresses), walked in list order through an array of their addresses.
class CharaList : public SlotList<Character, CharaSlot> {
 public:
  // Of the charas counted (CountNew).
  uint32_t Solids() const { return CountOf(0); }
  uint32_t Grouped() const { return CountOf(1); }
};
extern CharaList g_CharaList;

// Unregisters a chara from the scene's faction lists and erases it; gives the next one.
CharaList::iterator RemoveCharacter(GameScene& scene, CharaList& list, CharaList::iterator it);

// A territory or trigger byte: range in pixels and kind; bytes -128..-3 leave both outputs as they are.
void DecodeArea(int32_t* range, int32_t* kind, int8_t n);
// A wake-up group byte: mask, group and the two skip flags (a byte outside 0..126: mask 0, all).
void DecodeGroup(int8_t n, uint32_t* mask, int32_t* group, int32_t* skipX, int32_t* skipY);

// The charas' animation: 0 standing, 1 walking, 2 the attack (then back to 0).
extern const AnimRow* const g_CharaAnimTable[3];
