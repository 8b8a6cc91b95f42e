// The built-in stages: designs as rows of characters with a legend of cells, the design check, and
// the writer of "data/" and the game composition. Texts here are UTF-8; the stages hold CP932.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "stage/stage_file.h"
#include "stage/stage_model.h"

namespace gen {

// One legend entry: the cell a character of the rows stands for, and its item's message (UTF-8).
struct Part {
  Cell cell;
  std::string message;
  bool pause = false;  // the message waits for a key
};

struct Blueprint {
  std::string name;  // "通常1-1", "地獄3": the file is data/<name>.stgxk411
  int background = 0;
  std::string music;  // "Stage01" for midi\Stage01.mid; empty for none
  int timeLimit = 601;
  double gravity = 0.4;
  int autoScrollX = 0, autoScrollY = 0;
  uint32_t switches = 0;
  int width = 0, height = 0;  // 0: the rows' size, the width rounded up to a stage width
  std::vector<std::string> rows;
  std::map<char, Part> legend;
  std::map<int, Cell> palette;  // palette entries replaced (what summons spawn)
};

// A blueprint made into what the stage file holds.
struct StageDesign {
  std::string file;  // "data/通常1-1.stgxk411", relative to the game directory
  StageHeader header;
  CellGrid grid;
  PaletteSet pal;
};

// Builds the cells and header; false with a message when a character has no legend entry or a
// message has no CP932 form.
bool BuildDesign(const Blueprint& bp, StageDesign* out, std::string* err);

// The design check: header ranges, every present field in its schema row, one hero, a goal,
// no size 0, a tune that exists under gameDir/midi. The message names the file, cell and row.
bool CheckDesign(const StageDesign& d, const std::string& gameDir, std::string* err);

// Builds and checks every blueprint, then writes them all (nothing is written when one fails).
bool WriteStages(const std::string& gameDir, const std::vector<Blueprint>& stages, std::string* err);

// The built-in worlds (stages 1.. each) and hell stages.
constexpr int kBuiltinWorlds = 4;
constexpr int kBuiltinHellStages = 8;
std::vector<Blueprint> WorldStages();
std::vector<Blueprint> HellStages();
std::vector<Blueprint> BuiltinStages();  // worlds then hell stages

// Templates the designs start from: the default palette's schema defaults, then the design's fields.
Cell EmptyCell();
BlockData Block(int graphic, int hitType = BLOCKHIT_SOLID);
CharaData Hero(int light = 0);
CharaData Chara(int graphic, int moveType, int speed = 1);
ItemData Item(int graphic, int score);
ItemData Goal(int graphic, int stageClear = 0);
// Legend entries of one layer (the other layers empty), and a chara that moves and has hit points.
Part P(const BlockData& b);
Part P(const CharaData& c);
Part P(const ItemData& i, const char* message = "");
CharaData Foe(int graphic, int move, int speed, int hp, int flight = 0);
// An action page of the kind with its schema defaults for the owner (hero, chara or item page).
ActionData Page(int kind, int key, int layer, int charaClass);

// "user_data/Construction.cnstxk" from the program's defaults.
bool WriteConstruction(const std::string& gameDir);

}  // namespace gen
