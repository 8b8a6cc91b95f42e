// The charas' movement patterns (by the movement type byte) and action handlers (by the action kind).
#pragma once

#include <cstdint>

#include "game/game_scene.h"

class Character;
class Player;
struct ActionState;

enum : int8_t {
  MOVE_STAY = 0,
  // MOVE_GROUND_TURN = 1 (actor.h)
  MOVE_HORZ_STRAIGHT = 2,
  MOVE_HORZ_SHUTTLE_A = 3,
  MOVE_HORZ_SHUTTLE_B = 4,
  MOVE_VERT_STRAIGHT = 5,
  MOVE_VERT_SHUTTLE_A = 6,
  MOVE_VERT_SHUTTLE_B = 7,
  MOVE_CIRCLE = 8,
  MOVE_CHARGE = 9,
  MOVE_HOMING = 10,
  MOVE_BOSS = 11,
};

constexpr int kMovePatterns = 12;
constexpr int kCharaActionKinds = 12;  // 12 and 13 (the key locks) have no chara handler

using MovePatternHandler = void (*)(Character& c, Player& h);
using CharaActionHandler = int (*)(Character& c, ActionState& s, Player& h, ShotList& shots);

// Index with the type 0..11 only; other types run nothing.
extern const MovePatternHandler g_MovePatternHandlers[kMovePatterns];
// Index with the kind 0..11 only; other kinds run nothing. A handler gives 1 when the cost killed.
extern const CharaActionHandler g_CharaActionHandlers[kCharaActionKinds];

// Where one MoveX of the chara at speed vx would leave its hit box, without copying the chara.
struct ProbeX {
  double x, right, vx;
  int32_t cellL, cellR;
};
ProbeX ProbeStepX(const Character& c, double vx);
// Where one MoveY at speed vy would leave it (a flyer's vertical probe).
struct ProbeY {
  double y, bottom;
};
ProbeY ProbeStepY(const Character& c, double vy);
