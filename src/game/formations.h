// The formations in which actions fire shots and summon charas and items, and the sword's follow.
#pragma once

#include "game/game_scene.h"

class Actor;
class Player;
class Shot;
struct ActionState;

// One firing of a shot, summon-chara or summon-item page by its owner.
void EmitShots(ShotList& list, Actor& owner, ActionState& s, int flag);
void EmitCharas(Actor& owner, ActionState& s, int flag);
void EmitItems(Actor& owner, ActionState& s, int flag);

// Keeps a sword beside its owner (the hero) each sub-step; gives the sword's new age in sub-steps.
int AttachSword(Shot& sword, Player& owner);
