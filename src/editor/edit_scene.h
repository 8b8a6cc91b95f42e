// Scene 3, the stage editor: its main menu and setting modes, the three-layer map view, the buttons
// and the file commands. It owns no stage: it edits the one stage in memory in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio_input/pad.h"
#include "stage/param_schema.h"
#include "stage/stage_model.h"

struct SurfaceDesc;

enum : int32_t {
  EDITMODE_INIT = -1,
  EDITMODE_FADEIN = 0,
  EDITMODE_MENU = 1,
  EDITMODE_BLOCK = 2,
  EDITMODE_CHARA = 3,
  EDITMODE_ITEM = 4,
  EDITMODE_TIME = 5,
  EDITMODE_SCROLLRANGE = 6,
  EDITMODE_AUTOSCROLLX = 7,
  EDITMODE_AUTOSCROLLY = 8,
  EDITMODE_BACKGROUND = 9,
  EDITMODE_WIDTH = 10,
  EDITMODE_HEIGHT = 11,
  EDITMODE_CLEAR = 12,
  EDITMODE_BGM = 13,
  EDITMODE_GRAVITY = 14,
  EDITMODE_HITLEVEL = 15,
  EDITMODE_FRAMERATE = 16,
  EDITMODE_TESTPLAY = 17,
  EDITMODE_SAVELOAD = 18,
  EDITMODE_BACK = 19,
  EDITMODE_LEAVE = 20,
};

enum : int32_t { EDITTOOL_PEN = 0, EDITTOOL_FILL = 1, EDITTOOL_FACING = 2, EDITTOOL_PARAM = 3 };

// The editor's work area outside the scene object; the constructor clears it.
struct EditWork {
  int32_t nCursorMode = 0;  // 0 brush, 1 and 2 one cell, 3 selection
  int32_t nCopyKind = 0;
  int32_t nBrushW = 0, nBrushH = 0;
  BlockData BrushBlock[15][20] = {};
  CharaData BrushChara[300] = {};  // brush cell (c, r) at r * 20 + c
  ItemData BrushItem[300] = {};
  int32_t nAnchorX = 0, nAnchorY = 0;  // -1, -1 = none
  int32_t nSelEntry = 0;               // the palette entry last picked into the brush
  MouseState Mouse = {};
};
extern EditWork g_EditWork;

// A clickable rectangle of the map-editing screen and its picture in the UI sheet.
struct ButtonRect {
  int32_t x, y, w, h;
  int32_t srcX, srcY;
};
constexpr int kEditButtons = 83;
extern ButtonRect g_EditButtons[kEditButtons];
// Rectangles 33..82: the parameter panel's minus and plus buttons of rows 0..24.
void FillParamRowButtons(ButtonRect* buttons);

// The bitmap-list rows the editor creates at Start; row 30 is the stage background.
constexpr int kEditSurfaces = 18;
extern const int32_t g_EditSurfaceIds[kEditSurfaces];

// Set by every change of the stage since it was last saved, loaded or cleared (closing then asks first).
extern bool g_bStageChanged;
inline void MarkStageChanged() { g_bStageChanged = true; }
// Bumped by every change of the stage's cells or size; the flag row rescans only when it moved.
extern uint32_t g_EditCounter;
inline void BumpEditCounter() {
  ++g_EditCounter;
  MarkStageChanged();
}
// While the editor runs with unsaved changes, asks whether to close anyway; true to close.
bool ConfirmEditorClose();
// Calls of the mouse hint since the program started.
extern int32_t g_MouseHintCounter;

// The name that dialog 111 edits in place (32 bytes); the dialog's result is 1 after OK, else 0.
extern char* g_pNameEdit;
int NameDlgProc();

// Chooses the stage music (a path relative to the game directory) through the open dialog.
void SelectBgmFile();

class EditScene {
 public:
  using Handler = void (EditScene::*)();
  static constexpr int kHandlers = 108;

  EditScene();
  ~EditScene();
  EditScene(const EditScene&) = delete;
  EditScene& operator=(const EditScene&) = delete;

  void Update();
  void Start();
  // The stage in memory is the one on disk (saved, loaded, new or cleared).
  void MarkStageSaved();

  // The modes, by number.
  void ModeFadeIn();
  void ModeMenu();
  void ModeEdit();
  void ModeTime();
  void ModeScrollRange();
  void ModeAutoScrollX();
  void ModeAutoScrollY();
  void ModeBackground();
  void ModeWidth();
  void ModeHeight();
  void ModeClear();
  void ModeBgm();
  void ModeGravity();
  void ModeHitLevel();
  void ModeFrameRate();
  void ModeTestPlay();
  void ModeSaveLoad();
  void ModeBack();
  void ModeLeave();

  // Scrolls the view to the hero; the hero's view cell goes to the outputs.
  void CenterOnPlayer(int* column, int* row);
  bool IsButtonActive(int n) const;
  // The selection between the anchor and the cursor cell in view cells, as the area copy takes it.
  void SelectionRect(int* left, int* top, int* w, int* h) const;

  // Map editing: the keys, the mouse, the tools and the one-step undo.
  void ScrollByKeys();
  void UpdateCursorCell(MenuCursor* cursor, EditWork* work);
  bool IsCellInStage(int column, int row) const;
  void HandleMouse();
  void ToolPen();
  void ToolFill();
  void ToolFacing();
  void ToolParam();
  // Fills the area of equal blocks around (x, y), which gets brush cell (brushX, brushY).
  void FillFrom(int x, int y, int brushX, int brushY);
  void Pen_Parameter_In();
  // Writes a chara into a stage cell so that the stage keeps exactly one hero.
  void PlaceChara(int x, int y, const CharaData* src);
  BlockData GetPaletteBlock(int8_t n) const;
  CharaData GetPaletteChara(int8_t n) const;
  ItemData GetPaletteItem(int8_t n) const;
  void TakeUndo();
  void Undo(CellGrid* grid);

  // The button handlers, by rectangle; each acts only on a press of this frame.
  void BtnScrollLeftPage();
  void BtnScrollLeft();
  void BtnScrollRight();
  void BtnScrollRightPage();
  void BtnScrollUpPage();
  void BtnScrollUp();
  void BtnScrollDown();
  void BtnScrollDownPage();
  void BtnMenu();
  void BtnTestPlay();
  void BtnSaveStage();
  void BtnUndo();
  void BtnGrid();
  void BtnLayer();
  void BtnToolPen();
  void BtnToolFill();
  void BtnToolFacing();
  void BtnToolParam();
  void BtnSavePalette();
  void BtnRename();
  void BtnPagePrev();
  void BtnPageNext();
  void BtnEntryPrev();
  void BtnEntryNext();
  void BtnCopyA();
  void BtnPasteA();
  void BtnCopyB();
  void BtnPasteB();

  // The file commands; SaveStage is 1 only after a quick save was written, LoadStage 1 when it loaded.
  int SaveStage(int quickAllowed);
  int LoadStage();
  void SavePalette();
  void LoadPalette();
  void SelectDefaultPalette();

  // The parameter panel: the row buttons' handler, the stepping of one field and the drawing.
  void ClickParamRow();
  void StepParam(int8_t* field, int step, int row, int kind);
  void StepParamU8(int8_t* field, int step, int row);
  void DrawBlockParams(SurfaceDesc* dst, BlockData* block);
  void DrawCharaParams(SurfaceDesc* dst, CharaData* chara);
  void DrawItemParams(SurfaceDesc* dst, ItemData* item);

  // The screen.
  void DrawMapLayers(SurfaceDesc* dst);  // fill, background, blocks, charas, items
  void DrawEditScreen(SurfaceDesc* dst);
  void DrawBackground(SurfaceDesc* dst);
  void DrawBlocks(SurfaceDesc* dst);
  void DrawCharas(SurfaceDesc* dst);
  void DrawItems(SurfaceDesc* dst);
  void DrawFlagRow(SurfaceDesc* dst);
  void DrawBlockPalette(SurfaceDesc* dst);
  void DrawCharaPalette(SurfaceDesc* dst);
  void DrawItemPalette(SurfaceDesc* dst);
  void DrawBrush(SurfaceDesc* dst);
  void DrawButtons(SurfaceDesc* dst, const ButtonRect* buttons);
  void DrawGrid(SurfaceDesc* dst);
  void DrawCenterMark(SurfaceDesc* dst);
  void DrawCursorPos(SurfaceDesc* dst, const MenuCursor* cursor);
  void DrawMouseHint(SurfaceDesc* dst);
  void DrawCursor(SurfaceDesc* dst, uint32_t colour);
  void DrawFlagHover(SurfaceDesc* dst, uint32_t colour);
  void DrawMenu(SurfaceDesc* dst);
  void DrawStatus(SurfaceDesc* dst);

  int32_t m_nMode = EDITMODE_INIT;
  int32_t m_nSubState = 0;
  Handler m_pfnHandler[kHandlers] = {};  // 0..20 modes, 21 + rectangle, 104 + tool
  int32_t m_nTool = EDITTOOL_PEN;
  int32_t m_nScrollX = 0, m_nScrollY = 0;
  int32_t m_nPanel = 0;  // 0 palette window, 1 a stage cell, 2 a palette entry
  int32_t m_bGrid = 0;
  uint8_t* m_lpFillMap = nullptr;
  int32_t m_nFillDepth = 0;
  BlockData m_FillTarget = {};
  int32_t m_nUndoLayer = 0;
  int32_t m_bClickUsed = 0;
  BlockData* m_lpEditBlock = nullptr;
  CharaData* m_lpEditChara = nullptr;
  ItemData* m_lpEditItem = nullptr;
  std::unique_ptr<BlockData> m_lpClipBlockA;
  std::unique_ptr<CharaData> m_lpClipCharaA;
  std::unique_ptr<ItemData> m_lpClipItemA;
  std::unique_ptr<ActionData> m_lpClipActionA;
  int32_t m_nClipActionOwnerA = 0;
  std::unique_ptr<BlockData> m_lpClipBlockB;
  std::unique_ptr<CharaData> m_lpClipCharaB;
  std::unique_ptr<ItemData> m_lpClipItemB;
  int32_t m_nEntry = 0;
  int32_t m_nParamRow = 0;
  int32_t m_nPage = 0;
  int32_t m_nAction = 0;
  uint32_t m_dwRightClickTime = 0;
  int32_t m_bPenParamIn = 0;
  bool m_bPenStroke = false;  // the held left button's stroke has its undo snapshot

  // The flag row's scan of every stage cell, kept while the edit counter stands still.
  void ScanFlagRow();
  bool m_bFlagScanValid = false;
  uint32_t m_nFlagScanCounter = 0;
  uint32_t m_dwFlagBits = 0;   // bit n - 1: switch n is set by an item
  uint32_t m_dwGroupSlots = 0; // bit k: group slot k is used by a chara

 private:
  void ButtonPass();
  void ScrollView(int columns, int rows);
  void SelectTool(int tool, int cursorMode);
  void StepPage(int step);
  void StepEntry(int sign);
  // The clipboard pastes into the edited part: false when refused (nothing changed).
  bool PasteA();
  bool PasteB();
  void CopyAreaToBrush();
  void StampBrush();
  void BackToMenu(int item);
  void AutoScrollFrame(int32_t& value, int32_t& saved, int item);
  int StepSetting(int32_t& v, int32_t& saved, int lo, int hi, int small, int big, int noLimit);
  void DrawValueBox(const char* text, int boxY, int boxH, int cursorY);
  // One frame of a list setting: the row chosen on Decide, -1 while choosing, -2 after Cancel.
  int ListFrame(int lastRow, int originX, int originY, int item);
  void DrawList(int x, int y, int w, int h, const char* text);
  void SaveLoadMenu();
  void SaveLoadSaved();
  void SaveLoadNewStage();
  StageHeader m_SeenHeader;  // the header as last seen: a setting changed since marks the stage changed
  // The panel's descriptor of a row for the edited part and page, and the edited action page (null on
  // the basic page).
  ParamDesc RowDesc(int row) const;
  ActionData* EditedPage() const;
  void EditMessage(ItemData* item);
  void DrawActionPreviews(SurfaceDesc* dst, const ActionData& page);
  void DrawPagedParams(SurfaceDesc* dst, int layer, CharaData* chara, ItemData* item);
};

// The start of an item's message as the panel shows it (empty without a text).
std::string MessagePreview(const ItemMessage& text);
// Steps a signed byte within min..max: past a limit it wraps to the other one, a step of 10 stops at it.
void StepParamS8(int8_t* field, int step, int min, int max);

// Dialog 112: the text of an item's message (CP932, CR LF breaks) and its pause box.
extern char g_MessageEdit[2048];
extern uint8_t g_MessagePause;
// 1 after OK (the text cut to 2047 bytes and its lines to 80), else 0 with both unchanged.
int MessageDlgProc();
// Cuts each CR-separated line of the text to 80 bytes, never inside a two-byte character.
void LimitLineLength(char* text);
