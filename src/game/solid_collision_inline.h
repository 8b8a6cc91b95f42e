// The solid charas' part of the chara pass, inline: with no solid chara to meet it is a few tests of
// the actor's own flags.
#pragma once

#include "game/game_scene.h"
#include "game/objects/actor.h"

extern CharaList g_CharaList;  // game/objects/character.h

inline bool GameScene::SolidsIndexed() const { return m_bSolidsIndexed && m_nIndexStamp == g_IndexedCharasGone; }

inline bool GameScene::NoSolidsToMeet() const { return SolidsIndexed() && !m_bPlainLoops && m_Solids.empty(); }

// With no solid chara to meet, what is left of CollideSolidsNear is what the touch flags and a ride
// already decide (nothing sets a limit, a carrier cannot be found); only backing out of a wall moves.
// *quiet: nothing in it moved the actor, and none of its touch flags is set.
inline int GameScene::CollideSolidsStill(Actor& a, bool* quiet) {
  if (!NoSolidsToMeet()) {
    *quiet = false;
    return CollideSolidsNear(a, g_CharaList);
  }
  const bool touched = (a.m_bTouchL | a.m_bTouchR | a.m_bTouchT | a.m_bTouchB) != 0;
  *quiet = !touched;
  if (a.m_bFlying) return 0;
  if (touched) {
    if ((a.m_bTouchL && a.m_bTouchR) || (a.m_bTouchT && a.m_bTouchB)) return 2;
    BackOutOfWallsTouched(a);
  }
  if (a.m_bRiding) a.AfterLanding(1);
  return 0;
}
