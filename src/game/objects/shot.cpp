#include "game/objects/shot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/frame_timing.h"
#include "game/formations.h"
#include "game/game_scene.h"
#include "game/objects/player.h"
#include "game/objects/actor.h"
#include "game/objects/aim.h"
#include "game/objects/game_object_inline.h"
#include "game/play_map.h"
#include "game/trunc_to_int.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_surface.h"
#include "stage/stage_model.h"

namespace {

// The end value -4 is held (a step after it stays there instead of reading past the table).
constexpr AnimRow kSwing[] = {{0, 7, 0}, {1, 7, 0}, {2, 7, 0}, {-4, 1, 0}, {-1, 0, 0}};
constexpr AnimRow kBullet[] = {{0, 8, 0}, {1, 8, 0}, {-2, 0, 0}};

void MoveStraight(Shot&, GameObject&) {}

void MoveAimHero(Shot& s, GameObject& hero) {
  if (s.m_bMoveStarted) return;
  s.m_bMoveStarted = 1;
  // The spread formation aims its shots itself.
  if (s.m_Act.cFormation != 2) AimAt(s, hero, s.m_Act.cSpeed / g_StageHeader.dSubSteps, 1, 1, 0);
}

// The wave shots' accelerations at every phase of the stage's sub-steps, worked out by WaveAccel
// itself once instead of a sine for every shot and sub-step.
class WaveAccels {
 public:
  double Step(int32_t& phase, int offset) {
    const double b = g_StageHeader.dSubSteps;
    if (b != m_b || g_StageHeader.dSubSteps2 != m_b2) Fill();
    if ((offset != 0 && offset != 180) || phase < 0 || phase >= m_count) return WaveAccel(96, 3, phase, 1, offset);
    const double a = m_accel[offset == 0 ? 0 : 1][phase];
    // The phase advances as WaveAccel advances it.
    phase = phase + 1;
    if (phase >= 360 * b) phase = TruncToInt(phase - 360 * b);
    return a;
  }

 private:
  static constexpr int kMaxPhases = 3600;  // 360 b at 10 sub-steps
  void Fill() {
    m_b = g_StageHeader.dSubSteps;
    m_b2 = g_StageHeader.dSubSteps2;
    const double span = 360 * m_b;
    m_count = span >= 1 && span <= kMaxPhases ? static_cast<int>(span) : 0;
    for (int k = 0; k < 2; ++k) {
      for (int32_t p = 0; p < m_count; ++p) {
        int32_t phase = p;
        m_accel[k][p] = WaveAccel(96, 3, phase, 1, k * 180);
      }
    }
  }
  double m_b = 0, m_b2 = 0;
  int m_count = 0;  // phases 0 .. m_count - 1 are in the table
  double m_accel[2][kMaxPhases] = {};
};
WaveAccels s_waveAccels;

void MoveWave(Shot& s, int offset) {
  if (!s.m_bMoveStarted) {
    s.m_bMoveStarted = 1;
    int32_t phase = TruncToInt(360 * g_StageHeader.dSubSteps - 1);
    s.m_dVY += WaveSpeed(96, 3, phase, 1, offset);
  }
  s.m_dVY += s_waveAccels.Step(s.m_nWavePhase, offset);
}

void MoveWaveUp(Shot& s, GameObject&) { MoveWave(s, 180); }
void MoveWaveDown(Shot& s, GameObject&) { MoveWave(s, 0); }

void MoveFall(Shot& s, GameObject&) {
  if (s.m_bMoveStarted) return;
  s.m_bMoveStarted = 1;
  s.m_bFlying = 0;  // gravity acts from now on; the wall mode stays 0
}

}  // namespace

const AnimRow* const g_ShotAnimTable[2] = {kSwing, kBullet};
const ShotMoveHandler g_ShotMoveHandlers[5] = {MoveStraight, MoveAimHero, MoveWaveUp, MoveWaveDown, MoveFall};

void Shot::FixPage(ActionData& ad) {
  if (ad.cSize == 0) ad.cSize = 1;
}

void Shot::Setup(int id, const Actor& owner, int kind, ActionData& ad, double x, double y, double vx, double vy) {
  FixPage(ad);
  static_assert(offsetof(ActionData, cDistance) - offsetof(ActionData, cGraphic) == sizeof(ShotAct) - 1);
  std::memcpy(static_cast<void*>(&m_Act), &ad.cGraphic, sizeof m_Act);
  // A size byte outside 1..10 from a file would give negative or map-sized boxes.
  m_Act.cSize = std::clamp<int8_t>(m_Act.cSize, 1, 10);
  m_bBullet = kind != ACTION_SWORD ? 1 : 0;
  const int w = m_bBullet ? 16 : 32, h = m_bBullet ? 16 : 24;
  Init(owner.m_nKind, id, m_Act.cFaction, m_Act.cGraphic, g_ShotAnimTable, m_bBullet ? 1 : 0, 0, 0, w, h, w, h,
       vx > 0 ? 1 : 0, 1, m_Act.cSize);
  if (m_Act.cFaction == -1) {
    m_Act.cFaction = owner.m_Chara.cFaction;
    m_nFaction = m_Act.cFaction;
  }
  m_dX = x;
  ClampToMapX();
  m_dY = y;
  object_ops::ClampY(*this, 2);

  const double b = g_StageHeader.dSubSteps;
  m_dVX = vx / b;
  m_dVY = vy / b;

  const int range = m_Act.cDistance, speed = m_Act.cSpeed, width = m_nHitW;
  if (range == 0) {
    m_nLife = 0;
  } else if (speed != 0) {
    const int o = std::max(0, 16 * range - width);
    const double t = std::abs(speed) / b;
    if (o > 0 && t > 0) m_nLife = TruncToInt(o / t);
    else if (width < TruncToInt(t * b)) m_nLife = TruncToInt(width / t);
    else m_nLife = TruncToInt(b);
    if (m_nLife < g_StageHeader.nSubSteps) {
      // Too fast for its range: slowed to cover the range in one frame.
      const double a = std::fabs(vx) + std::fabs(vy);
      if (o == 0 || a == 0) {  // a sword (no velocity) used to get NaN here
        m_dVX = m_dVY = 0;
      } else {
        m_dVX = (o / b) * vx / a;
        m_dVY = (o / b) * vy / a;
      }
      m_nLife = TruncToInt(b);
    }
  } else {
    // Tenths of a second at the target rate; the rate is not capped above, so g x F is 64-bit.
    const int64_t tenths = static_cast<int64_t>(range) * g_TargetFps / 10;
    m_nLife = TruncToInt(b * static_cast<double>(tenths));
  }
  m_bPierceBlocks = m_Act.cPierce == 1 || m_Act.cPierce == 3 ? 1 : 0;
  m_bClash = m_Act.cPierce == 2 || m_Act.cPierce == 3 ? 1 : 0;
  m_nScreenMargin = owner.m_nKind == 1 ? 0 : 1;
  m_bMoveStarted = 0;
  m_nClearBlocks = 0;
  m_pHitList.Clear();
}

int Shot::ClampToMapX() { return ClampToMapXAs<true>(); }

template <bool kWatch>
int Shot::ClampToMapXAs() {
  const int world = g_GameScene->m_ScrollX.m_nWorldSize;
  int code = 0;
  if (m_dX < 0) {
    m_dX = 0;
    code = 1;
  } else if (m_dX + m_nHitW - 1 >= world) {
    m_dX = static_cast<double>(world) - m_nHitW;
    code = 1;
  }
  m_dRight = m_dX + m_nHitW - 1;
  if constexpr (kWatch) object_ops::UpdateCellsX(*this);
  else object_ops::SetCellsX(*this);
  return code;
}

int Shot::UpdateMotion(GameObject& hero) {
  if (!m_bBullet) {
    g_FormationHandlers[FORMATION_SWORD].attach(*this, g_Player);  // only the hero swings swords
    return 0;
  }
  const int move = m_Act.cShotMove;
  // A movement byte outside the table moves straight (and moving straight does nothing).
  if (move > SHOTMOVE_STRAIGHT && move <= SHOTMOVE_FALL) g_ShotMoveHandlers[move](*this, hero);
  if (m_Act.cDistance != 0) {
    if (m_nLife <= 0) return 1;
    --m_nLife;
  }
  return 0;
}

int Shot::MoveX() { return MoveXAs<true>(); }
int Shot::MoveY() { return MoveYAs<true>(); }

template <bool kWatch>
int Shot::MoveXAs() {
  if (m_dForceX != 0) {
    object_ops::ApplyFriction(*this, m_dForceX);
    m_dVX += m_dForceX;
  }
  const double limit = g_StageHeader.dSpeedLimitStep;
  if (m_dVX > limit) m_dVX = limit;
  else if (m_dVX < -limit) m_dVX = -limit;
  m_dX += m_dVX;
  return ClampToMapXAs<kWatch>();
}

template <bool kWatch>
int Shot::MoveYAs() {
  if (m_bFlying && m_dForceY != 0) {
    object_ops::ApplyFriction(*this, m_dForceY);
    m_dVY += m_dForceY;
  }
  const int code = object_ops::StepY<kWatch>(*this, 2);
  // The second clamp settles only a box that StepY's clamp left outside the map (one taller than
  // the map); for any other it would work out the same edge and cells again.
  if (m_dY < 0 || m_dBottom >= g_GameScene->m_ScrollY.m_nWorldSize) object_ops::ClampY<kWatch>(*this, 2);
  return code;
}

namespace {

// The view at (cx, cy) widened by m screens on every side.
void WidenedView(double cx, double cy, int m, int& xl, int& xr, int& yt, int& yb) {
  xl = TruncToInt(cx - 640 * m);
  xr = TruncToInt(cx + 640 * m + 640);
  yt = TruncToInt(cy - 480 * m);
  yb = TruncToInt(cy + 480 * m + 480);
}

}  // namespace

namespace {

// A new number whenever what the block test reads besides the shot may have changed.
uint32_t BlocksNow() {
  struct Seen {
    uint32_t generation, sw;
    const BlockData* map;
    size_t size;
    int32_t rowShift;
    bool operator==(const Seen&) const = default;
  };
  static Seen seen{};
  static uint32_t number = 0;
  const Seen now{g_PlayMapGeneration, g_GameScene->m_dwSwitch, g_PlayMap.data(), g_PlayMap.size(),
                 g_GameScene->m_ScrollX.m_nRowShift};
  if (number == 0 || !(now == seen)) {
    seen = now;
    if (++number == 0) number = 1;
  }
  return number;
}

}  // namespace

ShotViewEdges ShotViewEdges::Now() {
  const ScrollAxis& ax = g_GameScene->m_ScrollX;
  const ScrollAxis& ay = g_GameScene->m_ScrollY;
  ShotViewEdges e;
  for (int m = 0; m < 2; ++m) WidenedView(ax.m_dPos, ay.m_dPos, m, e.xl[m], e.xr[m], e.yt[m], e.yb[m]);
  e.worldW = ax.m_nWorldSize;
  e.worldH = ay.m_nWorldSize;
  e.blocks = BlocksNow();
  return e;
}

bool Shot::IsOffScreen() const { return IsOffScreen(ShotViewEdges::Now()); }

bool Shot::IsOffScreen(const ShotViewEdges& view) const {
  if (m_bActive) return false;
  const int m = m_nScreenMargin;
  int xl, xr, yt, yb;
  if (m == 0 || m == 1) {
    xl = view.xl[m];
    xr = view.xr[m];
    yt = view.yt[m];
    yb = view.yb[m];
  } else {
    WidenedView(g_GameScene->m_ScrollX.m_dPos, g_GameScene->m_ScrollY.m_dPos, m, xl, xr, yt, yb);
  }
  const bool wave = m_Act.cShotMove == SHOTMOVE_WAVE_UP || m_Act.cShotMove == SHOTMOVE_WAVE_DOWN;
  if (m_dRight <= xl && m_dVX <= 0) return true;
  if (m_dX >= xr && m_dVX >= 0) return true;
  if (!wave && m_dBottom <= yt && m_dVY <= 0) return true;
  if (!wave && m_dY >= yb && m_dVY >= 0) return true;
  return !(m_dX > 0 && m_dRight < view.worldW - 1 && m_dY > 0 && m_dBottom < view.worldH - 1);
}

bool Shot::HitsBlock() const {
  bool inside;
  return HitsBlock(inside);
}

void Shot::BlockTestCells(int32_t cells[4]) const {
  if (m_nHitW > 32) {
    // As the broad test works them out: the far corner from the near corner's pixel (the right
    // edge's own cell may differ where its sum rounds).
    const ptrdiff_t x0 = TruncToInt(m_dX), y0 = TruncToInt(m_dY);
    cells[0] = static_cast<int32_t>(x0 >> 5);
    cells[1] = static_cast<int32_t>(y0 >> 5);
    cells[2] = static_cast<int32_t>((x0 + m_nHitW - 1) >> 5);
    cells[3] = static_cast<int32_t>((y0 + m_nHitH - 1) >> 5);
  } else {
    cells[0] = m_nCellL;
    cells[1] = m_nCellT;
    cells[2] = m_nCellR;
    cells[3] = m_nCellB;
  }
}

bool Shot::HitsBlock(bool& inside) const {
  inside = false;
  if (m_bPierceBlocks) return false;
  const GameScene& g = *g_GameScene;
  auto hits = [&](ptrdiff_t column, ptrdiff_t row) {
    return object_ops::BlockHit(PlayMapAt(g.MapIndex(column, row)), m_nFaction) != 0;
  };
  if (m_nHitW > 32) {
    // Samples every 32 px across the box, the last exactly on its far edge.
    const ptrdiff_t x0 = TruncToInt(m_dX), y0 = TruncToInt(m_dY);
    // The samples step one cell at a time, so they cover every cell from the near corner's to the
    // far corner's: inside the map these are tested row by row without the guarded access.
    const ptrdiff_t c0 = x0 >> 5, c1 = (x0 + m_nHitW - 1) >> 5, r0 = y0 >> 5, r1 = (y0 + m_nHitH - 1) >> 5;
    if (c0 <= c1 && r0 <= r1 && g.MapIndex(c0, r0) >= 0 &&
        g.MapIndex(c1, r1) < static_cast<ptrdiff_t>(g_PlayMap.size())) {
      inside = true;
      for (ptrdiff_t r = r0; r <= r1; ++r) {
        const BlockData* row = g_PlayMap.data() + g.MapIndex(c0, r);
        // An empty cell stops nobody, whatever its switch and exempt faction.
        for (ptrdiff_t c = 0; c <= c1 - c0; ++c)
          if (row[c].cHitType != BLOCKHIT_NONE && object_ops::BlockHit(row[c], m_nFaction) != 0) return true;
      }
      return false;
    }
    for (int dy = 0;; dy += 32) {
      const int oy = std::min(dy, m_nHitH - 1);
      for (int dx = 0;; dx += 32) {
        const int ox = std::min(dx, m_nHitW - 1);
        if (hits((x0 + ox) >> 5, (y0 + oy) >> 5)) return true;
        if (ox == m_nHitW - 1) break;
      }
      if (oy == m_nHitH - 1) break;
    }
    return false;
  }
  // Inside the map, four empty corner cells are looked at without the guarded access.
  const ptrdiff_t l = m_nCellL, t = m_nCellT, r = m_nCellR, b = m_nCellB;
  if (l <= r && t <= b && g.MapIndex(l, t) >= 0 && g.MapIndex(r, b) < static_cast<ptrdiff_t>(g_PlayMap.size())) {
    inside = true;
    const BlockData* map = g_PlayMap.data();
    const int any = map[g.MapIndex(l, t)].cHitType | map[g.MapIndex(l, b)].cHitType |
                    map[g.MapIndex(r, t)].cHitType | map[g.MapIndex(r, b)].cHitType;
    if (any == 0) return false;
  }
  return hits(l, t) || hits(l, b) || hits(r, t) || hits(r, b);
}

// Everything it calls is inlined into it, so that the work whose results it does not use (the
// edge codes of the moves) is left out. The grid that watches the shot's cells learns of new ones
// once, after both moves, and only when the shot stays (a shot that goes leaves the grid from where
// it was filed; nothing in between asks the grid).
[[gnu::flatten]] bool Shot::RunSubStep(GameObject& hero, bool heroList, const ShotViewEdges& view) {
  if (UpdateMotion(hero) != 0) return true;
  object_ops::ApplyGravity(*this);
  const int32_t l = m_nCellL, t = m_nCellT, r = m_nCellR, b = m_nCellB;
  MoveYAs<false>();
  MoveXAs<false>();
  if (IsOffScreen(view)) return true;
  if (heroList && !m_bBullet && m_Anim.GetValue() == -4) return true;
  if (!m_bPierceBlocks) {
    // Cells found clear stay clear while the map and the switches stay as they were.
    int32_t cells[4];
    BlockTestCells(cells);
    if (m_nClearBlocks != view.blocks || cells[0] != m_ClearCells[0] || cells[1] != m_ClearCells[1] ||
        cells[2] != m_ClearCells[2] || cells[3] != m_ClearCells[3]) {
      bool inside;
      if (HitsBlock(inside)) return true;
      // Only a test inside the map is kept: one outside goes through the guarded access each time.
      m_nClearBlocks = inside ? view.blocks : 0;
      std::copy_n(cells, 4, m_ClearCells);
    }
  }
  // CellsChanged passes over a shot that no grid holds, so the watch flag (a line the pass reads
  // nowhere else) is not read.
  if (l != m_nCellL || t != m_nCellT || r != m_nCellR || b != m_nCellB) CellsChanged(*this);
  return false;
}

// The shot pass of a sub-step. The walk steps through the list's places itself (a removal leaves a
// hole and a push adds a place, and the places are read again after each shot, as the list's own
// iterators do), and everything but the removal and the grid's upkeep is inlined into it, the shot's
// sub-step included (a call per shot saved and restored six registers).
[[gnu::flatten]] void RunShotPass(ShotList& list, GameObject& hero, bool heroList) {
  // The sub-step's activation is applied to each shot as it is visited.
  const ShotList::Activation a = list.m_Activation;
  list.m_Activation.pending = false;
  const uint32_t activate = a.pending ? a.end : 0;
  // Nothing in the pass moves the view.
  const ShotViewEdges view = ShotViewEdges::Now();
  for (uint32_t at = 0; at < list.Places(); ++at) {
    Shot* s = list.At(at);
    if (!s) continue;
    if (at + kShotsAhead < list.Places())
      if (const Shot* ahead = list.At(at + kShotsAhead)) ahead->Prefetch();
    if (at < activate) s->m_bActive = object_ops::IsOnScreenAt(*s, a.cx, a.cy);
    if (s->RunSubStep(hero, heroList, view)) RemoveShot(list, list.IteratorTo(*s));
  }
}

void Shot::Draw(SurfaceDesc* target, bool frozen) {
  const int f = frozen ? m_Anim.GetValue() : m_Anim.Step();
  const bool scaled = m_Act.cSize > 1;
  SurfaceDesc* sheet = &g_SurfaceTable[SelectSheet(14, scaled)];
  int sx, sy;
  if (m_bBullet) {
    sx = (f + 2 * m_nFacing) * 16;
    sy = (m_nGraphic + 3) * 16;
  } else {
    sx = f * 32;
    sy = m_nFacing * 24;
  }
  if (!scaled) DDBlt(target, m_rcScreen[0], m_rcScreen[1], m_nSpriteW, m_nSpriteH, sheet, sx, sy, 1);
  else DDBltEx(target, m_rcScreen[0], m_rcScreen[1], m_nSpriteW, m_nSpriteH, sheet, sx, sy, m_nBaseSpriteW,
               m_nBaseSpriteH, 1);
}
