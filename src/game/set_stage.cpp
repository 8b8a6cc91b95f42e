// The stage set-up: everything play needs, rebuilt from the unchanged stage cells at every start, so
// that each restart begins from the same state.
#include <new>

#include "audio_input/pad.h"
#include "base/diagnostics.h"
#include "base/frame_timing.h"
#include "base/guarded_access.h"
#include "base/helpers.h"
#include "base/settings.h"
#include "game/game_scene.h"
#include "game/id_counter.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "game/objects/player.h"
#include "game/play_map.h"
#include "game/play_state.h"
#include "game/scroll_axis.h"
#include "gfx/dd_surface.h"
#include "stage/stage_hooks.h"
#include "stage/stage_model.h"

namespace {

constexpr int kDarknessRow = 31, kDarknessHoleRow = 32;


// cAppearSwitch counts from 1, so switch 1 asks GetBitMask for index 0; 0 means no switch and
// gives an empty mask.
uint32_t AppearMask(const CharaData& cd) {
  return cd.cAppearSwitch != 0 ? static_cast<uint32_t>(GetBitMask(cd.cAppearSwitch - 1)) : 0;
}

// The hero's cell fails the class test, which keeps the cell loop in SetStage from placing the
// hero a second time.
bool HasChara(const CharaData& cd) { return cd.cClass == CHARA_OTHER && cd.cGraphic != 0; }

// The first chara whose top-left map cell is (column, row), or null.
Character* CharaAtMapCell(CharaList& list, int column, int row) {
  // Clones start on the same cell, so the first match is the one pushed first.
  for (Character& c : list) {
    if (c.m_nCellL == column && c.m_nCellT == row) return &c;
  }
  return nullptr;
}

// Keeps the carrier's id and a copy of its left, top, right and bottom edges, not a pointer to it.
void RideOn(Actor& rider, const Actor& carrier) {
  rider.m_bRiding = 1;
  rider.m_bFalling = 0;
  rider.m_nCarrierId = carrier.m_nId;
  rider.m_rcCarrier[0] = carrier.m_dX;
  rider.m_rcCarrier[1] = carrier.m_dY;
  rider.m_rcCarrier[2] = carrier.m_dRight;
  rider.m_rcCarrier[3] = carrier.m_dBottom;
}

}  // namespace

// Places cCloneCount + 1 characters on one cell, so a count of 2 gives three. Speed and range
// change from clone to clone in a local copy, which leaves the stage cell as it was for the next
// restart.
void GameScene::PlaceCharacter(CharaList& list, int x, int y, int32_t* id, const CharaData& cd, const Item* carried) {
  CharaData copy = cd;
  const int n = copy.cCloneCount + 1;
  for (int i = 0; i < n; ++i) {
    // A full list drops the remaining clones without an error.
    if (list.size() > kMaxListEntries) return;
    Item item;
    // Each clone carries its own copy of the item, all made from the one that was set up with a
    // single item id.
    if (carried) item = *carried;
    Character c;
    c.Setup(*id, &copy, carried ? &item : nullptr);
    c.PlaceAtCell(x, y);
    list.push_back(c);
    // push_back copies c, so the rest of the set-up must run on the element in the list, not on
    // the local.
    Character& stored = list.back();
    stored.SetupMovement();
    stored.CreateContactList();
    stored.BuildActions();
    AdvanceId(*id);
    AddSpeedAndRange(copy.cSpeed, copy.cCloneSpeed, &copy.cMoveRange, copy.cCloneRange);
  }
}

// The order matters: scroll limits and play map first, then the hero, the view centred on him, the
// characters and items, and last the counters. A failure sets m_bSetupFailed and returns early,
// with the later state not rebuilt.
void GameScene::SetStage(StageHeader& h, CellGrid& grid, CharaList& charas, std::vector<Item>& items) {
  DebugLog("In SetStage");
  m_nCharaId = m_nItemId = m_nShotId = 0;
  SetHitCheckLevel(h, h.nHitLevel);
  SetupScrollAxes(m_ScrollX, m_ScrollY, h);
  if (!BuildPlayMap(h, grid)) {
    ShowErrorf("%s", "メモリ不足により、ステージの初期設定に失敗しました！");
    RequestMainWindowClose();
    m_bSetupFailed = 1;
    return;
  }

  // A stage without a hero cell starts the hero at cell (0, 0) with the default hero of the palette.
  const StartCell start = FindStartCell(h, grid);
  CharaData fallback;
  CharaData* heroData = &fallback;
  if (start.found) {
    heroData = &CellAt(grid, h, start.x, start.y).chara;
  } else {
    // A copy of the palette entry, so forcing the class and facing does not alter the palette.
    fallback = GuardedAt(g_Palette, 1).chara;
    fallback.cClass = CHARA_HERO;
    fallback.cFacing = 1;
  }
  // A replay cannot know what the recorder held at the start: its actions wait for no release.
  PadState pad = g_Pad;
  if (g_PlayMode == PLAYMODE_REPLAY) pad.wButton = 0;
  g_Player.Setup(m_nCharaId, heroData, pad);
  AdvanceId(m_nCharaId);
  g_Player.PlaceAtCell(start.x, start.y);

  // Puts the hero's middle at the middle of the 640-pixel screen, then applies the limits: at x
  // 1000 with a hit width of 32 the view starts at 1000 - 320 + 16 = 696.
  m_ScrollX.m_dPos = g_Player.m_dX - 320 + g_Player.m_nHitW / 2;
  m_ScrollX.Clamp();
  m_ScrollY.m_dPos = g_Player.m_dY - 240 + g_Player.m_nHitH / 2;
  m_ScrollY.Clamp();
  g_Player.UpdateScreenRect();

  if (g_Player.m_Chara.cTerritory != 0) {
    DDReleaseSurface(&g_SurfaceTable[kDarknessRow]);
    DDReleaseSurface(&g_SurfaceTable[kDarknessHoleRow]);
    CreateDarkness(&g_SurfaceTable[kDarknessRow], &g_SurfaceTable[kDarknessHoleRow]);
  }
  m_dwSwitch = h.dwSwitch;

  charas.clear();
  items.clear();
  try {
    for (int y = 0; y < h.nHeight; ++y) {
      for (int x = 0; x < h.nWidth; ++x) {
        Cell& cell = CellAt(grid, h, x, y);
        const bool chara = HasChara(cell.chara);
        // An item sharing its cell with a character is carried by it and stays out of the item
        // list; alone, it is placed on the map. It uses up an item id either way.
        if (cell.item.cGraphic != 0) {
          Item item;
          item.Setup(m_nItemId, cell.item, chara ? 1 : 0);
          AdvanceId(m_nItemId);
          if (chara) {
            PlaceCharacter(charas, x, y, &m_nCharaId, cell.chara, &item);
          } else {
            item.PlaceAtCell(x, y);
            items.push_back(item);
          }
        } else if (chara) {
          PlaceCharacter(charas, x, y, &m_nCharaId, cell.chara, nullptr);
        }
      }
    }

    // Riders are matched in a second pass because a carrier lies one row below its rider and is
    // placed after it. Map cells include the margins: with nWidth 40, stage cell (3, 5) is map
    // cell (23, 15) and its carrier is at (23, 16).
    const int m = h.nWidth / 2;
    for (int y = 0; y + 1 < h.nHeight; ++y) {
      for (int x = 0; x < h.nWidth; ++x) {
        const CharaData& upper = CellAt(grid, h, x, y).chara;
        const CharaData& lower = CellAt(grid, h, x, y + 1).chara;
        if (upper.cGraphic == 0 || lower.cGraphic == 0) continue;
        // The lower one must be solid, and the upper one neither solid nor flying.
        if (lower.cSolid != 1 || upper.cSolid == 1 || upper.cFlight != 0) continue;
        if (!IsSwitchOn(AppearMask(upper)) || !IsSwitchOn(AppearMask(lower))) continue;
        Character* carrier = CharaAtMapCell(charas, x + m, y + 11);
        if (!carrier) continue;
        // The default hero used when no start cell was found is never set riding here.
        if (start.found && start.x == x && start.y == y) {
          RideOn(g_Player, *carrier);
        } else if (HasChara(upper)) {
          if (Character* rider = CharaAtMapCell(charas, x + m, y + 10)) RideOn(*rider, *carrier);
        }
      }
    }

    for (Character& c : charas) c.UpdateScreenPos();
    // Characters with cTransparent 2 start hidden unless TestArea accepts the hero, who therefore
    // has to be in place already.
    for (Character& c : charas) {
      if (c.m_Chara.cTransparent == 2)
        c.m_bHidden = c.TestArea(g_Player, &c.m_bAreaLatch, c.m_nAreaRange, c.m_nAreaKind) ? 0 : 1;
    }

    // Registration waits until the character list is complete; the hero goes in first.
    ResetFactionLists();
    RegisterBody(g_Player);
    for (Character& c : charas) RegisterBody(c);
  } catch (const std::bad_alloc&) {
    ShowOutOfMemory();
    m_bSetupFailed = 1;
    return;
  }

  m_nPointAll = CountPoints();
  m_nPointGot = 0;
  m_ShotList.clear();
  m_Messages.clear();
  m_szPopup[0] = '\0';
  m_nPopupW = m_nPopupH = m_nPopupCount = 0;

  // Outside a replay the last recording is saved before the log is emptied for a new one. A replay
  // keeps its words and only has the cursor rewound.
  if (g_PlayMode != PLAYMODE_REPLAY) {
    g_PrevInputLog = g_InputLog;
    g_InputLog.m_Words.clear();
  }
  g_InputLog.m_nCursor = 0;

  m_nFrame = 0;
  m_nCount = 0;
  m_dwAwakeGroups = 0;
  m_nTime = h.nTimeLimit;
  m_nGoalStage = 0;
  g_Progress.nClearPercent = 0;
  // Zeroed before the start values are taken, so nStartScore is 0 in a replay too.
  if (g_PlayMode == PLAYMODE_REPLAY) g_Progress.nScore = 0;
  g_Progress.nStartLives = g_Progress.nLives;
  g_Progress.nStartScore = g_Progress.nScore;

  ClearCursor(&g_MenuCursor);
  CountEvery(0, 60);
  // The stage's own frame rate applies only while no fixed rate is set.
  if (!g_Construction.nFixedFps) g_TargetFps = ClampFrameRate(h.nFrameRate);
  DebugLog("Out SetStage");
}
