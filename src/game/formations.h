// The formations in which actions fire shots and summon charas and items, and the sword's follow.
#pragma once

#include <cstdint>

#include "game/game_scene.h"

class Actor;
class GameObject;
class Player;
class Shot;
struct ActionState;

enum : int8_t {
  FORMATION_STRAIGHT_A = 0,
  FORMATION_STRAIGHT_B = 1,
  FORMATION_SPREAD = 2,
  FORMATION_THUNDER = 3,
  FORMATION_BURST = 4,
  FORMATION_SURROUND = 5,
  FORMATION_SWORD = 6,  // the sword's follow, never a page's formation
};

// One spawn of a firing: its box (square) and the absolute direction, 2 left, 3 right, 4 up, 5 down.
struct EmitInfo {
  int32_t nW = 0;
  int32_t nH = 0;
  int32_t nDir = 0;
};

// One firing of a shot, summon-chara or summon-item page by its owner. The hero passes its own shot
// list and no target; a chara the game's shot list and the hero.
void EmitShots(ShotList& list, Actor& owner, ActionState& s, Actor* target);
void EmitCharas(Actor& owner, ActionState& s, Actor* target);
void EmitItems(Actor& owner, ActionState& s, Actor* target);

// The direction of a page (0 front, 1 back, else as it is) for an owner's facing.
int AbsoluteDirection(int8_t direction, int facing);
// The start line beside the owner for a direction (an x for 2 and 3, a y for 4 and 5) and the step
// sign; other directions leave both unchanged.
void GetEmitOrigin(int& pos, int& sign, const GameObject& owner, const EmitInfo& info);
// Makes one spawn of the page's kind at a box's top-left (velocity in pixels a frame). Gives the
// stored shot, or null.
Shot* SpawnByAction(ShotList* list, int x, int y, double vx, double vy, Actor& owner, ActionState& s,
                    const EmitInfo& info);

// Keeps a sword beside its owner (the hero) each sub-step; gives the sword's new age in sub-steps.
int AttachSword(Shot& sword, Player& owner);

// The formation table by the formation byte: entries 0..5 lay out a firing, entry 6 is the sword's
// follow (other arguments, so it sits in a field of its own).
using FormationHandler = void (*)(ShotList* list, Actor& owner, ActionState& s, Actor* target,
                                  const EmitInfo& info);
struct FormationEntry {
  FormationHandler form;
  int (*attach)(Shot& sword, Player& owner);
};
extern const FormationEntry g_FormationHandlers[7];

// A firing makes no further shot while its list holds this many.
constexpr size_t kShotListCap = 100000;
