// The game-play harness: small ASCII stages, the play set-up, a stand-in actor, sub-steps run by the
// play frame itself, one state hash per sub-step, input words, sounds and drawing.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/game_scene.h"
#include "game/objects/actor.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "audio_input/pad.h"
#include "game/objects/player.h"
#include "game/objects/shot.h"
#include "stage/stage_model.h"

struct SurfaceDesc;

// What a test chooses of the stage besides its cells.
struct StageSettings {
  int hitLevel = 1;  // b = 1
  double gravity = 0.4;
  int frameRate = 60;
  int scrollMinX = -1, scrollMaxX = -1, scrollMinY = -1, scrollMaxY = -1;
  int autoScrollX = 0, autoScrollY = 0;
  uint32_t switches = 0;
};

// Cell templates by character: '#' solid, 'X' deadly, '.' empty, 'H' the hero's start; tests add
// letters (charas, items) and digits (switched or exempt blocks).
std::map<char, Cell> DefaultTemplates();
// A block of the default palette's entry 1 with the given hit type, always on, exempting none.
BlockData TemplateBlock(int8_t hitType);

// Rows of characters -> g_StageHeader and g_StageGrid, from the top-left; the stage is legal for the
// files (width a power of two 32..512, height 15..512, padded with empty cells).
void BuildStage(const std::vector<std::string>& rows, const StageSettings& settings,
                const std::map<char, Cell>& templates = DefaultTemplates());

// The bits of a double, so that NaN, -0.0 and +0.0 compare as stored.
uint64_t DoubleBits(double d);
// Positions of a box's low edge around every bound of an axis (0, the stage span, the scroll range,
// the world's end) for the low edge and for the far edge of a box that size, then NaN, the
// infinities, both zeros and mid.
std::vector<double> PositionsAroundBounds(const ScrollAxis& a, int size, double mid);

// Map pixels of a stage cell's top-left corner.
double MapX(int column);
double MapY(int row);

// An actor that stands in for the hero and the charas: its settles clamp in mode 2 and refresh edges,
// cells and hit rectangles, its moves step in mode 2.
class TestActor : public Actor {
 public:
  // Set up from chara data (size clamped as the real set-ups do), box 16 x 24 in a 32 x 32 sprite,
  // with its hit box's top-left at (x, y).
  void Setup(int kind, int id, const CharaData& cd, double x, double y);
  int SettleX() override;
  int SettleY() override;
  int MoveX() override;
  int MoveY() override;

  // Off: the settles only refresh edges, cells and rectangles (a box may then leave the map).
  bool clampInSettle = true;
};

// A chara page for a test actor: class 2, size 1, faction 0, HP 10.
CharaData TestChara(int8_t size = 1, int8_t faction = 0, int8_t flight = 0);
// The hero's page of a test: class 1, graphic 1, size 1, HP 10, speed and maximum 4 px a frame,
// friction 2, no pages.
CharaData HeroChara(int8_t size = 1, int8_t flight = 0, int8_t inertia = 0);
// An item that changes nothing: no goal, no warp, every "unchanged" value -127; pick-up once.
ItemData NeutralItem(int8_t graphic = 3);
// An action page of a kind on a key with its duration and interval.
ActionData ActionPage(int8_t kind, int8_t key, int8_t duration = 1, int8_t interval = 0);
// A shot page: kind ACTION_SHOT, the given movement, speed, range, size and pierce byte.
ActionData ShotPage(int8_t move, int8_t speed, int8_t range = 0, int8_t size = 1, int8_t pierce = 0,
                    int8_t graphic = 0);

// 64-bit FNV-1a over bit patterns.
struct StateHash {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n);
  template <class T>
  void Add(const T& v) { Bytes(&v, sizeof v); }
};
void HashObject(StateHash& s, const GameObject& o);
void HashActor(StateHash& s, const Actor& a);
void HashShot(StateHash& s, const Shot& o);
void HashItem(StateHash& s, const Item& o);
void HashAxis(StateHash& s, const ScrollAxis& a);
void HashPlayer(StateHash& s, const Player& p);
void HashActions(StateHash& s, const std::vector<ActionState>& list);
void HashCharacter(StateHash& s, const Character& c);

class Character;

class PlayHarness {
 public:
  PlayHarness();
  ~PlayHarness();
  PlayHarness(const PlayHarness&) = delete;
  PlayHarness& operator=(const PlayHarness&) = delete;

  // Builds the stage and sets up play: hit level, camera (at its minimum), play map, switches,
  // faction lists, target rate and m_nFps 60.
  void Build(const std::vector<std::string>& rows, const StageSettings& settings = {},
             const std::map<char, Cell>& templates = DefaultTemplates());
  TestActor& AddActor(const CharaData& cd, double x, double y, int kind = 1);
  // Sets g_Player up from chara data (its pages filed against the pad) at a stage cell; from then on
  // the play frame runs it with the pad word of each sub-step, and its shots.
  Player& AddHero(CharaData cd, int column, int row, const PadState& pad);
  // Sets up a shot for an owner and pushes it into a list (for side 1 by default the hero's own, or
  // heroShots before there is a hero).
  Shot* Fire(const Actor& owner, ActionData page, double x, double y, double vx, double vy,
             int kind = ACTION_SHOT, ShotList* list = nullptr);
  Item& AddItem(ItemData data, int column, int row);
  // A chara of a stage cell in g_CharaList, made as the stage set-up makes it (set-up, placing, the
  // stored copy's movement, contact list and actions), registered in its faction's body list.
  Character& AddChara(const CharaData& cd, int column, int row, const Item* carried = nullptr);
  // Takes a chara out of its faction's body list and erases it.
  void RemoveChara(CharaList::iterator it);
  // Empties g_CharaList, its charas out of the faction lists first (the play frame hits what is
  // listed there).
  void ClearCharas();
  // A chara of g_CharaList with its hit box's top-left at (x, y), registered in its faction.
  Character& AddCharaAt(CharaData cd, double x, double y);

  // The input word of (frame, sub-step): direction bits low, buttons high.
  void SetWord(int frame, int subStep, uint32_t word) { script[{frame, subStep}] = word; }
  // Sub-step d of the frame with its scripted input word. With a hero and no stand-ins it is the play
  // frame's own sub-step up to its draw (after a sub-step that ended the frame, the rest of the frame
  // stands still); else the play frame's passes with the stand-ins after the other charas.
  void SubStep(int d);
  bool RunsTheRealFrame() const { return hero && actors.empty(); }
  // S sub-steps, a hash after each, then one draw of every object (unless drawing is off).
  void Frame();
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }
  void Draw();
  uint64_t Hash() const;

  GameScene scene;
  std::list<TestActor> actors;  // in play order; the first one is what shots aim at
  ShotList heroShots;
  std::vector<uint64_t> hashes;
  std::map<std::pair<int, int>, uint32_t> script;
  int frame = 0;                    // frames run so far
  bool drawing = true;              // the per-frame draw
  bool hashing = true;              // a hash after every sub-step
  bool hits = false;                // with stand-ins: the faction hits and the item zones after the shots
  std::vector<int> hitResults;      // their non-zero results, in order (the play frame's: 1 and 3)
  SurfaceDesc* target = nullptr;    // where drawing goes (the back buffer when graphics run)
  std::vector<int> killedAt;        // sub-step count at which a stand-in got a 2 from the map
  Player* hero = nullptr;           // g_Player once AddHero ran
  int heroDiedAt = -1;              // sub-step count at which the hero died
  int subSteps = 0;                 // sub-steps run so far
  GameObject* aimTarget = nullptr;  // what shots aim at when there is no actor

 private:
  bool StandInSubStep(int d);
  void RunActors();
  void RunShots(ShotList& list, bool heroList);
  void DrawCharas(SurfaceDesc* to);
  bool ownsPalette_ = false;
  bool frameEnded_ = false;
};

// The sound groups on the null device, one short wave file each (under the file layer's base
// folder); the log of plays starts empty.
class SoundCapture {
 public:
  SoundCapture();
  ~SoundCapture();
  SoundCapture(const SoundCapture&) = delete;
  SoundCapture& operator=(const SoundCapture&) = delete;
  bool ok = false;
};
// Sound groups played since the last clear, in order.
std::vector<int> PlayedGroups();
