// The handlers of the map-editing screen's buttons: scrolling, menu, test play, save, undo, grid,
// layer, tools, palette save, page and palette-entry stepping and the two clipboards.
#include <algorithm>

#include "base/scene_globals.h"
#include "editor/edit_internal.h"
#include "editor/edit_scene.h"
#include "game/play_state.h"
#include "gfx/dd_present.h"
#include "stage/records.h"

using namespace edit;

namespace {

bool LeftPress() { return g_EditWork.Mouse.bPressedL != 0; }
bool AnyPress() { return g_EditWork.Mouse.bPressedL || g_EditWork.Mouse.bPressedR; }

}  // namespace

// Shared by the eight scroll buttons; the offsets are in cells and the view is 20 by 15 of them.
void EditScene::ScrollView(int columns, int rows) {
  if (!LeftPress()) return;
  PlaySound(SOUND_CURSOR);
  // The upper limit is applied first and 0 last, so a stage narrower than the view ends at 0, not
  // at a negative offset. With width 100, a page right from 70 gives min(90, 80) = 80.
  m_nScrollX = std::max(0, std::min(m_nScrollX + columns, g_StageHeader.nWidth - 20));
  m_nScrollY = std::max(0, std::min(m_nScrollY + rows, g_StageHeader.nHeight - 15));
}

void EditScene::BtnScrollLeftPage() { ScrollView(-20, 0); }
void EditScene::BtnScrollLeft() { ScrollView(-1, 0); }
void EditScene::BtnScrollRight() { ScrollView(1, 0); }
void EditScene::BtnScrollRightPage() { ScrollView(20, 0); }
void EditScene::BtnScrollUpPage() { ScrollView(0, -15); }
void EditScene::BtnScrollUp() { ScrollView(0, -1); }
void EditScene::BtnScrollDown() { ScrollView(0, 1); }
void EditScene::BtnScrollDownPage() { ScrollView(0, 15); }

void EditScene::BtnMenu() {
  if (!LeftPress()) return;
  PlaySound(SOUND_DECIDE);
  // The cursor is stored before the editor is left for the menu.
  SaveCursor(&g_MenuCursor);
  BackToMenu(0);
}

void EditScene::BtnTestPlay() {
  if (!LeftPress()) return;
  PlaySound(SOUND_DECIDE);
  // The replay name keeps the path of the last test play from the menu.
  g_TestPlay = 1;
  g_PlayMode = PLAYMODE_USER;
  g_NextScene = SCENE_GAME;
  // The next scene is set above; this mode ends the editing.
  m_nMode = EDITMODE_LEAVE;
}

void EditScene::BtnSaveStage() {
  if (!LeftPress()) return;
  PlaySound(SOUND_DECIDE);
  SaveStage(1);
}

void EditScene::BtnUndo() {
  if (!LeftPress()) return;
  // With no undo step left, only the error sound plays and the grid is not touched.
  if (m_nUndoLayer == 0) {
    PlaySound(SOUND_ERROR);
    return;
  }
  PlaySound(SOUND_DECIDE);
  Undo(&g_StageGrid);
}

void EditScene::BtnGrid() {
  if (!LeftPress()) return;
  PlaySound(SOUND_DECIDE);
  m_bGrid = !m_bGrid;
}

void EditScene::BtnLayer() {
  if (!LeftPress()) return;
  // These tools are bound to one layer, set in BtnToolFill and BtnToolFacing, so switching is
  // refused.
  if (m_nTool == EDITTOOL_FILL || m_nTool == EDITTOOL_FACING) {
    PlaySound(SOUND_ERROR);
    return;
  }
  PlaySound(SOUND_DECIDE);
  // Outside panel 1 the three layers simply rotate, whether or not the part has anything on them.
  // The edit pointers need no change here, as StepEntry sets all three at once.
  if (m_nPanel != 1) {
    m_nMode = m_nMode == EDITMODE_ITEM ? EDITMODE_BLOCK : m_nMode + 1;
    m_nPage = 0;
    if (m_nPanel == 2) m_bClickUsed = 1;
    return;
  }
  // In panel 1 the layer belongs to the anchored cell, and only layers with a nonzero graphic can
  // be chosen.
  Cell& cell = CellAt(g_StageGrid, g_StageHeader, g_EditWork.nAnchorX, g_EditWork.nAnchorY);
  auto present = [&](int mode) {
    return mode == EDITMODE_BLOCK ? cell.block.cGraphic != 0
                                  : (mode == EDITMODE_CHARA ? cell.chara.cGraphic != 0 : cell.item.cGraphic != 0);
  };
  int next = m_nMode;
  // Tries the other two layers in rotating order: from offset 1, k = 1 gives offset 2 and k = 2
  // gives offset 0. If both are empty, next keeps the current layer.
  for (int k = 1; k < 3; ++k) {
    const int mode = EDITMODE_BLOCK + (m_nMode - EDITMODE_BLOCK + k) % 3;
    if (present(mode)) {
      next = mode;
      break;
    }
  }
  // The page is kept when the layer did not change.
  if (next != m_nMode) m_nPage = 0;
  m_nMode = next;
  // All three are cleared first, so that just the pointer of the chosen layer is set afterwards.
  m_lpEditBlock = nullptr;
  m_lpEditChara = nullptr;
  m_lpEditItem = nullptr;
  if (next == EDITMODE_BLOCK) m_lpEditBlock = &cell.block;
  else if (next == EDITMODE_CHARA) m_lpEditChara = &cell.chara;
  else m_lpEditItem = &cell.item;
}

// Choosing a tool also closes any open panel. The press is tested here, but callers that change
// more state must test it themselves, since nothing is returned.
void EditScene::SelectTool(int tool, int cursorMode) {
  if (!LeftPress()) return;
  PlaySound(SOUND_DECIDE);
  m_nPanel = 0;
  m_bPenParamIn = 0;
  m_nTool = tool;
  g_EditWork.nCursorMode = cursorMode;
}

void EditScene::BtnToolPen() { SelectTool(EDITTOOL_PEN, 0); }

void EditScene::BtnToolFill() {
  // Without this test the layer below would change even when SelectTool had ignored the call.
  if (!LeftPress()) return;
  SelectTool(EDITTOOL_FILL, 0);
  m_nMode = EDITMODE_BLOCK;
}

void EditScene::BtnToolFacing() {
  if (!LeftPress()) return;
  SelectTool(EDITTOOL_FACING, 1);
  m_nMode = EDITMODE_CHARA;
}

void EditScene::BtnToolParam() {
  if (!LeftPress()) return;
  SelectTool(EDITTOOL_PARAM, 2);
  // -1 stands for no cell chosen; the edit pointers are dropped with it, so nothing still refers
  // to the former cell.
  g_EditWork.nAnchorX = g_EditWork.nAnchorY = -1;
  m_lpEditBlock = nullptr;
  m_lpEditChara = nullptr;
  m_lpEditItem = nullptr;
}

void EditScene::BtnSavePalette() {
  if (!LeftPress()) return;
  PlaySound(SOUND_DECIDE);
  SavePalette();
}

void EditScene::BtnRename() {
  if (!LeftPress()) return;
  m_bClickUsed = 1;
  // Panel 1 renames the graphic of the anchored cell, any other panel that of the current palette
  // entry.
  const Cell& part = m_nPanel == 1 ? CellAt(g_StageGrid, g_StageHeader, g_EditWork.nAnchorX, g_EditWork.nAnchorY)
                                   : CellAt(g_Palette, m_nEntry);
  // The item layer is the default; the block and chara layers replace both the graphic and the
  // name table. Names belong to graphics, so a new name shows for every part that uses the same
  // graphic.
  int graphic = part.item.cGraphic;
  char (*names)[kNameSize] = g_ItemNames;
  if (m_nMode == EDITMODE_BLOCK) {
    graphic = part.block.cGraphic;
    names = g_BlockNames;
  } else if (m_nMode == EDITMODE_CHARA) {
    graphic = part.chara.cGraphic;
    names = g_CharaNames;
  }
  // Only graphics 0..64 have a name.
  if (graphic < 0 || graphic >= kPaletteSize) {
    PlaySound(SOUND_ERROR);
    return;
  }
  PlaySound(SOUND_DECIDE);
  // Must point at the name's own row before NameDlgProc runs.
  g_pNameEdit = names[graphic];
  DDSetDialogMode(1);
  // The stage counts as changed only when the dialog reports success; dialog mode is switched off
  // either way.
  if (NameDlgProc()) MarkStageChanged();
  DDSetDialogMode(0);
}

// Pages run from 0 to 12 and wrap at both ends.
void EditScene::StepPage(int step) {
  if (!LeftPress()) return;
  PlaySound(SOUND_DECIDE);
  m_bClickUsed = 1;
  m_nPage += step;
  if (m_nPage < 0) m_nPage = 12;
  if (m_nPage > 12) m_nPage = 0;
  // Page 0 gives -1, meaning the part's basic data; pages 1 to 12 give actions 0 to 11.
  m_nAction = m_nPage - 1;
}

void EditScene::BtnPagePrev() { StepPage(-1); }
void EditScene::BtnPageNext() { StepPage(1); }

// The left button steps by 1 and the right one by 10, over entries 1 to 64.
void EditScene::StepEntry(int sign) {
  if (!AnyPress()) return;
  PlaySound(SOUND_DECIDE);
  m_bClickUsed = 1;
  const int step = sign * (g_EditWork.Mouse.bPressedL ? 1 : 10);
  // Wraps only when already standing on the end; otherwise a large step stops there. From 60, a
  // right click forward gives 64, and the next one gives 1.
  if (m_nEntry == 1 && step < 0) m_nEntry = 64;
  else if (m_nEntry == 64 && step > 0) m_nEntry = 1;
  else m_nEntry = std::max(1, std::min(m_nEntry + step, 64));
  Cell& entry = CellAt(g_Palette, m_nEntry);
  // All three layers of the entry are set, so a later layer switch needs no new pointers.
  m_lpEditBlock = &entry.block;
  m_lpEditChara = &entry.chara;
  m_lpEditItem = &entry.item;
}

void EditScene::BtnEntryPrev() { StepEntry(-1); }
void EditScene::BtnEntryNext() { StepEntry(1); }

// Clipboard A copies what the page shows: the basic page takes the whole part, an action page just
// that action. Blocks have no actions and are copied whole.
void EditScene::BtnCopyA() {
  if (!AnyPress()) return;
  PlaySound(SOUND_DECIDE);
  m_bClickUsed = 1;
  // Both tests are needed: page 0 is never an action, and the index must lie inside the action
  // array.
  const bool action = m_nAction >= 0 && m_nAction < kActionPages && m_nPage != 0;
  if (m_nMode == EDITMODE_BLOCK) {
    if (m_lpEditBlock) CopyBlockToBuffer(m_lpClipBlockA, *m_lpEditBlock);
  } else if (m_nMode == EDITMODE_CHARA) {
    if (!m_lpEditChara) return;
    if (!action) {
      CopyCharaToBuffer(m_lpClipCharaA, *m_lpEditChara);
    } else if (CopyActionToBuffer(m_lpClipActionA, m_lpEditChara->action[m_nAction])) {
      // The class is stored only after a successful copy, so it always describes the action in the
      // buffer; PasteA compares it with the target's class.
      m_nClipActionOwnerA = m_lpEditChara->cClass;
    }
  } else if (m_lpEditItem) {
    if (!action) {
      CopyItemToBuffer(m_lpClipItemA, *m_lpEditItem);
    } else if (CopyActionToBuffer(m_lpClipActionA, m_lpEditItem->action[m_nAction])) {
      // Items have no class check of their own; PasteA expects this fixed value for them.
      m_nClipActionOwnerA = 1;
    }
  }
}

// Returns false before changing anything when the clipboard is empty, no part is being edited or
// the owners do not match. The caller plays the sounds and marks the change.
bool EditScene::PasteA() {
  const bool action = m_nAction >= 0 && m_nAction < kActionPages && m_nPage != 0;
  if (m_nMode == EDITMODE_BLOCK) {
    if (!m_lpClipBlockA || !m_lpEditBlock) return false;
    *m_lpEditBlock = *m_lpClipBlockA;
  } else if (m_nMode == EDITMODE_ITEM) {
    if (!m_lpEditItem) return false;
    if (action) {
      if (!m_lpClipActionA || m_nClipActionOwnerA != 1) return false;
      m_lpEditItem->action[m_nAction] = *m_lpClipActionA;
    } else {
      if (!m_lpClipItemA) return false;
      ItemData pasted = *m_lpClipItemA;
      // The target's own actions go into the copy before it is written back, so a basic paste
      // replaces everything except the actions.
      std::copy(std::begin(m_lpEditItem->action), std::end(m_lpEditItem->action), pasted.action);
      *m_lpEditItem = pasted;
    }
  } else {
    if (!m_lpEditChara) return false;
    if (action) {
      // Actions pass only between charas of the same class.
      if (!m_lpClipActionA || m_nClipActionOwnerA != m_lpEditChara->cClass) return false;
      m_lpEditChara->action[m_nAction] = *m_lpClipActionA;
    } else {
      // The class must match here too, because the target keeps its actions, which belong to that
      // class.
      if (!m_lpClipCharaA || m_lpClipCharaA->cClass != m_lpEditChara->cClass) return false;
      CharaData pasted = *m_lpClipCharaA;
      std::copy(std::begin(m_lpEditChara->action), std::end(m_lpEditChara->action), pasted.action);
      // In panel 2 a pasted chara does not bring its facing along; it is set to 0.
      if (m_nPanel == 2) pasted.cFacing = 0;
      *m_lpEditChara = pasted;
    }
  }
  return true;
}

void EditScene::BtnPasteA() {
  if (!AnyPress()) return;
  m_bClickUsed = 1;
  if (!PasteA()) {
    PlaySound(SOUND_ERROR);
    return;
  }
  PlaySound(SOUND_DECIDE);
  // Only panel 1 edits a cell of the grid, so only there does the edit counter move.
  if (m_nPanel == 1) BumpEditCounter();
  MarkStageChanged();  // a palette entry is part of the stage too
}

// Clipboard B ignores the page and takes the whole part, actions included.
void EditScene::BtnCopyB() {
  if (!AnyPress()) return;
  PlaySound(SOUND_DECIDE);
  m_bClickUsed = 1;
  if (m_nMode == EDITMODE_BLOCK) {
    if (m_lpEditBlock) CopyBlockToBuffer(m_lpClipBlockB, *m_lpEditBlock);
  } else if (m_nMode == EDITMODE_CHARA) {
    if (m_lpEditChara) CopyCharaToBuffer(m_lpClipCharaB, *m_lpEditChara);
  } else if (m_lpEditItem) {
    CopyItemToBuffer(m_lpClipItemB, *m_lpEditItem);
  }
}

// Unlike PasteA, this overwrites the target's actions as well. It fails without changes when
// either side is missing.
bool EditScene::PasteB() {
  if (m_nMode == EDITMODE_BLOCK) {
    if (!m_lpClipBlockB || !m_lpEditBlock) return false;
    *m_lpEditBlock = *m_lpClipBlockB;
  } else if (m_nMode == EDITMODE_CHARA) {
    // The class must match even though the actions are replaced, so a paste never changes a
    // chara's class.
    if (!m_lpClipCharaB || !m_lpEditChara || m_lpClipCharaB->cClass != m_lpEditChara->cClass) return false;
    *m_lpEditChara = *m_lpClipCharaB;
    // The same rule as in PasteA: no facing is carried into panel 2.
    if (m_nPanel == 2) m_lpEditChara->cFacing = 0;
  } else {
    if (!m_lpClipItemB || !m_lpEditItem) return false;
    *m_lpEditItem = *m_lpClipItemB;
  }
  return true;
}

void EditScene::BtnPasteB() {
  if (!AnyPress()) return;
  PlaySound(SOUND_DECIDE);
  m_bClickUsed = 1;
  if (!PasteB()) {
    PlaySound(SOUND_ERROR);
    return;
  }
  PlaySound(SOUND_DECIDE);
  if (m_nPanel == 1) BumpEditCounter();
  MarkStageChanged();  // a palette entry is part of the stage too
}
