// The spawners of the summon actions: charas (with their clones) and items, created during play.
#include <new>

#include "base/diagnostics.h"
#include "game/chara_moves.h"
#include "game/game_scene.h"
#include "game/id_counter.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "stage/stage_model.h"

namespace {

constexpr size_t kMaxObjects = 50000;

bool IsVertical(int8_t type) {
  return type == MOVE_VERT_STRAIGHT || type == MOVE_VERT_SHUTTLE_A || type == MOVE_VERT_SHUTTLE_B;
}

// The summoning page's direction on one copy's data: front, back, up and down take the facing given
// (a vertical mover facing right runs the other way), left and right set it.
void AdjustDirection(CharaData& d, int8_t facing, int32_t direction, int32_t flip) {
  auto reverse = [&d]() {
    if (!IsVertical(d.cMoveType)) return;
    d.cSpeed = static_cast<int8_t>(-d.cSpeed);
    d.cSubSpeed = static_cast<int8_t>(-d.cSubSpeed);
  };
  switch (direction) {
    case DIR_FRONT:
    case DIR_BACK:
    case DIR_UP:
    case DIR_DOWN:
      d.cFacing = facing;
      if (facing == 1) reverse();
      break;
    case DIR_LEFT:
      d.cFacing = 0;
      break;
    case DIR_RIGHT:
      d.cFacing = 1;
      reverse();
      break;
    default:
      break;
  }
  if (flip) d.cFacing = d.cFacing != 0 ? 0 : 1;
}

// The box at the given place plus the draw offsets.
void PlaceBox(GameObject& o, double x, double y) {
  o.m_dX = x + o.m_nDrawOffX;
  o.m_dY = y + o.m_nDrawOffY;
  o.m_dRight = o.m_dX + o.m_nHitW - 1;
  o.m_dBottom = o.m_dY + o.m_nHitH - 1;
}

}  // namespace

void GameScene::SpawnCharacters(CharaList& list, double x, double y, int32_t entry, int8_t facing,
                                int32_t direction, int32_t flip, int32_t* idCounter) {
  if (m_nFps <= 5) return;
  CharaData data = CellAt(g_Palette, entry).chara;
  const int copies = data.cCloneCount + 1;
  for (int k = 0; k < copies && list.size() <= kMaxObjects; ++k) {
    // Each copy takes the direction once; only the clone steps carry over to the next.
    CharaData d = data;
    AdjustDirection(d, facing, direction, flip);
    Character c;
    c.Setup(*idCounter, &d, nullptr);
    PlaceBox(c, x, y);
    if (c.IsInStage(true)) {
      c.SettleX();
      c.SettleY();
      try {
        list.push_back(c);
      } catch (const std::bad_alloc&) {
        ShowOutOfMemory();
        return;
      }
      Character& stored = list.back();
      stored.SetupMovement();
      stored.CreateContactList();
      stored.BuildActions();
      stored.UpdateScreenPos();
      if (IsPlaceBlocked(stored)) {
        list.pop_back();  // into a wall or a solid chara: gone, without taking an id
      } else {
        RegisterBody(stored);
        IndexSpawnedSolid(list, stored);
        AdvanceId(*idCounter);
      }
    }
    AddSpeedAndRange(data.cSpeed, data.cCloneSpeed, &data.cMoveRange, data.cCloneRange);
  }
}

void GameScene::SpawnItem(std::vector<Item>& items, double x, double y, int32_t entry, int32_t* idCounter) {
  if (m_nFps <= 5 || items.size() > kMaxObjects) return;
  Item item;
  item.Setup(*idCounter, CellAt(g_Palette, entry).item, 0);
  PlaceBox(item, x, y);
  if (!item.IsInStage(true)) return;
  item.ClampX(2);
  item.ClampY(2);
  try {
    items.push_back(item);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    return;
  }
  AdvanceId(*idCounter);
}
