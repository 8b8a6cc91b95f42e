/*
 * Turns chara data into an actor's limits and action timings, then applies pushes, knock-back,
 * block contact and hit point changes, and draws the result. SetParams comes first, since the
 * other steps read the m_Chara it fills. Knockback sets a separate speed that ApplyKnockY blends
 * into the vertical speed and DecayKnocks wears down. Steps that shift the position end in the
 * virtual SettleX and SettleY, which do nothing in Actor itself. ChangeHP loads the bar fields
 * that DrawHPBar runs down.
 */
#include "game/objects/actor.h"

#include <algorithm>
#include <cmath>

#include "audio_input/sound.h"
#include "game/game_scene.h"
#include "game/objects/game_object_inline.h"
#include "game/objects/shot.h"
#include "game/trunc_to_int.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_draw.h"
#include "gfx/dd_surface.h"

const int8_t g_ObjectSounds[27] = {
    SOUND_SHOT,  SOUND_SHOT,  SOUND_FIRE,  SOUND_LIGHT, SOUND_WIND,  SOUND_FIRE,    SOUND_LIGHT,
    SOUND_WIND,  SOUND_FIRE,  SOUND_LIGHT, SOUND_WIND,  SOUND_THUNDER, SOUND_WIND,  SOUND_WIND,
    SOUND_FIRE,  SOUND_LIGHT, SOUND_DARK,  SOUND_DARK,  SOUND_DARK,  SOUND_DARK,    SOUND_SHOT,
    SOUND_LIGHT, SOUND_JUMP,  SOUND_JUMP,  SOUND_JUMP,  SOUND_JUMP,  -1,
};

void PlayActionSound(int graphic) {
  if (graphic < 0 || graphic > 26) return;
  const int group = g_ObjectSounds[graphic];
  if (group >= 0) DSPlay(&g_SoundGroups[group], 0);
}

double ScaleToSubstep(int8_t v) { return v / g_StageHeader.dSubSteps; }
double ScaleFriction(int8_t v) { return v * 0.01 / g_StageHeader.dSubSteps2; }
// Upward speed is negative, so the quotient adds to the frame: with 10 sub-steps, v -4 and a
// gravity step of 0.5 the result is 10 + 8 = 18.
int CalcApexTime(double v) { return TruncToInt(g_StageHeader.dSubSteps - v / g_StageHeader.dGravityStep); }

Actor::~Actor() {
  if (m_SolidMark.indexed) NoteIndexedCharaGone();
}

// With a null cd the old m_Chara stays and still gives the friction and top speed, but the hit
// points remain 0.
void Actor::SetParams(const CharaData* cd) {
  m_dKnockVX = m_dKnockVY = 0;
  m_bKnocked = 0;
  m_dLastKnockVY = 0;
  m_bJumpEnded = m_bJumping = m_bJumpLock = 0;
  m_nAirTime = 0;
  m_pGround = nullptr;
  m_bDead = 0;
  m_nDeathCount = 0;
  m_bTouchL = m_bTouchR = m_bTouchT = m_bTouchB = 0;
  m_bPushed = 0;
  m_bRiding = 0;
  m_nCarrierId = 0;
  m_nHP = 0;
  m_nHPBarTime = 0;
  m_dHPBarChange = m_dHPBarStep = 0;
  m_nHPBarLen = 0;
  m_bFalling = 1;
  if (cd) {
    m_Chara = *cd;
    // Sizes from a file outside 1..10 would give negative boxes and edge samples without a step.
    m_Chara.cSize = std::clamp<int8_t>(m_Chara.cSize, 1, 10);
    m_nHP = m_Chara.byHP;
    m_bHidden = m_Chara.cTransparent != 0 ? 1 : 0;
  }
  m_bTransparent = 0;
  m_dFriction = ScaleFriction(m_Chara.cFriction);
  m_dMaxSpeed = ScaleToSubstep(m_Chara.cMaxSpeed);
}

// Times come in tenths of a second, 6 frames each, and become sub-steps only at the end. An
// interval of 20 with timing 5 gives 120 frames and a delay of 90; a timing beyond the interval
// gives no delay.
void Actor::CalcActionTimes(ActionState& st, const ActionData& ad) const {
  const int b = g_StageHeader.nSubSteps;
  const double db = g_StageHeader.dSubSteps;
  auto frames = [](int tenths) { return 6 * tenths; };
  st.bReady = 0;
  st.nBonusTime = 0;
  st.nIntervalTime = frames(ad.cInterval);
  st.nDelay = std::max(0, frames(ad.cInterval) - frames(ad.cTiming));
  st.nDurationTime = frames(ad.cDuration);
  st.nPeriod = ad.cDuration != 0 ? frames(ad.cDuration) / ad.cDuration : 0;
  st.dValue = ad.cSpeed / db;
  st.dMaxSpeed = ad.cMaxSpeed / db;
  switch (ad.cKind) {
    case ACTION_JUMP:
      st.dValue = CalcJumpSpeed(ad.cDuration);
      break;
    case ACTION_MOVE_A:
      // A duration of 0 used to divide by zero; such an action never becomes active anyway.
      st.dValue = ad.cDuration != 0 ? static_cast<double>(ad.cImpact * 16) / frames(ad.cDuration) / db : 0.0;
      break;
    case ACTION_ACCEL_MOVE:
      // The speed byte is a gain per second here: 60 with 10 sub-steps adds 0.01 each sub-step,
      // which after 600 of them is 6 per sub-step, or 60 per frame.
      st.dValue = ad.cSpeed / db / db * 0.016666666666666666;
      break;
    case ACTION_WARP:
      st.dDistance = ad.cDuration * 16;
      break;
    default:
      break;
  }
  st.nIntervalTime *= b;
  st.nDelay *= b;
  st.nDurationTime *= b;
  st.nPeriod *= b;
}

double Actor::CalcJumpSpeed(int8_t height) const {
  // A negative power used to take the root of a negative number.
  const int h = std::max<int>(height, 0);
  const double g = g_StageHeader.dGravityStep;
  // Solved for a rise of 16 * h pixels with gravity added before each move. For g 4 and h 9 the
  // root is 68 and v is -36; the moves 32, 28 down to 4 then sum to 144.
  double v = (-g - std::sqrt(g * (g + 128 * h))) / 2;
  if (m_nKind == 1) v *= (0.99 - g_StageHeader.dGravity * 0.025);
  return v;
}

bool Actor::IsOnGround() const {
  return (m_pGround && object_ops::BlockHit(*m_pGround, m_nFaction) != 0) || m_bRiding;
}

void Actor::LandOnBlock() {
  m_dVY = 0;
  m_dForceY = 0;
  m_bTouchB = 1;
  m_nAirTime = 0;
  m_bFalling = m_bJumpEnded = m_bJumping = m_bKnocked = 0;
  if (m_nGraphic != 1) m_bJumpLock = 0;
  // Lifts the bottom edge to the last pixel of the cell above: 103 is 7 into its cell, so it goes
  // up 8 to 95.
  m_dY -= (TruncToInt(m_dBottom) % 32) + 1;
  SettleY();
}

void Actor::HitCeiling() {
  m_bJumpEnded = m_bJumping = m_bTouchT = m_bJumpLock = 1;
  m_dVY = 0;
  m_dForceY = 0;
  // Drops the top to the next cell's first pixel: 70 moves 26 to 96. A top already on a boundary
  // moves a full 32.
  m_dY += 32 - (TruncToInt(m_dY) % 32);
  SettleY();
}

void Actor::AfterLanding(int flag) {
  m_bRiding = 0;
  // While a knock runs, m_dVY holds its share, which ApplyKnockYSpeed will subtract later, so it
  // must not be cleared here.
  if (m_dKnockVY == 0) m_dVY = 0;
  if (m_Chara.cMoveType == MOVE_GROUND_TURN && flag) m_bPushed = 1;
}

void Actor::RestorePosition() {
  m_dX = m_rcSaved[0];
  m_dY = m_rcSaved[1];
  m_dRight = m_rcSaved[2];
  m_dBottom = m_rcSaved[3];
}

// Returns 1 when no hit points are left, before the bar is touched; this also keeps a maximum of 0
// away from the divisions. A maximum of 255 never changes. Healing is cut to what fits, so the bar
// shows the real gain: at full health delta becomes 0 and no bar appears.
int Actor::ChangeHP(int delta) {
  const int max = m_Chara.byHP;
  if (max == 255) return 0;
  if (delta > 0) delta = std::min(delta, max - m_nHP);
  m_nHP = std::clamp(m_nHP + delta, 0, max);
  if (m_nHP < 1) {
    m_nHP = 0;
    return 1;
  }
  if (delta != 0) {
    m_nHPBarTime = 120;
    m_nHPBarLen = m_nHP * 50 / max;
    m_dHPBarChange = static_cast<double>(delta) * 50 / max;
    m_dHPBarStep = m_dHPBarChange * 0.016666666666666666;
  }
  return 0;
}

namespace {

constexpr double kKnockEpsilon = 1e-8;

bool Against(double a, double b) {
  return (a > kKnockEpsilon && b < -kKnockEpsilon) || (a < -kKnockEpsilon && b > kKnockEpsilon);
}

// Front and back by the facing; the other codes as they are.
int ResolveDirection(int code, int facing) {
  if (code == DIR_FRONT) return facing ? DIR_RIGHT : DIR_LEFT;
  if (code == DIR_BACK) return facing ? DIR_LEFT : DIR_RIGHT;
  return code;
}

}  // namespace

// Drops forces and vertical speed that oppose the new knock, so they do not eat it up. A strength
// of 0 leaves an earlier knock running.
void Actor::Knockback(int8_t strength, double dx, double dy) {
  if (strength == 0) return;
  CalcKnockSpeed(m_dKnockVX, m_dKnockVY, strength, dx, dy);
  if (m_dForceX != 0 && Against(m_dForceX, m_dKnockVX)) m_dForceX = 0;
  if (m_dForceY != 0 && Against(m_dForceY, m_dKnockVY)) m_dForceY = 0;
  if (Against(m_dVY, m_dKnockVY)) m_dVY = 0;
  m_bKnocked = 1;
}

void Actor::KnockbackFromBody(const Actor& other) { Knockback(other.m_Chara.cImpact, other.m_dVX, other.m_dVY); }

void Actor::KnockbackFromShot(const Shot& shot) {
  if (shot.m_bBullet) Knockback(shot.m_Act.cImpact, shot.m_dVX, shot.m_dVY);
  else Knockback(shot.m_Act.cImpact, shot.FacingSign(), 0);
}

void Actor::ApplyKnockYSpeed() {
  if (m_bFlying) m_dVY += m_dKnockVY;
  else if (m_dKnockVY > 0 && IsOnGround()) m_dKnockVY = 0;
  else m_dVY = m_dVY - m_dLastKnockVY + m_dKnockVY;
}


void Actor::ApplyPush(const ActionState& st) {
  const double s = st.dValue;
  // A push of 0 is a full stop on both axes, whatever its direction.
  if (s == 0) m_dVX = m_dVY = m_dForceX = m_dForceY = 0;
  switch (ResolveDirection(st.adData.cDirection, m_nFacing)) {
    case DIR_LEFT: m_dVX -= s; break;
    case DIR_RIGHT: m_dVX += s; break;
    case DIR_UP: m_dVY -= s; break;
    case DIR_DOWN: m_dVY += s; break;
    default: break;
  }
}

// The limit only stops further gain: with limit 2 and step 0.3, a force of 1.9 becomes 2, while
// one already at 2.5 is left alone.
void Actor::ApplyAccel(const ActionState& st) {
  const double a = st.dValue, m = st.dMaxSpeed;
  if (a == 0) m_dForceX = m_dForceY = 0;
  auto less = [&](double& f) {
    if (f > -m) {
      f -= a;
      if (f < -m) f = -m;
    }
  };
  auto more = [&](double& f) {
    if (f < m) {
      f += a;
      if (f > m) f = m;
    }
  };
  switch (ResolveDirection(st.adData.cDirection, m_nFacing)) {
    case DIR_LEFT: less(m_dForceX); break;
    case DIR_RIGHT: more(m_dForceX); break;
    case DIR_UP: less(m_dForceY); break;
    case DIR_DOWN: more(m_dForceY); break;
    default: break;
  }
}

// Moves first and tests afterwards; returns 1 if the new place is in the stage and free, otherwise
// puts the actor back and returns 0.
int Actor::MoveWith(const ActionState& st, const GameObject& hero) {
  const double d = st.dDistance;
  const double saved[4] = {m_dX, m_dY, m_dRight, m_dBottom};
  int code = ResolveDirection(st.adData.cDirection, m_nFacing);
  if (code == DIR_HERO_FRONT) code = hero.m_nFacing ? DIR_HERO_RIGHT : DIR_HERO_LEFT;
  else if (code == DIR_HERO_BACK) code = hero.m_nFacing ? DIR_HERO_LEFT : DIR_HERO_RIGHT;
  // Level with the hero: an actor under gravity stands where the hero stands, a flyer is centred.
  auto besideHeroY = [&]() {
    if (!m_bFlying) m_dY = hero.m_dBottom - (m_nHitH - 1);
    else m_dY = hero.m_dY + (hero.m_nHitH >> 1) - (m_nHitH >> 1);
  };
  switch (code) {
    case DIR_LEFT: m_dX -= d; SettleX(); break;
    case DIR_RIGHT: m_dX += d; SettleX(); break;
    case DIR_UP: m_dY -= d; SettleY(); break;
    case DIR_DOWN: m_dY += d; SettleY(); break;
    case DIR_HERO_LEFT:
    case DIR_HERO_RIGHT:
      if (code == DIR_HERO_LEFT) m_dX = hero.m_dX + (hero.m_nHitW >> 1) - d - (m_nHitW >> 1);
      else m_dX = hero.m_dX + (hero.m_nHitW >> 1) + d - (m_nHitW >> 1);
      SettleX();
      besideHeroY();
      SettleY();
      break;
    case DIR_HERO_UP:
    case DIR_HERO_DOWN:
      m_dX = hero.m_dX + (hero.m_nHitW >> 1) - (m_nHitW >> 1);
      SettleX();
      besideHeroY();
      // The offset must follow besideHeroY, which overwrites m_dY.
      if (code == DIR_HERO_UP) m_dY -= d;
      else m_dY += d;
      SettleY();
      break;
    default:
      break;
  }
  if (IsInStage(true) && !g_GameScene->IsPlaceBlocked(*this)) return 1;
  m_dX = saved[0];
  m_dY = saved[1];
  m_dRight = saved[2];
  m_dBottom = saved[3];
  // The trial move settled the actor at the refused place, so both axes are settled again from the
  // restored edges.
  SettleY();
  SettleX();
  return 0;
}

void Actor::TickContactList() {
  std::vector<Contact>& list = m_pContacts.Items();
  for (Contact& c : list) --c.nTimer;
  list.erase(std::remove_if(list.begin(), list.end(), [](const Contact& c) { return c.nTimer < 1; }), list.end());
}

void Actor::DrawHPBar(SurfaceDesc* target) {
  if (m_nHPBarTime <= 0 || m_bDead) return;
  SurfaceDesc* sheet = &g_SurfaceTable[26];
  const int x = m_rcScreen[0] + (m_nSpriteW >> 1) - 25, y = m_rcScreen[1] - 3;
  DDBlt(target, x, y, 50, 2, sheet, 0, 64, 1);
  DDBlt(target, x, y, m_nHPBarLen, 2, sheet, 0, m_nHPBarLen <= 16 ? 96 : 80, 1);
  // A loss is drawn beyond the remaining length, a gain over its last pixels.
  if (m_dHPBarChange < 0) {
    DDBlt(target, x + m_nHPBarLen, y, TruncToInt(-m_dHPBarChange), 2, sheet, 0, 112, 1);
  } else if (m_dHPBarChange > 0) {
    const int w = TruncToInt(m_dHPBarChange);
    DDBlt(target, x + m_nHPBarLen - w, y, w, 2, sheet, 0, 128, 1);
  }
  --m_nHPBarTime;
  // The timer counts draws, not sub-steps. From 120, the first 60 draws shrink the change by a
  // sixtieth each, and the rest show the plain bar.
  if (m_nHPBarTime >= 60) m_dHPBarChange -= m_dHPBarStep;
  else m_dHPBarChange = 0;
}

void Actor::DrawSprite(SurfaceDesc* target, int sx) {
  const int g = m_nGraphic;
  // A graphic outside the sheets would index past the surface table.
  if (g < 0 || g > 51) return;
  if (m_Chara.byHP == 255) sx += 128;
  // Sheets come in pairs by facing, 13 graphics to a sheet: graphic 30 facing right is sheet 6 + 4
  // + 1 = 11, row 4, so sy is 128.
  const int sheet = 6 + 2 * (g / 13) + m_nFacing;
  const int sy = (g % 13) * 32;
  if (m_Chara.cSize <= 1) {
    DDBlt(target, m_rcScreen[0], m_rcScreen[1], m_nSpriteW, m_nSpriteH, &g_SurfaceTable[SelectSheet(sheet, false)],
          sx, sy, 1);
  } else {
    DDBltEx(target, m_rcScreen[0], m_rcScreen[1], m_nSpriteW, m_nSpriteH, &g_SurfaceTable[SelectSheet(sheet, true)],
            sx, sy, m_nBaseSpriteW, m_nBaseSpriteH, 1);
  }
}

void Actor::DrawSplit(SurfaceDesc* target, int gap) {
  const int g = m_nGraphic;
  if (g < 0 || g > 51) return;
  const bool invulnerable = m_Chara.byHP == 255;
  const int sx = m_Chara.cSolid ? (invulnerable ? 384 : 256) : (invulnerable ? 128 : 0);
  const int sheet = 6 + 2 * (g / 13) + m_nFacing;
  // The pieces keep the unscaled size, centred in the scaled sprite: a base width of 32 in 96
  // starts 32 pixels in.
  DDBltSplit(target, m_rcScreen[0] + (m_nSpriteW >> 1) - (m_nBaseSpriteW >> 1),
             m_rcScreen[1] + (m_nSpriteH >> 1) - (m_nBaseSpriteH >> 1), m_nBaseSpriteW, m_nBaseSpriteH,
             &g_SurfaceTable[SelectSheet(sheet, false)], sx, (g % 13) * 32, gap, 1);
}
