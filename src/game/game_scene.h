// The game scene (scene 2): what the objects in play read of it, and its play-map collision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "game/node_pool.h"
#include "game/objects/shot.h"
#include "game/scroll_axis.h"

class Actor;
class GameObject;
class Player;
struct PadState;
struct BlockData;

// Shots live by value in node lists (the faction lists point at them, so they never move); the nodes
// are recycled. Lists keep insertion order.
using ShotList = std::list<Shot, PoolAllocator<Shot>>;
using BodyList = std::list<Actor*, PoolAllocator<Actor*>>;

constexpr int kFactions = 8;

class GameScene {
 public:
  GameScene();
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

  int32_t IsSwitchOn(uint32_t mask) const { return mask == 0 || (mask & m_dwSwitch) != 0 ? 1 : 0; }

  // Makes the eight body lists and the eight attack lists, empty (the shots then stored are dropped
  // with their lists, not removed one by one).
  void ResetFactionLists();
  // Faction lists through the range-guarded access (an out-of-range faction uses list 0).
  BodyList& BodyListAt(ptrdiff_t faction);
  AttackList& AttackListAt(ptrdiff_t faction);

  // Play-map collision of an actor after it moved one sub-step; 2 when it is to die, else 0.
  ptrdiff_t MapIndex(ptrdiff_t column, ptrdiff_t row) const;
  ptrdiff_t FindEdgeCell(const Actor& a, int x1, int y1, int x2, int y2) const;
  ptrdiff_t FindGroundCell(const Actor& a) const;
  ptrdiff_t FindCornerCell(int c1, int r1, int c2, int r2, int faction) const;
  int CollideMapLeft(Actor& a);
  int CollideMapRight(Actor& a);
  int CollideMapTop(Actor& a);
  int CollideMapBottom(Actor& a);
  int CollideMapX(Actor& a);
  int CollideMapY(Actor& a);
  int RecheckMapX(Actor& a);
  int RecheckMapY(Actor& a);
  int IsPlaceBlocked(const GameObject& o);
  // Whether the box overlaps a solid chara (filled with the solid charas; none exist yet, so 0).
  int OverlapsSolid(const GameObject& o) const;
  // An actor against the solid charas (filled with them; none exist yet, so 0).
  int CollideSolids(Actor& a);

  // The screen edges as walls while an axis scrolls by itself or is locked (always for a flyer);
  // KeepInScreenY gives 2 when a walking hero is squeezed out at the bottom.
  void KeepInScreenX(Player& o);
  int KeepInScreenY(Player& o);
  // The hero control of one sub-step: the pad into motion and the actions; then the block underfoot.
  void MovePlayer(Player& h, PadState* pad);
  void StartPlayerWalk(Player& h);
  void ApplyGroundEffect(Player& h);

  ScrollAxis m_ScrollX, m_ScrollY;
  uint32_t m_dwSwitch = 0;  // bit n - 1 is switch n
  int32_t m_nSubStep = 0;   // current sub-step of the play frame, 1-based
  int32_t m_nCharaId = 0, m_nItemId = 0, m_nShotId = 0;
  uint32_t m_nFps = 0;  // frames counted in the last second, written by the scene manager
  ShotList m_ShotList;  // the charas' shots
  std::vector<BodyList> m_FactionBodies;
  std::vector<AttackList> m_FactionShots;
};

// The live game scene, null while there is none.
extern GameScene* g_GameScene;

// Appends a copy of a shot (with an empty list of bodies hit) to a shot list and registers the stored
// shot in its faction's attack list. Null when memory ran out (the message was shown, nothing added).
Shot* PushShot(ShotList& list, const Shot& shot);
// Takes a stored shot out of its faction's attack list and erases it; gives the next node.
ShotList::iterator RemoveShot(ShotList& list, ShotList::iterator it);
