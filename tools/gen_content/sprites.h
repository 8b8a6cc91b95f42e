// Procedural sprites of the charas (sprites_*.cpp).
#pragma once

#include "gen.h"

namespace gen {

// Draws frame f (0 stand, 1 walk, 2-3 attack) of chara graphic g (1..51) facing left into a 32 x 32
// picture; `flying` gives the hero's flying frames.
void DrawCharaFrame(Image& c, int g, int f, bool flying);

}  // namespace gen
