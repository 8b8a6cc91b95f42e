/*
 * Gives game objects their common size, scale and map tests, with number helpers for knock-back,
 * waves and speed changes. Init fills base and current sizes alike, and SetScale later derives the
 * current ones from the base. The one-line methods forward to object_ops, which Character's moves
 * call directly so that they can be inlined. Sub-step counts come from g_StageHeader and map
 * bounds from g_GameScene, so both must be ready first.
 */
#include "game/objects/game_object.h"

#include <cmath>

#include "game/game_scene.h"
#include "game/objects/game_object_inline.h"
#include "game/play_map.h"
#include "game/trunc_to_int.h"
#include "gfx/dd_device.h"
#include "gfx/dd_surface.h"
#include "stage/stage_model.h"

int8_t GetBlockHit(const BlockData& cell, int faction) { return object_ops::BlockHit(cell, faction); }

void GameObject::Init(int kind, int id, int faction, int graphic, const AnimRow* const* table, int sequence,
                      int drawOffX, int drawOffY, int hitW, int hitH, int spriteW, int spriteH, int facing,
                      int flight, int8_t scale) {
  m_nKind = kind;
  m_nId = id;
  m_nFaction = faction;
  m_nGraphic = graphic;
  m_Anim.m_lpTable = table;
  m_Anim.Start(sequence);
  m_nBaseDrawOffX = m_nDrawOffX = drawOffX;
  m_nBaseDrawOffY = m_nDrawOffY = drawOffY;
  m_nBaseHitW = m_nHitW = hitW;
  m_nBaseHitH = m_nHitH = hitH;
  m_nBaseSpriteW = m_nSpriteW = spriteW;
  m_nBaseSpriteH = m_nSpriteH = spriteH;
  m_dVX = m_dVY = m_dForceX = m_dForceY = 0;
  m_bActive = 0;
  m_nFacing = facing;
  // Scale 1 returns at once from SetScale, so the unscaled sizes set above stand and the position
  // is not touched.
  SetScale(scale, 1);
  SetGravityMode(flight);
}

// A mode outside 0..4 leaves both fields as they were. Mode 4 starts like mode 2, but
// Character::RunPattern then switches m_bFlying as the hero enters or leaves the territory.
void GameObject::SetGravityMode(int mode) {
  static constexpr struct { int32_t flying; uint8_t wall; } kModes[5] = {{0, 1}, {1, 0}, {1, 1}, {1, 2}, {1, 1}};
  if (mode < 0 || mode > 4) return;
  m_bFlying = kModes[mode].flying;
  m_byWallMode = kModes[mode].wall;
}

// Sizes come from the base values, so repeated scaling does not build up; o must be the scale now
// in force, since it sets the shift. Going from 1 to 2 with a 16 by 30 base moves x left 8 and y
// up 30, which keeps the centre and the feet in place until the clamps act.
void GameObject::SetScale(int n, int o) {
  if (n == o) return;
  m_nHitW = n * m_nBaseHitW;
  m_nHitH = n * m_nBaseHitH;
  m_nDrawOffX = n * m_nBaseDrawOffX;
  m_nDrawOffY = n * m_nBaseDrawOffY;
  m_nSpriteW = n * m_nBaseSpriteW;
  m_nSpriteH = n * m_nBaseSpriteH;
  m_dX -= (n - o) * (m_nBaseHitW >> 1);
  ClampX(2);
  m_dY -= (n - o) * m_nBaseHitH;
  ClampY(2);
}

void GameObject::UpdateCellsX() { object_ops::UpdateCellsX(*this); }

void GameObject::UpdateCellsY() { object_ops::UpdateCellsY(*this); }

int GameObject::ClampX(int mode) { return object_ops::ClampX(*this, mode); }

int GameObject::ClampY(int mode) { return object_ops::ClampY(*this, mode); }

void GameObject::UpdateScreenPos() { object_ops::UpdateScreenPos(*this); }

bool GameObject::IsOnScreenAxes(bool skipX, bool skipY) const { return object_ops::IsOnScreenAxes(*this, skipX, skipY); }

bool GameObject::IsOnScreen() const { return IsOnScreenAxes(false, false); }

bool GameObject::IsInStage(bool wholeMap) const {
  const ScrollAxis& x = g_GameScene->m_ScrollX;
  const ScrollAxis& y = g_GameScene->m_ScrollY;
  if (wholeMap) return m_dX >= 0 && m_dRight < x.m_nWorldSize && m_dY >= 0 && m_dBottom < y.m_nWorldSize;
  return m_dX >= x.m_nStageStart && m_dRight < x.m_nStageEnd && m_dY >= y.m_nStageStart &&
         m_dBottom < y.m_nStageEnd;
}

int GameObject::StepX(int mode) { return object_ops::StepX(*this, mode); }

int GameObject::StepY(int mode) { return object_ops::StepY(*this, mode); }

void GameObject::ApplyGravity() { object_ops::ApplyGravity(*this); }

void GameObject::ApplyFriction(double& v) const { object_ops::ApplyFriction(*this, v); }

// Looks up the stored corner cells, so they must already match the position.
bool GameObject::IsInBlock() const {
  const int cells[4][2] = {{m_nCellL, m_nCellT}, {m_nCellL, m_nCellB}, {m_nCellR, m_nCellT}, {m_nCellR, m_nCellB}};
  for (const auto& c : cells)
    if (GetBlockHit(PlayMapAt(g_GameScene->MapIndex(c[0], c[1])), m_nFaction) != 0) return true;
  return false;
}

bool GameObject::OverlapsX(const GameObject& other, int reachL, int reachR, int rangeKind) const {
  const int half = m_nSpriteW >> 1;
  const int c = m_rcScreen[0] + half;
  int left, right;
  if ((rangeKind == 3 || rangeKind == 4) && reachL == 0 && reachR == 0) {
    left = c - half;
    right = c + half;
  } else {
    // A side with reach starts from the sprite's edge, one without stops at its centre. With a
    // 32-pixel sprite at screen x 100, reaches 64 and 0 give 36..116.
    left = (reachL > 0 ? c - half : c) - reachL;
    right = (reachR > 0 ? c + half : c) + reachR;
  }
  return left <= other.m_rcScreen[2] - other.m_nDrawOffX && other.m_rcScreen[0] + other.m_nDrawOffX <= right;
}

// Strength 0 leaves both outputs untouched. Otherwise it is shared between the axes by their part
// of |dx| + |dy|.
void GameObject::CalcKnockSpeed(double& outX, double& outY, int8_t strength, double dx, double dy) {
  if (strength == 0) return;
  const double s = std::fabs(dx) + std::fabs(dy);
  if (s == 0) {
    outX = outY = 0;
    return;
  }
  const double b = g_StageHeader.dSubSteps;
  auto speed = [b](double d) {
    if (d == 0) return 0.0;
    const double sign = d > 0 ? 1.0 : -1.0;
    // The size is the positive root of b*v*v + v = 32*|d|: with b = 2 and d = 63 it is (127 - 1) /
    // 4 = 31.5.
    return sign * (std::sqrt(1 + std::fabs(d) * b * 128) - 1) / (2 * b);
  };
  outX = speed(dx * strength / s);
  outY = speed(dy * strength / s);
}

// Entries nine apart are the plain and scaled forms of a sheet; the fallback is returned without a
// test of its own.
int GameObject::SelectSheet(int sheet, bool scaled) {
  if (lpDTCon) return sheet;
  if (!scaled) return g_SurfaceTable[sheet].lpDDS ? sheet : sheet + 9;
  return g_SurfaceTable[sheet + 9].lpDDS ? sheet + 9 : sheet;
}

namespace {

// Degrees to radians, as the wave motions have it.
constexpr double kWaveDegree = 0.017453292519943295;

void AdvancePhase(int32_t& phase, int step) {
  const double b = g_StageHeader.dSubSteps;
  phase = phase + step;
  // A turn is 360 * b units: with b = 4, phase 1438 plus step 5 wraps to 3.
  if (phase >= 360 * b) phase = TruncToInt(phase - 360 * b);
}

}  // namespace

// The slope of a sine, per sub-step, at the phase before it advances. A whole-number frequency
// keeps the wave continuous when the phase wraps.
double WaveSpeed(int amplitude, int frequency, int32_t& phase, int step, int offset) {
  const double b = g_StageHeader.dSubSteps;
  const double k = frequency * kWaveDegree;
  const double v = amplitude * k * std::cos(k * (phase / b + offset)) / b;
  AdvancePhase(phase, step);
  return v;
}

// This advances the phase too, so calling it and WaveSpeed on one phase variable moves it twice.
double WaveAccel(int amplitude, int frequency, int32_t& phase, int step, int offset) {
  const double b = g_StageHeader.dSubSteps;
  const double k = frequency * kWaveDegree;
  const double a = -amplitude * (k * k) * std::sin(k * (phase / b + offset)) / g_StageHeader.dSubSteps2;
  AdvancePhase(phase, step);
  return a;
}

void AddSpeedAndRange(int8_t& speed, int d, int8_t* range, int dRange) {
  const int limit = TruncToInt(g_StageHeader.dSpeedLimit);
  int v = static_cast<int8_t>(speed + d);
  if (v > limit) v = limit;
  else if (v < -limit) v = -limit;
  speed = static_cast<int8_t>(v);
  // A null range or the byte 255 is left alone; the cast is needed because that byte reads as -1
  // when signed. Other values end within 0..10, so 8 plus 5 gives 10.
  if (range && static_cast<uint8_t>(*range) != 255) {
    int r = static_cast<int8_t>(*range + dRange);
    if (r < 0) r = 0;
    else if (r > 10) r = 10;
    *range = static_cast<int8_t>(r);
  }
}
