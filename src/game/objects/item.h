// A cell's item in play: a still object the hero touches.
#pragma once

#include <cstdint>
#include <vector>

#include "game/objects/game_object.h"
#include "stage/stage_model.h"

struct SurfaceDesc;

class Item : public GameObject {
 public:
  void Setup(int id, ItemData& data, int carried);
  void PlaceAtCell(int column, int row);
  void Draw(SurfaceDesc* target, bool frozen);

  uint32_t m_dwSwitchMask = 0;  // appearance switch; 0 always shown
  int32_t m_bCarried = 0;       // carried by the chara of its cell
  ItemData m_Item;              // its message is the stage's own text, shared
};

// The free items in play.
extern std::vector<Item> g_Items;

// The items' animation: two frames of 15 ticks, looping.
extern const AnimRow* const g_ItemAnimTable[1];
