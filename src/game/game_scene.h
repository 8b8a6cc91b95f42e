// The game scene (scene 2): its states from the fade-in to the fade-out, the play frame, the stage
// set-up, what the objects in play read of it, and its play-map collision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "game/node_pool.h"
#include "game/objects/actor.h"
#include "game/objects/shot.h"
#include "game/rect_index.h"
#include "game/scroll_axis.h"
#include "stage/stage_model.h"

class Actor;
class Character;
class GameObject;
class Item;
class Player;
struct GameProgress;
struct PadState;
struct BlockData;
struct SurfaceDesc;
struct BitmapListRow;

class CharaList;  // game/objects/character.h

// Entries beyond this many in the hero's shots, the charas or the charas' shots are cut at the end of
// every sub-step; placing and spawning stop there.
constexpr size_t kMaxListEntries = 50000;

constexpr int kFactions = 8;

// A modal message of the queue (state 3 shows the first one).
struct ModalMessage {
  char text[2048];
  int32_t nWidth;   // measured width + 1
  int32_t nHeight;  // measured height + 1
  int32_t nUnused;  // always 0
};

enum : int32_t {
  GAMESTATE_INIT = -1,
  GAMESTATE_FADEIN = 0,
  GAMESTATE_INTRO = 1,
  GAMESTATE_PLAY = 2,
  GAMESTATE_MESSAGE = 3,
  GAMESTATE_PAUSE = 4,
  GAMESTATE_CLEARBONUS = 5,
  GAMESTATE_CLEAR = 6,
  GAMESTATE_GAMEOVER = 7,
  GAMESTATE_FADEOUT = 8,
};

// Time limit that never counts down.
constexpr int32_t kUntimed = 601;

// While one lives, the play-map collisions of its actor take an edge's cell found from the same
// samples from their last search of that edge instead of searching again. For the span of one
// actor's moves, in which nothing changes the map, the switches or the actor's size and faction.
// Inline: each chara's moves open one. The memo's searches are kept by the map collision, each with
// the round it was made in; a scope's start and end begin a new round (no search of an older round
// is taken).
struct EdgeMemoOwner {
  const Actor* actor = nullptr;
  uint64_t round = 1;
};
extern EdgeMemoOwner g_EdgeMemoOwner;

class EdgeMemoScope {
 public:
  explicit EdgeMemoScope(const Actor& a) : m_pOuter(g_EdgeMemoOwner.actor) {
    g_EdgeMemoOwner.actor = &a;
    ++g_EdgeMemoOwner.round;
  }
  ~EdgeMemoScope() {
    g_EdgeMemoOwner.actor = m_pOuter;
    ++g_EdgeMemoOwner.round;
  }
  EdgeMemoScope(const EdgeMemoScope&) = delete;
  EdgeMemoScope& operator=(const EdgeMemoScope&) = delete;

 private:
  const Actor* m_pOuter;
};

class GameScene {
 public:
  // Allocates nothing: the containers start empty and the stage set-up fills them.
  GameScene();
  ~GameScene();
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

  // The scene's life: one update a displayed frame.
  void Update();
  void Start();
  void StateFadeIn();
  void StateStageIntro();
  void StatePlay();
  void StateMessage();
  void StatePause();
  void StateClearBonus();
  void StateClear();
  void StateGameOver();
  void StateFadeOut();
  // Space down: the state is saved for the pause menu and the result is 1.
  int CheckPauseKey();
  // Adds delta to the time limit once every 60 calls; 1 when the time has run out.
  int CountDownTime(int delta);
  // Empties the play map, the object lists and the input logs; with bClearCells also the stage cells.
  void ReleaseStage(int bClearCells);
  // Message i of the queue through the range-guarded access.
  ModalMessage& MessageAt(ptrdiff_t i);

  // The stage in memory made playable: camera, play map, hero, charas with their copies, items,
  // riding links, faction lists, counters, the input logs' slide and the frame rate.
  void SetStage(StageHeader& header, CellGrid& grid, CharaList& charas, std::vector<Item>& items);
  // The copies of one placed chara at a stage cell, each with its own copy of the carried item.
  void PlaceCharacter(CharaList& list, int x, int y, int32_t* id, const CharaData& cd, const Item* carried);

  // The play frame's parts: a sub-step (false when it ended the frame), the chara passes, the
  // hero, the shots, the results of hits and items.
  bool RunSubStep(int d, int subSteps);
  // Sub-step d up to its draw (a to p): the input word, the world's moves, hits and items; false
  // when it ended the frame. The sub-step hook runs as it returns.
  bool StepWorld(int d);
  // The charas' part of the sub-step's opening: contact timers, activation, the wake-up groups in
  // view (into m_dwAwakeGroups), cleared contact flags and the saved position. True when a chara of
  // the list is solid. With no chara of a wake-up group the groups stay as they are and each chara
  // is prepared by the chara pass of its kind as it visits it (before anything reads it), from the
  // view and switches of the opening; FinishCharaPrep prepares the ones the passes did not reach
  // and must follow the passes before anything else reads the charas.
  bool PrepareCharas();
  void FinishCharaPrep();
  bool RunCharas(bool solid);
  bool TakesPart(Character& c, bool solid);
  bool RunHero();
  void RunShots(ShotList& list, bool swords);
  bool TakeResult(int result);
  // The scream and the dead flag; false (the frame ends).
  bool KillHero();
  // Cuts the hero's shots, the charas and the charas' shots back to the cap, newest first.
  void TrimLists();
  int32_t IsSwitchOn(uint32_t mask) const { return mask == 0 || (mask & m_dwSwitch) != 0 ? 1 : 0; }

  // Makes the eight body lists and the eight attack lists, empty (the shots then stored are dropped
  // with their lists, not removed one by one).
  void ResetFactionLists();
  // Faction lists through the range-guarded access (an out-of-range faction uses list 0).
  BodyList& BodyListAt(ptrdiff_t faction);
  AttackList& AttackListAt(ptrdiff_t faction);
  // A body into its faction's list (at the end), and out of it again without a search; the order of
  // the others stays.
  void RegisterBody(Actor& a);
  void UnregisterBody(Actor& a);

  // Play-map collision of an actor after it moved one sub-step; 2 when it is to die, else 0.
  ptrdiff_t MapIndex(ptrdiff_t column, ptrdiff_t row) const {
    return column + row * (static_cast<ptrdiff_t>(1) << m_ScrollX.m_nRowShift);
  }
  ptrdiff_t FindEdgeCell(const Actor& a, int x1, int y1, int x2, int y2) const;
  // The class of that cell for the actor (what reading the cell FindEdgeCell gives would say).
  int FindEdgeClass(const Actor& a, int x1, int y1, int x2) const;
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
  // The same with every edge searched (the four above first try their actor's clear cells).
  [[gnu::noinline]] int CollideMapXSearched(Actor& a);
  [[gnu::noinline]] int CollideMapYSearched(Actor& a);
  [[gnu::noinline]] int RecheckMapXSearched(Actor& a);
  [[gnu::noinline]] int RecheckMapYSearched(Actor& a);
  int IsPlaceBlocked(const GameObject& o);

  // Solid charas (solid byte 1) as moving blocks. A pass-through flyer never meets one.
  bool IsSolidFor(const GameObject& a, const Character& c) const;
  int OverlapsSolid(const GameObject& o, const CharaList& list) const;
  int OverlapsSolid(const GameObject& o) const;  // over the game's chara list
  int OverlapsOtherSolid(const GameObject& o, const CharaList& list, int32_t excludedId) const;
  // The carrier (or any solid chara) in the 5-pixel strip under the actor's feet.
  int IsOnCarrier(const Actor& a) const;
  int IsOnAnySolid(const Actor& a) const;
  // A riding actor under gravity takes its carrier's displacement since it was stored.
  int FollowCarrier(Actor& a);
  // Each corner of the present box or of the entry box inside some solid chara.
  int CornersInSolids(const Actor& a, const double entry[4]) const;
  // An actor against the solid charas after its own moves: 2 when it is crushed, else 0.
  int CollideSolids(Actor& a, CharaList& list);
  // Its part with solid charas to meet, out of line.
  [[gnu::noinline]] int CollideSolidsNear(Actor& a, CharaList& list);
  int CollideSolids(Actor& a);  // over the game's chara list
  // The same for an actor that meets the map, inline (the chara pass asks it of every chara); *quiet
  // is set when nothing in it moved the actor and none of its touch flags is set.
  int CollideSolidsStill(Actor& a, bool* quiet);
  // The solid charas of the game's list indexed by place, for the passes in which they stand still:
  // IndexSolids after they moved (the solid pass), DropSolidIndex once the other charas have moved,
  // before the solid charas move again, whichever way the sub-step ends. Meanwhile the tests visit
  // only the charas near an actor, in list order, with the plain walk's results. An indexed chara
  // that is destroyed drops the index. The solid charas are kept from one index to the next: only
  // the charas added since are looked at (all again once one of them is destroyed or the list
  // closed its holes). With anySolid false (no chara of the list is solid) the index is made empty.
  void IndexSolids(bool anySolid = true);
  void DropSolidIndex();
  // A solid chara a spawner kept while the index is in use joins it.
  void IndexSpawnedSolid(const CharaList& list, Character& c);

  // Hits between the factions' shots and bodies once a sub-step: 0 nothing, 1 goal, 2 the hero died,
  // 3 a message waits.
  int CheckFactionHits();
  int KillBody(Actor& body);

  // Items, switches and spawning; the results are those of CheckFactionHits.
  int ApplyItem(Item* item);
  int ApplyCarriedItem(Character* c);
  int DestroyCharacter(Character* c, CharaList& list);
  int CheckItemZones(Player& hero, std::vector<Item>& items);
  void SpawnCharacters(CharaList& list, double x, double y, int32_t entry, int8_t facing, int32_t direction,
                       int32_t flip, int32_t* idCounter);
  void SpawnItem(std::vector<Item>& items, double x, double y, int32_t entry, int32_t* idCounter);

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
  void DrawMarkers(SurfaceDesc* target, CharaList& charas, int layer);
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

  int32_t m_nState = GAMESTATE_INIT;
  int32_t m_nSubState = 0;  // 0 entering the state, 1 running
  void (GameScene::*m_pfnState[9])() = {
      &GameScene::StateFadeIn,     &GameScene::StateStageIntro, &GameScene::StatePlay,
      &GameScene::StateMessage,    &GameScene::StatePause,      &GameScene::StateClearBonus,
      &GameScene::StateClear,      &GameScene::StateGameOver,   &GameScene::StateFadeOut};
  int32_t m_nTime = 0;  // seconds left; kUntimed never counts
  ShotGrid m_ShotGrid;  // the shots of the attack lists by cell (outlives the shots it files)
  ObjectGrid m_BodyGrid;  // the charas of the body lists by cell, the hero's side ranked (outlives them)
  ShotList m_ShotList;  // the charas' shots
  int32_t m_nCount = 0;  // frames of the stage card, the start caption and the clear screen
  int32_t m_bInputLatch = 0;  // buttons cleared until all are released
  std::vector<ModalMessage> m_Messages;
  char m_szPopup[2048] = {};
  int32_t m_nPopupW = 0, m_nPopupH = 0;  // measured size + 1
  int32_t m_nPopupCount = 0;  // frames shown; shown while below 120
  uint32_t m_dwSwitch = 0;  // bit n - 1 is switch n
  uint32_t m_dwAwakeGroups = 0;  // wake-up groups collected in the current sub-step
  // The charas' opening left to the passes: the places it is for, the first of each kind's places a
  // pass has not prepared, the view and switches it reads; the list's epoch it was taken in.
  struct CharaPrep {
    bool pending = false;
    uint32_t end = 0;
    uint32_t solidsFrom = 0, othersFrom = 0;
    double viewL = 0, viewT = 0;
    uint32_t switches = 0;
    uint64_t epoch = 0;
  } m_CharaPrep;
  int32_t m_nPointGot = 0, m_nPointAll = 0;
  int32_t m_nGoalStage = 0;  // 0 no goal reached, else the stage after the clear
  int32_t m_nPauseState = 0, m_nPauseSubState = 0;  // saved by the pause key
  ScrollAxis m_ScrollX, m_ScrollY;
  int32_t m_nFrame = 0;    // displayed play frames since the stage set-up
  int32_t m_nSubStep = 0;  // current sub-step of the play frame, 1-based
  int32_t m_nCharaId = 0, m_nItemId = 0, m_nShotId = 0;
  uint32_t m_nFps = 0;  // frames counted in the last second, written by the scene manager
  std::vector<BodyList> m_FactionBodies;
  std::vector<AttackList> m_FactionShots;
  // The stage set-up could not allocate the play map: no state runs until the close arrives.
  int32_t m_bSetupFailed = 0;
  // The reference walks over every chara, body and shot in place of the indexes (tests, benchmarks),
  // and the opening's walk over every chara in place of the passes' preparing.
  bool m_bPlainLoops = false;

 private:
  template <class F>
  void ForSolidsNear(const CharaList& list, const double rect[4], F f) const;
  const Character* FindCarrier(const Actor& a) const;

  bool SolidsIndexed() const;
  // The index holds no solid chara to meet (what CollideSolids decides first).
  bool NoSolidsToMeet() const;
  bool m_bSolidsIndexed = false;
  uint32_t m_nIndexStamp = 0;  // indexed charas gone when the index was made
  BoxGrid m_SolidIndex;
  std::vector<const Character*> m_Solids;  // indexed solid charas in list order
  // What m_Solids was taken from: the list, its epoch, the places looked at, the charas gone.
  const CharaList* m_pSolidsOf = nullptr;
  uint64_t m_nSolidsEpoch = 0;
  size_t m_nSolidsPlaces = 0;
  uint32_t m_nSolidsStamp = 0;
  std::vector<std::pair<int32_t, uint32_t>> m_SolidIds;  // (id, place in m_Solids), ascending
  mutable std::vector<uint32_t> m_Candidates;
};

// The clear percentage: got x 100 / all, 0 when the stage has no points; counted in 64 bits and kept
// within int32 (unlimited items collected again can pass 100).
int32_t ClearPercent(int32_t got, int32_t all);

// An indexed solid chara is being destroyed: every index made before is dropped.
void NoteIndexedCharaGone();
extern uint32_t g_IndexedCharasGone;  // indexed charas destroyed so far

// Pushed into a wall (a touch flag set): backs out a little, at most 1.5 px in 0.1-px steps a side.
void BackOutOfWallsTouched(Actor& a);

// The live game scene, null while there is none.
extern GameScene* g_GameScene;

// Creates the surfaces of the listed bitmap-list rows (each released first): blank ones for "E" rows,
// the others from their files (a missing picture is only reported). False when a blank one failed.
bool LoadBitmaps(SurfaceDesc* table, const int* rows, int count, const void* settings);
// The darkness of the hero's light: the overlay (row 31) filled with colour 16 and its transparent
// hole (row 32 for a disc); a failure shows the out-of-memory box and asks the window to close.
void CreateDarkness(SurfaceDesc* overlay, SurfaceDesc* hole);
// The hero's darkness over the view (nothing without it): what the keyed copy of the overlay's
// part around the hero draws.
void DrawDarkness(SurfaceDesc* target);

// The steps of the play frame as they run, while a test holds a trace.
extern std::vector<const char*>* g_PlayTrace;
inline void PlayTrace(const char* step) {
  if (g_PlayTrace) g_PlayTrace->push_back(step);
}
// Called after each sub-step that ran (read its input word), the last one before the frame is drawn,
// while a test has set it.
extern void (*g_SubStepHook)();

// Appends a copy of a shot (with an empty list of bodies hit) to a shot list and registers the stored
// shot in its faction's attack list. Null when memory ran out (the message was shown, nothing added).
Shot* PushShot(ShotList& list, const Shot& shot);
// The same for a new shot set up in its place in the list (Shot::Setup with these arguments), with
// no copy made.
Shot* PushNewShot(ShotList& list, int id, const Actor& owner, int kind, ActionData& ad, double x, double y, double vx,
                  double vy);
// How many shots ahead the walks over a shot list ask for a shot's memory.
constexpr uint32_t kShotsAhead = 16;
// Every shot of a list: active := IsOnScreen (the holes of removed shots closed first). The flags are
// written when the list's shot pass visits the shots, or by ApplyShotActivation, from the view as it
// is now: nothing between reads them or moves the shots, and the sub-step applies what its shot pass
// did not before it ends.
void ActivateShots(ShotList& list);
void ApplyShotActivation(ShotList& list);
// The shot pass of a sub-step over one list, aiming at the hero (swords end only in the hero's list).
void RunShotPass(ShotList& list, GameObject& hero, bool heroList);
// Takes a stored shot out of its faction's attack list and erases it; gives the next node.
ShotList::iterator RemoveShot(ShotList& list, ShotList::iterator it);
// The same for a shot known by its address, from the list it was pushed into.
void RemoveShot(Shot& shot);

// The inline parts of the map collision.
#include "game/clear_cells.h"  // IWYU pragma: export
#include "game/solid_collision_inline.h"  // IWYU pragma: export
