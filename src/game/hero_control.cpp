// The camera's own motion, the screen edges as walls, and the per-sub-step hero control.
#include <cmath>

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "game/game_scene.h"
#include "game/objects/player.h"
#include "game/scroll_axis.h"

// Keeps the view between the minimum and the maximum less the screen size. With limits 0 and 1280
// and a screen of 640, a position of 700 becomes 640. MovePlayer reads the flag to learn whether
// the view was stopped.
void ScrollAxis::Clamp() {
  if (m_dPos < m_nMin) {
    m_dPos = m_nMin;
    m_bClamped = 1;
  } else if (m_dPos + m_nScreenSize >= m_nMax) {
    m_dPos = static_cast<double>(m_nMax) - m_nScreenSize;
    // An area smaller than the screen would push the view below the minimum: a maximum of 320
    // gives -320, which goes back to 0.
    if (m_dPos < m_nMin) m_dPos = m_nMin;
    m_bClamped = 1;
  } else {
    m_bClamped = 0;
  }
}

// The clamp follows the move, so the flag describes the new position.
void ScrollAxis::Step() {
  m_dPos += m_dSpeed;
  Clamp();
}

void ScrollAxis::SetSpeed(int8_t code) {
  SetScrollSpeedFields(*this, code, g_StageHeader.dSubSteps);
  // A view that scrolls by itself or is locked keeps its present position.
  if (m_dSpeed != 0.0 || m_bLocked) return;
  // Back to following: recentred on the hero at once (the clamped flag is left as it is).
  const Player& h = g_Player;
  // Puts the middle of the hit box in the middle of the screen: a hero at 500 with a width of 32
  // gives 196, and 196 + 320 is the box's centre, 516.
  if (m_nAxis == 0) m_dPos = h.m_dX - (640 / 2 - h.m_nHitW / 2);
  else m_dPos = h.m_dY - (480 / 2 - h.m_nHitH / 2);
  if (m_dPos < m_nMin) m_dPos = m_nMin;
  else if (m_dPos + m_nScreenSize >= m_nMax) m_dPos = static_cast<double>(m_nMax) - m_nScreenSize;
}

// The screen edges are walls only when this axis scrolls by itself or is locked, or when the hero
// flies. The screen rectangle is refreshed first because the tests read it.
void GameScene::KeepInScreenX(Player& o) {
  const ScrollAxis& a = m_ScrollX;
  if (a.m_dSpeed == 0 && !a.m_bLocked && !o.m_bFlying) return;
  o.UpdateScreenRect();
  const int left = o.m_rcScreen[0] + o.m_nDrawOffX, right = o.m_rcScreen[2] - o.m_nDrawOffX;
  if (left < 0) {
    o.m_bTouchL = 1;
    o.m_dX = a.m_dPos;
    o.SettleX();
  } else if (right + 1 >= 640) {
    o.m_bTouchR = 1;
    // Converts the screen edge back to map coordinates: a view at 100 and a width of 32 give 707.
    o.m_dX = a.m_dPos + 640 - o.m_nHitW - 1;
    o.SettleX();
  }
}

// Works as KeepInScreenX does, but gives 2 when a hero who is not flying reaches the bottom edge;
// a flying one is merely stopped there.
int GameScene::KeepInScreenY(Player& o) {
  const ScrollAxis& a = m_ScrollY;
  if (a.m_dSpeed == 0 && !a.m_bLocked && !o.m_bFlying) return 0;
  o.UpdateScreenRect();
  const int top = o.m_rcScreen[1] + o.m_nDrawOffY, bottom = o.m_rcScreen[3] - o.m_nDrawOffY;
  if (top < 0) {
    o.m_bTouchT = 1;
    o.m_dY = a.m_dPos;
    o.SettleY();
  } else if (bottom + 1 >= 480) {
    o.m_bTouchB = 1;
    o.m_dY = a.m_dPos + 480 - o.m_nHitH - 1;
    o.SettleY();
    if (!o.m_bFlying) return 2;  // squeezed out at the bottom
  }
  return 0;
}

// The flag keeps the walk from restarting at every sub-step, and sequences other than 0 and 1 are
// left to run.
void GameScene::StartPlayerWalk(Player& h) {
  const int seq = h.m_Anim.GetId();
  if (!h.m_bWalkAnim && (seq == 0 || seq == 1)) {
    h.m_Anim.Start(1);
    h.m_bWalkAnim = 1;
  }
}

// Sets the hero's speed from the pad, then runs the actions, which thus see the new speed in
// either mode.
void GameScene::MovePlayer(Player& h, PadState* pad) {
  const bool left = pad->wDir & PAD_LEFT, right = pad->wDir & PAD_RIGHT;
  if (h.m_bFlying) {
    h.m_dVX = 0;
    h.m_dVY = 0;
    if (h.m_Chara.cInertia != 0 || pad->nDirNumber == 5) h.StopMotion();
    // A diagonal splits the speed over two axes so that it is no faster than a straight move: 4
    // becomes about 2.83 on each.
    const double v = h.m_dSpeed, d = h.m_dSpeed / std::sqrt(2.0);
    switch (pad->nDirNumber) {
      case 1: h.Accelerate(0, d); h.Accelerate(2, d); break;
      case 2: h.Accelerate(2, v); break;
      case 3: h.Accelerate(1, d); h.Accelerate(2, d); break;
      case 4: h.Accelerate(0, v); break;
      case 6: h.Accelerate(1, v); break;
      case 7: h.Accelerate(0, d); h.Accelerate(3, d); break;
      case 8: h.Accelerate(3, v); break;
      case 9: h.Accelerate(1, d); h.Accelerate(3, d); break;
      default: break;
    }
    if (pad->nDirNumber != 5) StartPlayerWalk(h);
    // Carries the flying hero along with a scrolling view. Once the view is clamped it no longer
    // moves, and adding its speed would make the hero drift across the screen.
    if (m_ScrollX.m_dSpeed != 0 && !m_ScrollX.m_bClamped) h.m_dVX += m_ScrollX.m_dSpeed;
    if (m_ScrollY.m_dSpeed != 0 && !m_ScrollY.m_bClamped) h.m_dVY += m_ScrollY.m_dSpeed;
  } else {
    const int inertia = h.m_Chara.cInertia;
    if (inertia == 0) {
      // Left is tested first, so it wins when both directions are held.
      if (left) {
        h.Accelerate(0, h.m_dSpeed);
        h.m_nFacing = 0;
      } else if (right) {
        h.Accelerate(1, h.m_dSpeed);
        h.m_nFacing = 1;
      } else {
        h.StopMotion();
      }
    } else if (inertia == 1 || inertia == 2) {
      h.m_dVX = 0;
      if (left) {
        h.Accelerate(0, h.m_dSpeed);
        h.m_nFacing = 0;
      } else if (right) {
        h.Accelerate(1, h.m_dSpeed);
        h.m_nFacing = 1;
      } else if (h.m_bWalkAnim) {
        h.m_Anim.Start(0);
        h.m_bWalkAnim = 0;
      }
    }
    if (left || right) StartPlayerWalk(h);
  }
  h.RunActions(pad);
}

// Works in two stages: with no effect running, the block underfoot may start one; a running effect
// is then applied once per call until its timer ends.
void GameScene::ApplyGroundEffect(Player& h) {
  if (h.m_bFlying) return;
  const BlockData* ground = h.m_pGround;
  const int b = g_StageHeader.nSubSteps;
  if (ground && h.m_nGroundTimer == 0 && GetBlockHit(*ground, h.m_nFaction) != 0) {
    switch (ground->cAction) {
      case 1:
        DSPlay(&g_SoundGroups[SOUND_JUMP], 0);
        h.m_dVY = h.CalcJumpSpeed(ground->cActionValue);
        h.m_bJumping = h.m_bJumpEnded = 1;
        h.m_bJumpAllowed = 0;
        // Derived from the launch speed, so it must come after that is set.
        h.m_nJumpHold = CalcApexTime(h.m_dVY);
        break;
      case 2:
        h.m_bNoJumpGround = 1;
        break;
      case 3:
      case 4:
      case 5:
      case 6:
        // Action and value are copied, so the effect can run out after the hero has left the
        // block.
        h.m_nGroundAction = ground->cAction;
        h.m_dGroundValue = ground->cActionValue;
        h.m_nGroundTimer = b;
        break;
      default:
        break;
    }
    // Only a block that passes the tests above lifts the jump ban; leaving the ground does not.
    if (ground->cAction != 2) h.m_bNoJumpGround = 0;
  }
  if (h.m_nGroundTimer == 0) return;
  const double value = h.m_dGroundValue;
  switch (h.m_nGroundAction) {
    case 3: h.m_dVX = h.m_dVX * value; break;
    case 4:
      // A slow-down value of 0 or less from a file used to give an infinite or NaN speed.
      if (value > 0) h.m_dVX = h.m_dVX / value;
      break;
    case 5:
      // Dividing by the sub-step count spreads the value over the timer's run: 3 over 4 sub-steps
      // takes off 0.75 each time. Force pushing the other way is dropped.
      h.m_dVX = h.m_dVX - value / b;
      if (h.m_dForceX > 0) h.m_dForceX = 0;
      break;
    case 6:
      h.m_dVX = h.m_dVX + value / b;
      if (h.m_dForceX < 0) h.m_dForceX = 0;
      break;
    default:
      break;
  }
  h.m_nGroundTimer -= 1;
  if (h.m_nGroundTimer <= 0) {
    h.m_nGroundTimer = 0;
    // A rising hero keeps his vertical speed when the effect ends; otherwise it grows by 1
    // downwards.
    if (!(h.m_dVY < 0)) h.m_dVY = h.m_dVY + 1.0;
  }
}
