// The body of AimAt in a header, so that the homing charas' pattern (run for each of them every
// sub-step) inlines it with its fixed arguments; AimAt forwards to it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The screen rectangle SetScreenPos last gave a target and its centre, by everything it was worked
// out from (position, draw offsets, sprite size, camera). The screen aims and the charas' firings of
// a pass all take the one hero under the one camera: its rectangle is worked out once, then only
// compared and stored again. The first key (all zero) holds the rectangle SetScreenPos gives for it.
struct TargetScreenMemo {
  alignas(16) uint32_t key[12] = {};  // the position's bits, the draw offsets and sprite size, the camera
  alignas(16) int32_t rect[4] = {0, 0, -1, -1};
  alignas(16) double centre[2] = {0, 0};
};
inline TargetScreenMemo g_TargetScreen;

// SetScreenPos(t, cx, cy) and the centre of the rectangle it gives.
inline void TargetScreenCentre(GameObject& t, int cx, int cy, double& x, double& y) {
  TargetScreenMemo& m = g_TargetScreen;
#if defined(__SSE2__)
  const __m128i pos = _mm_castpd_si128(_mm_set_pd(t.m_dY, t.m_dX));
  const __m128i geom = _mm_setr_epi32(t.m_nDrawOffX, t.m_nDrawOffY, t.m_nSpriteW, t.m_nSpriteH);
  const __m128i cam = _mm_unpacklo_epi32(_mm_cvtsi32_si128(cx), _mm_cvtsi32_si128(cy));
  const auto at = [](uint32_t* p) { return reinterpret_cast<__m128i*>(p); };
  const __m128i same = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(pos, _mm_load_si128(at(m.key))),
                                                   _mm_cmpeq_epi32(geom, _mm_load_si128(at(m.key + 4)))),
                                     _mm_cmpeq_epi32(cam, _mm_load_si128(at(m.key + 8))));
  const bool hit = _mm_movemask_epi8(same) == 0xFFFF;
#else
  uint32_t key[12] = {0, 0, 0, 0, static_cast<uint32_t>(t.m_nDrawOffX), static_cast<uint32_t>(t.m_nDrawOffY),
                      static_cast<uint32_t>(t.m_nSpriteW), static_cast<uint32_t>(t.m_nSpriteH),
                      static_cast<uint32_t>(cx), static_cast<uint32_t>(cy), 0, 0};
  std::memcpy(&key[0], &t.m_dX, sizeof t.m_dX);
  std::memcpy(&key[2], &t.m_dY, sizeof t.m_dY);
  const bool hit = std::memcmp(key, m.key, sizeof key) == 0;
#endif
  if (!hit) {
    SetScreenPos(t, cx, cy);
#if defined(__SSE2__)
    _mm_store_si128(at(m.key), pos);
    _mm_store_si128(at(m.key + 4), geom);
    _mm_store_si128(at(m.key + 8), cam);
#else
    std::memcpy(m.key, key, sizeof key);
#endif
    std::memcpy(m.rect, t.m_rcScreen, sizeof m.rect);
    m.centre[0] = t.m_rcScreen[0] + (t.m_nSpriteW >> 1);
    m.centre[1] = t.m_rcScreen[1] + (t.m_nSpriteH >> 1);
  } else {
    std::memcpy(t.m_rcScreen, m.rect, sizeof m.rect);
  }
  x = m.centre[0];
  y = m.centre[1];
}

inline int AimAt(GameObject& o, GameObject& t, double v, int lead, int noFlee, int screen) {
  double ox, oy, tx, ty;
  if (screen) {
    // Both rectangles for the one camera (the truncated positions are taken once).
    const int cx = TruncToInt(g_GameScene->m_ScrollX.m_dPos), cy = TruncToInt(g_GameScene->m_ScrollY.m_dPos);
    SetScreenPos(o, cx, cy);
    ox = o.m_rcScreen[0] + (o.m_nSpriteW >> 1);
    oy = o.m_rcScreen[1] + (o.m_nSpriteH >> 1);
    TargetScreenCentre(t, cx, cy, tx, ty);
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

// AimAt(o, t, v, 1, 1, 1) for a positive speed: the aim of the harmless homing charas (each of them
// every sub-step). Both axes go through the same operations in one register (the same bits lane by
// lane), and both rectangles are worked out so (fewer steps than asking the memo); under a scrolling
// camera the plain form runs.
inline int FollowOnScreen(GameObject& o, GameObject& t, double v) {
#if defined(__SSE2__)
  const ScrollAxis& sx = g_GameScene->m_ScrollX;
  const ScrollAxis& sy = g_GameScene->m_ScrollY;
  if (!(v > 0) || Scrolls(sx) || Scrolls(sy)) return object_ops::AimAt(o, t, v, 1, 1, 1);
  const int cx = TruncToInt(sx.m_dPos), cy = TruncToInt(sy.m_dPos);
  const __m128i cam = _mm_unpacklo_epi32(_mm_cvtsi32_si128(cx), _mm_cvtsi32_si128(cy));
  // SetScreenPos(x, cx, cy) (the left and top, then the right and bottom from them) and the centre.
  const auto centre = [cam](GameObject& x) {
    const __m128i geom = _mm_setr_epi32(x.m_nDrawOffX, x.m_nDrawOffY, x.m_nSpriteW, x.m_nSpriteH);
    const __m128d at = _mm_sub_pd(_mm_sub_pd(_mm_set_pd(x.m_dY, x.m_dX), _mm_cvtepi32_pd(geom)), _mm_cvtepi32_pd(cam));
    const __m128i corner = _mm_cvttpd_epi32(at);  // INT_MIN for NaN and out of range, as TruncToInt
    const __m128i size = _mm_srli_si128(geom, 8);
    const __m128i far = _mm_sub_epi32(_mm_add_epi32(corner, size), _mm_set1_epi32(1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(x.m_rcScreen), _mm_unpacklo_epi64(corner, far));
    return _mm_cvtepi32_pd(_mm_add_epi32(corner, _mm_srai_epi32(size, 1)));
  };
  const __m128d mine = centre(o);
  const __m128d theirs = centre(t);
  // Differences of ints: exact and finite.
  const __m128d gap = _mm_sub_pd(mine, theirs);
  const __m128d sq = _mm_mul_pd(gap, gap);
  double d = _mm_cvtsd_f64(_mm_sqrt_sd(sq, _mm_add_sd(sq, _mm_unpackhi_pd(sq, sq))));
  if (d == 0) d = 1;
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d vel = _mm_mul_pd(_mm_div_pd(_mm_xor_pd(gap, sign), _mm_set1_pd(d)), _mm_set1_pd(v));
  _mm_storel_pd(&o.m_dVX, vel);
  _mm_storeh_pd(&o.m_dVY, vel);
  const double vx = _mm_cvtsd_f64(vel);
  if (vx < 0) o.m_nFacing = 0;
  else if (vx > 0) o.m_nFacing = 1;
  if (_mm_movemask_pd(_mm_cmplt_pd(_mm_andnot_pd(sign, gap), _mm_set1_pd(3))) == 3) {
    o.m_nFacing = t.m_nFacing;
    return 1;
  }
  return 0;
#else
  return object_ops::AimAt(o, t, v, 1, 1, 1);
#endif
}

}  // namespace object_ops
