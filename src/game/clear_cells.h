// The clear cells kept around the actor whose moves are running (ClearCells): the test of a few
// samples, inlined where the map collision and the walker's probe ask it.
#pragma once

#include "game/game_scene.h"
#include "game/objects/actor.h"
#include "game/play_map.h"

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
