// The bodies of the object operations that the shot passes run for thousands of shots a sub-step, in
// a header so that those passes inline them; GameObject's members forward to them.
#pragma once

#include <cmath>

#include "game/game_scene.h"
#include "game/objects/game_object.h"
#include "game/trunc_to_int.h"
#include "stage/stage_model.h"

namespace object_ops {

inline int8_t BlockHit(const BlockData& cell, int faction) {
  if (cell.dwSwitchMask != 0 && !g_GameScene->IsSwitchOn(cell.dwSwitchMask)) return BLOCKHIT_NONE;
  if (cell.cExemptFaction == faction) return BLOCKHIT_NONE;
  return cell.cHitType;
}

// The cells of the edges after an axis changed; true when they changed. The Update forms also tell
// a watcher; a caller of the Set forms tells it itself.
inline bool SetCellsX(GameObject& o) {
  const int32_t l = TruncToInt(o.m_dX) >> 5, r = TruncToInt(o.m_dRight) >> 5;
  const bool moved = l != o.m_nCellL || r != o.m_nCellR;
  o.m_nCellL = l;
  o.m_nCellR = r;
  return moved;
}

inline bool SetCellsY(GameObject& o) {
  const int32_t t = TruncToInt(o.m_dY) >> 5, b = TruncToInt(o.m_dBottom) >> 5;
  const bool moved = t != o.m_nCellT || b != o.m_nCellB;
  o.m_nCellT = t;
  o.m_nCellB = b;
  return moved;
}

inline void UpdateCellsX(GameObject& o) {
  if (SetCellsX(o) && o.m_CellWatch.on) CellsChanged(o);
}

inline void UpdateCellsY(GameObject& o) {
  if (SetCellsY(o) && o.m_CellWatch.on) CellsChanged(o);
}

// The bounds that mode 2 of the clamps tests against, narrowed to one pair: a position at or above
// the highest low bound and an edge below the lowest high bound pass every test of its chain.
inline double MapInnerLo(const ScrollAxis& a) {
  int lo = a.m_nStageStart > 0 ? a.m_nStageStart : 0;
  if (a.m_nMin > lo) lo = a.m_nMin;
  return lo;
}

inline double MapInnerHi(const ScrollAxis& a) {
  int hi = a.m_nStageEnd < a.m_nWorldSize ? a.m_nStageEnd : a.m_nWorldSize;
  if (a.m_nMax < hi) hi = a.m_nMax;
  return hi;
}

// Both bounds of an axis's inner pair, for a pass that works them out once and moves many objects.
struct MapInner {
  double lo, hi;
};

inline MapInner MapInnerOf(const ScrollAxis& a) { return {MapInnerLo(a), MapInnerHi(a)}; }

inline int ClampX(GameObject& o, int mode) {
  const ScrollAxis& a = g_GameScene->m_ScrollX;
  const int w = o.m_nHitW;
  const double right = o.m_dX + w - 1;
  int code = 0;
  // Limits minus the width in doubles: a limit from a file may lie near the int range's ends.
  switch (mode) {
    case 0:
      if (o.m_dX < a.m_nMin) o.m_dX = a.m_nMin;
      else if (right >= a.m_nMax) o.m_dX = static_cast<double>(a.m_nMax) - w;
      break;
    case 1:
      if (o.m_dX < a.m_nStageStart) o.m_dX = a.m_nStageStart;
      else if (right >= a.m_nStageEnd) o.m_dX = static_cast<double>(a.m_nStageEnd) - w;
      else if (o.m_dX < a.m_nMin || right >= a.m_nMax) code = 1;
      break;
    case 2:
      // Inside the tightest pair of bounds no test of the chain can hold (NaN fails this and takes it).
      if (o.m_dX >= MapInnerLo(a) && right < MapInnerHi(a)) break;
      if (o.m_dX < 0) {
        o.m_dX = 0;
        code = 3;
      } else if (right >= a.m_nWorldSize) {
        o.m_dX = static_cast<double>(a.m_nWorldSize) - w;
        code = 3;
      } else if (o.m_dX < a.m_nStageStart || right >= a.m_nStageEnd) {
        code = 2;
      } else if (o.m_dX < a.m_nMin || right >= a.m_nMax) {
        code = 1;
      }
      break;
    default:
      break;
  }
  o.m_dRight = o.m_dX + w - 1;
  UpdateCellsX(o);
  return code;
}

// A speed held to the stage's limit of one sub-step. A speed within it either way passes both tests
// with one (a negative or NaN limit, or a NaN speed, fails it and runs both).
inline void LimitStepSpeed(double& v) {
  const double limit = g_StageHeader.dSpeedLimitStep;
  if (std::fabs(v) <= limit) return;
  if (v > limit) v = limit;
  else if (v < -limit) v = -limit;
}

inline int StepX(GameObject& o, int mode) {
  LimitStepSpeed(o.m_dVX);
  o.m_dX += o.m_dVX;
  return ClampX(o, mode);
}

// kWatch false: the cells are set without telling a watcher (the caller does).
template <bool kWatch = true>
inline int ClampY(GameObject& o, int mode) {
  const ScrollAxis& a = g_GameScene->m_ScrollY;
  const int h = o.m_nHitH;
  const double bottom = o.m_dY + h - 1;
  int code = 0;
  switch (mode) {
    case 0:
      if (o.m_dY < a.m_nMin) o.m_dY = a.m_nMin;
      else if (bottom >= a.m_nMax) o.m_dY = static_cast<double>(a.m_nMax) - h;
      break;
    case 1:
      if (o.m_dY < a.m_nStageStart) o.m_dY = a.m_nStageStart;
      else if (bottom >= a.m_nStageEnd) o.m_dY = static_cast<double>(a.m_nStageEnd) - h;
      else if (o.m_dY < a.m_nMin) code = 1;
      else if (bottom >= a.m_nMax) code = 4;
      break;
    case 2:
      if (o.m_dY >= MapInnerLo(a) && bottom < MapInnerHi(a)) break;
      if (o.m_dY < 0) {
        o.m_dY = 0;
        code = 3;
      } else if (bottom >= a.m_nWorldSize) {
        o.m_dY = static_cast<double>(a.m_nWorldSize) - h;
        code = 6;
      } else if (o.m_dY < a.m_nStageStart) {
        code = 2;
      } else if (bottom >= a.m_nStageEnd) {
        code = 5;
      } else if (o.m_dY < a.m_nMin) {
        code = 1;
      } else if (bottom >= a.m_nMax) {
        code = 4;
      }
      break;
    default:
      break;
  }
  o.m_dBottom = o.m_dY + h - 1;
  if constexpr (kWatch) UpdateCellsY(o);
  else SetCellsY(o);
  return code;
}

template <bool kWatch = true>
inline int StepY(GameObject& o, int mode) {
  LimitStepSpeed(o.m_dVY);
  o.m_dY += o.m_dVY;
  return ClampY<kWatch>(o, mode);
}

inline void ApplyGravity(GameObject& o) {
  if (!o.m_bFlying) o.m_dVY += g_StageHeader.dGravityStep;
}

inline void ApplyFriction(const GameObject& o, double& v) {
  if (v > 0) {
    v -= o.m_dFriction;
    if (v < 0) v = 0;
  } else if (v < 0) {
    v += o.m_dFriction;
    if (v > 0) v = 0;
  }
}

// On screen for a view at (cx, cy).
inline bool IsOnScreenAt(const GameObject& o, double cx, double cy) {
  return o.m_dRight >= cx && o.m_dX < cx + 640 && o.m_dBottom >= cy && o.m_dY < cy + 480;
}

inline bool IsOnScreenAxes(const GameObject& o, bool skipX, bool skipY) {
  const double cx = g_GameScene->m_ScrollX.m_dPos, cy = g_GameScene->m_ScrollY.m_dPos;
  if (!skipX && !(o.m_dRight >= cx && o.m_dX < cx + 640)) return false;
  if (!skipY && !(o.m_dBottom >= cy && o.m_dY < cy + 480)) return false;
  return true;
}

// The screen rectangle of the sprite for a camera at the truncated positions (cx, cy).
inline void SetScreenPos(GameObject& o, int cx, int cy) {
  const int left = TruncToInt((o.m_dX - o.m_nDrawOffX) - cx);
  const int top = TruncToInt((o.m_dY - o.m_nDrawOffY) - cy);
  o.m_rcScreen[0] = left;
  o.m_rcScreen[2] = left + o.m_nSpriteW - 1;
  o.m_rcScreen[1] = top;
  o.m_rcScreen[3] = top + o.m_nSpriteH - 1;
}

// The screen rectangle of the sprite for the present camera.
inline void UpdateScreenPos(GameObject& o) {
  SetScreenPos(o, TruncToInt(g_GameScene->m_ScrollX.m_dPos), TruncToInt(g_GameScene->m_ScrollY.m_dPos));
}

}  // namespace object_ops
