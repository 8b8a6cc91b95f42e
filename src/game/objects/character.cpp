#include "game/objects/character.h"

#include <new>

#include "base/diagnostics.h"
#include "base/helpers.h"
#include "base/settings.h"
#include "game/chara_fire.h"
#include "game/chara_moves.h"
#include "game/objects/game_object_inline.h"
#include "game/objects/player.h"
#include "game/trunc_to_int.h"

CharaList g_CharaList;

namespace {

constexpr AnimRow kStand[] = {{0, 2147483647, 0}, {-2, 0, 0}};
constexpr AnimRow kWalk[] = {{0, 15, 0}, {1, 15, 0}, {-2, 0, 0}};
constexpr AnimRow kAttack[] = {{2, 30, 0}, {3, 30, 0}, {-3, 0, 0}};

constexpr int32_t kBodyBox[4] = {2, 8, 12, 22};
constexpr int32_t kSolidHurtBox[4] = {0, 0, 32, 32};
constexpr int32_t kHurtBox[4] = {0, 0, 16, 30};

bool FiresShotsOrSummons(int kind) {
  return kind == ACTION_SHOT || kind == ACTION_SUMMON_CHARA || kind == ACTION_SUMMON_ITEM;
}

}  // namespace

const AnimRow* const g_CharaAnimTable[3] = {kStand, kWalk, kAttack};

void DecodeArea(int32_t* range, int32_t* kind, int8_t n) {
  if (n == 0) {
    *range = 0;
    *kind = AREA_ALWAYS;
  } else if (n == -1 || n == -2) {
    *range = 0;
    *kind = n == -1 ? AREA_RIDING : AREA_RIDDEN;
  } else if (n >= 1 && n <= 11) {
    *range = (n - 1) * 32;
    *kind = AREA_NEAR;
  } else if (n >= 12 && n <= 22) {
    *range = (n - 12) * 32;
    *kind = AREA_NEAR_ONCE;
  } else if (n >= 23 && n <= 32) {
    *range = (n - 22) * 32;
    *kind = AREA_FRONT;
  } else if (n >= 33) {
    *range = (n - 32) * 32;
    *kind = AREA_FRONT_ONCE;
  }
}

void DecodeGroup(int8_t n, uint32_t* mask, int32_t* group, int32_t* skipX, int32_t* skipY) {
  int c = 0;
  *mask = 0;
  *skipX = *skipY = 0;
  if (n >= 0 && n <= 2) {
    *group = GROUP_A;
    c = n;
  } else if (n >= 3 && n <= 5) {
    *group = GROUP_B;
    c = n - 3;
  } else if (n >= 6 && n <= 65) {
    *mask = 1u << ((n - 6) / 3);
    *group = GROUP_A;
    c = (n - 6) % 3;
  } else if (n >= 66 && n <= 125) {
    *mask = 1u << ((n - 66) / 3);
    *group = GROUP_B;
    c = (n - 66) % 3;
  } else {
    *group = GROUP_ALL;
    if (n == 126) *skipX = *skipY = 1;
    return;
  }
  if (c == 1) *skipY = 1;
  else if (c == 2) *skipX = 1;
}

void Character::Setup(int id, CharaData* cd, const Item* carried) {
  if (cd->cSize == 0) cd->cSize = 1;
  SetParams(cd);
  const bool solid = m_Chara.cSolid == 1;
  Init(2, id, m_Chara.cFaction, m_Chara.cGraphic, g_CharaAnimTable, 0, solid ? 0 : 8, solid ? 0 : 2, solid ? 32 : 16,
       solid ? 32 : 30, 32, 32, m_Chara.cFacing != 0 ? 1 : 0, m_Chara.cFlight, 1);
  const int32_t* hurt = m_Chara.cSolid != 0 ? kSolidHurtBox : kHurtBox;
  for (int i = 0; i < 4; ++i) {
    m_BodyBox[i] = m_BodyBoxBase[i] = kBodyBox[i];
    m_HurtBox[i] = m_HurtBoxBase[i] = hurt[i];
  }
  ForgetHitRects();
  SetScale(m_Chara.cSize, 1);
  m_dMoveSpeed = m_dSubSpeed = 0;
  m_nPatternFlag = m_nPhase = 0;
  m_bAreaLatch = m_nAreaRange = m_nAreaKind = 0;
  m_nPeriod = 0;
  m_dChargeVX = m_dChargeVY = 0;
  m_CarriedItem = carried ? *carried : Item();
  DecodeGroup(m_Chara.cGroup, &m_dwGroupMask, &m_nGroup, &m_bSkipX, &m_bSkipY);
  m_bInView = 0;
  // A switch byte outside 1..32 from a file wraps its shift instead of shifting out of range.
  m_dwAppearMask = m_Chara.cAppearSwitch != 0 ? static_cast<uint32_t>(GetBitMask(m_Chara.cAppearSwitch - 1)) : 0;
  m_bAppeared = m_bJumped = 0;
  m_Anim.Start(m_bFlying ? 0 : 1);
}

void Character::SetScale(int n, int o) {
  if (n == o) return;
  GameObject::SetScale(n, o);
  for (int i = 0; i < 4; ++i) {
    if (m_Chara.cSolid == 0) {
      m_BodyBox[i] = n * m_BodyBoxBase[i];
      m_HurtBox[i] = n * m_HurtBoxBase[i];
    } else {
      const int32_t whole[4] = {0, 0, m_nHitW, m_nHitH};
      m_BodyBox[i] = m_HurtBox[i] = whole[i];
    }
  }
  UpdateHitRectsX();
  UpdateHitRectsY();
}

void Character::PlaceAtCell(int column, int row) {
  m_dX = (g_GameScene->m_ScrollX.m_nMarginCells + column) * 32 + m_nBaseDrawOffX + 0.5;
  m_dY = (g_GameScene->m_ScrollY.m_nMarginCells + row) * 32 + m_nBaseDrawOffY;
  const int size = m_Chara.cSize;
  m_dX -= (size - 1) * (m_nBaseHitW >> 1);
  ClampX(2);
  m_dY -= (size - 1) * m_nBaseHitH;
  ClampY(2);
  SettleX();
  SettleY();
}

void Character::SetupMovement() {
  const double b = g_StageHeader.dSubSteps;
  const double limit = g_StageHeader.dSpeedLimitStep;
  auto clamped = [limit](double v) { return v > limit ? limit : v < -limit ? -limit : v; };
  m_dMoveSpeed = clamped(m_Chara.cSpeed / b);
  m_dSubSpeed = clamped(m_Chara.cSubSpeed / b);
  const double v = b * m_dMoveSpeed;
  DecodeArea(&m_nAreaRange, &m_nAreaKind, m_Chara.cTerritory);
  const int r = m_Chara.cMoveRange;
  const int ib = g_StageHeader.nSubSteps;
  switch (m_Chara.cMoveType) {
    case MOVE_HORZ_SHUTTLE_A:
    case MOVE_VERT_SHUTTLE_A:
      if (m_dMoveSpeed != 0 && r != 0) {
        const int n = TruncToInt(r * 32 / v);
        m_nPeriod = ((n < 0 ? -n : n) + 1) * ib;
      }
      break;
    case MOVE_HORZ_SHUTTLE_B:
    case MOVE_VERT_SHUTTLE_B:
      if (r != 0) m_nPeriod = r * 32 * ib;
      break;
    case MOVE_CIRCLE:
      if (r != 0) {
        const int radius = r * 32;
        m_nPeriod = radius * ib;
        if (m_nFacing == 0) {
          m_dY -= radius;
          m_nWavePhase = m_nPhase = 180 * ib;
        } else {
          m_dY += radius;
          m_nWavePhase = m_nPhase = 0;
        }
        m_nSignX = m_dMoveSpeed < 0 ? -1 : 1;
        m_nSignY = 1;
        SettleY();
      }
      break;
    case MOVE_BOSS:
      if (m_dMoveSpeed != 0 && r != 0) m_nPeriod = TruncToInt(r * 32 / v + 1.0) * ib;
      break;
    default:
      break;
  }
}

void Character::BuildActions() {
  m_pActions.Clear();
  const int b = g_StageHeader.nSubSteps;
  for (const ActionData& ad : m_Chara.action) {
    if (ad.cKind == 0) continue;
    ActionState st;
    st.adData = ad;
    CalcActionTimes(st, st.adData);
    DecodeArea(&st.nTriggerRange, &st.nTriggerKind, ad.cTerritory);
    st.nList = 0;
    if (FiresShotsOrSummons(ad.cKind)) {
      // The first activation comes 30 frames early.
      const int D = st.nDurationTime, I = st.nIntervalTime, d = st.nDelay - 30 * b;
      st.nDelay = d;
      if (g_Settings.nGameSwitch == 0) {
        if (d < 0) {
          st.nActive = D + 30 * b + d;
          st.nDelay = I - 30 * b;
          if (I < 30 * b && ad.cTiming >= ad.cInterval) st.nBonusTime = -6 * b;
        }
      } else if (d < 0) {
        st.nActive = -d;
        st.nDelay = I - d;
        if (st.nDelay < 0) st.nDelay = 0;
      }
    }
    if (ad.cKind == ACTION_SUMMON_CHARA) st.adData.cSpeed = 1;
    try {
      m_pActions.Items().push_back(st);
    } catch (const std::bad_alloc&) {
      DebugLogString("err");
      ShowOutOfMemory();
      return;
    }
  }
}

// The moves run for every awake chara each sub-step: the object operations are inlined. The clamp
// already works out the right (bottom) edge and the cells from the position it leaves.
int Character::SettleX() {
  const int code = object_ops::ClampX(*this, 2);
  FollowHitRectsX();
  return code;
}

int Character::SettleY() {
  const int code = object_ops::ClampY(*this, 2);
  FollowHitRectsY();
  return code;
}

int Character::MoveX() { return MoveXIn(object_ops::MapInnerOf(g_GameScene->m_ScrollX)); }

int Character::MoveY() { return MoveYIn(object_ops::MapInnerOf(g_GameScene->m_ScrollY)); }

// The step clamps to the map already; a second clamp changes nothing unless the box is wider (taller)
// than the map, so only then is it run again.
int Character::ClampOutsideX() {
  const int r = object_ops::ClampX(*this, 2);
  if (m_nHitW > g_GameScene->m_ScrollX.m_nWorldSize) object_ops::ClampX(*this, 2);
  FollowHitRectsX();
  return r == 3 ? 4 : r;
}

int Character::ClampOutsideY() {
  const int r = object_ops::ClampY(*this, 2);
  if (m_nHitH > g_GameScene->m_ScrollY.m_nWorldSize) object_ops::ClampY(*this, 2);
  FollowHitRectsY();
  if (m_bFlying) return r == 3 || r == 6 ? 8 : r;
  return r == 5 || r == 6 ? 7 : r;
}

int Character::TestArea(const Player& hero, int32_t* latch, int range, int kind) const {
  if (*latch) return 1;
  bool in = false;
  switch (kind) {
    case AREA_ALWAYS:
      *latch = 1;
      return 1;
    case AREA_RIDING:
    case AREA_RIDDEN:
      in = hero.m_bRiding && hero.m_nCarrierId == m_nId;
      break;
    case AREA_NEAR:
    case AREA_NEAR_ONCE:
      in = OverlapsX(hero, range, range, AREA_NEAR);
      break;
    case AREA_FRONT:
    case AREA_FRONT_ONCE:
      in = m_nFacing == 0 ? OverlapsX(hero, range, 0, AREA_FRONT) : OverlapsX(hero, 0, range, AREA_FRONT);
      break;
    default:
      return 0;
  }
  if (in && (kind == AREA_RIDDEN || kind == AREA_NEAR_ONCE || kind == AREA_FRONT_ONCE)) *latch = 1;
  return in ? 1 : 0;
}

int Character::TestTrigger(const Player& hero, ActionState& s) const {
  // A trigger once passed stays passed: the action runs on whatever the hero does.
  if (s.nDurationTime > 0 && s.bTriggered) return 1;
  if (!TestArea(hero, &s.bTriggerLatch, s.nTriggerRange, s.nTriggerKind)) return 0;
  s.bTriggered = 1;
  return 1;
}

// A ready page's start (its trigger holds and it is not active): the attack's lead-in, or the
// page's cost and its run. 1 when the cost killed the chara. Out of line: a page starts seldom, and
// the walk over the pages of every chara each sub-step keeps fewer values without it.
[[gnu::noinline]] int Character::StartPage(ActionState& s) {
  const int kind = s.adData.cKind;
  int result = 0;
  s.bReady = 0;
  if (FiresShotsOrSummons(kind)) {
    // The lead-in of the attack animation before the first firing; the cost comes with it.
    const int b30 = 30 * g_StageHeader.nSubSteps;
    s.nActive = s.nDurationTime + (s.nIntervalTime < b30 ? s.nIntervalTime : b30);
    s.nActive += s.nBonusTime;
    s.nBonusTime = 0;
  } else if (kind == ACTION_JUMP && !m_bJumped) {
    // The first jump is free.
  } else if (ChangeHP(-static_cast<int>(s.adData.byHPCost))) {
    result = 1;
  }
  s.nDelay = s.nIntervalTime;
  if (!FiresShotsOrSummons(kind)) s.nActive = s.nDurationTime;
  return result;
}

// The action pages from s to the last, each whose trigger holds; 1 when a cost killed the chara.
[[gnu::noinline]] int Character::RunPagesFrom(Player& hero, ShotList& shots, ActionState* s) {
  int result = 0;
  for (ActionState* const end = m_pActions.Items().data() + m_pActions.Items().size(); s != end; ++s) {
    if (!TestTrigger(hero, *s)) continue;
    if (!s->bReady) {
      CountDown(&s->nDelay);
      if (s->nDelay <= 0) s->bReady = 1;
    }
    if (s->bReady && s->nActive <= 0 && StartPage(*s)) result = 1;
    const int kind = s->adData.cKind;
    // The shot action (the table's entry for it) inline; the others through the table.
    if (kind == ACTION_SHOT) {
      if (chara_fire::ActShot(*this, *s, hero, shots)) result = 1;
    } else if (kind >= 0 && kind < kCharaActionKinds && g_CharaActionHandlers[kind](*this, *s, hero, shots)) {
      result = 1;
    }
  }
  return result;
}

// Each action page; 1 when a cost killed the chara. The leading shot pages that are between their
// firings only count down (all their sub-step would do) without a call; from the first page that
// does more, RunPagesFrom runs the rest in order.
inline int Character::RunActions(Player& hero, ShotList& shots) {
  for (ActionState& s : m_pActions.Items()) {
    if (!chara_fire::OnlyCounts(*this, s)) return RunPagesFrom(hero, shots, &s);
    s.nActive -= 1;
  }
  return 0;
}

// The rest of a paged chara's sub-step from page s on (none: only the end of the attack animation).
[[gnu::noinline]] int Character::FinishPages(Player& hero, ShotList& shots, ActionState* s) {
  const int result = s ? RunPagesFrom(hero, shots, s) : 0;
  EndAttackAnim();
  return result;
}

// The whole sub-step of a paged chara.
[[gnu::noinline]] int Character::UpdatePaged(Player& hero, ShotList& shots) {
  RunPattern(hero);
  const int result = RunActions(hero, shots);
  EndAttackAnim();
  return result;
}

// Update's build for a chara with action pages (the one without them is Update itself, inline). A
// standing chara in its territory for good whose pages only count down (most shooters between their
// firings) takes the steps of RunPattern, RunActions and EndAttackAnim that do anything for it, with
// no call (and so no saved registers) unless a page does more or the attack animation ends.
template <bool kPages>
int Character::UpdateAs(Player& hero, ShotList& shots) {
  if constexpr (kPages) {
    if (m_bAreaLatch == 0 || m_Chara.cFlight == 4 || m_Chara.cTransparent == 2 || m_Chara.cMoveType != MOVE_STAY)
      return UpdatePaged(hero, shots);
    m_dVX = 0;
    if (m_bFlying) m_dVY = 0;
    m_bTransparent = 0;
    for (ActionState& s : m_pActions.Items()) {
      if (!chara_fire::OnlyCounts(*this, s)) return FinishPages(hero, shots, &s);
      s.nActive -= 1;
    }
    if (m_Anim.GetId() == 2 && m_Anim.PeekNext() == -3) return FinishPages(hero, shots, nullptr);
    return 0;
  } else {
    RunPattern(hero);
    EndAttackAnim();
    return 0;
  }
}

template int Character::UpdateAs<true>(Player& hero, ShotList& shots);

void Character::Draw(SurfaceDesc* target, bool keepFrame) {
  const int frame = keepFrame ? m_Anim.GetValue() : m_Anim.Step();
  if (m_bTransparent || m_bHidden) return;
  DrawSprite(target, (frame + 8 * m_Chara.cSolid) * 32);
}

int Character::DrawDying(SurfaceDesc* target, bool keepFrame) {
  if (m_bHidden) return 1;
  DrawSplit(target, m_nDeathCount * 4);
  if (keepFrame) return 0;
  m_nDeathCount += 1;
  return m_nDeathCount > 10 ? 1 : 0;
}
