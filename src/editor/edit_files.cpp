// The editor's file commands (stage music, save, save as, load, palette save and load, default palette)
// and the save-and-load menu that calls them.
#include <cstdio>
#include <cstring>

#include "base/helpers.h"
#include "editor/edit_internal.h"
#include "editor/edit_scene.h"
#include "gfx/dd_present.h"
#include "gfx/dd_text.h"
#include "stage/edit_config.h"
#include "stage/edit_data.h"
#include "stage/records.h"
#include "stage/stage_file.h"
#include "stage/stage_loader.h"

using namespace edit;

namespace {

constexpr size_t kPathSize = 260;
constexpr const char* kOpenTitle = "読み込むファイルの選択";
constexpr const char* kSaveTitle = "保存先のファイルの選択";
constexpr char kPaletteFilter[] = "PaletteFile ( *.pltxk )\0*.pltxk\0";

void CopyPath(char* out, const char* in) { std::snprintf(out, kPathSize, "%s", in); }

// "stgxk" and the version text.
void StageExtension(char out[32]) { std::snprintf(out, 32, "stgxk%s", g_szVersion); }

// Every dialog runs in dialog mode, so that it can show over a full-screen picture.
struct DialogMode {
  DialogMode() { DDSetDialogMode(1); }
  ~DialogMode() { DDSetDialogMode(0); }
  DialogMode(const DialogMode&) = delete;
  DialogMode& operator=(const DialogMode&) = delete;
};

bool OpenFile(char* path, const char* folder, const char* title, const char* filter, const char* defExt) {
  return ShowOpenDialog(plat::MainWindow(), path, folder, title, filter, defExt);
}

}  // namespace

void SelectBgmFile() {
  DialogMode mode;
  char path[kPathSize] = {};
  if (!OpenFile(path, "midi", kOpenTitle, "MidiFile ( *.mid )\0*.mid\0", "mid")) return;
  // A file that cannot be named relative to the game directory is dropped without a word.
  if (MakeRelativePath(path)) CopyPath(g_StageHeader.szBgmFile, path);
}

int EditScene::SaveStage(int quickAllowed) {
  char stageExt[32];
  StageExtension(stageExt);
  const char* current = g_CurrentFiles.szStagePath;
  char ext[kPathSize] = {};
  if (!GetExtension(ext, sizeof ext, current)) ext[0] = '\0';
  if (quickAllowed && current[0] && std::strcmp(ext, stageExt) == 0) {
    // Only a written file counts as saved (a failed write shows its own box).
    if (WriteStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, nullptr,
                       current) != 1)
      return 0;
    MarkStageSaved();
    return 1;
  }
  char path[kPathSize] = {};
  const bool oldFormat = std::strlen(ext) >= 5 && std::strncmp(ext, "stgx_", 5) == 0;
  if (oldFormat || (current[0] && quickAllowed)) ChangeExtension(path, current, stageExt);
  char filter[kPathSize] = {};
  const int first = std::snprintf(filter, sizeof filter, "StageFile ( *.%s )", stageExt);
  std::snprintf(filter + first + 1, sizeof filter - first - 1, "*.%s", stageExt);
  DialogMode mode;
  if (ShowSaveDialog(plat::MainWindow(), path, "user_data\\stgx\\", kSaveTitle, filter, stageExt, 1) &&
      WriteStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, nullptr, path)) {
    CopyPath(g_CurrentFiles.szStagePath, path);
    MarkStageSaved();
  }
  return 0;  // only a quick save shows the saved box
}

int EditScene::LoadStage() {
  DialogMode mode;
  char path[kPathSize] = {};
  if (!OpenFile(path, "user_data\\stgx", kOpenTitle, "StageFile ( *.stgxk*;*.stgx_* )\0*.stgxk*;*.stgx_*\0",
                "stgxk*;stgx_*")) {
    return 0;
  }
  // A file that does not load leaves everything as it was.
  if (!g_StageLoader.Load(StageGlobals(nullptr), path, true)) {
    PlaySound(SOUND_ERROR);
    return 0;
  }
  // An old-format file stays the current file, so the next save proposes its name in the new format.
  CopyPath(g_CurrentFiles.szStagePath, path);
  LoadStageBackground(g_StageHeader);
  CenterOnPlayer(&g_MenuCursor.nSaveCol, &g_MenuCursor.nSaveRow);
  BumpEditCounter();
  MarkStageSaved();
  return 1;
}

void EditScene::SavePalette() {
  DialogMode mode;
  char path[kPathSize] = {};
  if (ShowSaveDialog(plat::MainWindow(), path, "user_data\\pltx", kSaveTitle, kPaletteFilter, "pltxk", 0) &&
      SavePaletteFile(g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, path)) {
    CopyPath(g_CurrentFiles.szPalettePath, path);
  }
}

void EditScene::LoadPalette() {
  DialogMode mode;
  char path[kPathSize] = {};
  if (OpenFile(path, "user_data\\pltx", kOpenTitle, kPaletteFilter, "pltxk") &&
      LoadPaletteFile(g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, path)) {
    CopyPath(g_CurrentFiles.szPalettePath, path);
    MarkStageChanged();
  }
}

void EditScene::SelectDefaultPalette() {
  DialogMode mode;
  char path[kPathSize] = {};
  if (!OpenFile(path, "user_data\\pltx", "デフォルトパレットの選択", kPaletteFilter, "pltxk")) return;
  if (!MakeRelativePath(path)) return;
  // The palette in memory stays; the choice takes effect with the next fresh stage.
  CopyPath(g_EditConfig.szDefaultPalette, path);
  WriteEditConfig(g_EditConfig, kEditConfigPath);
}

// ---- modes ----

void EditScene::ModeBgm() {
  SelectBgmFile();
  BackToMenu(EDITMODE_BGM - 2);
}

void EditScene::ModeSaveLoad() {
  if (m_nSubState == 0) {
    g_MenuCursor.nRow = 7;
    m_nSubState = 1;
  }
  switch (m_nSubState) {
    case 1: SaveLoadMenu(); break;
    case 2: SaveLoadSaved(); break;
    case 3: SaveLoadNewStage(); break;
    default: break;
  }
}

static constexpr const char* kSaveLoadLines =
    " ｼﾝｷｻｸｾｲ\n ^ｽﾃｰｼﾞ@ﾉ^ｾｰﾌﾞ@\n ^ｽﾃｰｼﾞ@ﾉ^ﾆｭｰｾｰﾌﾞ@\n ^ｽﾃｰｼﾞ@ﾉ^ﾛｰﾄﾞ@\n ^ﾊﾟﾚｯﾄ@ﾉﾐ^ﾆｭｰｾｰﾌﾞ@\n"
    " ^ﾊﾟﾚｯﾄ@ﾉﾐ^ﾛｰﾄﾞ@\n ^ﾃﾞﾌｫﾙﾄﾊﾟﾚｯﾄ@ﾉｼﾃｲ\n ﾓﾄﾞﾙ";

void EditScene::SaveLoadMenu() {
  MoveGridCursor(&g_Pad, &g_MenuCursor, 0, 32, 64, 112, 0, 7);
  DSPlayOnInput(&g_Pad, 2, SOUND_CURSOR);
  if (g_Pad.wButton & 1) {
    PlaySound(SOUND_DECIDE);
    switch (g_MenuCursor.nRow) {
      case 0:
        SaveCursor(&g_MenuCursor);
        g_MenuCursor.nRow = 1;
        m_nSubState = 3;
        break;
      case 1:
        if (SaveStage(1) == 1) {
          SaveCursor(&g_MenuCursor);
          m_nSubState = 2;
        }
        break;
      case 2: SaveStage(0); break;
      case 3: LoadStage(); break;
      case 4: SavePalette(); break;
      case 5: LoadPalette(); break;
      case 6: SelectDefaultPalette(); break;
      default:
        BackToMenu(EDITMODE_SAVELOAD - 2);
        return;
    }
  } else if (g_Pad.wButton & 2) {
    PlaySound(SOUND_CANCEL);
    BackToMenu(EDITMODE_SAVELOAD - 2);
    return;
  }
  DrawMapLayers(&g_BackBuffer);
  DrawBox32(64, 112, 512, 256, kSaveLoadLines);
  DrawCursor32(g_MenuCursor.nX, g_MenuCursor.nY);
}

void EditScene::SaveLoadSaved() {
  if (g_Pad.wButton & 1) {
    PlaySound(SOUND_DECIDE);
    RestoreCursor(&g_MenuCursor);
    m_nSubState = 1;
  }
  // Over what the screen last showed: the layers, the menu box and the saved box, no cursor.
  SurfaceDesc* dst = &g_BackBuffer;
  DrawBackground(dst);
  DrawBlocks(dst);
  DrawCharas(dst);
  DrawItems(dst);
  DrawBox32(64, 112, 512, 256, kSaveLoadLines);
  DrawBox32(176, 224, 288, 32, "^ｾｰﾌﾞ@ｼﾏｼﾀ!");
}

void EditScene::SaveLoadNewStage() {
  MoveGridCursor(&g_Pad, &g_MenuCursor, 0, 32, 160, 224, 0, 1);
  DSPlayOnInput(&g_Pad, 2, SOUND_CURSOR);
  if (g_Pad.wButton & 1) {
    PlaySound(SOUND_DECIDE);
    if (g_MenuCursor.nRow == 0) {
      // The view keeps its scroll, even beyond the new stage.
      InitEditData();
      BumpEditCounter();
      MarkStageSaved();
    }
    g_MenuCursor.nRow = 0;
    m_nSubState = 1;
  } else if (g_Pad.wButton & 2) {
    PlaySound(SOUND_CANCEL);
    g_MenuCursor.nRow = 0;
    m_nSubState = 1;
  }
  SurfaceDesc* dst = &g_BackBuffer;
  DrawMapLayers(dst);
  DDBltFramed(dst, 160, 192, 320, 96, Row(kWindowRow), 1, kColourFrame);
  DDPutString(dst, 160, 200, 16, 16, Row(kFont16Row), "ｲﾏﾉ^ｽﾃｰｼﾞ@ﾄ^ﾊﾟﾚｯﾄ@ｦﾊｷｼﾏｽ");
  DDPutString(dst, 160, 224, 32, 32, Row(kFont32Row), " ｼﾝｷｻｸｾｲ\n ﾓﾄﾞﾙ");
  DrawCursor32(g_MenuCursor.nX, g_MenuCursor.nY);
}
