// The one stage held in memory: header, cells, the grids of the stage and of undo, the palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// An item's message: an immutable text with its terminating NUL, shared by every copy.
// Copies of cells, brushes and undo snapshots can neither leak it nor free it twice.
class ItemMessage {
 public:
  ItemMessage() = default;
  // `size` bytes including the NUL; the last byte is forced to 0. Size 0 makes no text.
  // Throws std::bad_alloc (also when the fault "stage.alloc" fires).
  static ItemMessage FromBytes(const char* data, size_t size);
  static ItemMessage FromString(const char* text);  // strlen + 1 bytes

  bool empty() const { return !m_text; }
  size_t size() const { return m_size; }  // bytes including the NUL, 0 when none
  const char* c_str() const { return m_text ? m_text.get() : ""; }
  const char* data() const { return m_text.get(); }  // null when none
  void reset() {
    m_text.reset();
    m_size = 0;
  }
  bool operator==(const ItemMessage& o) const;

 private:
  std::shared_ptr<const char[]> m_text;
  size_t m_size = 0;
};

enum : int8_t { BLOCKHIT_NONE = 0, BLOCKHIT_DEATH = 1, BLOCKHIT_SOLID = 2 };
enum : int8_t { CHARA_NONE = 0, CHARA_HERO = 1, CHARA_OTHER = 2 };

constexpr int kActionPages = 12;
constexpr int kPaletteSize = 65;
constexpr int kNameSize = 32;

// One action page (30 bytes in files, same order).
struct ActionData {
  int8_t cKind = 0;        // ACTION_NONE .. ACTION_LOCK_ACTION_KEYS (0..13)
  int8_t cKey = 0;         // -2, -1 automatic; 0 none; 1..8 keys
  int8_t cTerritory = 0;
  int8_t cTiming = 0;
  int8_t cInterval = 0;
  int8_t cDuration = 0;
  uint8_t byHPCost = 0;
  uint8_t byReserved7[3] = {};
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
  int8_t cDistance = 0;

  // Empty: kind 0 and key 0 or -1; such a page is left out of files.
  bool IsEmpty() const { return cKind == 0 && (cKey == 0 || cKey == -1); }
  bool operator==(const ActionData&) const = default;
};

// The block layer (16 bytes in files).
struct BlockData {
  int8_t cGraphic = 0;
  int8_t cSwitch = 0;
  int8_t cHitType = 0;
  int8_t cExemptFaction = 0;
  int8_t cTransparent = 0;
  int8_t cDisplayType = 0;
  int8_t cAction = 0;
  int8_t cActionValue = 0;
  uint32_t dwSwitchMask = 0;
  uint32_t dwReserved = 0;
  bool operator==(const BlockData&) const = default;
};

// The chara layer: a 33-byte head and 12 pages.
struct CharaData {
  int8_t cClass = 0;  // CHARA_NONE, CHARA_HERO, CHARA_OTHER
  int8_t cGraphic = 0;
  int8_t cFacing = 0;
  int8_t cAppearSwitch = 0;
  int8_t cGroup = 0;
  int8_t cSolid = 0;
  int8_t cSize = 0;
  int8_t cTransparent = 0;
  int8_t cDisplayType = 0;
  uint8_t byHP = 0;
  uint8_t byDamage = 0;
  int8_t cTerritory = 0;
  int8_t cMoveType = 0;
  int8_t cFlight = 0;
  int8_t cSpeed = 0;
  int8_t cSubSpeed = 0;
  int8_t cMoveRange = 0;
  uint8_t byReserved17 = 0;
  int8_t cCloneCount = 0;
  int8_t cCloneSpeed = 0;
  int8_t cCloneRange = 0;
  int8_t cInertia = 0;
  int8_t cFriction = 0;
  int8_t cMaxSpeed = 0;
  int8_t cFaction = 0;
  uint8_t byReserved25 = 0;
  int8_t cImpact = 0;
  uint8_t byReserved27[6] = {};
  ActionData action[kActionPages];
  bool operator==(const CharaData&) const = default;
};

// The item layer: a 34-byte head (with the message) and 12 pages.
struct ItemData {
  int8_t cGraphic = 0;
  int8_t cAppearSwitch = 0;
  int8_t cPickUp = 0;
  int8_t cTransparent = 0;
  int8_t cStageClear = 0;
  int8_t cScore = 0;
  int8_t cSwitchOp = 0;
  int8_t cSwitchNumber = 0;
  int8_t cTimeChange = 0;
  int8_t cWarpX = 0;
  int8_t cWarpY = 0;
  int8_t cSize = 0;
  int8_t cHPChange = 0;
  int8_t cFlight = 0;
  int8_t cSpeed = 0;
  int8_t cScrollX = 0;
  int32_t nMessageLength = 0;  // bytes of the text with its NUL as last set; 0 = none
  ItemMessage message;         // the owned text (empty after FreeItemMessage)
  int8_t cPause = 0;
  int8_t cSound = 0;
  int8_t cDamage = 0;
  int8_t cImpact = 0;
  int8_t cInertia = 0;
  int8_t cMaxSpeed = 0;
  int8_t cScrollY = 0;
  uint8_t byReserved31[3] = {};
  ActionData action[kActionPages];
  bool operator==(const ItemData&) const = default;
};

struct Cell {
  BlockData block;
  CharaData chara;
  ItemData item;
  bool operator==(const Cell&) const = default;
};

// 456 bytes in files, fields in this order; the reserved areas are kept on a round trip.
struct StageHeader {
  int32_t nBackground = 0;
  int32_t nWidthPx = 0;
  int32_t nWidth = 0;
  int32_t nWidthShift = 0;
  int32_t nHeightPx = 0;
  int32_t nHeight = 0;
  int32_t nTimeLimit = 0;
  uint32_t dwSwitch = 0;
  int32_t nAutoScrollX = 0;
  int32_t nAutoScrollY = 0;
  char szBgmFile[260] = {};
  uint8_t byReserved300[4] = {};
  double dGravity = 0;
  int32_t nFrameRate = 0;
  int32_t nHitLevel = 0;
  int32_t nSubSteps = 0;
  uint8_t byReserved324[4] = {};
  double dSubSteps = 0;
  double dSubSteps2 = 0;
  double dSpeedLimit = 0;
  double dGravityStep = 0;
  double dSpeedLimitStep = 0;
  int32_t nSubSteps6 = 0;
  int32_t nSubSteps30 = 0;
  int32_t nScrollMinX = 0;
  int32_t nScrollMaxX = 0;
  int32_t nScrollMinY = 0;
  int32_t nScrollMaxY = 0;
  uint8_t byReserved392[64] = {};
  // Bitwise equality (doubles included), so a NaN read from a file still equals itself.
  bool operator==(const StageHeader& o) const;
};

using CellGrid = std::vector<Cell>;
using NameTable = char[kPaletteSize][kNameSize];

extern StageHeader g_StageHeader;
extern CellGrid g_StageGrid;
extern CellGrid g_UndoGrid;
extern CellGrid g_Palette;  // exactly kPaletteSize entries once edit data or a stage is loaded
extern char g_BlockNames[kPaletteSize][kNameSize];
extern char g_CharaNames[kPaletteSize][kNameSize];
extern char g_ItemNames[kPaletteSize][kNameSize];

// The memory check charges this many bytes a cell, whatever our own Cell size is.
constexpr uint64_t kCellChargeBytes = 808;
constexpr int kMinStageWidth = 32, kMaxStageWidth = 512;
// The shift of a power-of-two width; 0 for any other width.
int Log2Width(int w);
constexpr int kMinStageHeight = 15, kMaxStageHeight = 512;

// Guarded access: an index outside the grid logs a line and uses element 0.
Cell& CellAt(CellGrid& grid, ptrdiff_t i);
const Cell& CellAt(const CellGrid& grid, ptrdiff_t i);
inline Cell& CellAt(CellGrid& grid, const StageHeader& h, int x, int y) {
  return CellAt(grid, static_cast<ptrdiff_t>(x) + (static_cast<ptrdiff_t>(y) << h.nWidthShift));
}

void NewStage(StageHeader& header, CellGrid& grid, CellGrid* undoGrid);
// The header part of NewStage: 32 x 15, time 601, 60 fps, gravity 0.4, hit level 10, no scroll limits.
void MakeNewStageHeader(StageHeader& header);
void ClearStageToDefault(StageHeader& header, CellGrid& grid);
void ClearStage(StageHeader& header, CellGrid& grid);
// Levels are clamped to 1..19 (a level of 0 or less used to divide by zero).
void SetHitCheckLevel(StageHeader& header, int level);

struct StartCell {
  int x = 0, y = 0;
  bool found = false;  // false (and 0, 0) when no cell holds a hero
};
StartCell FindStartCell(const StageHeader& header, const CellGrid& grid);

bool CheckStageMemory(const StageHeader& header, int newWidth, int newHeight);
// Bytes the memory check asks for (0 when not growing).
uint64_t StageMemoryNeed(const StageHeader& header, int newWidth, int newHeight);
// False when refused (the message is shown and nothing changes).
bool ResizeStageWidth(StageHeader& header, CellGrid& grid, int newWidth, CellGrid* undoGrid);
bool ResizeStageHeight(StageHeader& header, CellGrid& grid, int newHeight, CellGrid* undoGrid);
// The width change itself, without the memory check or messages (throws std::bad_alloc).
void SetStageWidth(StageHeader& header, CellGrid& grid, int newWidth, CellGrid* undoGrid);

void FreeItemMessages(CellGrid& grid, bool truncate);
void FreeItemMessage(ItemData& item);

// Frame rate of play: 0 means 60, anything else is kept to 30..120.
int ClampFrameRate(int fps);

// The background pictures: 10 rows of two paths; a number outside 0..9 uses row 0.
const char* BackgroundPath(int background, int which);

// Builds the background surface (surface 30) from row nBackground's first picture, else its second.
// Returns false after logging "背景生成失敗！" and requesting a close.
using BackgroundSurfaceBuilder = bool (*)(const char* path);  // true when the surface was made
// Tests replace the graphics library's builder; null puts it back.
void SetBackgroundSurfaceBuilder(BackgroundSurfaceBuilder builder);
bool LoadStageBackground(const StageHeader& header);
