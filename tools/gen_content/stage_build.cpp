// Blueprints into stage files: cells from the schema defaults, the design check, the files under data/
// written through the program's stage writer, and the game composition.
#include <filesystem>

#include "base/settings.h"
#include "game/objects/action_state.h"
#include "gen.h"
#include "platform/text.h"
#include "stage/edit_data.h"
#include "stage/param_schema.h"
#include "stage_design.h"

namespace gen {
namespace {

// Rows from `from` on take their defaults under the values the earlier rows hold now.
void RedefaultChara(CharaData& c, int from) {
  // The order must be ascending: GetParamDesc reads the chara as it stands, so each default
  // written here can decide the defaults of the rows after it.
  for (int row = from; row < kCharaRows; ++row) {
    ParamDesc d;
    GetParamDesc(&d, row, 0, kParamLayerChara, nullptr, &c, nullptr, nullptr);
    ParamField f;
    GetCharaParamField(&f, &c, row);
    *f.value = d.def;
  }
}

int StageWidthFor(size_t columns) {
  // Doubling from 32, 62 columns give 64 and 65 give 128. At the maximum it stops even when
  // columns are left over; BuildDesign then fails on the first character outside.
  int w = kMinStageWidth;
  while (w < static_cast<int>(columns) && w < kMaxStageWidth) w *= 2;
  return w;
}

}  // namespace

Cell EmptyCell() { return Cell{}; }

BlockData Block(int graphic, int hitType) {
  Cell c;
  FillCellDefaults(c, true);
  c.block.cGraphic = static_cast<int8_t>(graphic);
  c.block.cHitType = static_cast<int8_t>(hitType);
  return c.block;
}

ActionData Page(int kind, int key, int layer, int charaClass) {
  CharaData owner;
  owner.cClass = static_cast<int8_t>(charaClass);
  ActionData a;
  // Kind and key go in before the loop because GetParamDesc is given the page. The loop ends at
  // row 22, since rows 23 and 24 are the kind and the key and must keep these values.
  a.cKind = static_cast<int8_t>(kind);
  a.cKey = static_cast<int8_t>(key);
  for (int row = 0; row <= 22; ++row) {
    ParamDesc d;
    // Only a chara page has an owner to pass on, so for an item page charaClass has no effect.
    GetParamDesc(&d, row, 1, layer, nullptr, layer == kParamLayerChara ? &owner : nullptr, nullptr, &a);
    ParamField f;
    GetActionParamField(&f, &a, row);
    *f.value = d.def;
  }
  return a;
}

CharaData Hero(int light) {
  Cell c;
  c.chara.cClass = CHARA_HERO;
  c.chara.cGraphic = 1;
  // Class and graphic are set before the fill so that it can see them. The graphic is set once
  // more afterwards, so the result does not depend on what the fill leaves there.
  FillCellDefaults(c, true);
  CharaData h = c.chara;
  h.cGraphic = 1;
  h.cFacing = 1;
  h.cTerritory = static_cast<int8_t>(light);
  // Button A jumps (power 7), button B shoots.
  h.action[0] = Page(ACTION_JUMP, 1, kParamLayerChara, CHARA_HERO);
  h.action[1] = Page(ACTION_SHOT, 2, kParamLayerChara, CHARA_HERO);
  return h;
}

CharaData Chara(int graphic, int moveType, int speed) {
  Cell c;
  c.chara.cClass = CHARA_OTHER;
  c.chara.cGraphic = static_cast<int8_t>(graphic);
  FillCellDefaults(c, true);
  CharaData ch = c.chara;
  ch.cGraphic = static_cast<int8_t>(graphic);
  ch.cMoveType = static_cast<int8_t>(moveType);
  // Row 13 is the first after the movement. The rows that follow take defaults that fit the new
  // movement, and the speed is set last because this call would overwrite it.
  RedefaultChara(ch, 13);
  if (moveType != 0) ch.cSpeed = static_cast<int8_t>(speed);
  return ch;
}

ItemData Item(int graphic, int score) {
  Cell c;
  c.item.cGraphic = static_cast<int8_t>(graphic);
  FillCellDefaults(c, true);
  c.item.cGraphic = static_cast<int8_t>(graphic);
  c.item.cScore = static_cast<int8_t>(score);
  return c.item;
}

Part P(const BlockData& b) {
  Part p;
  p.cell.block = b;
  return p;
}
Part P(const CharaData& c) {
  Part p;
  p.cell.chara = c;
  return p;
}
Part P(const ItemData& i, const char* message) {
  Part p;
  p.cell.item = i;
  p.message = message;
  return p;
}

CharaData Foe(int graphic, int move, int speed, int hp, int flight) {
  CharaData c = Chara(graphic, move, speed);
  // Hit points and flight are set after Chara has finished, since its second round of defaults
  // covers the flight row.
  c.byHP = static_cast<uint8_t>(hp);
  c.cFlight = static_cast<int8_t>(flight);
  return c;
}

ItemData Goal(int graphic, int stageClear) {
  ItemData it = Item(graphic, 0);
  it.cStageClear = static_cast<int8_t>(stageClear);
  it.cSound = 1;
  return it;
}

bool BuildDesign(const Blueprint& bp, StageDesign* out, std::string* err) {
  // Set first because every failure message names the file; WriteStages later writes to the same
  // path.
  out->file = "data/" + bp.name + ".stgxk411";
  auto fail = [&](const std::string& what) {
    if (err) *err = "gen_content: " + out->file + ": " + what;
    return false;
  };
  size_t columns = 0;
  // Sizes are counted in bytes, so a row has to use one-byte characters to keep one character per
  // cell.
  for (const std::string& r : bp.rows) columns = std::max(columns, r.size());
  StageHeader& h = out->header;
  MakeNewStageHeader(h);
  h.nWidth = bp.width ? bp.width : StageWidthFor(columns);
  h.nWidthShift = Log2Width(h.nWidth);
  h.nWidthPx = h.nWidth * 32;
  h.nHeight = bp.height ? bp.height : std::max<int>(kMinStageHeight, static_cast<int>(bp.rows.size()));
  h.nHeightPx = h.nHeight * 32;
  h.nBackground = bp.background;
  h.nTimeLimit = bp.timeLimit;
  h.dGravity = bp.gravity;
  h.nAutoScrollX = bp.autoScrollX;
  h.nAutoScrollY = bp.autoScrollY;
  h.dwSwitch = bp.switches;
  if (!bp.music.empty()) {
    const std::string path = "midi\\" + bp.music + ".mid";
    // copy() adds no terminator, so the path has to be shorter than the field: "midi\Stage01.mid"
    // takes 16 bytes and needs a field of at least 17.
    if (path.size() >= sizeof h.szBgmFile) return fail("music path too long");
    path.copy(h.szBgmFile, path.size());
  }
  // Tested before the grid is allocated, so a negative or huge size never reaches the
  // multiplication.
  if (h.nWidth <= 0 || h.nHeight <= 0 || h.nWidth > kMaxStageWidth || h.nHeight > kMaxStageHeight) {
    return fail("size " + std::to_string(h.nWidth) + " x " + std::to_string(h.nHeight) + " is outside the stage sizes");
  }
  out->grid.assign(static_cast<size_t>(h.nWidth) * h.nHeight, Cell{});
  for (size_t y = 0; y < bp.rows.size(); ++y) {
    for (size_t x = 0; x < bp.rows[y].size(); ++x) {
      const char ch = bp.rows[y][x];
      const std::string at = "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") ";
      // Comes before the test for blanks, so even a space beyond the grid is an error. Rows that
      // are too short leave empty cells.
      if (x >= static_cast<size_t>(h.nWidth) || y >= static_cast<size_t>(h.nHeight)) return fail(at + "lies outside");
      if (ch == '.' || ch == ' ') continue;
      auto it = bp.legend.find(ch);
      if (it == bp.legend.end()) return fail(at + "has no legend entry for '" + std::string(1, ch) + "'");
      // A copy, so the converted message stays out of the legend, where several cells may share
      // one entry.
      Cell cell = it->second.cell;
      if (!it->second.message.empty()) {
        std::string text;
        if (!plat::Utf8ToCp932(it->second.message, &text)) return fail(at + "item message has no CP932 form");
        cell.item.message = ItemMessage::FromString(text.c_str());
        cell.item.nMessageLength = static_cast<int32_t>(cell.item.message.size());
      }
      if (it->second.pause) cell.item.cPause = 1;
      out->grid[x + y * static_cast<size_t>(h.nWidth)] = cell;
    }
  }
  CreateDefaultPalette(&out->pal);
  for (const auto& [entry, cell] : bp.palette) {
    // Entry 0 cannot be replaced. A valid entry is replaced as a whole, with all its layers.
    if (entry < 1 || entry >= kPaletteSize) return fail("palette entry " + std::to_string(entry) + " does not exist");
    out->pal.palette[entry] = cell;
  }
  return true;
}

bool WriteStages(const std::string& gameDir, const std::vector<Blueprint>& stages, std::string* err) {
  // All designs are built and checked in memory before the old folder is removed, so a faulty
  // design leaves the existing files untouched.
  std::vector<StageDesign> designs(stages.size());
  for (size_t i = 0; i < stages.size(); ++i)
    if (!BuildDesign(stages[i], &designs[i], err) || !CheckDesign(designs[i], gameDir, err)) return false;
  // data/ is ours: a stage taken out of the designs must not stay behind.
  std::error_code ec;
  std::filesystem::remove_all(gameDir + "/data", ec);
  if (!MakeDirs(gameDir + "/data")) {
    if (err) *err = "gen_content: cannot make " + gameDir + "/data";
    return false;
  }
  for (const StageDesign& d : designs) {
    const PaletteSet& p = d.pal;
    const std::vector<uint8_t> bytes =
        SerializeStageFile(d.header, d.grid, p.palette, p.blockNames, p.charaNames, p.itemNames, nullptr);
    // SaveBytes accepts an empty vector and would write an empty file, so a failed serialization
    // has to be caught here.
    if (bytes.empty() || !SaveBytes(gameDir + "/" + d.file, bytes)) {
      if (err) *err = "gen_content: cannot write " + d.file;
      return false;
    }
  }
  return true;
}

std::vector<Blueprint> BuiltinStages() {
  std::vector<Blueprint> all = WorldStages();
  for (Blueprint& b : HellStages()) all.push_back(std::move(b));
  return all;
}

bool WriteConstruction(const std::string& gameDir) {
  Construction c;
  SetDefaultConstruction(&c);
  const std::string dir = gameDir + "/user_data";
  return MakeDirs(dir) && SaveBytes(dir + "/Construction.cnstxk", SerializeConstruction(c));
}

}  // namespace gen
