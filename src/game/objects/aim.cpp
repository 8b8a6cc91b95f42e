/*
 * Forwards AimAt to its inline body and sets purely horizontal aim.
 */
#include "game/objects/aim.h"

#include "game/objects/aim_inline.h"

int AimAt(GameObject& o, GameObject& t, double v, int lead, int noFlee, int screen) {
  return object_ops::AimAt(o, t, v, lead, noFlee, screen);
}

void AimAtX(GameObject& o, const GameObject& t, double v) {
  // Level centres count as the target being on the left.
  if (t.m_dX + (t.m_nHitW >> 1) > o.m_dX + (o.m_nHitW >> 1)) {
    o.m_dVX = v;
    o.m_nFacing = 1;
  } else {
    o.m_dVX = -v;
    o.m_nFacing = 0;
  }
}
