/*
 * Keeps the hero's body, motion, camera and drawing in step. Setup takes the start cell's data,
 * picks the form, applies the size and files the actions; the placing methods put the hero on the
 * grid. MoveX and MoveY turn speed, force and knock into a new position and end in SettleX and
 * SettleY, which centre a free camera on the hero, clamp the box and refresh the hit rectangles
 * and cells. UpdateScreenRect depends on the camera that these leave behind.
 */
#include "game/objects/player.h"

#include <algorithm>
#include <new>

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/diagnostics.h"
#include "game/trunc_to_int.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_surface.h"

Player g_Player;

namespace {

constexpr AnimRow kStand[] = {{0, 2147483647, 0}, {-2, 0, 0}};
constexpr AnimRow kWalk[] = {{1, 16, 0}, {0, 16, 0}, {-2, 0, 0}};
// The -3 row ends an attack: RunActions peeks for it to go back to standing. The -2 rows loop.
constexpr AnimRow kSwing[] = {{2, 14, 0}, {3, 7, 0}, {-3, 0, 0}};
constexpr AnimRow kFire[] = {{2, 6, 0}, {3, 6, 0}, {-3, 0, 0}};

constexpr int32_t kGroundBody[4] = {0, 0, 16, 16}, kGroundHurt[4] = {7, 8, 2, 8};
constexpr int32_t kFlyingBody[4] = {0, 2, 16, 12}, kFlyingHurt[4] = {7, 6, 2, 4};

}  // namespace

const AnimRow* const g_PlayerAnimTable[4] = {kStand, kWalk, kSwing, kFire};

void PlayRateLimited(SoundGroup* group, int32_t* counter) {
  if (*counter > 60 * g_StageHeader.nSubSteps) {
    DSPlay(group, 0);
    *counter = 0;
  }
}

// A value already at 0 reports 1 again, so a caller that needs a single signal must mark the end
// itself, as RunActions does with -9999.
int CountDown(int32_t* value) {
  *value -= 1;
  if (*value < 1) {
    *value = 0;
    return 1;
  }
  return 0;
}

void Player::SetBoxes(const int32_t body[4], const int32_t hurt[4]) {
  for (int i = 0; i < 4; ++i) {
    m_BodyBox[i] = m_BodyBoxBase[i] = body[i];
    m_HurtBox[i] = m_HurtBoxBase[i] = hurt[i];
  }
}

void Player::Setup(int id, CharaData* cd, const PadState& pad) {
  if (cd->cSize == 0) cd->cSize = 1;
  SetParams(cd);
  Init(1, id, m_Chara.cFaction, m_Chara.cGraphic, g_PlayerAnimTable, 0, 8, 8, 16, 24, 32, 32, 1, 0, 1);
  SetBoxes(kFlyingBody, kFlyingHurt);
  m_dSpeed = m_Chara.cSpeed / g_StageHeader.dSubSteps;
  // The form is set at size 1 here; SetScale below multiplies the base boxes, so it has to come
  // later.
  SetForm(m_Chara.cFlight, 0);
  // Any non-zero facing byte faces right (the sheet index then stays inside the table).
  m_nFacing = m_nSavedFacing = m_Chara.cFacing != 0 ? 1 : 0;
  SetScale(m_Chara.cSize, 1);
  m_dGroundValue = 0;
  m_bJumpLock = m_bNoJumpGround = m_nJumpHold = m_bMoveKeysOff = m_bActionKeysOff = 0;
  m_nGroundAction = m_nGroundTimer = m_nBuzzerCount = 0;
  for (int32_t& a : m_bAttacking) a = 0;
  m_bJumpAllowed = 1;
  m_nLightRadius = m_nLightKind = 0;
  DecodeLightRange(m_Chara.cTerritory);
  // The shots of the previous attempt go with their list (the faction lists are rebuilt after).
  m_Shots.clear();
  CreateContactList();
  m_ItemsInside.clear();
  for (std::vector<ActionState>& list : m_Actions) list.clear();
  for (const ActionData& ad : m_Chara.action) AddAction(ad, pad);
}

void Player::AddAction(const ActionData& ad, const PadState& pad) {
  // Keys 1 to 4 replace a button's list and 5 to 8 add to it: key 6 joins list 1 and is stored as
  // key 2. Key -2 replaces the Auto list, -1 extends it, and other keys file nothing.
  const int key = ad.cKey;
  int list;
  if (key >= 1 && key <= 4) {
    list = key - 1;
    m_Actions[list].clear();
  } else if (key >= 5 && key <= 8) {
    list = key - 5;
  } else if (key == -2) {
    list = 4;
    m_Actions[list].clear();
  } else if (key == -1) {
    list = 4;
  } else {
    return;
  }
  ActionState st;
  st.adData = ad;
  if (key >= 5) st.adData.cKey = static_cast<int8_t>(key - 4);
  CalcActionTimes(st, st.adData);
  st.nList = list;
  // The lowered key 1..4 names the button; the Auto keys have none.
  if (list < 4 && (pad.wButton & (1u << (st.adData.cKey - 1)))) st.bWaitRelease = 1;
  // A jump starts active, so ActJump runs without passing RunActions' activation test first.
  if (ad.cKind == ACTION_JUMP) st.nActive = 1;
  if (ad.cKind == ACTION_SUMMON_CHARA) st.adData.cSpeed = 1;
  // -9999 means that no wait is running. Auto actions keep the delay that st already holds.
  if (list != 4) st.nDelay = -9999;
  std::vector<ActionState>& to = m_Actions[list];
  try {
    if (ad.cKind == ACTION_LOCK_MOVE_KEYS || ad.cKind == ACTION_LOCK_ACTION_KEYS) to.insert(to.begin(), st);
    else to.push_back(st);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
  }
}

void Player::SetScale(int n, int o) {
  if (n == o) return;
  GameObject::SetScale(n, o);
  // Scaling from the base boxes keeps repeated calls from compounding.
  for (int i = 0; i < 4; ++i) {
    m_BodyBox[i] = n * m_BodyBoxBase[i];
    m_HurtBox[i] = n * m_HurtBoxBase[i];
  }
  UpdateHitRectsX();
  UpdateHitRectsY();
}

void Player::SetForm(int mode, int applySize) {
  SetGravityMode(mode);
  m_nHitW = m_nBaseHitW = 16;
  m_nSpriteW = m_nBaseSpriteW = 32;
  m_nSpriteH = m_nBaseSpriteH = 32;
  m_nDrawOffX = m_nBaseDrawOffX = 8;
  m_nDrawOffY = m_nBaseDrawOffY = 8;
  if (!m_bFlying) {
    m_nHitH = m_nBaseHitH = 24;
    SetBoxes(kGroundBody, kGroundHurt);
  } else {
    m_nHitH = m_nBaseHitH = 16;
    SetBoxes(kFlyingBody, kFlyingHurt);
  }
  // The base fields stay at size 1, since SetScale and the placing methods work the size in
  // themselves. Size 2 on the ground gives a 32 by 48 hit box and a hurt box of {14, 16, 4, 16}.
  if (applySize) {
    const int s = m_Chara.cSize;
    m_nHitW = 16 * s;
    m_nHitH *= s;
    m_nDrawOffX = m_nDrawOffY = 8 * s;
    m_nSpriteW = m_nSpriteH = 32 * s;
    m_BodyBox[0] = 0;
    m_BodyBox[1] *= s;
    m_BodyBox[2] = 16 * s;
    m_BodyBox[3] *= s;
    m_HurtBox[0] = 7 * s;
    m_HurtBox[1] *= s;
    m_HurtBox[2] = 2 * s;
    m_HurtBox[3] *= s;
  }
}

void Player::PushOutAfterLanding() {
  GameScene& g = *g_GameScene;
  g.CollideMapBottom(*this);
  g.CollideMapBottom(*this);
  g.CollideMapTop(*this);
  g.CollideMapTop(*this);
  g.CollideMapTop(*this);
  g.KeepInScreenX(*this);
  g.CollideSolids(*this);
  m_bTouchL = m_bTouchR = m_bTouchT = m_bTouchB = 0;
}

void Player::PushOutAfterTakeOff() {
  GameScene& g = *g_GameScene;
  const int c = TruncToInt((m_dBottom + m_dY + 1) * 0.5) % 32;
  // The middle of the box within its cell picks the order: edges 40 and 55 give 48 % 32 = 16, so
  // the bottom is tested first.
  if (c <= 16) {
    g.CollideMapBottom(*this);
    g.CollideMapTop(*this);
  } else {
    g.CollideMapTop(*this);
    g.CollideMapBottom(*this);
  }
  g.KeepInScreenX(*this);
  g.CollideSolids(*this);
  m_bTouchL = m_bTouchR = m_bTouchT = m_bTouchB = 0;
}

void Player::ChangeFlight(int mode) {
  const int was = m_bFlying;
  m_Chara.cFlight = static_cast<int8_t>(mode);
  SetForm(mode, 1);
  m_nFacing = 1;
  const int size = m_Chara.cSize;
  if (m_bFlying) {
    m_bFalling = 1;
    if (!was) {
      // The box shrinks from 24 to 16 times the size, so its top moves down by 8 times the size to
      // keep the feet in place. Landing does the reverse.
      m_dY += size * 8;
      SettleY();
    }
    if (mode == 2) PushOutAfterTakeOff();
  } else if (was) {
    DebugLogString("Jump Clear 2 !");
    m_dVX = m_dVY = m_dForceX = m_dForceY = 0;
    m_bFalling = 1;
    m_bJumping = m_bJumpEnded = m_bJumpLock = m_nAirTime = 0;
    m_pGround = nullptr;
    m_dY -= size * 8;
    SettleY();
    PushOutAfterLanding();
  }
}

void Player::PlaceAtColumn(int column) {
  m_dX = (g_GameScene->m_ScrollX.m_nMarginCells + column) * 32 + m_nBaseDrawOffX + 0.5;
  // A larger hero stays centred on the column: size 2 is 32 wide and moves left by 8, from offset
  // 8 to 0.
  m_dX -= (m_Chara.cSize - 1) * (m_nBaseHitW >> 1);
  ClampX(2);
  SettleX();
}

void Player::PlaceAtRow(int row) {
  m_dY = (g_GameScene->m_ScrollY.m_nMarginCells + row) * 32 + m_nBaseDrawOffY;
  // The feet keep their place in the cell: on the ground, size 1 spans offsets 8 to 31 and size 2
  // spans -16 to 31.
  m_dY -= (m_Chara.cSize - 1) * m_nBaseHitH;
  ClampY(2);
  SettleY();
}

void Player::PlaceAtCell(int column, int row) {
  PlaceAtColumn(column);
  PlaceAtRow(row);
}

int Player::WarpByItem(const ItemData* item) {
  if (item->cWarpX != -1) PlaceAtColumn(item->cWarpX);
  if (item->cWarpY != -1) PlaceAtRow(item->cWarpY);
  return 0;
}

int Player::SettleX() {
  ScrollAxis& a = g_GameScene->m_ScrollX;
  // A camera that scrolls by itself or is locked is left alone. Otherwise it centres on the hero,
  // within its limits: x 1000 with width 16 gives 1000 - 312 = 688.
  if (a.m_dSpeed == 0 && !a.m_bLocked) {
    double cam = m_dX - (320 - (m_nHitW >> 1));
    if (cam < a.m_nMin) cam = a.m_nMin;
    else if (cam + 640 >= a.m_nMax) cam = static_cast<double>(a.m_nMax) - 640;
    a.m_dPos = cam;
  }
  // A flying hero is held inside the scroll area; a walker is held to the stage and gets code 1
  // outside that area.
  const int r = ClampX(m_bFlying ? 0 : 1);
  m_dRight = m_nHitW + m_dX - 1;
  UpdateHitRectsX();
  UpdateCellsX();
  return r;
}

int Player::SettleY() {
  ScrollAxis& a = g_GameScene->m_ScrollY;
  if (a.m_dSpeed == 0 && !a.m_bLocked) {
    double cam = m_dY - (240 - (m_nHitH >> 1));
    if (cam < a.m_nMin) cam = a.m_nMin;
    else if (cam + 480 >= a.m_nMax) cam = static_cast<double>(a.m_nMax) - 480;
    a.m_dPos = cam;
  }
  const int r = ClampY(m_bFlying ? 0 : 1);
  m_dBottom = m_nHitH + m_dY - 1;
  UpdateHitRectsY();
  UpdateCellsY();
  return r;
}

int Player::MoveX() {
  if (m_dKnockVX != 0) {
    m_dVX = m_dKnockVX;
  } else if (m_dForceX != 0) {
    ApplyFriction(m_dForceX);
    // "while" the timer runs in the design: nothing here changes the timer, so it is a test.
    if (m_nGroundTimer != 0) {
      // m_dSpeed is already per sub-step; dividing again gives the change of speed per sub-step.
      // Ground value 3, speed 2 and 4 sub-steps give 2 * 0.5 / 60, about 0.0167.
      const double a = (m_dGroundValue - 1) * (m_dSpeed / g_StageHeader.dSubSteps) * 0.016666666666666666;
      if (m_nGroundAction == 3) {
        m_dForceX = m_dForceX <= 0 ? m_dForceX - a : m_dForceX + a;
      } else if (m_nGroundAction == 4) {
        if (m_dForceX > 0) {
          m_dForceX -= a;
          if (m_dForceX < 0) m_dForceX = 0;
        } else {
          m_dForceX += a;
          if (m_dForceX > 0) m_dForceX = 0;
        }
      }
    }
    m_dVX += m_dForceX;
  }
  const double limit = g_StageHeader.dSpeedLimitStep;
  if (m_dVX > limit) m_dVX = limit;
  else if (m_dVX < -limit) m_dVX = -limit;
  m_dX += m_dVX;
  SettleX();
  return 0;
}

int Player::MoveY() {
  ApplyKnockY();
  if (m_dKnockVY == 0 && m_bFlying && m_dForceY != 0) {
    ApplyFriction(m_dForceY);
    m_dVY += m_dForceY;
  }
  // The code has to be taken here, because SettleY pulls the box back into the stage. For a
  // walker, a bottom edge past the stage (5) or the world (6) becomes 7.
  const int r = StepY(m_bFlying ? 0 : 2);
  SettleY();
  if (!m_bFlying && (r == 5 || r == 6)) return 7;
  return r;
}

void Player::Accelerate(int direction, double v) {
  const int inertia = m_Chara.cInertia;
  if (inertia == 0) {
    switch (direction) {
      case 0: m_dVX = -v; break;
      case 1: m_dVX = v; break;
      case 2: m_dVY = -v; break;
      case 3: m_dVY = v; break;
      default: break;
    }
    return;
  }
  if (inertia != 1 && inertia != 2) return;
  // Over 60 * dSubSteps calls this adds up to v: v 2 with 4 sub-steps gains about 0.0083 a call
  // and needs 240 calls. Inertia 1 doubles the gain while the force still points the other way.
  double a = v / g_StageHeader.dSubSteps * 0.016666666666666666;
  double& force = direction < 2 ? m_dForceX : m_dForceY;
  const double max = m_dMaxSpeed;
  if (direction == 0 || direction == 2) {
    if (force > -max) {
      if (inertia == 1 && force > 0) a *= 2;
      force -= a;
      if (force < -max) force = -max;
    }
  } else if (direction == 1 || direction == 3) {
    if (force < max) {
      if (inertia == 1 && force < 0) a *= 2;
      force += a;
      if (force > max) force = max;
    }
  }
}

void Player::StopMotion() {
  m_dVX = 0;
  // A walker keeps its vertical speed, so a fall or jump carries on.
  if (m_bFlying) m_dVY = 0;
  if (m_bWalkAnim) {
    m_Anim.Start(0);
    m_bWalkAnim = 0;
  }
}

void Player::UpdateScreenRect() {
  const ScrollAxis& ax = g_GameScene->m_ScrollX;
  const ScrollAxis& ay = g_GameScene->m_ScrollY;
  const double cx = ax.m_dPos, cy = ay.m_dPos;
  const bool followX = ax.m_dSpeed == 0 && !ax.m_bLocked;
  // While the camera follows away from its limits, the sprite is pinned to the centre (304 to 335
  // at width 32), so rounding can't make it jitter.
  if (followX && ax.m_nMin < cx && cx + 640 < ax.m_nMax) {
    m_rcScreen[0] = 320 - (m_nSpriteW >> 1);
    m_rcScreen[2] = (m_nSpriteW >> 1) + 319;
  } else {
    // A following camera truncates the difference, another one truncates both parts: x 100.6,
    // camera 0.7 and offset 8 give 91 the first way and 92 the second.
    if (followX) m_rcScreen[0] = TruncToInt(m_dX - cx - m_nDrawOffX);
    else m_rcScreen[0] = TruncToInt(m_dX) - TruncToInt(cx) - m_nDrawOffX;
    m_rcScreen[2] = m_nSpriteW - 1 + m_rcScreen[0];
  }
  if (ay.m_dSpeed == 0 && !ay.m_bLocked) m_rcScreen[1] = TruncToInt(m_dY - cy - m_nDrawOffY);
  else m_rcScreen[1] = TruncToInt(m_dY) - TruncToInt(cy) - m_nDrawOffY;
  m_rcScreen[3] = m_nSpriteH - 1 + m_rcScreen[1];
}

int Player::IsEnteringItem(int id) const {
  return std::find(m_ItemsInside.begin(), m_ItemsInside.end(), id) == m_ItemsInside.end() ? 1 : 0;
}

void Player::LeaveItem(int id) {
  m_ItemsInside.erase(std::remove(m_ItemsInside.begin(), m_ItemsInside.end(), id), m_ItemsInside.end());
}

void Player::Draw(SurfaceDesc* target, bool keepFrame) {
  // The animation is stepped before the hidden test, so it keeps time while the hero isn't drawn.
  const int frame = keepFrame ? m_Anim.GetValue() : m_Anim.Step();
  if (m_bTransparent || m_bHidden) return;
  DrawSprite(target, (m_nGraphic == 1 ? frame + 8 * m_bFlying : frame) * 32);
}

int Player::DrawDying(SurfaceDesc* target, bool keepFrame) {
  DrawSplit(target, m_nDeathCount * 10);
  if (keepFrame) return 0;
  m_nDeathCount += 1;
  return m_nDeathCount > 80 ? 1 : 0;
}

void Player::SpotlightSource(int* sx, int* sy) const {
  const SurfaceDesc* d = &g_SurfaceTable[31];
  const int w = d->nWidth, h = d->nHeight;
  int x = w / 2 - (m_nSpriteW >> 1) - m_rcScreen[0];
  int y = h / 2 - (m_nSpriteH >> 1) - m_rcScreen[1];
  // Kinds 5 and 6 light the way ahead: facing right with sprite width 32 and radius 64, x changes
  // by 16 - 64 = -48, which moves the overlay's centre 48 pixels in front of the hero.
  if (m_nLightKind == 5 || m_nLightKind == 6) x += FacingSign() * (m_nSpriteW >> 1) - FacingSign() * m_nLightRadius;
  *sx = std::max(0, std::min(x, w - 640));
  *sy = std::max(0, std::min(y, h - 480));
}

void Player::DrawSpotlight(SurfaceDesc* target) {
  if (!target || m_nLightKind == 0) return;
  int sx, sy;
  SpotlightSource(&sx, &sy);
  DDBlt(target, 0, 0, 640, 480, &g_SurfaceTable[31], sx, sy, 1);
}

// Kinds 3 and 4 step the radius by 32 from 0 to 320. Kinds 5 and 6 share a radius between two
// values: 23 and 24 give 32, 25 gives 64. Zero and values below -2 give kind 0, for which
// DrawSpotlight draws nothing.
void Player::DecodeLightRange(int8_t n) {
  if (n == -1 || n == -2) {
    m_nLightRadius = 0;
    m_nLightKind = -n;
  } else if (n >= 1 && n <= 11) {
    m_nLightRadius = (n - 1) * 32;
    m_nLightKind = 3;
  } else if (n >= 12 && n <= 22) {
    m_nLightRadius = (n - 12) * 32;
    m_nLightKind = 4;
  } else if (n >= 23 && n <= 32) {
    m_nLightRadius = ((n - 21) / 2) * 32;
    m_nLightKind = 5;
  } else if (n >= 33) {
    m_nLightRadius = ((n - 31) / 2) * 32;
    m_nLightKind = 6;
  } else {
    m_nLightRadius = 0;
    m_nLightKind = 0;
  }
}
