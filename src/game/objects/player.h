// The hero: the one actor the user steers, set up again at every stage start.
#pragma once

#include <cstdint>
#include <vector>

#include "game/game_scene.h"
#include "game/objects/action_state.h"
#include "game/objects/actor.h"

struct PadState;
struct SoundGroup;
struct SurfaceDesc;

class Player : public Actor {
 public:
  // Set up from the start cell's chara data (its size byte 0 is written back as 1); the actions are
  // filed against the given pad.
  void Setup(int id, CharaData* cd, const PadState& pad);
  void AddAction(const ActionData& ad, const PadState& pad);
  void SetScale(int n, int o);
  void SetForm(int mode, int applySize);
  void ChangeFlight(int mode);
  void PlaceAtCell(int column, int row);
  void PlaceAtColumn(int column);
  void PlaceAtRow(int row);
  int WarpByItem(const ItemData* item);
  int SettleX() override;
  int SettleY() override;
  int MoveX() override;
  int MoveY() override;
  void Accelerate(int direction, double v);
  void StopMotion();
  void SaveFacing() { m_nSavedFacing = m_nFacing; }
  void RestoreFacing() { m_nFacing = m_nSavedFacing; }
  int RunActions(PadState* pad);
  void UpdateScreenRect();
  int IsEnteringItem(int id) const;
  void LeaveItem(int id);
  void Draw(SurfaceDesc* target, bool keepFrame);
  int DrawDying(SurfaceDesc* target, bool keepFrame);
  void DrawSpotlight(SurfaceDesc* target);
  // The top-left of the darkness overlay's part that covers the view (clamped to the overlay).
  void SpotlightSource(int* sx, int* sy) const;
  void DecodeLightRange(int8_t n);

  ShotList m_Shots;  // the hero's shots and swords
  int32_t m_nLightRadius = 0;
  int32_t m_nLightKind = 0;
  int32_t m_bWalkAnim = 0;
  int32_t m_nJumpHold = 0;
  int32_t m_bJumpAllowed = 0;
  int32_t m_bNoJumpGround = 0;
  double m_dSpeed = 0;
  int32_t m_bJumpHandled = 0;
  int32_t m_bMoveKeysOff = 0;
  int32_t m_bActionKeysOff = 0;
  int32_t m_nSavedFacing = 0;
  int32_t m_bAttacking[5] = {};
  std::vector<int32_t> m_ItemsInside;        // ids of the unlimited items the hero stands in
  std::vector<ActionState> m_Actions[5];     // A..D, Auto
  int32_t m_nGroundAction = 0;
  double m_dGroundValue = 0;
  int32_t m_nGroundTimer = 0;
  int32_t m_nBuzzerCount = 0;

 private:
  void SetBoxes(const int32_t body[4], const int32_t hurt[4]);
  void PushOutAfterLanding();
  void PushOutAfterTakeOff();
};

extern Player g_Player;

// The hero's animation: 0 standing, 1 walking, 2 the sword swing, 3 a shot or summon.
extern const AnimRow* const g_PlayerAnimTable[4];

// Plays the sound only when the counter exceeds 60 b, then resets the counter.
void PlayRateLimited(SoundGroup* group, int32_t* counter);
// Decrements the value; below 1 it becomes 0 and the result is 1, else 0.
int CountDown(int32_t* value);
