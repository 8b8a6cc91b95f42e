/*
 * Steps a whole copy of the chara ahead, reads the map at the copy's leading edge and turns the
 * real chara by the result. The first case that applies ends it: wall, flying, pushed, then the
 * floor at the copy's two cells. The real chara gets its new speed but is not moved here.
 */
#include "probe_by_copy.h"

#include "game/play_map.h"
#include "game/trunc_to_int.h"

namespace {

bool Acts(ptrdiff_t cell, int faction) { return GetBlockHit(PlayMapAt(cell), faction) != 0; }

}  // namespace

void ProbeMoveByCopy(double v, int noEdge, Character& c) {
  GameScene& g = *g_GameScene;
  c.m_dVX = c.FacingSign() * v;
  Character t = c;
  // A speed of 2 probes with 3, -2 with -3, and 0 probes to the right.
  t.m_dVX = t.m_dVX < 0 ? t.m_dVX - 1 : t.m_dVX + 1;
  t.MoveX();
  const int x = TruncToInt(t.m_dVX < 0 ? t.m_dX : t.m_dRight);
  if (Acts(g.FindEdgeCell(t, x, TruncToInt(t.m_dY), x, TruncToInt(t.m_dBottom)), c.m_nFaction)) {
    c.m_nFacing ^= 1;
    return;
  }
  if (c.m_bFlying) return;
  if (c.m_bPushed) {
    c.m_nFacing ^= 1;
    c.m_dVX = -c.m_dVX;
    for (const Character& carrier : g_CharaList) {
      if (carrier.m_nId != c.m_nCarrierId) continue;
      const double dx = carrier.m_dX - c.m_rcCarrier[0];
      c.m_dVX += ((c.m_nFacing == 1 && dx < 0) || (c.m_nFacing == 0 && dx > 0)) ? 2 * dx : dx;
      break;
    }
    c.m_bPushed = 0;
    return;
  }
  if (noEdge) return;
  ptrdiff_t row = TruncToInt(t.m_dBottom + 1.1) / 32;
  if (row > g.m_ScrollY.m_nMapCells - 1) row = g.m_ScrollY.m_nMapCells - 1;
  const bool left = Acts(g.MapIndex(t.m_nCellL, row), c.m_nFaction);
  const bool right = Acts(g.MapIndex(t.m_nCellR, row), c.m_nFaction);
  if (left && !right) c.m_nFacing = 0;
  else if (right && !left) c.m_nFacing = 1;
}
