// Resolving an actor's hit box against the play map, one axis at a time.
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "game/clear_cells.h"
#include "game/game_scene.h"
#include "game/objects/actor.h"
#include "game/objects/game_object_inline.h"
#include "game/play_map.h"
#include "game/trunc_to_int.h"

namespace {

struct Edges {
  int xL, xR, yT, yB;
};

// Pixel edges, truncated toward zero; the samples from them are computed wide, so that a far-off box
// cannot overflow them.
Edges EdgesOf(const Actor& a) {
  return {TruncToInt(a.m_dX), TruncToInt(a.m_dRight), TruncToInt(a.m_dY), TruncToInt(a.m_dBottom)};
}

// The class of a cell and the cell of an edge (FindEdgeCell), inlined where the collisions ask for
// them: a few cells of every edge of every actor each sub-step.
[[gnu::always_inline]] inline int ClassAt(ptrdiff_t index, int faction) {
  return object_ops::BlockHit(PlayMapAt(index), faction);
}

constexpr int kClassUnknown = INT_MIN;

// The best cell of an edge (FindEdgeCell) and, into *bestClass, its class when one of the samples
// read it inside the map (else kClassUnknown: reading it again gives the same class, and an
// out-of-range cell notes its access again as before). Sizes other than 1: kept apart from the
// inlined size-1 search, so that the collisions that inline it stay small.
[[gnu::noinline]] ptrdiff_t EdgeCellWide(const GameScene& g, const Actor& a, int x1, int y1, int x2, int* bestClass) {
  const int s = a.m_Chara.cSize;
  const size_t size = g_PlayMap.size();
  ptrdiff_t best = 0;
  int bestSeen = -1;
  bool known = false;
  if (x1 == x2) {
    const ptrdiff_t column = static_cast<ptrdiff_t>(x1) >> 5;
    for (int k = 0; k <= s; ++k) {
      const ptrdiff_t y = static_cast<ptrdiff_t>(y1) + static_cast<ptrdiff_t>(k) * (a.m_nBaseHitH - 1);
      const ptrdiff_t i = g.MapIndex(column, y >> 5);
      const int c = ClassAt(i, a.m_nFaction);
      if (c > bestSeen) {
        best = i;
        bestSeen = c;
        known = i >= 0 && static_cast<size_t>(i) < size;
      }
    }
  } else {
    const ptrdiff_t row = static_cast<ptrdiff_t>(y1) >> 5;
    const ptrdiff_t middle = (static_cast<ptrdiff_t>(x1) + x2) >> 1;
    ptrdiff_t bestDist = 0;
    for (int k = 0; k <= s; ++k) {
      const ptrdiff_t x = static_cast<ptrdiff_t>(x1) + static_cast<ptrdiff_t>(k) * (a.m_nBaseHitW - 1);
      const ptrdiff_t i = g.MapIndex(x >> 5, row);
      const int c = ClassAt(i, a.m_nFaction);
      const ptrdiff_t dist = std::abs(x - middle);
      if (c > bestSeen || (c == bestSeen && dist < bestDist)) {
        best = i;
        bestSeen = c;
        bestDist = dist;
        known = i >= 0 && static_cast<size_t>(i) < size;
      }
    }
  }
  *bestClass = known ? bestSeen : kClassUnknown;
  return best;
}

bool SamplesInMap(const GameScene& g, const Actor& a, int x1, int y1, int x2);

// EdgeCell, and into *inMap (when given) whether all its samples lay inside the map.
[[gnu::always_inline]] inline ptrdiff_t EdgeCell(const GameScene& g, const Actor& a, int x1, int y1, int x2,
                                                 int* bestClass, bool* inMap = nullptr) {
  if (a.m_Chara.cSize != 1) {
    const ptrdiff_t cell = EdgeCellWide(g, a, x1, y1, x2, bestClass);
    if (inMap) *inMap = SamplesInMap(g, a, x1, y1, x2);
    return cell;
  }
  // Size 1, the usual: the two ends of the edge, written out.
  const size_t size = g_PlayMap.size();
  ptrdiff_t best = 0;
  int bestSeen = -1;
  bool known = false;
  const bool column = x1 == x2;
  ptrdiff_t i0, i1, d0 = 0, d1 = 0;
  if (column) {
    const ptrdiff_t c = static_cast<ptrdiff_t>(x1) >> 5;
    i0 = g.MapIndex(c, static_cast<ptrdiff_t>(y1) >> 5);
    i1 = g.MapIndex(c, (static_cast<ptrdiff_t>(y1) + (a.m_nBaseHitH - 1)) >> 5);
  } else {
    const ptrdiff_t row = static_cast<ptrdiff_t>(y1) >> 5;
    const ptrdiff_t middle = (static_cast<ptrdiff_t>(x1) + x2) >> 1;
    const ptrdiff_t far = static_cast<ptrdiff_t>(x1) + (a.m_nBaseHitW - 1);
    i0 = g.MapIndex(static_cast<ptrdiff_t>(x1) >> 5, row);
    i1 = g.MapIndex(far >> 5, row);
    d0 = std::abs(static_cast<ptrdiff_t>(x1) - middle);
    d1 = std::abs(far - middle);
  }
  const bool inside = static_cast<size_t>(i0) < size && static_cast<size_t>(i1) < size;
  // A box at least a pixel across samples its second end at or after its first, so all its samples
  // lie inside the map when both ends do.
  if (inMap) *inMap = inside && (column ? a.m_nBaseHitH : a.m_nBaseHitW) >= 1;
  if (inside) [[likely]] {
    // Both samples inside the map (the usual): read without the guard, which would pass.
    const BlockData* map = g_PlayMap.data();
    const int c0 = object_ops::BlockHit(map[i0], a.m_nFaction);
    const int c1 = object_ops::BlockHit(map[i1], a.m_nFaction);
    if (c0 > bestSeen) {
      best = i0;
      bestSeen = c0;
      known = true;
    }
    if (c1 > bestSeen || (!column && c1 == bestSeen && d1 < d0 && c0 > -1)) {
      best = i1;
      bestSeen = c1;
      known = true;
    }
    *bestClass = known ? bestSeen : kClassUnknown;
    return best;
  }
  const int c0 = ClassAt(i0, a.m_nFaction);
  const int c1 = ClassAt(i1, a.m_nFaction);
  if (c0 > bestSeen) {
    best = i0;
    bestSeen = c0;
    known = i0 >= 0 && static_cast<size_t>(i0) < size;
  }
  if (c1 > bestSeen || (!column && c1 == bestSeen && d1 < d0 && c0 > -1)) {
    best = i1;
    bestSeen = c1;
    known = i1 >= 0 && static_cast<size_t>(i1) < size;
  }
  *bestClass = known ? bestSeen : kClassUnknown;
  return best;
}

// The class of an edge's best cell.
[[gnu::always_inline]] inline int EdgeClass(const GameScene& g, const Actor& a, int x1, int y1, int x2) {
  int c;
  const ptrdiff_t cell = EdgeCell(g, a, x1, y1, x2, &c);
  return c != kClassUnknown ? c : ClassAt(cell, a.m_nFaction);
}

// The last search of each edge of the actor whose moves are running (EdgeMemoScope): within them
// nothing changes the map, the switches or the actor's size and faction, so a search from the same
// edge pixels reads the same samples and finds the same cell; a size-1 side's search from other
// pixels reads the same samples when its column and both rows are the same. Only searches whose
// samples all lay inside the map are kept (one outside notes its access again each time).
enum EdgeSlot { kEdgeLeft, kEdgeRight, kEdgeTop, kEdgeBottom };

struct EdgeMemo {
  struct Entry {
    uint64_t round = 0;  // kept in that round of the owner (0: none)
    int x1 = 0, y1 = 0, x2 = 0;
    int cls = 0;
    ptrdiff_t cell = 0;
    int32_t column = 0, row0 = 0, row1 = -1;  // a size-1 side's samples (row1 < row0: none)
  };
  Entry entries[4];
};

EdgeMemo edgeMemo;

// The samples of a search lie inside the map. A side's search reads one column from y1 down, a top's
// or bottom's one row from x1 along: all samples lie inside when the first and the last do.
bool SamplesInMap(const GameScene& g, const Actor& a, int x1, int y1, int x2) {
  const ptrdiff_t s = a.m_Chara.cSize;
  const bool column = x1 == x2;
  const ptrdiff_t step = (column ? a.m_nBaseHitH : a.m_nBaseHitW) - 1;
  if (s < 0 || step < 0) return false;
  ptrdiff_t first, last;
  if (column) {
    const ptrdiff_t c = static_cast<ptrdiff_t>(x1) >> 5;
    first = g.MapIndex(c, static_cast<ptrdiff_t>(y1) >> 5);
    last = g.MapIndex(c, (static_cast<ptrdiff_t>(y1) + s * step) >> 5);
  } else {
    const ptrdiff_t r = static_cast<ptrdiff_t>(y1) >> 5;
    first = g.MapIndex(static_cast<ptrdiff_t>(x1) >> 5, r);
    last = g.MapIndex((static_cast<ptrdiff_t>(x1) + s * step) >> 5, r);
  }
  return first >= 0 && last < static_cast<ptrdiff_t>(g_PlayMap.size());
}

// EdgeCell through the memo (a box one pixel wide searches a column for its top or bottom: not kept).
[[gnu::always_inline]] inline ptrdiff_t MemoEdgeCell(const GameScene& g, const Actor& a, EdgeSlot slot, int x1,
                                                     int y1, int x2, int* bestClass) {
  const bool side = slot == kEdgeLeft || slot == kEdgeRight;
  if (g_EdgeMemoOwner.actor != &a || (!side && x1 == x2)) return EdgeCell(g, a, x1, y1, x2, bestClass);
  EdgeMemo::Entry& e = edgeMemo.entries[slot];
  const bool current = e.round == g_EdgeMemoOwner.round;
  if (current && e.x1 == x1 && e.y1 == y1 && e.x2 == x2) {
    *bestClass = e.cls;
    return e.cell;
  }
  // A size-1 side samples its column at the rows of its two ends (the edge pixels are whole ints, so
  // these shifts cannot overflow).
  const bool rows = side && a.m_Chara.cSize == 1 && a.m_nBaseHitH >= 1;
  int32_t column = 0, row0 = 0, row1 = -1;
  if (rows) {
    column = x1 >> 5;
    row0 = y1 >> 5;
    row1 = static_cast<int32_t>((static_cast<int64_t>(y1) + (a.m_nBaseHitH - 1)) >> 5);
    if (current && e.column == column && e.row0 == row0 && e.row1 == row1) {
      e.x1 = x1;
      e.y1 = y1;
      e.x2 = x2;
      *bestClass = e.cls;
      return e.cell;
    }
  }
  bool inMap;
  const ptrdiff_t cell = EdgeCell(g, a, x1, y1, x2, bestClass, &inMap);
  if (!inMap) {
    e.round = 0;
    return cell;
  }
  e.round = g_EdgeMemoOwner.round;
  e.x1 = x1;
  e.y1 = y1;
  e.x2 = x2;
  e.cell = cell;
  e.cls = *bestClass;
  if (side) {
    // Only a size-1 side's entry is found by its rows (row1 < row0 finds nothing).
    e.column = column;
    e.row0 = row0;
    e.row1 = row1;
  }
  return cell;
}

[[gnu::always_inline]] inline int MemoEdgeClass(const GameScene& g, const Actor& a, EdgeSlot slot, int x1, int y1,
                                                int x2) {
  int c;
  const ptrdiff_t cell = MemoEdgeCell(g, a, slot, x1, y1, x2, &c);
  return c != kClassUnknown ? c : ClassAt(cell, a.m_nFaction);
}

}  // namespace

// The clear cells around the actor whose moves are running (ClearCells), kept across its sub-steps:
// a search of a size-1 edge reads one cell at each end of it, and a cell's class is its hit type or
// none (the switches and the faction only ever take a class away), so a search whose samples all lie
// in the rectangle reads none at each, inside the map, as long as the map is the build it was found
// in (every change of the cells comes with a new generation; the row shift is set with the build).
// Only within the scope of the actor's moves.
//
// A look: the actor's own cells must all be clear; then a column either side and a row above and
// below join when all their cells are. Only cells of columns and rows from 0 to below 2^14 and no
// further down than the map's last row are looked at.
[[gnu::noinline]] bool LookForClearCells(const GameScene& g, const Actor& a) {
  ClearCells& k = a.m_ClearCells;
  const int32_t cl = TruncToInt(a.m_dX) >> 5, cr = TruncToInt(a.m_dRight) >> 5;
  const int32_t rt = TruncToInt(a.m_dY) >> 5, rb = TruncToInt(a.m_dBottom) >> 5;
  // Another look around cells of the same key is left out (it would find what the last one found,
  // or miss a rectangle: never more than a search saved).
  const uint32_t around = (static_cast<uint32_t>(cl) & 255) | (static_cast<uint32_t>(cr) & 255) << 8 |
                          (static_cast<uint32_t>(rt) & 255) << 16 | (static_cast<uint32_t>(rb) & 255) << 24;
  if (k.generation == g_PlayMapGeneration && k.around == around) return false;
  k = ClearCells{};
  k.generation = g_PlayMapGeneration;
  k.around = around;
  constexpr int32_t kFar = 1 << 14;
  const int32_t last = g.m_ScrollY.m_nMapCells - 1;
  constexpr int kMost = 5;  // cells of the window a side (the actor's cells and one around them)
  if (cl < 0 || cr >= kFar || rt < 0 || rb >= kFar || rb > last || cr < cl || rb < rt || cr - cl > kMost - 3 ||
      rb - rt > kMost - 3)
    return true;
  const ptrdiff_t size = static_cast<ptrdiff_t>(g_PlayMap.size());
  const BlockData* map = g_PlayMap.data();
  // Per row of the window from (cl - 1, rt - 1), a bit per column: set where the cell is clear.
  uint32_t clear[kMost];
  const int columns = cr - cl + 3, rows = rb - rt + 3;
  for (int j = 0; j < rows; ++j) {
    const ptrdiff_t first = g.MapIndex(static_cast<ptrdiff_t>(cl) - 1, static_cast<ptrdiff_t>(rt) - 1 + j);
    uint32_t bits = 0;
    for (int i = 0; i < columns; ++i) {
      const ptrdiff_t at = first + i;
      bits |= static_cast<uint32_t>(at >= 0 && at < size && map[at].cHitType == 0) << i;
    }
    clear[j] = bits;
  }
  const auto span = [](int i0, int i1) { return ((2u << i1) - 1) & ~((1u << i0) - 1); };
  uint32_t own = ~0u;  // the columns clear in every row of the actor's
  for (int j = 1; j <= rows - 2; ++j) own &= clear[j];
  int i0 = 1, i1 = columns - 2, j0 = 1, j1 = rows - 2;
  if ((own & span(i0, i1)) != span(i0, i1)) return true;
  if (cl > 0 && (own & 1) != 0) i0 = 0;
  if ((own >> (columns - 1) & 1) != 0) i1 = columns - 1;
  const uint32_t across = span(i0, i1);
  if (rt > 0 && (clear[0] & across) == across) j0 = 0;
  if (rb < last && (clear[rows - 1] & across) == across) j1 = rows - 1;
  k.x0 = 32.0 * (cl - 1 + i0);
  k.x1 = 32.0 * (cl + i1);
  k.y0 = 32.0 * (rt - 1 + j0);
  k.y1 = 32.0 * (rt + j1);
  return true;
}

namespace {

}  // namespace

ptrdiff_t GameScene::FindEdgeCell(const Actor& a, int x1, int y1, int x2, int /*y2*/) const {
  int c;
  return EdgeCell(*this, a, x1, y1, x2, &c);
}

int GameScene::FindEdgeClass(const Actor& a, int x1, int y1, int x2) const {
  // A column probed within the actor's moves (a walker's look ahead) is kept like a search of the
  // side it lies on: the side's collision after the step often reads the same cells.
  if (x1 == x2 && g_EdgeMemoOwner.actor == &a) {
    if (a.m_Chara.cSize == 1 && a.m_nBaseHitH >= 1 &&
        PixelsClear(*this, a, x1, x1, y1, static_cast<double>(static_cast<int64_t>(y1) + (a.m_nBaseHitH - 1))))
      return BLOCKHIT_NONE;
    const int64_t middle2 = static_cast<int64_t>(TruncToInt(a.m_dX)) + TruncToInt(a.m_dRight);
    const bool right = 2 * static_cast<int64_t>(x1) >= middle2;
    return MemoEdgeClass(*this, a, right ? kEdgeRight : kEdgeLeft, x1, y1, x2);
  }
  return EdgeClass(*this, a, x1, y1, x2);
}

ptrdiff_t GameScene::FindGroundCell(const Actor& a) const {
  const int s = a.m_Chara.cSize;
  const int n = s % 2 == 0 ? s + 1 : s + 2;  // odd, so that one sample falls near the middle
  const Edges e = EdgesOf(a);
  const ptrdiff_t row = e.yB >> 5, middle = (static_cast<ptrdiff_t>(e.xL) + e.xR) >> 1;
  const ptrdiff_t step = a.m_nHitW / (n - 1);
  ptrdiff_t best = 0, bestDist = 0, x = e.xL;
  int bestClass = -1;
  for (int k = 0; k < n; ++k, x += step) {
    const ptrdiff_t sx = k == n - 1 ? e.xR : x;
    const ptrdiff_t i = MapIndex(sx >> 5, row);
    const int c = ClassAt(i, a.m_nFaction);
    const ptrdiff_t dist = std::abs(sx - middle);
    if (c > bestClass || (c == bestClass && dist < bestDist)) {
      best = i;
      bestClass = c;
      bestDist = dist;
    }
  }
  return best;
}

ptrdiff_t GameScene::FindCornerCell(int c1, int r1, int c2, int r2, int faction) const {
  const ptrdiff_t cells[4] = {MapIndex(c1, r1), MapIndex(c2, r1), MapIndex(c1, r2), MapIndex(c2, r2)};
  ptrdiff_t best = cells[0];
  int bestClass = ClassAt(cells[0], faction);
  for (int k = 1; k < 4; ++k) {
    const int c = ClassAt(cells[k], faction);
    if (c > bestClass) {
      best = cells[k];
      bestClass = c;
    }
  }
  return best;
}

namespace {

// The edge collisions, inlined into the axis collisions and rechecks that run them for every actor
// each sub-step; the members below forward to them.
[[gnu::always_inline]] inline int CollideLeft(GameScene& g, Actor& a) {
  if (PassesThrough(a)) return 0;
  const int xL = TruncToInt(a.m_dX);
  const int c = MemoEdgeClass(g, a, kEdgeLeft, xL, TruncToInt(a.m_dY), xL);
  if (c == BLOCKHIT_DEATH && a.m_nKind == 1) return 2;  // a chara's side takes a deadly wall as solid
  if (c != BLOCKHIT_DEATH && c != BLOCKHIT_SOLID) return 0;
  if (a.m_byWallMode == 2) return 2;
  a.m_bTouchL = 1;
  a.m_dForceX = 0;
  a.m_dX += 32 - (xL % 32);
  a.SettleX();
  return 0;
}

[[gnu::always_inline]] inline int CollideRight(GameScene& g, Actor& a) {
  if (PassesThrough(a)) return 0;
  const int xR = TruncToInt(a.m_dRight);
  const int c = MemoEdgeClass(g, a, kEdgeRight, xR, TruncToInt(a.m_dY), xR);
  if (c == BLOCKHIT_DEATH && a.m_nKind == 1) return 2;
  if (c != BLOCKHIT_DEATH && c != BLOCKHIT_SOLID) return 0;
  if (a.m_byWallMode == 2) return 2;
  a.m_bTouchR = 1;
  a.m_dForceX = 0;
  a.m_dX -= (xR % 32) + 1;
  a.SettleX();
  return 0;
}

[[gnu::always_inline]] inline int CollideTop(GameScene& g, Actor& a) {
  if (PassesThrough(a)) return 0;
  const int c = MemoEdgeClass(g, a, kEdgeTop, TruncToInt(a.m_dX), TruncToInt(a.m_dY), TruncToInt(a.m_dRight));
  if (c == BLOCKHIT_DEATH && a.m_nKind == 1) return 2;
  if (c != BLOCKHIT_DEATH && c != BLOCKHIT_SOLID) return 0;
  if (a.m_byWallMode == 2) return 2;
  a.HitCeiling();
  return 0;
}

[[gnu::always_inline]] inline int CollideBottom(GameScene& g, Actor& a) {
  if (PassesThrough(a)) return 0;
  int known;
  const ptrdiff_t cell =
      MemoEdgeCell(g, a, kEdgeBottom, TruncToInt(a.m_dX), TruncToInt(a.m_dBottom), TruncToInt(a.m_dRight), &known);
  // A known class comes from a cell inside the map.
  a.m_pGround = known != kClassUnknown ? &g_PlayMap[static_cast<size_t>(cell)] : &PlayMapAt(cell);
  const int c = known != kClassUnknown ? known : object_ops::BlockHit(*a.m_pGround, a.m_nFaction);
  if (c == BLOCKHIT_NONE) {
    // The hero's jump permission joins here with the hero class.
    InAirAfterNone(a);
    return 0;
  }
  if (c == BLOCKHIT_DEATH && a.m_nKind == 1) return 2;
  if (c != BLOCKHIT_DEATH && c != BLOCKHIT_SOLID) return 0;
  if (a.m_byWallMode == 2) return 2;
  if (c == BLOCKHIT_SOLID && a.m_nKind == 1) a.m_pGround = &PlayMapAt(g.FindGroundCell(a));
  a.LandOnBlock();
  return 0;
}

}  // namespace

int GameScene::CollideMapLeft(Actor& a) { return CollideLeft(*this, a); }
int GameScene::CollideMapRight(Actor& a) { return CollideRight(*this, a); }
int GameScene::CollideMapTop(Actor& a) { return CollideTop(*this, a); }
int GameScene::CollideMapBottom(Actor& a) { return CollideBottom(*this, a); }

int GameScene::CollideMapXSearched(Actor& a) {
  if (PassesThrough(a)) return 0;
  if (a.m_bFlying && a.m_byWallMode == 1) {
    const int r = CollideRight(*this, a);
    const int l = CollideLeft(*this, a);
    return r == 2 || l == 2 ? 2 : 0;
  }
  if (a.m_dVX > 0) {
    if (CollideRight(*this, a) == 2) return 2;
    return CollideLeft(*this, a);
  }
  if (CollideLeft(*this, a) == 2) return 2;
  return CollideRight(*this, a);
}

int GameScene::CollideMapYSearched(Actor& a) {
  if (PassesThrough(a)) return 0;
  a.m_pGround = nullptr;
  if (a.m_bFlying && a.m_byWallMode == 1) {
    const int b = CollideBottom(*this, a);
    const int t = CollideTop(*this, a);
    return b == 2 || t == 2 ? 2 : 0;
  }
  if (a.m_dVY > 0) {
    if (CollideBottom(*this, a) == 2) return 2;
    return CollideTop(*this, a);
  }
  if (CollideTop(*this, a) == 2) return 2;
  return CollideBottom(*this, a);
}

int GameScene::RecheckMapXSearched(Actor& a) {
  if (PassesThrough(a)) return 0;
  const int r = CollideRight(*this, a);
  const int l = CollideLeft(*this, a);
  return r == 2 || l == 2 ? 2 : 0;
}

int GameScene::RecheckMapYSearched(Actor& a) {
  if (PassesThrough(a)) return 0;
  int result = 0;
  const Edges e = EdgesOf(a);
  int known;
  const ptrdiff_t cell = MemoEdgeCell(*this, a, kEdgeBottom, e.xL, e.yB, e.xR, &known);
  const int c = known != kClassUnknown ? known : ClassAt(cell, a.m_nFaction);
  if (c == BLOCKHIT_DEATH || c == BLOCKHIT_SOLID) {
    a.m_pGround = &PlayMapAt(a.m_nKind == 1 ? FindGroundCell(a) : cell);
    if ((c == BLOCKHIT_DEATH && a.m_nKind == 1) || a.m_byWallMode == 2) result = 2;
    else a.LandOnBlock();
  }
  if (CollideTop(*this, a) == 2) result = 2;
  return result;
}

int GameScene::IsPlaceBlocked(const GameObject& o) {
  if (PassesThrough(o)) return 0;
  const ptrdiff_t cell = FindCornerCell(o.m_nCellL, o.m_nCellT, o.m_nCellR, o.m_nCellB, o.m_nFaction);
  if (ClassAt(cell, o.m_nFaction) != 0) return 1;
  return OverlapsSolid(o) ? 1 : 0;
}

EdgeMemoOwner g_EdgeMemoOwner;
