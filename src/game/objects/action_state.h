// Action kinds and the run-time state of one action page.
#pragma once

#include <cstddef>
#include <cstdint>

#include "stage/stage_model.h"

enum : int8_t {
  ACTION_NONE = 0,
  ACTION_SHOT = 1,
  ACTION_JUMP = 2,
  ACTION_SUMMON_CHARA = 3,
  ACTION_SUMMON_ITEM = 4,
  ACTION_MOVE_A = 5,
  ACTION_MOVE_B = 6,
  ACTION_ACCEL_MOVE = 7,
  ACTION_WARP = 8,
  ACTION_TRANSPARENT = 9,
  ACTION_TURN = 10,
  ACTION_SWORD = 11,
  ACTION_LOCK_MOVE_KEYS = 12,
  ACTION_LOCK_ACTION_KEYS = 13,
};

// Direction codes of pushes, accelerations and warps (after front and back are resolved).
enum : int {
  DIR_FRONT = 0, DIR_BACK = 1, DIR_LEFT = 2, DIR_RIGHT = 3, DIR_UP = 4, DIR_DOWN = 5,
  DIR_HERO_FRONT = 6, DIR_HERO_BACK = 7, DIR_HERO_LEFT = 8, DIR_HERO_RIGHT = 9, DIR_HERO_UP = 10,
  DIR_HERO_DOWN = 11,
};

// A page starts a cache line, and what the charas' sub-step asks of a page between its firings (the
// kind byte, ready, triggered, the duration, the period and the active count) lies in that line.
struct alignas(64) ActionState {
  ActionData adData;  // its key byte 5..8 is stored as 1..4
  int32_t nList = 0;
  int32_t bReady = 0;
  int32_t bTriggered = 0;
  int32_t nIntervalTime = 0;
  int32_t nDelay = 0;  // -9999: no delay pending
  int32_t nDurationTime = 0;
  int32_t nPeriod = 0;
  int32_t nActive = 0;
  int32_t nBonusTime = 0;
  int32_t bTriggerLatch = 0;
  int32_t nTriggerRange = 0;
  int32_t nTriggerKind = 0;
  double dValue = 0;
  double dMaxSpeed = 0;
  double dDistance = 0;
  int32_t bOnce = 0;
  int32_t bWaitRelease = 0;
};
static_assert(offsetof(ActionState, nBonusTime) <= 64);
