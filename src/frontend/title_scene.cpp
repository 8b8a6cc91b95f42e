/*
 * Builds the title menu from the play modes that are switched on, takes the player's choice and
 * hands over to the next scene. Start fills m_nItems, which Decide reads by cursor row; DrawMenu
 * walks the same mode flags in the same order, so picture and choice agree. Decide only notes
 * g_NextScene, and StateFadeOut makes it current once the fade has ended.
 */
#include "frontend/title_scene.h"

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/scene_globals.h"
#include "base/settings.h"
#include "frontend/front_scene.h"
#include "game/input_log.h"
#include "game/play_state.h"
#include "game/scene_update.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_surface.h"
#include "stage/stage_hooks.h"
#include "stage/stage_loader.h"

namespace {

constexpr int kTitleRow = 28;
constexpr int kFontSpRow = 29;
constexpr int kMenuX = 240;
constexpr int kMenuY = 320;
constexpr int kRowHeight = 32;

SurfaceDesc* Table(int row) { return &g_SurfaceTable[row]; }

}  // namespace

TitleScene::TitleScene() = default;

TitleScene::~TitleScene() { ReleaseFrontScene(m_nBitmapIds, 5); }

void TitleScene::Update() { RunMenuSceneUpdate(this); }

void TitleScene::Start() {
  StartFrontScene(m_nBitmapIds, 5);
  m_nItemCount = 0;
  for (int mode = 0; mode < 3; ++mode)
    if (g_Construction.nMode[mode]) m_nItems[m_nItemCount++] = mode;
  // These two are added whatever the flags say, so the list has 2 to 5 entries and fits m_nItems.
  m_nItems[m_nItemCount++] = ITEM_REPLAY;
  m_nItems[m_nItemCount++] = ITEM_QUIT;
  // A mode that is not offered leaves its own number as the row; the menu wraps it into range.
  g_MenuCursor.nRow = g_PlayMode;
  // With modes 0 and 2 offered the items are 0, 2, 3, 4, so play mode 2 puts the cursor on row 1.
  for (int i = 0; i < m_nItemCount; ++i)
    if (m_nItems[i] == g_PlayMode) g_MenuCursor.nRow = i;
}

void TitleScene::DrawMenu() {
  int y = kMenuY;
  for (int mode = 0; mode < 3; ++mode) {
    if (!g_Construction.nMode[mode]) continue;
    // The source row follows the mode number, while y moves only for offered modes, so the menu
    // closes up without gaps.
    DDBlt(&g_BackBuffer, kMenuX, y, 160, kRowHeight, Table(kFontSpRow), 0, 128 + kRowHeight * mode, 1);
    y += kRowHeight;
  }
  // Replay and quit are one block of two rows, at 128 + 3 * 32 = 224, below the three modes.
  DDBlt(&g_BackBuffer, kMenuX, y, 160, 2 * kRowHeight, Table(kFontSpRow), 0, 224, 1);
}

void TitleScene::Draw(bool cursor) {
  DDBlt(&g_BackBuffer, 0, 0, 640, 480, Table(kTitleRow), 0, 0, 0);
  DDBlt(&g_BackBuffer, 0, 16, 640, 64, Table(kFontSpRow), 0, 0, 1);
  DrawMenu();
  if (cursor) DrawMenuCursor();
}

void TitleScene::StateFadeIn() {
  Draw(false);
  if (FadeInFrame()) m_nState = 1;
}

void TitleScene::StateMenu() {
  MoveGridCursor(&g_Pad, &g_MenuCursor, 0, kRowHeight, kMenuX - 32, kMenuY, 0, m_nItemCount - 1);
  DSPlayOnInput(&g_Pad, 2, SOUND_CURSOR);
  if (g_Pad.wDir == 0 && (g_Pad.wButton & 1)) {
    Decide();  // the frame of a decision draws nothing
    return;
  }
  Draw(true);
}

void TitleScene::Decide() {
  DSPlay(&g_SoundGroups[SOUND_DECIDE], 0);
  // Replay and quit are stored here as 3 and 4 too; Start looks for this value when it places the
  // cursor.
  g_PlayMode = m_nItems[g_MenuCursor.nRow];
  g_SceneRows.m_nStageListRow = 0;
  g_SceneRows.m_nUserMenuRow = 0;
  switch (g_PlayMode) {
    case ITEM_REPLAY: {
      char path[260];
      // Both early returns leave m_nState alone, so the menu goes on.
      if (!SelectReplayFile(path)) return;
      if (!g_StageLoader.Load(StageGlobals(&g_InputLog.m_Words), path, false)) return;
      // A replay file keeps no progress: its card and status bar showed what an earlier game left.
      g_Progress.nWorld = 0;
      g_Progress.nStage = 1;
      g_Progress.nInitLives = g_Construction.nLives[PLAYMODE_NORMAL];
      g_NextScene = SCENE_GAME;
      m_nState = 2;
      return;
    }
    case ITEM_QUIT:
      RequestMainWindowClose();  // the state stays: the close ends the program
      return;
    default:
      g_NextScene = SCENE_SELECT;
      m_nState = 2;
      return;
  }
}

void TitleScene::StateFadeOut() {
  Draw(true);
  if (!FadeOutFrame()) return;
  DDFillSurface(&g_BackBuffer, 16);
  ClearCursor(&g_MenuCursor);
  m_nState = -1;
  g_CurrentScene = g_NextScene;
  g_PrevScene = SCENE_TITLE;
}
