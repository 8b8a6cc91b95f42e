// The body of AimAt in a header, so that the homing charas' pattern (run for each of them every
// sub-step) inlines it with its fixed arguments; AimAt forwards to it.
#pragma once

#include <cmath>

#include "game/game_scene.h"
#include "game/objects/game_object.h"
#include "game/objects/game_object_inline.h"

namespace object_ops {

inline void FaceByVelocity(GameObject& o) {
  if (o.m_dVX < 0) o.m_nFacing = 0;
  else if (o.m_dVX > 0) o.m_nFacing = 1;
}

// The axis scrolls by itself and is not held at a limit.
inline bool Scrolls(const ScrollAxis& a) { return a.m_dSpeed != 0 && !a.m_bClamped; }

inline int AimAt(GameObject& o, GameObject& t, double v, int lead, int noFlee, int screen) {
  double ox, oy, tx, ty;
  if (screen) {
    // Both rectangles for the one camera (the truncated positions are taken once).
    const int cx = TruncToInt(g_GameScene->m_ScrollX.m_dPos), cy = TruncToInt(g_GameScene->m_ScrollY.m_dPos);
    SetScreenPos(o, cx, cy);
    ox = o.m_rcScreen[0] + (o.m_nSpriteW >> 1);
    oy = o.m_rcScreen[1] + (o.m_nSpriteH >> 1);
    SetScreenPos(t, cx, cy);
    tx = t.m_rcScreen[0] + (t.m_nSpriteW >> 1);
    ty = t.m_rcScreen[1] + (t.m_nSpriteH >> 1);
  } else {
    ox = o.m_dX + (o.m_nHitW >> 1);
    oy = o.m_dY + (o.m_nHitH >> 1);
    tx = t.m_dX + (t.m_nHitW >> 1);
    ty = t.m_dY + (t.m_nHitH >> 1);
  }
  const double dx = ox - tx, dy = oy - ty;
  if (!noFlee && v < 0) {
    const double w = -v / std::sqrt(2.0);
    o.m_dVX = ox < tx ? -w : w;
    o.m_dVY = oy < ty ? -w : w;
    FaceByVelocity(o);
    if (lead) {
      const ScrollAxis& sx = g_GameScene->m_ScrollX;
      const ScrollAxis& sy = g_GameScene->m_ScrollY;
      if (Scrolls(sx)) o.m_dVX += sx.m_dSpeed;
      if (Scrolls(sy)) o.m_dVY += sy.m_dSpeed;
    }
    return 0;
  }
  double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0) d = 1;
  o.m_dVX = -dx / d * v;
  o.m_dVY = -dy / d * v;
  FaceByVelocity(o);
  if (lead) {
    // Each axis is asked once.
    const ScrollAxis& sx = g_GameScene->m_ScrollX;
    const ScrollAxis& sy = g_GameScene->m_ScrollY;
    const bool scrollX = Scrolls(sx), scrollY = Scrolls(sy);
    if (scrollX && scrollY && t.m_bFlying && t.m_nKind == 1) {
      o.m_dVX += sx.m_dSpeed;
      o.m_dVY += sy.m_dSpeed;
    } else if (scrollX) {
      if (std::fabs(dy) < 1) {
        o.m_dVX += sx.m_dSpeed;
      } else {
        // Close both gaps together: the sub-steps the vertical gap takes.
        const double steps = std::fabs(dy / o.m_dVY);
        o.m_dVX = (v < 0 ? dx / steps : -dx / steps) + sx.m_dSpeed;
      }
    } else if (scrollY) {
      if (std::fabs(dx) < 1) {
        o.m_dVY += sy.m_dSpeed;
      } else {
        const double steps = std::fabs(dx / o.m_dVX);
        o.m_dVY = (v < 0 ? dy / steps : -dy / steps) + sy.m_dSpeed;
      }
    }
  }
  if (screen && std::fabs(dx) < 3 && std::fabs(dy) < 3) {
    o.m_nFacing = t.m_nFacing;
    return 1;
  }
  return 0;
}

}  // namespace object_ops
