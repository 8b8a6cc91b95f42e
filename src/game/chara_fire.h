// The charas' shot and summon actions, in a header so that the chara update calls the shot action
// inline (every shooting chara runs it each sub-step); the action table holds the same functions.
#pragma once

#include "game/formations.h"
#include "game/objects/action_state.h"
#include "game/objects/character.h"
#include "game/objects/player.h"

namespace chara_fire {

// An active page's period comes round (a period of 0 never fires).
inline bool Fires(const ActionState& s) { return s.nPeriod > 0 && s.nActive % s.nPeriod == 0; }

inline void EmitShotsOf(Character& c, ActionState& s, Player& h, ShotList& shots) { EmitShots(shots, c, s, &h); }
inline void EmitCharasOf(Character& c, ActionState& s, Player& h, ShotList&) { EmitCharas(c, s, &h); }
inline void EmitItemsOf(Character& c, ActionState& s, Player& h, ShotList&) { EmitItems(c, s, &h); }

// The attack animation through the lead-in, then one firing each period; the cost comes with the
// first firing.
template <void (*Emit)(Character&, ActionState&, Player&, ShotList&), bool kShot>
inline int ActFire(Character& c, ActionState& s, Player& h, ShotList& shots) {
  if (s.nActive <= 0) return 0;
  if (c.m_Anim.GetId() != 2) c.StartAttackAnim(s);
  if (s.nActive <= s.nDurationTime && Fires(s)) {
    c.PlaySoundNear(h, kShot ? s.adData.cGraphic : 0, 1);
    Emit(c, s, h, shots);
  }
  if (s.nActive == s.nDurationTime && c.ChangeHP(-static_cast<int>(s.adData.byHPCost))) return 1;
  s.nActive -= 1;
  return 0;
}

// A shot page whose sub-step only counts it down: its trigger passed for good (the test holds at
// once), it is ready and running (it does not start), the attack animation plays, and the sub-step
// is neither a firing nor the one of the cost.
inline bool OnlyCounts(const Character& c, const ActionState& s) {
  return s.adData.cKind == ACTION_SHOT && s.nDurationTime > 0 && s.bTriggered && s.bReady && s.nActive > 0 &&
         c.m_Anim.GetId() == 2 && s.nActive != s.nDurationTime && !(s.nActive <= s.nDurationTime && Fires(s));
}

inline int ActShot(Character& c, ActionState& s, Player& h, ShotList& shots) {
  return ActFire<EmitShotsOf, true>(c, s, h, shots);
}
inline int ActSummonChara(Character& c, ActionState& s, Player& h, ShotList& shots) {
  return ActFire<EmitCharasOf, false>(c, s, h, shots);
}
inline int ActSummonItem(Character& c, ActionState& s, Player& h, ShotList& shots) {
  return ActFire<EmitItemsOf, false>(c, s, h, shots);
}

}  // namespace chara_fire
