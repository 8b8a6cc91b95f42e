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
struct GameProgress;
struct SurfaceDesc;
struct BitmapListRow;

// Shots live by value in node lists (the faction lists point at them, so they never move); the nodes
// are recycled. Lists keep insertion order.
using ShotList = std::list<Shot, PoolAllocator<Shot>>;
using BodyList = std::list<Actor*, PoolAllocator<Actor*>>;

constexpr int kFactions = 8;

// A modal message of the queue (state 3 shows the first one).
struct ModalMessage {
  char text[2048];
  int32_t nWidth;   // measured width + 1
  int32_t nHeight;  // measured height + 1
  int32_t nUnused;  // always 0
};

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

  // Drawing of the field (play_draw.cpp). DrawPlay is the play state's: it also ends deaths (erases
  // charas, restarts the stage or ends the game); DrawField draws the same picture for the others.
  void DrawPlay(int held, int play);
  void DrawField(int held, int play);
  void DrawBackground(SurfaceDesc* target);
  void DrawMapLayer(SurfaceDesc* target, int layer);
  void DrawMarkers(SurfaceDesc* target, int layer);
  void DrawStatusBar(SurfaceDesc* target);
  void DrawTime(SurfaceDesc* target, int play);
  void DrawPopup(SurfaceDesc* target, const Player& hero);
  void CyclePalette();
  // A text of an item or a clear: a modal message queued (the caller switches to state 3), or the
  // popup over the hero.
  void ShowText(const char* text, int modal);

  // Progress of a game and its records (progress.cpp).
  void ResetGame();
  int32_t UseLife(GameProgress* progress);
  int32_t CountPoints() const;
  void AddClearBonus();
  // The scene to switch to after a clear: 1 select, 2 game (the next stage is loaded), 3 editor.
  int32_t NextStage();
  void SaveRecords();

  int32_t m_nState = -1;
  int32_t m_nSubState = 0;
  int32_t m_nTime = 0;  // seconds left; 601 untimed
  int32_t m_nCount = 0;
  int32_t m_bInputLatch = 0;
  std::vector<ModalMessage> m_Messages;
  char m_szPopup[2048] = {};
  int32_t m_nPopupW = 0, m_nPopupH = 0;  // measured size + 1
  int32_t m_nPopupCount = 0;             // frames shown; shown while below 120
  uint32_t m_dwAwakeGroups = 0;
  int32_t m_nPointGot = 0;
  int32_t m_nPointAll = 0;
  int32_t m_nGoalStage = 0;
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

// Creates the surfaces of the listed bitmap-list rows (each released first): blank ones for "E" rows,
// the others from their files (a missing picture is only reported). False when a blank one failed.
bool LoadBitmaps(SurfaceDesc* table, const int* rows, int count, const void* settings);
// The darkness of the hero's light: the overlay (row 31) filled with colour 16 and its transparent
// hole (row 32 for a disc); a failure shows the out-of-memory box and asks the window to close.
void CreateDarkness(SurfaceDesc* overlay, SurfaceDesc* hole);

// Appends a copy of a shot (with an empty list of bodies hit) to a shot list and registers the stored
// shot in its faction's attack list. Null when memory ran out (the message was shown, nothing added).
Shot* PushShot(ShotList& list, const Shot& shot);
// Takes a stored shot out of its faction's attack list and erases it; gives the next node.
ShotList::iterator RemoveShot(ShotList& list, ShotList::iterator it);
