// The editor scene's life cycle, the fade-in, the main menu, test play, leaving and the map frame.
#include "editor/edit_scene.h"

#include <algorithm>
#include <cstring>

#include "editor/edit_internal.h"
#include "audio_input/music.h"
#include "audio_input/sound.h"
#include "base/scene_globals.h"
#include "game/play_state.h"
#include "game/scene_update.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_fade.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_present.h"
#include "gfx/dd_surface.h"
#include "platform/modal.h"
#include "stage/records.h"

// Runs the editor as a state machine: Update hands m_nMode and the handler table to
// RunMenuSceneUpdate, and handlers move on by writing a new mode. The fade-in leads to the menu, a
// menu row leads to its mode, and BackToMenu returns from there. Leaving takes two steps: a
// handler sets g_NextScene and EDITMODE_LEAVE, then ModeLeave fades out and switches the scene.
// The stage, brush and menu cursor are globals shared with the game and the setting modes, so the
// destructor must decide whether the stage outlives the editor.
EditWork g_EditWork;
const int32_t g_EditSurfaceIds[kEditSurfaces] = {27, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 24, 25, 26, 29};
uint32_t g_EditCounter = 0;
bool g_bStageChanged = false;

using namespace edit;

namespace {

constexpr double kFadeStep = 6.0;

// The hardware palette entries the scenes set again at their start (8-bit DirectDraw).
constexpr int kScenePaletteFirst = 192;
// With the first entry at 192 this covers 192..253; entries 254 and 255 stay as they are.
constexpr int kScenePaletteCount = 62;

}  // namespace

EditScene::EditScene() {
  // Modes by number; the rectangle (21 + n) and tool (104 + t) entries join with their handlers.
  const Handler modes[] = {
      &EditScene::ModeFadeIn,      &EditScene::ModeMenu,        &EditScene::ModeEdit,
      &EditScene::ModeEdit,        &EditScene::ModeEdit,        &EditScene::ModeTime,
      &EditScene::ModeScrollRange, &EditScene::ModeAutoScrollX, &EditScene::ModeAutoScrollY,
      &EditScene::ModeBackground,  &EditScene::ModeWidth,       &EditScene::ModeHeight,
      &EditScene::ModeClear,       &EditScene::ModeBgm,         &EditScene::ModeGravity,
      &EditScene::ModeHitLevel,    &EditScene::ModeFrameRate,   &EditScene::ModeTestPlay,
      &EditScene::ModeSaveLoad,    &EditScene::ModeBack,        &EditScene::ModeLeave,
  };
  // Catches a missing or surplus entry, but not two swapped ones: the order must follow the
  // EDITMODE numbers by hand.
  static_assert(sizeof modes / sizeof modes[0] == EDITMODE_LEAVE + 1);
  std::copy(std::begin(modes), std::end(modes), m_pfnHandler);
  // The position here is the rectangle number, so the null at 14 must stay to keep BtnToolPen at
  // 15. Rectangles 29..32 have no entry and keep the table's initial null.
  const Handler buttons[] = {
      &EditScene::BtnScrollLeftPage,
      &EditScene::BtnScrollLeft,
      &EditScene::BtnScrollRight,
      &EditScene::BtnScrollRightPage,
      &EditScene::BtnScrollUpPage,
      &EditScene::BtnScrollUp,
      &EditScene::BtnScrollDown,
      &EditScene::BtnScrollDownPage,
      &EditScene::BtnMenu,
      &EditScene::BtnTestPlay,
      &EditScene::BtnSaveStage,
      &EditScene::BtnUndo,
      &EditScene::BtnGrid,
      &EditScene::BtnLayer,
      nullptr,
      &EditScene::BtnToolPen,
      &EditScene::BtnToolFill,
      &EditScene::BtnToolFacing,
      &EditScene::BtnToolParam,
      &EditScene::BtnSavePalette,
      &EditScene::BtnRename,
      &EditScene::BtnPagePrev,
      &EditScene::BtnPageNext,
      &EditScene::BtnEntryPrev,
      &EditScene::BtnEntryNext,
      &EditScene::BtnCopyA,
      &EditScene::BtnPasteA,
      &EditScene::BtnCopyB,
      &EditScene::BtnPasteB,
  };
  std::copy(std::begin(buttons), std::end(buttons), m_pfnHandler + 21);
  // Rectangles 33..82 land in slots 54..103, just below the tools at 104.
  for (int n = 33; n < kEditButtons; ++n) m_pfnHandler[21 + n] = &EditScene::ClickParamRow;
  m_pfnHandler[104 + EDITTOOL_PEN] = &EditScene::ToolPen;
  m_pfnHandler[104 + EDITTOOL_FILL] = &EditScene::ToolFill;
  m_pfnHandler[104 + EDITTOOL_FACING] = &EditScene::ToolFacing;
  m_pfnHandler[104 + EDITTOOL_PARAM] = &EditScene::ToolParam;
  FillParamRowButtons(g_EditButtons);
  LoadStageBackground(g_StageHeader);
  g_EditWork = EditWork{};
  g_EditWork.nBrushW = 1;
  g_EditWork.nBrushH = 1;
  // Without this copy the first Update would compare the stage with a default header and could
  // report a change nobody made.
  m_SeenHeader = g_StageHeader;
}

// Leaving for the select scene empties the stage and frees the messages of both grids, while a
// test play keeps them. Surfaces and brush messages go in either case.
EditScene::~EditScene() {
  for (int id : g_EditSurfaceIds) DDReleaseSurface(&g_SurfaceTable[id]);
  DDReleaseSurface(&g_SurfaceTable[kBackgroundRow]);
  // The stage stays for the game only when a test play starts it (the flag alone outlives the test play).
  if (!(g_TestPlay && g_NextScene == SCENE_GAME)) {
    g_StageHeader.nWidth = 0;
    g_StageHeader.nHeight = 0;
    FreeItemMessages(g_StageGrid, true);
    FreeItemMessages(g_UndoGrid, true);
  }
  for (ItemData& item : g_EditWork.BrushItem) FreeItemMessage(item);
  // The clipboards free themselves with their slots.
}

// The header is compared after the handler ran, so a change counts in the same frame. Cell edits
// are not noticed here; they have to call BumpEditCounter.
void EditScene::Update() {
  RunMenuSceneUpdate(this, &EditScene::m_nMode, m_pfnHandler);
  // The settings modes and the flag row change the header in place.
  if (!(g_StageHeader == m_SeenHeader)) {
    m_SeenHeader = g_StageHeader;
    MarkStageChanged();
  }
}

// Both assignments are needed: with the flag alone, a header replaced by a load or clear would
// differ from the seen one and Update would raise the flag again.
void EditScene::MarkStageSaved() {
  g_bStageChanged = false;
  m_SeenHeader = g_StageHeader;
}

bool ConfirmEditorClose() {
  if (g_CurrentScene != SCENE_EDIT || !g_bStageChanged) return true;
  // Stays false unless "yes" is pressed or termination is requested, so any other end of the
  // dialog keeps the editor open.
  bool close = false;
  DDSetDialogMode(1);
  plat::RunModalDialog({"確認"}, [&](plat::ModalUi& ui) {
    ui.Text("ステージが保存されていません。終了しますか？");
    const int pressed = ui.ButtonRow({"はい", "いいえ"});
    // "No" is the default: Enter and Escape keep the editor.
    if (pressed == 0 || ui.TerminationRequested()) {
      close = true;
      ui.Close(1);
    } else if (pressed == 1 || ui.AcceptRequested() || ui.CancelRequested()) {
      ui.Close(0);
    }
  });
  DDSetDialogMode(0);
  return close;
}

void EditScene::Start() {
  PlayTune(&g_Music, 0, TUNE_EDIT, g_TuneTable[TUNE_EDIT].lpszFile, g_TuneTable[TUNE_EDIT].nLoopFrom, 0);
  if (!DDCreateSurfaceFromBitmapList(g_SurfaceTable, g_EditSurfaceIds, kEditSurfaces))
    throw "DDCreateSurfaceFromBitmapList Error";
  ClearCursor(&g_MenuCursor);
  // After a test play the unsaved flag is left alone, so edits made before it still bring up the
  // question on closing.
  if (g_PrevScene == SCENE_GAME) {
    CenterOnPlayer(&g_MenuCursor.nSaveCol, &g_MenuCursor.nSaveRow);
  } else {
    g_EditWork.nSelEntry = 0;
    m_nEntry = 0;
    m_nParamRow = 0;
    MarkStageSaved();  // a stage fresh from the select scene
  }
  m_nPage = 0;
  DDResetPaletteFromBase(kScenePaletteFirst, kScenePaletteCount);
  for (ItemData& item : g_EditWork.BrushItem) FreeItemMessage(item);
  for (Cell& cell : g_StageGrid) cell.block.dwSwitchMask = 0;
}

// The view is 20 by 15 cells and aims to put the hero at column 10, row 7, without passing the
// stage's edge. At width 64 a hero at x 60 gives min(50, 44) = 44 and column 16; at x 3 the scroll
// is 0 and the column 3. The outer max also keeps the scroll at 0 if the stage is smaller than the
// view.
void EditScene::CenterOnPlayer(int* column, int* row) {
  const StartCell hero = FindStartCell(g_StageHeader, g_StageGrid);
  m_nScrollX = std::max(0, std::min(hero.x - 10, g_StageHeader.nWidth - 20));
  m_nScrollY = std::max(0, std::min(hero.y - 7, g_StageHeader.nHeight - 15));
  *column = hero.x - m_nScrollX;
  *row = hero.y - m_nScrollY;
}

// The item is the mode number minus 2, the reverse of ModeMenu's mapping. The sub-state must
// return to 0 because the setting modes save their value for Cancel only in that state.
void EditScene::BackToMenu(int item) {
  g_MenuCursor.nRow = item;
  m_nMode = EDITMODE_MENU;
  m_nSubState = 0;
}

void EditScene::ModeFadeIn() {
  SurfaceDesc* dst = &g_BackBuffer;
  DDFillRect(dst, 0, 0, 640, 480, 16);
  DrawBackground(dst);
  DrawBlocks(dst);
  DrawCharas(dst);
  if (DDFadeIn(g_PalScreen, 0, 255, 0, 0, 0, kFadeStep, g_PalBase, false)) m_nMode = EDITMODE_MENU;
}

void EditScene::ModeMenu() {
  MoveGridCursor(&g_Pad, &g_MenuCursor, 0, 16, 400, 48, 0, 17);
  DSPlayOnInput(&g_Pad, 2, SOUND_CURSOR);
  if (g_Pad.wButton & 1) {
    PlaySound(SOUND_DECIDE);
    const int row = g_MenuCursor.nRow;
    // Rows 0..17 select modes 2..19, so row 3 opens EDITMODE_TIME (5). EDITMODE_LEAVE (20) is out
    // of the cursor's reach.
    m_nMode = row + 2;
    m_nSubState = 0;
    if (row <= 2) {
      m_nUndoLayer = 0;
      m_nPanel = 0;
      m_nTool = EDITTOOL_PEN;
      m_nParamRow = 0;
      m_nPage = 0;
      m_nAction = 0;
      g_EditWork.nCursorMode = 0;
      // Brings back the cell stored by SaveCursor, or the one that CenterOnPlayer or a resize
      // wrote into the saved fields.
      RestoreCursor(&g_MenuCursor);
    }
    return;
  }
  SurfaceDesc* dst = &g_BackBuffer;
  DrawMapLayers(dst);
  DrawMenu(dst);
  DrawStatus(dst);
  DDBlt(dst, g_MenuCursor.nX, g_MenuCursor.nY, 16, 16, &g_SurfaceTable[kAccessoryRow], 112, 0, 1);
}

// The order matters: the cursor cell is updated after scrolling and before the mouse and buttons
// act on it, and Cancel returns before either can change the stage.
void EditScene::ModeEdit() {
  MouseState& mouse = g_EditWork.Mouse;
  ReadMouseState(&mouse, 7, g_bWindowed);
  ScrollByKeys();
  UpdateCursorCell(&g_MenuCursor, &g_EditWork);
  if (g_Pad.wButton & 2) {
    PlaySound(SOUND_CANCEL);
    // Has to come before BackToMenu, which overwrites the cursor's row with the menu item.
    SaveCursor(&g_MenuCursor);
    BackToMenu(m_nMode - 2);
    return;
  }
  HandleMouse();
  // Releasing the button ends the stroke, so the next one takes its own undo snapshot.
  if (!mouse.bHeldL) m_bPenStroke = false;
  ButtonPass();
  // A click that no panel button took closes a palette entry's panel.
  if (m_nPanel == 2 && !m_bClickUsed && (mouse.bPressedL || mouse.bPressedR)) {
    PlaySound(SOUND_DECIDE);
    m_nPanel = 0;
    m_bPenParamIn = 0;
  }
  // A button that left map editing (menu, test play) leaves the last frame on the screen.
  if (m_nMode < EDITMODE_BLOCK || m_nMode > EDITMODE_ITEM) return;
  DrawEditScreen(&g_BackBuffer);
}

// The destructor keeps the stage only if both g_TestPlay and g_NextScene are set as here.
void EditScene::ModeTestPlay() {
  g_TestPlay = 1;
  g_PlayMode = PLAYMODE_USER;
  std::memcpy(g_PlayStagePath, g_CurrentFiles.szStagePath, sizeof g_PlayStagePath);
  // The copy takes a fixed number of bytes, so the last one is forced to zero to end the path in
  // every case.
  g_PlayStagePath[sizeof g_PlayStagePath - 1] = '\0';
  g_NextScene = SCENE_GAME;
  m_nMode = EDITMODE_LEAVE;
}

// Runs once per frame until the fade-out is finished; g_NextScene must be set before this mode is
// entered. g_PrevScene is written for the next scene, just as Start here reads it to recognise a
// return from the game.
void EditScene::ModeLeave() {
  if (!DDFadeOut(g_PalScreen, 0, 255, 0, 0, 0, kFadeStep, g_PalBase, false)) return;
  m_nMode = EDITMODE_INIT;
  g_CurrentScene = g_NextScene;
  g_PrevScene = SCENE_EDIT;
}
