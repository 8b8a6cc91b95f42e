#include "frontend/select_scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/diagnostics.h"
#include "base/helpers.h"
#include "base/scene_globals.h"
#include "base/settings.h"
#include "frontend/front_scene.h"
#include "game/input_log.h"
#include "game/play_state.h"
#include "game/scene_update.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_draw.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_present.h"
#include "gfx/dd_surface.h"
#include "gfx/dd_text.h"
#include "platform/message.h"
#include "stage/edit_data.h"
#include "stage/records.h"
#include "stage/stage_loader.h"

namespace {

constexpr int kWindowRow = 27;
constexpr int kFont32Row = 2;
constexpr int kCell = 32;
constexpr int kListY = 128;
constexpr int kPageRows = 10;
constexpr int kUserMenuLastRow = 2;

SurfaceDesc* Table(int row) { return &g_SurfaceTable[row]; }

void PutText(int x, int y, const char* text) {
  DDPutString(&g_BackBuffer, x, y, kCell, kCell, Table(kFont32Row), text);
}

// What a list shows: mode 0 the worlds, mode 1 the hell stages.
struct StageList {
  const char* caption;
  const char* label;
  const int32_t* best;
  const int32_t* cleared;
  int32_t open;
};

// The open counts are kept to 1..100 wherever they come from: they index the record table.
StageList ListOfMode() {
  const RecordTable& t = g_RecordTable;
  if (g_PlayMode == PLAYMODE_HELL)
    return {"^ｽﾃｰｼﾞｾﾚｸﾄ@", "^ｽﾃｰｼﾞ@", t.nHellBest, t.nHellCleared, ClampOpenCount(t.nHellOpen)};
  return {"^ﾜｰﾙﾄﾞｾﾚｸﾄ@", "^ﾜｰﾙﾄﾞ@", t.nWorldBest, t.nWorldCleared, ClampOpenCount(t.nWorldsOpen)};
}

}  // namespace

SelectScene::SelectScene() = default;

SelectScene::~SelectScene() { ReleaseFrontScene(m_nBitmapIds, 3); }

void SelectScene::Update() { RunMenuSceneUpdate(this); }

void SelectScene::Start() {
  StartFrontScene(m_nBitmapIds, 3);
  g_TestPlay = 0;
  DDResetPaletteFromBase(192, 62);  // the DirectDraw palette, where there is one
  m_nListTop = 0;
  if (g_PlayMode == PLAYMODE_USER) {
    g_MenuCursor.nRow = g_SceneRows.m_nUserMenuRow;
    return;
  }
  g_MenuCursor.nRow = g_SceneRows.m_nStageListRow;
  // The list opens on the page of the remembered row (a top of 0 drew a row past ten below the list).
  const int32_t open = ListOfMode().open;
  m_nListTop = std::clamp(g_MenuCursor.nRow - (kPageRows - 1), 0, std::max(open - kPageRows, 0));
}

void SelectScene::DrawStageList() {
  const StageList list = ListOfMode();
  PutText(128, 32, list.caption);
  PutText(352, 96, "^ﾊｲｽｺｱ@");
  const int rows = std::min(kPageRows, list.open - m_nListTop);
  for (int i = 0; i < rows; ++i) {
    const int n = m_nListTop + i;
    const int y = kListY + kCell * i;
    DDPrintf(&g_BackBuffer, 64, y, kCell, kCell, Table(kFont32Row), "%s%d", list.label, n + 1);
    DDPrintf(&g_BackBuffer, 352, y, kCell, kCell, Table(kFont32Row), "%3d P", list.best[n]);
    if (list.cleared[n]) PutText(544, y, "#");
  }
}

void SelectScene::DrawUserMenu() {
  PutText(128, 32, "^ｴﾃﾞｨｯﾄ@");
  PutText(64, 128, "ｱｿﾌﾞ");
  PutText(64, 160, "^ｴﾃﾞｨｯﾄ@");
  PutText(64, 192, "ﾓﾄﾞﾙ");
}

void SelectScene::Draw(bool cursor) {
  DDBltFramed(&g_BackBuffer, 1, 1, 638, 478, Table(kWindowRow), 1, 31);
  if (g_PlayMode == PLAYMODE_USER) DrawUserMenu();
  else DrawStageList();
  if (cursor) DrawMenuCursor();
}

void SelectScene::StateFadeIn() {
  Draw(false);
  if (FadeInFrame()) m_nState = 1;
}

void SelectScene::StateSelect() {
  if (g_PlayMode == PLAYMODE_USER) {
    MoveGridCursor(&g_Pad, &g_MenuCursor, 0, kCell, 32, kListY, 0, kUserMenuLastRow);
  } else {
    MoveListCursor(&g_Pad, &g_MenuCursor, &g_MenuCursor.nRow, &m_nListTop, kCell, kListY, 32, kPageRows,
                   ListOfMode().open, 1);
  }
  DSPlayOnInput(&g_Pad, 3, SOUND_CURSOR);
  // The frames of a decision and of a cancel draw nothing.
  if (g_Pad.wDir == 0 && (g_Pad.wButton & 1)) {
    if (g_PlayMode == PLAYMODE_USER) DecideUserMenu();
    else DecideStage();
    return;
  }
  if (g_Pad.wDir == 0 && (g_Pad.wButton & 2)) {
    DSPlay(&g_SoundGroups[SOUND_CANCEL], 0);
    Leave(SCENE_TITLE);
    return;
  }
  Draw(true);
}

// A world's first stage, or a hell stage: the newest built-in file of the entry.
void SelectScene::DecideStage() {
  const int n = g_MenuCursor.nRow + 1;
  if (g_PlayMode == PLAYMODE_HELL) {
    g_Progress.nWorld = -1;
    g_Progress.nStage = n;
    g_Progress.nInitLives = g_Construction.nLives[PLAYMODE_HELL];
    std::snprintf(g_PlayStagePath, sizeof g_PlayStagePath, "data\\地獄%d.%s", n, "stgxk");
  } else {
    g_Progress.nWorld = n;
    g_Progress.nStage = 1;
    g_Progress.nInitLives = g_Construction.nLives[PLAYMODE_NORMAL];
    std::snprintf(g_PlayStagePath, sizeof g_PlayStagePath, "data\\通常%d-%d.%s", n, 1, "stgxk");
  }
  if (!LoadNewestStageFile(g_PlayStagePath)) {
    DSPlay(&g_SoundGroups[SOUND_ERROR], 0);
    return;
  }
  DSPlay(&g_SoundGroups[SOUND_DECIDE], 0);
  g_SceneRows.m_nStageListRow = g_MenuCursor.nRow;
  g_NextScene = SCENE_GAME;
  m_nState = 2;
}

void SelectScene::DecideUserMenu() {
  DSPlay(&g_SoundGroups[SOUND_DECIDE], 0);
  g_SceneRows.m_nUserMenuRow = g_MenuCursor.nRow;
  switch (g_MenuCursor.nRow) {
    case 0:
      PlayUserFile();
      return;
    case 1:
      InitEditData();
      g_NextScene = SCENE_EDIT;
      m_nState = 2;
      return;
    default:
      Leave(SCENE_TITLE);
      return;
  }
}

// A stage or replay file of the user's, loaded as a stage (a replay's words are left out).
void SelectScene::PlayUserFile() {
  DDSetDialogMode(1);
  g_Progress.nWorld = -2;
  g_Progress.nStage = 1;
  g_Progress.nInitLives = g_Construction.nLives[PLAYMODE_USER];
  SaveCursor(&g_MenuCursor);
  g_MenuCursor.nRow = 0;
  DDShowCursor(true);
  if (ShowOpenDialog(plat::MainWindow(), g_PlayStagePath, "user_data\\stgx\\", "読み込むファイルの選択",
                     "StageFile ( *.stgxk*;*.rplxk*;*.stgx_*;*.rplx_* )\0*.stgxk*;*.rplxk*;*.stgx_*;*.rplx_*\0",
                     "stgxk*;rplxk*;stgx_*;rplx_*")) {
    if (!MakeRelativePath(g_PlayStagePath)) {
      // Out of the dialog mode before the box: inside it the box's own hiding of the pointer came
      // on top, and the next full-screen dialog had no pointer.
      DDSetDialogMode(0);
      ShowErrorf("%s", kOtherDriveText);
      return;
    } else if (!g_StageLoader.Load(StageGlobals(nullptr), g_PlayStagePath, false)) {
      // A file that does not load used to close the program without a word; the loader itself
      // asks for the close where one is due (memory, the timeout).
      DSPlay(&g_SoundGroups[SOUND_ERROR], 0);
    } else {
      std::memcpy(g_CurrentFiles.szRecordName, g_PlayStagePath, sizeof g_CurrentFiles.szRecordName);
      SetStageRecordName(g_CurrentFiles);
      if (!ReadStageRecord(g_CurrentFiles)) g_CurrentFiles.nBestScore = 0;
      g_NextScene = SCENE_GAME;
      m_nState = 2;
    }
  }
  DDSetDialogMode(0);
}

// Back to the title, whose cursor then stands on the mode that was left.
void SelectScene::Leave(int32_t scene) {
  g_NextScene = scene;
  g_MenuCursor.nRow = g_PlayMode;
  m_nState = 2;
}

void SelectScene::StateFadeOut() {
  Draw(true);
  if (!FadeOutFrame()) return;
  DDFillSurface(&g_BackBuffer, 16);
  m_nState = -1;
  g_CurrentScene = g_NextScene;
  g_PrevScene = SCENE_SELECT;
}
