// The play map: the stage's block layer inside margins of empty cells, with the switch masks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/guarded_access.h"
#include "stage/stage_model.h"

// 2W columns x (H + 20) rows; stage cell (x, y) lies at map cell (x + W/2, y + 10).
extern std::vector<BlockData> g_PlayMap;

// Counts the builds of the play map. What is kept from reading its cells (the cells a shot last found
// clear) holds until the next build: a change to the cells must come with one.
extern uint32_t g_PlayMapGeneration;

// Cell i of the play map through the range-guarded access.
inline BlockData& PlayMapAt(ptrdiff_t i) { return GuardedAt(g_PlayMap, i); }

// Rebuilds g_PlayMap from the stage (zeroed margins, every stage cell's block, its switch mask).
// False when the map cannot be allocated (it is left empty).
bool BuildPlayMap(const StageHeader& header, const CellGrid& grid);
