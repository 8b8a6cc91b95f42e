#include "game/chara_moves.h"

#include <cmath>

#include "audio_input/sound.h"
#include "game/chara_fire.h"
#include "game/clear_cells.h"
#include "game/formations.h"
#include "game/objects/aim.h"
#include "game/objects/aim_inline.h"
#include "game/objects/character.h"
#include "game/objects/game_object_inline.h"
#include "game/objects/player.h"
#include "game/play_map.h"
#include "game/trunc_to_int.h"

namespace {

void Flip(Character& c) { c.m_nFacing = c.m_nFacing ? 0 : 1; }

bool Acts(ptrdiff_t cell, int faction) { return object_ops::BlockHit(PlayMapAt(cell), faction) != 0; }

// A box's x after ClampX in mode 2 (the whole map).
double ClampMapX(double x, int w) {
  const int world = g_GameScene->m_ScrollX.m_nWorldSize;
  if (x < 0) return 0;
  if (x + w - 1 >= world) return static_cast<double>(world) - w;
  return x;
}

double ClampMapY(double y, int h) {
  const int world = g_GameScene->m_ScrollY.m_nWorldSize;
  if (y < 0) return 0;
  if (y + h - 1 >= world) return static_cast<double>(world) - h;
  return y;
}

double ClampSpeed(double v) {
  const double limit = g_StageHeader.dSpeedLimitStep;
  return v > limit ? limit : v < -limit ? -limit : v;
}

// The shuttles' phase: counts to the period, then starts again with the facing flipped.
void CountPhase(Character& c) {
  c.m_nPhase += 1;
  if (c.m_nPhase > c.m_nPeriod) {
    c.m_nPhase = 0;
    Flip(c);
  }
}

void MoveStay(Character&, Player&) {}

// Inline where the walkers ask it every sub-step (below, with the probe's steps).
[[gnu::always_inline]] inline void ProbeMoveInline(double v, int noEdge, Character& c);

void MoveGroundTurn(Character& c, Player&) {
  if (c.m_dKnockVX == 0 && c.m_dKnockVY == 0) ProbeMoveInline(c.m_dMoveSpeed, 0, c);
  else c.m_dVX = c.FacingSign() * c.m_dMoveSpeed;
}

void MoveHorzStraight(Character& c, Player&) {
  c.m_dVX = c.FacingSign() * c.m_dMoveSpeed;
  if (c.m_bFlying) c.m_dVY = c.m_dSubSpeed;
}

void MoveHorzShuttleA(Character& c, Player& h) {
  if (c.m_Chara.cMoveRange == -1) {
    Character::ProbeMove(c.m_dMoveSpeed, 1, c, h);
  } else if (c.m_nPeriod != 0) {
    CountPhase(c);
    c.m_dVX = c.FacingSign() * c.m_dMoveSpeed;
  }
  if (c.m_bFlying) c.m_dVY = c.m_dSubSpeed;
}

void MoveHorzShuttleB(Character& c, Player&) {
  const double w = WaveSpeed(c.m_nPeriod, 2, c.m_nWavePhase, c.m_Chara.cSpeed, 0);
  c.m_dVX = c.FacingSign() * w * c.m_dMoveSpeed;
  if (c.m_bFlying) c.m_dVY = c.m_dSubSpeed;
}

void MoveVertStraight(Character& c, Player&) {
  c.m_dVX = c.m_dSubSpeed;
  if (c.m_bFlying) c.m_dVY = c.FacingSign() * c.m_dMoveSpeed;
}

void MoveVertShuttleA(Character& c, Player&) {
  c.m_dVX = c.m_dSubSpeed;
  if (!c.m_bFlying) return;
  if (c.m_Chara.cMoveRange == -1) {
    c.m_dVY = c.FacingSign() * c.m_dMoveSpeed;
    if (Character::ProbeMoveY(c.m_dVY, c)) Flip(c);
  } else if (c.m_nPeriod != 0) {
    CountPhase(c);
    c.m_dVY = c.FacingSign() * c.m_dMoveSpeed;
  }
}

void MoveVertShuttleB(Character& c, Player&) {
  c.m_dVX = c.m_dSubSpeed;
  if (c.m_bFlying) c.m_dVY = c.FacingSign() * WaveSpeed(c.m_nPeriod, 2, c.m_nWavePhase, c.m_Chara.cSpeed, 0) * c.m_dMoveSpeed;
}

void MoveCircle(Character& c, Player&) {
  if (c.m_nPeriod != 0) {
    const double a = std::fabs(c.m_dMoveSpeed);
    const int k = TruncToInt(g_StageHeader.dSubSteps * a + 0.5);
    c.m_dVX = WaveSpeed(c.m_nPeriod, 1, c.m_nWavePhase, k, 0) * a * c.m_nSignX;
    if (c.m_bFlying) c.m_dVY = WaveSpeed(c.m_nPeriod, 1, c.m_nPhase, k, 90) * a * c.m_nSignY;
  }
  if (c.m_dSubSpeed != 0) c.m_dVX += c.m_dSubSpeed;
}

void MoveCharge(Character& c, Player& h) {
  if (c.m_nPatternFlag) {
    c.m_dVX = c.m_dChargeVX;
    if (c.m_bFlying) c.m_dVY = c.m_dChargeVY;
    return;
  }
  const double v = c.m_dMoveSpeed;
  if (!c.m_bFlying) {
    if (v != 0) {
      AimAtX(c, h, v);
      c.m_dChargeVX = c.m_dVX;
      c.m_dChargeVY = 0;
    }
  } else if (v != 0) {
    AimAt(c, h, v, 0, 0, 0);
    c.m_dChargeVX = c.m_dVX;
    c.m_dChargeVY = c.m_dVY;
  }
  c.m_nPatternFlag = 1;
}

void MoveHoming(Character& c, Player& h) {
  const double v = c.m_dMoveSpeed;
  // A harmless follower aims on the screen and settles on the hero (its speed is positive, so
  // there is no flight to leave out). Its case is asked first: the tests below give it the same.
  if (c.m_bFlying && v > 0 && c.m_Chara.byDamage == 0 && !h.m_bDead) {
    object_ops::FollowOnScreen(c, h, v);
  } else if (h.m_bDead) {
    c.m_dVX = c.m_dVY = 0;
  } else if (!c.m_bFlying) {
    if (v != 0) AimAtX(c, h, v);
  } else if (v != 0) {
    object_ops::AimAt(c, h, v, 1, 0, 0);
  }
}

void MoveBoss(Character& c, Player& h) {
  if (c.m_bFlying && c.m_nPeriod != 0) {
    c.m_nPhase += 1;
    if (c.m_nPhase > c.m_nPeriod) {
      c.m_nPhase = 0;
      c.m_nPatternFlag = c.m_nPatternFlag ? 0 : 1;
    }
    c.m_dVY = c.m_nPatternFlag == 0 ? -c.m_dMoveSpeed : c.m_dMoveSpeed;
  }
  Character::BossMoveX(c, h, c.m_dSubSpeed);
}

using chara_fire::Fires;

int ActNone(Character&, ActionState&, Player&, ShotList&) { return 0; }

int ActJump(Character& c, ActionState& s, Player&, ShotList&) {
  if (!c.IsOnGround() || c.m_dVY < 0) return 0;
  c.m_bJumpLock = 0;
  const bool active = s.nActive > 0;
  s.nActive = 0;
  if (active) Character::StartJump(c, s.dValue);
  return 0;
}

int ActMove(Character& c, ActionState& s, Player&, ShotList&) {
  if (!c.m_bFlying && (s.adData.cDirection == DIR_UP || s.adData.cDirection == DIR_DOWN)) {
    s.nActive = 0;
    return 0;
  }
  if (s.nActive <= 0) return 0;
  if (s.adData.cKind == ACTION_ACCEL_MOVE) c.ApplyAccel(s);
  else c.ApplyPush(s);
  s.nActive -= 1;
  return 0;
}

int ActWarp(Character& c, ActionState& s, Player& h, ShotList&) {
  if (s.nActive <= 0) return 0;
  if (c.MoveWith(s, h)) DSPlay(&g_SoundGroups[SOUND_VANISH], 0);
  s.nActive = 0;
  return 0;
}

int ActTransparent(Character& c, ActionState& s, Player&, ShotList&) {
  if (s.nActive == s.nDurationTime && s.nActive > 0) DSPlay(&g_SoundGroups[SOUND_VANISH], 0);
  if (s.nActive <= 0) return 0;
  c.m_bTransparent = 1;
  s.nActive -= 1;
  return 0;
}

// The turn mirrors the pattern's state so that the motion turns without a jump.
void MirrorPattern(Character& c) {
  const int b = g_StageHeader.nSubSteps;
  const int P = c.m_nPeriod;
  int32_t& p = c.m_nWavePhase;
  int32_t& B = c.m_nPhase;
  const int step = c.m_Chara.cSpeed;
  switch (c.m_Chara.cMoveType) {
    case MOVE_HORZ_SHUTTLE_A:
      B = P - B + 1;
      c.m_dVX = c.FacingSign() * c.m_dMoveSpeed;
      break;
    case MOVE_VERT_SHUTTLE_A:
      B = P - B + 1;
      c.m_dVY = c.FacingSign() * c.m_dMoveSpeed;
      break;
    case MOVE_HORZ_SHUTTLE_B:
    case MOVE_VERT_SHUTTLE_B: {
      p = 360 * b - p + 2 * step;
      const double w = WaveSpeed(P, 2, p, 0, 0);
      p += step;
      (c.m_Chara.cMoveType == MOVE_HORZ_SHUTTLE_B ? c.m_dVX : c.m_dVY) = c.FacingSign() * w * c.m_dMoveSpeed;
      break;
    }
    case MOVE_CIRCLE:
      if (p >= 0 && p < 90 * b) {
        p = 360 * b - p;
        c.m_nSignX = -c.m_nSignX;
        B = 180 * b - B;
        c.m_nSignY = -c.m_nSignY;
      } else if (p >= 90 * b && p < 180 * b) {
        p = 180 * b - p;
        B = 180 * b - B;
        c.m_nSignY = -c.m_nSignY;
      } else if (p >= 180 * b && p < 270 * b) {
        p = 360 * b - p;
        c.m_nSignX = -c.m_nSignX;
        B = 360 * b - B;
      } else if (p >= 270 * b && p < 360 * b) {
        p = 360 * b - p;
        c.m_nSignX = -c.m_nSignX;
        B = 180 * b - B;
        c.m_nSignY = -c.m_nSignY;
      }
      c.m_dMoveSpeed = -c.m_dMoveSpeed;
      break;
    default:
      break;
  }
}

int ActTurn(Character& c, ActionState& s, Player&, ShotList&) {
  if (s.nActive <= 0) return 0;
  if (Fires(s)) {
    Flip(c);
    MirrorPattern(c);
  }
  s.nActive -= 1;
  return 0;
}

}  // namespace

const MovePatternHandler g_MovePatternHandlers[kMovePatterns] = {
    MoveStay,         MoveGroundTurn,
    MoveHorzStraight, MoveHorzShuttleA,
    MoveHorzShuttleB, MoveVertStraight,
    MoveVertShuttleA, MoveVertShuttleB,
    MoveCircle,       MoveCharge,
    MoveHoming,       MoveBoss,
};

const CharaActionHandler g_CharaActionHandlers[kCharaActionKinds] = {
    ActNone,
    chara_fire::ActShot,
    ActJump,
    chara_fire::ActSummonChara,
    chara_fire::ActSummonItem,
    ActMove,
    ActMove,
    ActMove,
    ActWarp,
    ActTransparent,
    ActTurn,
    ActNone,
};

// ProbeStepX, inlined into the walker's probe.
[[gnu::always_inline]] inline ProbeX ProbeStepXInline(const Character& c, double vx) {
  if (c.m_dKnockVX != 0) {
    vx = c.m_dKnockVX;
  } else if (c.m_dForceX != 0) {
    double f = c.m_dForceX;
    c.ApplyFriction(f);
    vx += f;
  }
  vx = ClampSpeed(vx);
  const int w = c.m_nHitW;
  const double at = c.m_dX + vx, atRight = at + w - 1;
  // A box inside the map (the usual) is left where it is by both clamps below.
  if (at >= 0 && atRight < g_GameScene->m_ScrollX.m_nWorldSize) [[likely]]
    return {at, atRight, vx, TruncToInt(at) >> 5, TruncToInt(atRight) >> 5};
  // MoveX clamps in its step and again in its settle; the second clamp changes nothing unless the
  // box is wider than the map.
  const double first = ClampMapX(at, w);
  const double x = w > g_GameScene->m_ScrollX.m_nWorldSize ? ClampMapX(first, w) : first;
  const double right = x + w - 1;
  return {x, right, vx, TruncToInt(x) >> 5, TruncToInt(right) >> 5};
}

ProbeX ProbeStepX(const Character& c, double vx) { return ProbeStepXInline(c, vx); }

ProbeY ProbeStepY(const Character& c, double vy) {
  if (c.m_dKnockVY != 0) {
    if (c.m_bFlying) vy += c.m_dKnockVY;
    else if (!(c.m_dKnockVY > 0 && c.IsOnGround())) vy = vy - c.m_dLastKnockVY + c.m_dKnockVY;
  }
  if (c.m_dKnockVY == 0 && c.m_bFlying && c.m_dForceY != 0) {
    double f = c.m_dForceY;
    c.ApplyFriction(f);
    vy += f;
  }
  vy = ClampSpeed(vy);
  const int h = c.m_nHitH;
  const double first = ClampMapY(c.m_dY + vy, h);
  const double y = h > g_GameScene->m_ScrollY.m_nWorldSize ? ClampMapY(first, h) : first;
  return {y, y + h - 1};
}

namespace {

// The probe after its look ahead: the front's wall, a push and the ground's edge, out of line (a
// walker with clear cells all around and no push needs none of it).
// The step's box (x, right) and speed come in registers; its cells are taken here.
[[gnu::noinline]] void ProbeFrontAndGround(Character& c, double x, double right, double vx, bool clear, double below,
                                           int noEdge) {
  GameScene& g = *g_GameScene;
  const int front = TruncToInt(vx < 0 ? x : right);
  // The front's column lies in the step's box: with the box's rows from y to y + h - 1 in the clear
  // cells (a walker on the ground, its row below not clear), the look ahead reads none.
  const bool frontClear = clear || (c.m_Chara.cSize == 1 && c.m_nBaseHitH >= 1 &&
                                    PixelsClear(g, c, x, right, c.m_dY, c.m_dY + (c.m_nBaseHitH - 1)));
  if (!frontClear && g.FindEdgeClass(c, front, TruncToInt(c.m_dY), front) != 0) {
    // It still moves toward the wall this sub-step; the next one walks away.
    Flip(c);
    return;
  }
  if (c.m_bFlying) return;
  if (c.m_bPushed) {
    Flip(c);
    c.m_dVX = -c.m_dVX;
    for (const Character& carrier : g_CharaList) {
      if (carrier.m_nId != c.m_nCarrierId) continue;
      const double dx = carrier.m_dX - c.m_rcCarrier[0];
      const bool against = (c.m_nFacing == 1 && dx < 0) || (c.m_nFacing == 0 && dx > 0);
      c.m_dVX += against ? 2 * dx : dx;
      break;
    }
    c.m_bPushed = 0;
    return;
  }
  if (noEdge) return;
  // Two clear cells read alike, which turns nothing (clear cells lie inside the map: above the last row).
  if (clear || PixelsClear(g, c, x, right, below, below)) return;
  ptrdiff_t row = TruncToInt(below) / 32;
  const ptrdiff_t last = g.m_ScrollY.m_nMapCells - 1;
  if (row > last) row = last;
  const ptrdiff_t i0 = g.MapIndex(TruncToInt(x) >> 5, row), i1 = g.MapIndex(TruncToInt(right) >> 5, row);
  const size_t size = g_PlayMap.size();
  bool onLeft, onRight;
  if (static_cast<size_t>(i0) < size && static_cast<size_t>(i1) < size) [[likely]] {
    // Both cells inside the map (the usual): read without the guard, which would pass. One cell
    // under both ends reads alike for both, which turns nothing.
    if (i0 == i1) return;
    const BlockData* map = g_PlayMap.data();
    onLeft = object_ops::BlockHit(map[i0], c.m_nFaction) != 0;
    onRight = object_ops::BlockHit(map[i1], c.m_nFaction) != 0;
  } else {
    onLeft = Acts(i0, c.m_nFaction);
    onRight = Acts(i1, c.m_nFaction);
  }
  if (onLeft && !onRight) c.m_nFacing = 0;
  else if (onRight && !onLeft) c.m_nFacing = 1;
}

// The probe's look ahead, inline where the walkers ask it every sub-step.
[[gnu::always_inline]] inline void ProbeMoveInline(double v, int noEdge, Character& c) {
  c.m_dVX = c.FacingSign() * v;
  const ProbeX t = ProbeStepXInline(c, c.m_dVX < 0 ? c.m_dVX - 1 : c.m_dVX + 1);
  // The look ahead of a size-1 chara samples the front's column at the rows of y and y + h - 1; the
  // ground check the columns of both ends at the row below. All of them in the clear cells kept for
  // it (between its left and right, from its top to below it) read none.
  const double below = c.m_dBottom + 1.1;
  const double low = c.m_dY + (c.m_nBaseHitH - 1);
  const bool clear = c.m_Chara.cSize == 1 && c.m_nBaseHitH >= 1 &&
                     PixelsClear(*g_GameScene, c, t.x, t.right, c.m_dY, below > low ? below : low);
  // Clear all around and not pushed: neither a wall nor an edge turns it, flying or not.
  if (clear && !c.m_bPushed) return;
  ProbeFrontAndGround(c, t.x, t.right, t.vx, clear, below, noEdge);
}

}  // namespace

void Character::ProbeMove(double v, int noEdge, Character& c, Player&) { ProbeMoveInline(v, noEdge, c); }

int Character::ProbeMoveY(double v, Character& c) {
  if (!c.m_bFlying || v == 0) return 0;
  c.m_dVY = v;
  const ProbeY t = ProbeStepY(c, v);
  const int edge = TruncToInt(v < 0 ? t.y : t.bottom);
  return g_GameScene->FindEdgeClass(c, TruncToInt(c.m_dX), edge, TruncToInt(c.m_dRight)) != 0 ? 1 : 0;
}

void Character::StartJump(Character& c, double v) {
  if (c.m_bFalling || c.m_bJumpLock || c.m_bKnocked) return;
  c.m_dVY = v;
  c.m_bJumping = 1;
  c.m_bJumpEnded = 1;  // no held phase
  c.m_bRiding = 0;
  // Only a jump that starts spends the free first one.
  c.m_bJumped = 1;
}

void Character::BossMoveX(Character& c, Player& h, double w) {
  c.UpdateScreenPos();
  h.UpdateScreenRect();
  const ScrollAxis& ax = g_GameScene->m_ScrollX;
  const int* rc = c.m_rcScreen;
  const int* hr = h.m_rcScreen;
  if (ax.m_dSpeed == 0 || ax.m_bClamped) {
    if (c.m_nFacing == 0) {
      if (rc[0] < 608) c.m_dVX = w;
      else if (hr[0] < rc[0] && rc[0] > 624) c.m_dVX = -w;
    } else {
      if (rc[2] > 32) c.m_dVX = -w;
      else if (hr[2] > rc[2] && rc[2] < 16) c.m_dVX = w;
    }
    return;
  }
  const double sigma = ax.m_dSpeed;
  const double m = std::fabs(sigma + 1);
  const double cam = ax.m_dPos;
  const double span = static_cast<double>(ax.m_nWorldSize) - 640;
  // Where one step at the chara's speed would put its screen rectangle.
  auto probeLeft = [&c, cam](double vx, double* speed) {
    const ProbeX t = ProbeStepX(c, vx);
    *speed = t.vx;
    return TruncToInt((t.x - c.m_nDrawOffX) - TruncToInt(cam));
  };
  if (c.m_nFacing == 0) {
    const bool free = cam > 0 && cam + sigma <= span;
    if (rc[0] < 608 - m) {
      c.m_dVX = w;
      double speed;
      const int left = probeLeft(c.m_dVX, &speed);
      if (left > 608 - m && speed > sigma && free) c.m_dVX = sigma;
    } else if (hr[0] < rc[0] && rc[0] > 608 - m && free) {
      c.m_dVX = sigma - w;
    }
  } else {
    const bool free = cam + sigma > 0 && cam < span;
    if (rc[2] > 32 + m) {
      c.m_dVX = -w;
      double speed;
      const int right = probeLeft(c.m_dVX, &speed) + c.m_nSpriteW - 1;
      if (right < 32 + m && speed < sigma && free) c.m_dVX = sigma;
    } else if (hr[2] > rc[2] && rc[2] < 32 + m && free) {
      c.m_dVX = sigma + w;
    }
  }
}

void Character::StartAttackAnim(const ActionState& s) {
  if (m_Anim.GetId() == 2) return;
  m_Anim.Start(2);
  const int b = g_StageHeader.nSubSteps;
  m_Anim.m_nTick += (30 * b - s.nActive + s.nDurationTime) / b;
}

void Character::PlaySoundNear(const Player& h, int graphic, int mode) const {
  if (mode == 0) {
    PlayActionSound(graphic);
  } else if (mode == 1) {
    if (m_bActive || (m_nFacing == 0 && OverlapsX(h, 1280, 0, 5)) || (m_nFacing == 1 && OverlapsX(h, 0, 1280, 5)))
      PlayActionSound(graphic);
  }
}
