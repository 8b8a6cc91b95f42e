#include "game/formations.h"

#include "game/objects/player.h"
#include "game/objects/shot.h"

// The formations fill these with the charas' patterns; until then a firing makes nothing.
void EmitShots(ShotList&, Actor&, ActionState&, int) {}
void EmitCharas(Actor&, ActionState&, int) {}
void EmitItems(Actor&, ActionState&, int) {}

int AttachSword(Shot& w, Player& o) {
  w.m_nFacing = o.m_nFacing;
  o.UpdateScreenRect();
  const double cx = g_GameScene->m_ScrollX.m_dPos;
  if (w.m_nFacing == 0) w.m_dX = o.m_rcScreen[0] + cx - w.m_nSpriteW;
  else w.m_dX = o.m_rcScreen[2] + cx + 1;
  w.ClampToMapX();
  const int t = w.m_nSpriteH / 6;
  w.m_dY = (o.m_nHitH >> 1) + o.m_dY - (w.m_nSpriteH >> 1) - 2 * t;
  const int b = g_StageHeader.nSubSteps;
  if (w.m_bMoveStarted > 14 * b) w.m_dY += 2 * t;
  else if (w.m_bMoveStarted > 7 * b) w.m_dY += t;
  w.ClampY(2);
  return ++w.m_bMoveStarted;
}
