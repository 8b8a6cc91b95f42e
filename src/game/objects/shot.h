// A bullet or a sword fired by an action.
#pragma once

#include <cstdint>
#include <list>

#include "game/node_pool.h"
#include "game/objects/game_object.h"
#include "game/objects/own_list.h"
#include "game/rect_index.h"
#include "game/slot_list.h"

class Actor;
class Shot;
struct ActionData;
struct SurfaceDesc;

// A faction's attack list: the shots it fires, by address.
using AttackList = std::list<Shot*, PoolAllocator<Shot*>>;
// A shot's place in the order of the list that holds it.
struct ShotSlot {
  uint32_t& operator()(Shot& s) const;
};
class ShotList;

enum : int8_t {
  SHOTMOVE_STRAIGHT = 0,
  SHOTMOVE_AIM_HERO = 1,
  SHOTMOVE_WAVE_UP = 2,
  SHOTMOVE_WAVE_DOWN = 3,
  SHOTMOVE_FALL = 4,
};

// Bytes 10..29 of the firing action's page.
struct ShotAct {
  int8_t cGraphic = 0;
  int8_t cSize = 0;
  uint8_t byDamage = 0;
  int8_t cImpact = 0;
  int8_t cShotMove = 0;
  int8_t cPierce = 0;
  int8_t cSpeed = 0;
  int8_t cCount = 0;
  int8_t cFormation = 0;
  int8_t cFormationValue = 0;
  int8_t cDirection = 0;
  int8_t cCloneCount = 0;
  int8_t cCloneSpeed = 0;
  uint8_t byReserved23[2] = {};
  int8_t cMaxSpeed = 0;
  int8_t cFaction = 0;
  int8_t cItem = 0;
  int8_t cCharaPierce = 0;
  int8_t cDistance = 0;  // the range
};
static_assert(sizeof(ShotAct) == 20);

// Where a stored shot's entry in its attack list is, and its node in the list that holds it, so that
// removal needs no search. A copy of the shot is in no list.
struct AttackHandle {
  AttackHandle() = default;
  AttackHandle(const AttackHandle&) {}
  AttackHandle& operator=(const AttackHandle&) {
    set = false;
    owner = nullptr;
    return *this;
  }
  uint32_t place = 0;  // in the order of the list that holds it (kept by the list)
  bool set = false;
  AttackList::iterator it{};
  ShotList* owner = nullptr;
};

// The edges of the view IsOffScreen compares a shot with, for the hero's shots (margin 0) and the
// charas' (margin 1): the same for every shot of a pass, so a pass works them out once.
struct ShotViewEdges {
  int xl[2], xr[2], yt[2], yb[2];
  int worldW, worldH;
  uint32_t blocks;  // what the block test reads besides the shot (map, switches): never 0, new on a change
  static ShotViewEdges Now();
};

class Shot : public GameObject {
 public:
  void Setup(int id, const Actor& owner, int kind, ActionData& ad, double x, double y, double vx, double vy);
  // What Setup changes in the page it is given: a size of 0 becomes 1.
  static void FixPage(ActionData& ad);
  int UpdateMotion(GameObject& hero);
  int MoveX();
  int MoveY();
  bool IsOffScreen() const;
  bool IsOffScreen(const ShotViewEdges& view) const;
  bool HitsBlock() const;
  // The shot's part of a play sub-step: UpdateMotion, then gravity, MoveY, MoveX and IsOffScreen,
  // then, in the hero's list, the end of a sword's swing, then HitsBlock. True when it is to be
  // removed (the first test that says so ends it).
  bool RunSubStep(GameObject& hero, bool heroList, const ShotViewEdges& view);
  void Draw(SurfaceDesc* target, bool frozen);
  // Asks for the cache lines the shot pass reads, ahead of the visit (a walk over a long list is
  // otherwise a wait for memory at every shot); the activation reads the first only.
  void Prefetch() const {
    __builtin_prefetch(&m_dX);
    __builtin_prefetch(&m_dForceX);
    __builtin_prefetch(&m_Act);
  }
  void PrefetchBox() const { __builtin_prefetch(&m_dX); }

  // After the object's own fields: the hit list, then what the shot pass reads and the handle, so
  // that these share one cache line of a node.
  OwnList<int32_t> m_pHitList;  // ids of the bodies hit (the hero is 0)
  ShotAct m_Act;
  int32_t m_bBullet = 0;
  int32_t m_nLife = 0;  // sub-steps left while the range byte is not 0
  int32_t m_bPierceBlocks = 0;
  int32_t m_nScreenMargin = 0;  // screens beyond the view: 0 the hero's shots, 1 the charas'
  int32_t m_bMoveStarted = 0;   // a bullet's one-time movement start; a sword's age in sub-steps
  int32_t m_bClash = 0;
  // The cells the block test last found clear (left, top and the far corner's) and under which
  // ShotViewEdges::blocks (0: none): while both hold, the test would find them clear again.
  int32_t m_ClearCells[4] = {};
  uint32_t m_nClearBlocks = 0;
  AttackHandle m_Attack;
  CellMark m_Cells;  // where the hit check's grid files it

  // Into the map on x (1 when it had to), right edge and cells.
  int ClampToMapX();

 private:
  // The clamp and the moves; kWatch false sets the cells without telling the grid, which the shot
  // pass then does once after both moves.
  template <bool kWatch>
  int ClampToMapXAs();
  template <bool kWatch>
  int MoveXAs();
  template <bool kWatch>
  int MoveYAs();
  // HitsBlock; `inside` tells whether it read only cells inside the map (through no guarded access).
  bool HitsBlock(bool& inside) const;
  // The cells HitsBlock reads: left, top and the far corner's.
  void BlockTestCells(int32_t cells[4]) const;
};

inline uint32_t& ShotSlot::operator()(Shot& s) const { return s.m_Attack.place; }

// Shots live by value in pooled nodes that never move (the faction lists point at them), walked in
// insertion order through an array of their addresses.
class ShotList : public SlotList<Shot, ShotSlot> {
 public:
  // A sub-step's activation waiting for the shot pass, which applies it as it visits each shot: the
  // view it was taken in and the end of the shots it is for (the ones pushed since keep their flag).
  struct Activation {
    bool pending = false;
    double cx = 0, cy = 0;
    uint32_t end = 0;
  };
  Activation m_Activation;

  void clear() {
    SlotList::clear();
    m_Activation.pending = false;
  }
};

// Movement handlers by the shot movement byte (0..4).
using ShotMoveHandler = void (*)(Shot& shot, GameObject& hero);
extern const ShotMoveHandler g_ShotMoveHandlers[5];

// The shots' animation sequences: 0 the sword's swing (ending at -4), 1 a bullet's two frames.
extern const AnimRow* const g_ShotAnimTable[2];
