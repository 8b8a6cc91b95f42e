// The GameObject with a chara cell's parameters: hit points, knock-back, landing, contacts.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <list>

#include "game/node_pool.h"
#include "game/objects/action_state.h"
#include "game/objects/game_object.h"
#include "game/objects/own_list.h"
#include "game/rect_index.h"
#include "game/trunc_to_int.h"
#include "stage/stage_model.h"

class Item;
class Shot;
struct SurfaceDesc;

class Actor;

// Both speeds 0 or -0 (NaN and everything else fail): one test for two.
inline bool BothZero(double a, double b) {
  return ((std::bit_cast<uint64_t>(a) | std::bit_cast<uint64_t>(b)) << 1) == 0;
}

// A faction's body list: the hero and the charas of the faction, by address.
using BodyList = std::list<Actor*, PoolAllocator<Actor*>>;

// Where an actor's entry in its faction's body list is (so that removal needs no search). A copy of
// the actor is in no list.
struct BodyHandle {
  BodyHandle() = default;
  BodyHandle(const BodyHandle&) {}
  BodyHandle& operator=(const BodyHandle&) {
    list = nullptr;
    return *this;
  }
  BodyList* list = nullptr;
  BodyList::iterator it{};
};

// Set while a chara is in the game's index of solid charas; a copy is in no index.
struct IndexMark {
  IndexMark() = default;
  IndexMark(const IndexMark&) {}
  IndexMark& operator=(const IndexMark&) {
    indexed = false;
    return *this;
  }
  bool indexed = false;
};

struct Contact {
  int32_t nId;     // the actor touched
  int32_t nTimer;  // sub-steps until it may hurt again
};

// A rectangle of play-map cells around an actor whose cells all lay inside the map with hit type 0 at
// that build of the map (its generation), in pixels: from the first pixel of its first column x0 to
// past the last of its last x1 (x0 >= 0; none when x1 <= x0), rows alike; looked for around the
// actor's cells of the key (the low bytes of their columns and rows). Kept by the map collision
// across sub-steps: it says nothing of the actor (a copy may keep it).
struct ClearCells {
  uint32_t generation = 0;
  uint32_t around = 0;
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

class Actor : public GameObject {
 public:
  Actor() = default;
  Actor(const Actor&) = default;
  Actor& operator=(const Actor&) = default;
  // An indexed chara that goes takes the index with it (nothing may point at it any more).
  ~Actor() override;

  // The recent-contact list is not copied: a copy starts with an empty one.
  void CopyActor(const Actor& o) { *this = o; }

  virtual Item* GetCarriedItem() { return nullptr; }
  virtual int SettleX() { return 0; }
  virtual int SettleY() { return 0; }
  virtual int MoveX() { return 0; }
  virtual int MoveY() { return 0; }

  void SetParams(const CharaData* cd);
  void CalcActionTimes(ActionState& st, const ActionData& ad) const;
  double CalcJumpSpeed(int8_t height) const;
  void CreateContactList() { m_pContacts.Clear(); }

  void ClearContactFlags() { m_bTouchL = m_bTouchR = m_bTouchT = m_bTouchB = 0; }
  // Inline, as are the knock-back steps below: every actor's move runs them each sub-step.
  void ApplyGravityInAir() {
    if (m_bFlying || m_bRiding || m_dKnockVY < 0) return;
    m_dVY += g_StageHeader.dGravityStep;
  }
  bool IsOnGround() const;
  void LandOnBlock();
  void HitCeiling();
  void AfterLanding(int flag);
  void SavePosition() {
    m_rcSaved[0] = m_dX;
    m_rcSaved[1] = m_dY;
    m_rcSaved[2] = m_dRight;
    m_rcSaved[3] = m_dBottom;
  }
  void RestorePosition();
  int ChangeHP(int delta);
  void Knockback(int8_t strength, double dx, double dy);
  void KnockbackFromBody(const Actor& other);
  void KnockbackFromShot(const Shot& shot);
  void ApplyKnockY() {
    if (m_dKnockVY != 0) ApplyKnockYSpeed();
    m_dLastKnockVY = m_dKnockVY;
  }
  // The knock-back speed's share of the vertical speed (or its end on the ground).
  void ApplyKnockYSpeed();
  // Inline, and the step worked out only for a speed to decay: every actor runs both each sub-step.
  void DecayKnockX() { DecayKnock(m_dKnockVX); }
  void DecayKnockY() { DecayKnock(m_dKnockVY); }
  // Both, with one test while neither has a speed.
  void DecayKnocks() {
    if (BothZero(m_dKnockVX, m_dKnockVY)) return;
    DecayKnockX();
    DecayKnockY();
  }
  static void DecayKnock(double& v) {
    if (v > 0) {
      v -= 1 / g_StageHeader.dSubSteps;
      if (v < 0) v = 0;
    } else if (v < 0) {
      v += 1 / g_StageHeader.dSubSteps;
      if (v > 0) v = 0;
    }
  }
  void ApplyPush(const ActionState& st);
  void ApplyAccel(const ActionState& st);
  int MoveWith(const ActionState& st, const GameObject& hero);
  // Inline for the empty list most actors have: every opening walk asks it of every one.
  void TickContactTimers() {
    if (!m_pContacts.Items().empty()) TickContactList();
  }
  void TickContactList();
  void DrawHPBar(SurfaceDesc* target);
  // The body's frame at source x of its sheet row (the invulnerable look added), scaled to its size;
  // nothing for a graphic outside the sheets.
  void DrawSprite(SurfaceDesc* target, int sx);
  // The dying picture split in four quarters that gap pixels push apart.
  void DrawSplit(SurfaceDesc* target, int gap);
  // The body and hurt rectangles in map pixels from the position and the boxes (inline: every move
  // of every actor ends with them); a body filed in the hit check's grid follows when their cells
  // change.
  void UpdateHitRectsX() { SetHitRectsX(TruncToInt(m_dX)); }
  void UpdateHitRectsY() { SetHitRectsY(TruncToInt(m_dY)); }
  // The same for a chara's moves and settles: nothing is written or compared while the truncated
  // position is the one the rectangles were last worked out from (every working out goes through
  // the Set forms, which note it; a change of the boxes works them out or forgets them).
  // The value noted when they are forgotten is the truncation of NaN and of positions out of the
  // int range; those always work the rectangles out.
  void FollowHitRectsX() { FollowHitRectsXAt(TruncToInt(m_dX)); }
  void FollowHitRectsY() { FollowHitRectsYAt(TruncToInt(m_dY)); }
  // The same from the truncated position, which the caller has.
  void FollowHitRectsXAt(int32_t left) {
    if (left != m_nRectsAtX || left == kRectsForgotten) SetHitRectsX(left);
  }
  void FollowHitRectsYAt(int32_t top) {
    if (top != m_nRectsAtY || top == kRectsForgotten) SetHitRectsY(top);
  }
  // The boxes changed without the rectangles following: the next follow works them out.
  void ForgetHitRects() { m_nRectsAtX = m_nRectsAtY = kRectsForgotten; }
  // From the truncated position.
  void SetHitRectsX(int32_t leftPx) {
    const double left = leftPx;
    m_nRectsAtX = leftPx;
    m_rcBody[0] = left + m_BodyBox[0];
    m_rcBody[2] = m_rcBody[0] + m_BodyBox[2] - 1;
    m_rcHurt[0] = left + m_HurtBox[0];
    m_rcHurt[2] = m_rcHurt[0] + m_HurtBox[2] - 1;
    if (m_Cells.grid) {
      const int32_t l = TruncToInt(std::min({m_rcBody[0], m_rcBody[2], m_rcHurt[0], m_rcHurt[2]})) >> 5;
      const int32_t r = TruncToInt(std::max({m_rcBody[0], m_rcBody[2], m_rcHurt[0], m_rcHurt[2]})) >> 5;
      if (l != m_Cells.cells[0] || r != m_Cells.cells[2]) BodyCellsChanged(*this);
    }
  }
  void SetHitRectsY(int32_t topPx) {
    const double top = topPx;
    m_nRectsAtY = topPx;
    m_rcBody[1] = top + m_BodyBox[1];
    m_rcBody[3] = m_rcBody[1] + m_BodyBox[3] - 1;
    m_rcHurt[1] = top + m_HurtBox[1];
    m_rcHurt[3] = m_rcHurt[1] + m_HurtBox[3] - 1;
    if (m_Cells.grid) {
      const int32_t t = TruncToInt(std::min({m_rcBody[1], m_rcBody[3], m_rcHurt[1], m_rcHurt[3]})) >> 5;
      const int32_t b = TruncToInt(std::max({m_rcBody[1], m_rcBody[3], m_rcHurt[1], m_rcHurt[3]})) >> 5;
      if (t != m_Cells.cells[1] || b != m_Cells.cells[3]) BodyCellsChanged(*this);
    }
  }

  // The fields are ordered by how often the passes read them. Hot every sub-step for every chara,
  // from here to the chara data's head: these fill the rest of the GameObject's fourth line and the
  // next three, so that with the GameObject's first three a chara pass reads seven lines of most
  // charas. The opening walk reads the contact flags to the chara data's head (the last two lines,
  // with the box's). The wake-up, action, speed and territory fields are a chara's (the hero keeps
  // them zero and empty).
  OwnList<ActionState> m_pActions;
  double m_dKnockVX = 0;
  double m_dKnockVY = 0;
  double m_dLastKnockVY = 0;
  int32_t m_bDead = 0;
  int32_t m_bPushed = 0;
  int32_t m_bRiding = 0;
  int32_t m_nHP = 0;
  int32_t m_bHidden = 0;
  int32_t m_bTransparent = 0;
  // The truncated position the rectangles were last worked out from with the boxes as they are.
  static constexpr int32_t kRectsForgotten = INT32_MIN;
  int32_t m_nRectsAtX = kRectsForgotten, m_nRectsAtY = kRectsForgotten;
  double m_dMoveSpeed = 0;  // per sub-step
  int32_t m_bAreaLatch = 0;
  int32_t m_nAreaRange = 0;  // pixels
  int32_t m_nGroup = 0;
  int32_t m_bJumping = 0;
  // The opening walk's.
  int32_t m_bTouchL = 0;
  int32_t m_bTouchR = 0, m_bTouchT = 0, m_bTouchB = 0;
  uint32_t m_dwAppearMask = 0;
  uint32_t m_dwGroupMask = 0;
  int32_t m_bSkipX = 0, m_bSkipY = 0;  // the in-view test skips that axis
  int32_t m_bInView = 0;               // written by the play frame from CollectGroupBits
  int32_t m_bAppeared = 0;
  double m_rcSaved[4] = {};
  OwnList<Contact> m_pContacts;
  // Only its head is read in play, its pages only at set-up.
  CharaData m_Chara;
  // Cold: set-up, the hits, the draw, riding.
  IndexMark m_SolidMark;
  int32_t m_nDeathCount = 0;
  double m_rcCarrier[4] = {};
  int32_t m_nHPBarTime = 0;
  int32_t m_nHPBarLen = 0;
  double m_dHPBarChange = 0;
  double m_dHPBarStep = 0;
  int32_t m_BodyBoxBase[4] = {};  // the boxes at scale 1
  int32_t m_HurtBoxBase[4] = {};
  BodyHandle m_Body;
  int32_t m_nCarrierId = 0;  // read only while riding
  uint32_t m_nListPlace = 0;  // in the chara list's array (no state of play)
  int32_t m_bJumped = 0;      // later jumps pay their cost
  int32_t m_bJumpEnded = 0;
  int32_t m_bKnocked = 0;
  int32_t m_bFalling = 0;
  // Hot every sub-step for walkers (the ground, the jump state and the map collision's clear
  // cells): a line, with the rectangles' head.
  alignas(64) BlockData* m_pGround = nullptr;  // a cell of the play map
  mutable ClearCells m_ClearCells;  // the map collision's, read with the edges
  int32_t m_bJumpLock = 0;
  int32_t m_nAirTime = 0;
  // Read when a body's rectangles change cells (the moves, a few times in ten sub-steps) and by the
  // hits: with the grid mark's cells, the next two lines; the rest of the mark, read when it is
  // filed anew, the third.
  double m_rcBody[4] = {};
  int32_t m_BodyBox[4] = {};  // x, y, w, h from the hit box's top-left
  double m_rcHurt[4] = {};
  int32_t m_HurtBox[4] = {};
  CellMark m_Cells;  // where the hit check's grid of bodies files it (after the rectangles it follows)
};

// Sub-steps until a jump of initial speed v reaches its apex, plus one frame.
int CalcApexTime(double v);
// A speed byte in pixels per frame as pixels per sub-step.
double ScaleToSubstep(int8_t v);
// A friction byte (hundredths of a pixel per frame squared) per sub-step squared.
double ScaleFriction(int8_t v);
// The sound of an action graphic (0..26; other graphics play nothing).
void PlayActionSound(int graphic);

// The sound group of each action graphic; -1 plays nothing.
extern const int8_t g_ObjectSounds[27];

// Movement type of a ground walker that turns at walls (its pushes are noted for the turn).
constexpr int8_t MOVE_GROUND_TURN = 1;
