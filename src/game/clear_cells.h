// The clear cells kept around the actor whose moves are running (ClearCells): the test of a few
// samples, inlined where the map collision and the walker's probe ask it.
#pragma once

#include <cstdlib>

#include "game/game_scene.h"
#include "game/objects/actor.h"
#include "game/play_map.h"
#include "game/trunc_to_int.h"
#include "stage/stage_model.h"

// Looks for the actor's clear rectangle again when the map's build or the actor's cells changed since
// the last look; true when it looked (map_collision.cpp).
bool LookForClearCells(const GameScene& g, const Actor& a);

// The cells of pixel columns xa and xb and pixel rows ya and yb lie in the rectangle. A pixel p at or
// after x0 (>= 0) truncates to at least x0; one before x1 to below it (x1 a whole number); p + k for
// a whole k rounds to at least x1 when the exact sum is at least x1. So tests of the doubles
// themselves place the samples, which are the cells of truncated pixels.
[[gnu::always_inline]] inline bool InRect(const ClearCells& k, double xa, double xb, double ya, double yb) {
  return k.generation == g_PlayMapGeneration && xa >= k.x0 && xb < k.x1 && ya >= k.y0 && yb < k.y1;
}

// The cells of pixel columns xa and xb and pixel rows ya and yb lie in the clear cells kept for the
// actor whose moves are running (each reads none; none lies below the map's last row), looked for
// again when they are out of date: false when not known.
[[gnu::always_inline]] inline bool PixelsClear(const GameScene& g, const Actor& a, double xa, double xb, double ya,
                                               double yb) {
  if (g_EdgeMemoOwner.actor != &a || !(xa <= xb && ya <= yb)) return false;
  if (InRect(a.m_ClearCells, xa, xb, ya, yb)) return true;
  return LookForClearCells(g, a) && InRect(a.m_ClearCells, xa, xb, ya, yb);
}

// Every edge search of a size-1 actor at least two pixels across (a box one pixel across searches a
// column for its top and bottom) reads clear cells, each finding none: the sides sample the columns
// of xL and xR at the rows of yT and yT + h - 1, the top and bottom the rows of yT and yB at the
// columns of xL and xL + w - 1 (xR >= xL + 1 puts xR's column at or after xL's). In parts: the size
// terms; the sides' columns (with the rectangle's build) and rows; the top's and bottom's rest.
[[gnu::always_inline]] inline bool SizeSampled(const Actor& a) {
  return a.m_Chara.cSize == 1 && a.m_nBaseHitW >= 1 && a.m_nBaseHitH >= 1;
}

[[gnu::always_inline]] inline bool SidesColumnsIn(const ClearCells& k, const Actor& a) {
  return k.generation == g_PlayMapGeneration && a.m_dX >= k.x0 && a.m_dRight >= a.m_dX + 1 && a.m_dRight < k.x1;
}

[[gnu::always_inline]] inline bool SidesRowsIn(const ClearCells& k, const Actor& a) {
  const double low = a.m_dY + (a.m_nBaseHitH - 1);
  return a.m_dY >= k.y0 && low < k.y1;
}

[[gnu::always_inline]] inline bool TopAndBottomIn(const ClearCells& k, const Actor& a) {
  const double far = a.m_dX + (a.m_nBaseHitW - 1);
  return far < k.x1 && a.m_dBottom >= k.y0 && a.m_dBottom < k.y1;
}

[[gnu::always_inline]] inline bool SidesIn(const ClearCells& k, const Actor& a) {
  return SidesColumnsIn(k, a) && SidesRowsIn(k, a);
}

[[gnu::always_inline]] inline bool EdgesIn(const ClearCells& k, const Actor& a) {
  return SidesIn(k, a) && TopAndBottomIn(k, a);
}

// For the actor whose moves are running (the caller knows it is).
[[gnu::always_inline]] inline bool EdgesClearInScope(const GameScene& g, const Actor& a) {
  return SizeSampled(a) && (EdgesIn(a.m_ClearCells, a) || (LookForClearCells(g, a) && EdgesIn(a.m_ClearCells, a)));
}

[[gnu::always_inline]] inline bool EdgesClear(const GameScene& g, const Actor& a) {
  return g_EdgeMemoOwner.actor == &a && EdgesClearInScope(g, a);
}

// The sides' searches alone (the X collision's) read clear cells, in the actor's scope.
[[gnu::always_inline]] inline bool SidesClearInScope(const GameScene& g, const Actor& a) {
  return SizeSampled(a) && (SidesIn(a.m_ClearCells, a) || (LookForClearCells(g, a) && SidesIn(a.m_ClearCells, a)));
}

// EdgesClearInScope after a move of y alone since SidesClearInScope last held for the actor (nothing
// between changed the map, its size or its x): the sides' columns still lie in the rectangle.
[[gnu::always_inline]] inline bool EdgesClearAfterY(const GameScene& g, const Actor& a) {
  return (SidesRowsIn(a.m_ClearCells, a) && TopAndBottomIn(a.m_ClearCells, a)) || EdgesClearInScope(g, a);
}

// The bottom's cell when both ends read none: the one nearer the middle, the first on a tie.
[[gnu::always_inline]] inline ptrdiff_t ClearBottomCell(const GameScene& g, const Actor& a) {
  const int xL = TruncToInt(a.m_dX), xR = TruncToInt(a.m_dRight);
  const int64_t far = static_cast<int64_t>(xL) + (a.m_nBaseHitW - 1);
  const ptrdiff_t middle = (static_cast<ptrdiff_t>(xL) + xR) >> 1;
  const ptrdiff_t row = TruncToInt(a.m_dBottom) >> 5;
  return std::abs(far - middle) < std::abs(xL - middle) ? g.MapIndex(far >> 5, row) : g.MapIndex(xL >> 5, row);
}

// The bottom's search found none (CollideBottom).
[[gnu::always_inline]] inline void InAirAfterNone(Actor& a) {
  if (++a.m_nAirTime >= g_StageHeader.nSubSteps6) {
    if (a.m_nKind == 1 && a.m_bRiding) return;
    a.m_bFalling = 1;
  }
}

// The bottom's search as it goes when every edge reads clear cells: neither search of CollideMapY
// moves the actor, so the bottom's ground and its time in the air are all it does.
[[gnu::always_inline]] inline void CollideClearY(const GameScene& g, Actor& a) {
  a.m_pGround = &g_PlayMap[static_cast<size_t>(ClearBottomCell(g, a))];
  InAirAfterNone(a);
}

// The axis collisions and rechecks (their searching parts in map_collision.cpp), inline so that the
// walks over the charas take the clear cells without a call.
inline int GameScene::CollideMapX(Actor& a) { return EdgesClear(*this, a) ? 0 : CollideMapXSearched(a); }

inline int GameScene::CollideMapY(Actor& a) {
  if (!PassesThrough(a) && EdgesClear(*this, a)) {
    CollideClearY(*this, a);
    return 0;
  }
  return CollideMapYSearched(a);
}

inline int GameScene::RecheckMapX(Actor& a) { return EdgesClear(*this, a) ? 0 : RecheckMapXSearched(a); }

inline int GameScene::RecheckMapY(Actor& a) { return EdgesClear(*this, a) ? 0 : RecheckMapYSearched(a); }
