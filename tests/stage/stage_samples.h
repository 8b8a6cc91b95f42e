// Small stages made by our own writers, for the file tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "stage/edit_data.h"
#include "stage/stage_file.h"

// A whole stage in one value, for snapshots and round trips.
struct StageSnapshot {
  StageHeader header;
  CellGrid grid, undo;
  PaletteSet pal;
  std::vector<uint32_t> log;

  // Copies the globals by value, so later edits to the stage leave the snapshot alone. The name
  // tables are copied whole, with the bytes behind each terminator. Without a log argument the log
  // stays empty.
  static StageSnapshot OfGlobals(const std::vector<uint32_t>* log = nullptr) {
    StageSnapshot s;
    s.header = g_StageHeader;
    s.grid = g_StageGrid;
    s.undo = g_UndoGrid;
    s.pal.palette = g_Palette;
    std::memcpy(s.pal.blockNames, g_BlockNames, sizeof g_BlockNames);
    std::memcpy(s.pal.charaNames, g_CharaNames, sizeof g_CharaNames);
    std::memcpy(s.pal.itemNames, g_ItemNames, sizeof g_ItemNames);
    if (log) s.log = *log;
    return s;
  }
  // Takes in the undo grid and the log, which Bytes does not write from the snapshot. A round trip
  // has to bring those two into line before comparing.
  bool operator==(const StageSnapshot& o) const {
    return header == o.header && grid == o.grid && undo == o.undo && pal == o.pal && log == o.log;
  }
  // The log member is not used here; a caller who wants a log in the file passes it in withLog.
  std::vector<uint8_t> Bytes(const std::vector<uint32_t>* withLog = nullptr) const {
    return SerializeStageFile(header, grid, pal.palette, pal.blockNames, pal.charaNames, pal.itemNames, withLog);
  }
};

// A stage where every header field and most record bytes are non-zero, reserved bytes patterned.
inline StageSnapshot RichStage() {
  StageSnapshot s;
  CreateDefaultPalette(&s.pal);
  std::strcpy(s.pal.blockNames[1], "ブロック");
  std::strcpy(s.pal.charaNames[2], "ｷｬﾗ two");
  std::strcpy(s.pal.itemNames[64], "last");
  s.pal.palette[3].chara.action[2].cKind = 1;
  s.pal.palette[3].chara.action[2].cSpeed = -5;
  s.pal.palette[4].item.message = ItemMessage::FromString("palette text");
  // Set by hand next to the text: 12 characters and the terminator.
  s.pal.palette[4].item.nMessageLength = 13;

  StageHeader& h = s.header;
  MakeNewStageHeader(h);
  h.nBackground = 7;
  h.nTimeLimit = 300;
  h.dwSwitch = 0x80000001u;
  h.nAutoScrollX = -3;
  h.nAutoScrollY = 121;
  std::strcpy(h.szBgmFile, "midi\\Stage01.mid");
  for (int i = 0; i < 4; ++i) h.byReserved300[i] = static_cast<uint8_t>(0xA0 + i);
  for (int i = 0; i < 4; ++i) h.byReserved324[i] = static_cast<uint8_t>(0xB0 + i);
  // Runs from 1 to 190 without wrapping, so no byte is zero and each position has its own value.
  for (int i = 0; i < 64; ++i) h.byReserved392[i] = static_cast<uint8_t>(i * 3 + 1);
  h.dGravity = 0.65;
  h.nFrameRate = 90;
  // Comes after the gravity, from which it derives the step: level 13 means 3 sub-steps, so 0.65 /
  // 9.
  SetHitCheckLevel(h, 13);
  h.nScrollMinX = 1;
  h.nScrollMaxX = 11;
  h.nScrollMinY = 0;
  h.nScrollMaxY = 0;

  s.grid.assign(static_cast<size_t>(h.nWidth) * h.nHeight, Cell{});
  for (size_t i = 0; i < s.grid.size(); ++i) {
    BlockData& b = s.grid[i].block;
    // Cycles through 0..51, so the grid also holds blocks with graphic 0, the first at cell 0 and
    // the next at cell 52.
    b.cGraphic = static_cast<int8_t>(i % 52);
    b.cHitType = static_cast<int8_t>(i % 3);
    b.cExemptFaction = -1;
    // The product is cut to 32 bits. As the factor is odd, no two cells get the same mask, so
    // swapped or shifted records are noticed.
    b.dwSwitchMask = static_cast<uint32_t>(i * 2654435761u);
    // The low half carries the cell's index: the last cell of a 32 by 15 grid, 479, gets
    // 0xDEAD01DF.
    b.dwReserved = 0xDEAD0000u + static_cast<uint32_t>(i);
  }
  // Indexes without a range check, so the grid must have been sized first.
  auto at = [&](int x, int y) -> Cell& { return s.grid[static_cast<size_t>(x + y * h.nWidth)]; };
  CharaData& hero = at(1, 13).chara;
  hero = s.pal.palette[1].chara;
  hero.cFacing = 1;
  hero.byHP = 255;
  hero.byReserved17 = 0x11;
  std::memset(hero.byReserved27, 0x27, 6);
  hero.action[0].cKind = 2;  // listed by kind
  hero.action[0].cKey = 1;
  hero.action[0].cDuration = 7;
  std::memset(hero.action[0].byReserved7, 0x70, 3);
  hero.action[5].cKey = 5;  // listed by key alone
  hero.action[11].cKind = 11;
  hero.action[11].cKey = -2;
  CharaData& enemy = at(20, 3).chara;
  enemy = s.pal.palette[7].chara;
  enemy.action[3].cKind = 8;
  enemy.action[3].cKey = -1;
  // A chara without a graphic is not stored.
  at(5, 5).chara.cClass = 2;
  ItemData& goal = at(30, 12).item;
  goal = s.pal.palette[9].item;
  goal.cStageClear = 0;
  goal.message = ItemMessage::FromString("abc");
  goal.nMessageLength = 4;
  goal.action[1].cKind = 3;
  // An item with a graphic but no message, the counterpart to the goal above, which has both.
  ItemData& silent = at(2, 2).item;
  silent.cGraphic = 5;
  silent.cScore = 3;
  return s;
}
