// The walkers' horizontal probe done with a whole temporary copy of the chara, as the reference the
// light probe is measured and checked against.
#pragma once

#include "game/objects/character.h"

void ProbeMoveByCopy(double v, int noEdge, Character& c);
