// The game scene's states other than play: the fades, the stage card, messages, the pause menu, the
// clear screens and game over; the pause key and the time limit.
#include <cstdint>

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/frame_timing.h"
#include "base/scene_globals.h"
#include "base/settings.h"
#include "game/game_scene.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/objects/item.h"
#include "game/objects/player.h"
#include "game/play_state.h"
#include "game/trunc_to_int.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_draw.h"
#include "gfx/dd_fade.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_surface.h"
#include "gfx/font.h"
#include "platform/input.h"
#include "platform/keys.h"

namespace {

constexpr int kFontSmallRow = 3;   // the 16-pixel font sheet
constexpr int kAccessoryRow = 26;  // the pause cursor
constexpr int kWindowRow = 27;     // the frame picture of boxes
constexpr int kFontSpRow = 29;     // captions and digit strips
// Shared by the fade-in and the fade-out, so changing it alters both.
constexpr double kFadeStep = 6.0;
constexpr uint32_t kFrameColour = 31;

SurfaceDesc* Table(int row) { return &g_SurfaceTable[row]; }

void PlayDecide() { DSPlay(&g_SoundGroups[SOUND_DECIDE], 0); }

// The rows of text must stand in the order StatePause numbers them: 0 leaves, the last one
// continues, and the retry, when offered, is row 1.
struct PauseBox {
  int x, y, w, h;
  const char* text;
};

// The pause menu's box and rows: user mode offers the retry; test play goes back to the editor.
PauseBox PauseBoxFor(bool user, bool testPlay) {
  if (user) {
    // Three rows of 16 pixels make the height 48. The box is centred on the 640 by 480 screen: 224
    // + 192 / 2 = 320 and 216 + 48 / 2 = 240.
    if (testPlay) return {224, 216, 192, 48, " ^ｴﾃﾞｨｯﾄ@ﾍﾓﾄﾞﾙ\n ^ﾘﾄﾗｲ@\n ﾂﾂﾞｹﾙ"};
    return {240, 216, 160, 48, " ^ﾀｲﾄﾙ@ﾍﾓﾄﾞﾙ\n ^ﾘﾄﾗｲ@\n ﾂﾂﾞｹﾙ"};
  }
  if (testPlay) return {224, 224, 192, 32, " ^ｴﾃﾞｨｯﾄ@ﾍﾓﾄﾞﾙ\n ﾂﾂﾞｹﾙ"};
  return {240, 224, 160, 32, " ^ﾀｲﾄﾙ@ﾍﾓﾄﾞﾙ\n ﾂﾂﾞｹﾙ"};
}

}  // namespace

// On 1 the caller still has to switch to the pause state itself. It must do so after this call,
// because the state and sub-state to come back to are copied here, before they are overwritten.
int GameScene::CheckPauseKey() {
  if (!plat::KeyHeld(plat::kVkSpace)) return 0;
  PlayDecide();
  m_nPauseState = m_nState;
  m_nPauseSubState = m_nSubState;
  return 1;
}

// Adds delta to the time left and gives 1 only when that brings it to 0 or below: 1 with a delta
// of -1 ends the time, while 598 with +5 is cut to 600. An untimed stage leaves before the sum, so
// its marker value is never counted down.
int GameScene::CountDownTime(int delta) {
  if (m_nTime == kUntimed) return 0;
  if (!CountEvery(1, 60)) return 0;
  // The limit comes from the file unchecked: the sum is taken in 64 bits before the cuts.
  const int64_t t = static_cast<int64_t>(m_nTime) + delta;
  if (t > 600) {
    m_nTime = 600;
    return 0;
  }
  if (t <= 0) {
    m_nTime = 0;
    return 1;
  }
  m_nTime = static_cast<int32_t>(t);
  return 0;
}

// The field is drawn before each fade step, and the state is held until the fade reports that it
// is done.
void GameScene::StateFadeIn() {
  DrawField(1, 0);
  if (DDFadeIn(g_PalScreen, 0, 255, 0, 0, 0, kFadeStep, g_PalBase, false)) m_nState = GAMESTATE_INTRO;
}

// Shows the card while the incremented count is below 80. The count is zeroed on the way into play
// because StateClear uses the same field.
void GameScene::StateStageIntro() {
  DrawField(1, 0);
  ++m_nCount;
  if (m_nCount < 80) {
    SurfaceDesc* sp = Table(kFontSpRow);
    if (g_PlayMode == PLAYMODE_USER) {
      DDBlt(&g_BackBuffer, 210, 224, 128, 32, sp, 192, 128, 1);
      DDBlt(&g_BackBuffer, 322, 224, 64, 32, sp, 320, 128, 1);
      DDDrawNumber(&g_BackBuffer, 402, 224, 32, 32, sp, 192, 288, 1, g_Progress.nStage, 1, false);
    } else {
      DDBlt(&g_BackBuffer, 256, 224, 128, 32, sp, 192, 128, 1);
      DDDrawNumber(&g_BackBuffer, 384, 224, 32, 32, sp, 192, 288, 1, g_Progress.nStage, 1, false);
    }
    return;
  }
  // The walk flag and the animation are reset together: StartPlayerWalk does nothing while the
  // flag is set, so a stale flag would leave the hero without a walk animation.
  g_Player.m_bWalkAnim = 0;
  g_Player.m_Anim.Start(0);
  m_nCount = 0;
  m_nState = GAMESTATE_PLAY;
}

// Shows the first queued message and removes it on a fresh press, until the queue is empty. The
// pad is recorded before the edge filter changes its buttons, so the history holds the unfiltered
// state.
void GameScene::StateMessage() {
  RecordInputHistory(&g_Pad);
  ApplyButtonEdge(&g_Pad, 0);
  if (CheckPauseKey()) {
    // CheckPauseKey has already kept the old sub-state; 0 makes StatePause place its cursor anew.
    m_nSubState = 0;
    m_nState = GAMESTATE_PAUSE;
    return;
  }
  if (SaveReplayOnKey()) return;
  if (m_nSubState == 0) m_nSubState = 1;
  if (m_nSubState != 1) return;
  // The history is asked as well as the current bit, so that one held press does not run through
  // several messages.
  const bool fresh = (g_Pad.wButton & 1) && !(GetInputHistory(&g_Pad, 1, 1) & 1);
  if (fresh) {
    // An item with only its pause flag queues nothing: then no message is taken or read.
    if (!m_Messages.empty()) m_Messages.erase(m_Messages.begin());
    if (m_Messages.empty()) {
      PlayDecide();
      m_bInputLatch = 1;
      m_nSubState = 0;
      // ApplyItem reports a pausing item as a message even when it also clears the stage. The goal
      // it stored is therefore picked up here, once the last text has been dismissed.
      m_nState = m_nGoalStage != 0 ? GAMESTATE_CLEARBONUS : GAMESTATE_PLAY;
      return;
    }
  }
  DrawField(1, 0);
  if (m_Messages.empty()) return;
  const ModalMessage& m = MessageAt(0);
  if (m.text[0] == '\0') return;
  // Centres the box: a message 200 wide and 40 high starts at 220, 220.
  const int x = 320 - m.nWidth / 2, y = 240 - m.nHeight / 2;
  DDBltFramed(&g_BackBuffer, x, y, m.nWidth + 2, m.nHeight, Table(kWindowRow), 1, kFrameColour);
  g_Font[0].DrawText(&g_BackBuffer, x + 1, y + 2, m.text, 0);
}

// Row 0 leaves the game, row 1 retries in user mode, and the last row or the second button resumes
// the state saved by CheckPauseKey. The frames that take one of these ways out draw nothing here.
void GameScene::StatePause() {
  if (SaveReplayOnKey()) return;
  const bool user = g_PlayMode == PLAYMODE_USER;
  // Has to agree with the number of text rows that PauseBoxFor returns for the same mode.
  const int lastRow = user ? 2 : 1;
  if (m_nSubState == 0) {
    g_MenuCursor.nRow = lastRow;
    m_nSubState = 1;
  }
  if (m_nSubState != 1) return;
  ApplyButtonEdge(&g_Pad, 0);
  ApplyKeyRepeat(&g_Pad);
  // The origin repeats the x and y from PauseBoxFor, and the step is the 16-pixel row height; if
  // the box is moved, these must move with it or the cursor leaves its rows.
  MoveGridCursor(&g_Pad, &g_MenuCursor, 0, 16, g_TestPlay ? 224 : 240, user ? 216 : 224, 0, lastRow);
  DSPlayOnInput(&g_Pad, 2, SOUND_CURSOR);
  if (g_Pad.wButton & 1) {
    if (g_MenuCursor.nRow == 0) {
      PlayDecide();
      m_nState = GAMESTATE_FADEOUT;
      m_nSubState = 0;
      if (g_TestPlay) {
        g_NextScene = SCENE_EDIT;
      } else {
        g_NextScene = SCENE_TITLE;
        g_MenuCursor.nRow = g_PlayMode;
      }
      return;
    }
    if (user && g_MenuCursor.nRow == 1) {
      PlayDecide();
      // The attempt starts over with the lives and score kept as its starting values, and goes to
      // the stage card without a fade.
      g_Progress.nLives = g_Progress.nStartLives;
      g_Progress.nScore = g_Progress.nStartScore;
      SetStage(g_StageHeader, g_StageGrid, g_CharaList, g_Items);
      m_nSubState = 0;
      m_nState = GAMESTATE_INTRO;
      return;
    }
    if (g_MenuCursor.nRow == lastRow) {
      PlayDecide();
      // Both ways of resuming set the latch, as does closing the last message.
      m_bInputLatch = 1;
      m_nState = m_nPauseState;
      m_nSubState = m_nPauseSubState;
      return;
    }
  }
  if (g_Pad.wButton & 2) {
    DSPlay(&g_SoundGroups[SOUND_CANCEL], 0);
    m_bInputLatch = 1;
    m_nState = m_nPauseState;
    // Outside user mode a paused clear or game-over screen enters its state again.
    m_nSubState = user ? m_nPauseSubState : 0;
    return;
  }
  if (g_Construction.nPauseHides) DrawBackground(&g_BackBuffer);
  else DrawField(1, 0);
  const PauseBox box = PauseBoxFor(user, g_TestPlay != 0);
  DDDrawFramedText(&g_BackBuffer, box.x, box.y, box.w, box.h, Table(kWindowRow), 1, kFrameColour,
                   Table(kFontSmallRow), 16, 16, box.text, 0);
  DDBlt(&g_BackBuffer, g_MenuCursor.nX, g_MenuCursor.nY, 16, 16, Table(kAccessoryRow), 112, 0, 1);
}

// Lasts a single frame, so that the bonus is added once. StateClear only displays the result and
// can be paused and entered again without adding it twice.
void GameScene::StateClearBonus() {
  g_Progress.nClearPercent = ClearPercent(m_nPointGot, m_nPointAll);
  AddClearBonus();
  m_nSubState = 0;
  m_nState = GAMESTATE_CLEAR;
}

// The count drives three phases: the caption turns below 100, stands still from 100, and from 200
// the percentage is shown and the button is accepted.
void GameScene::StateClear() {
  if (CheckPauseKey()) {
    m_nSubState = 0;
    m_nState = GAMESTATE_PAUSE;
    return;
  }
  if (SaveReplayOnKey()) return;
  // Sub-state 0 restarts the count. A pause that restores sub-state 1 carries on where the display
  // stopped.
  if (m_nSubState == 0) {
    m_nCount = 0;
    m_nSubState = 1;
  }
  ApplyButtonEdge(&g_Pad, 0);
  ApplyKeyRepeat(&g_Pad);
  // Tested before the count is raised, so the percentage has been drawn at least once before a
  // press can leave the screen.
  if ((g_Pad.wButton & 1) && m_nCount >= 200) {
    PlayDecide();
    g_NextScene = NextStage();
    m_nCount = 0;
    m_nSubState = 0;
    m_nState = GAMESTATE_FADEOUT;
    return;
  }
  DrawField(1, 0);
  const int c = ++m_nCount;
  SurfaceDesc* sp = Table(kFontSpRow);
  // The last argument but one grows with the count: 768 at 50 and 1520 at 99. At 100 the plain
  // caption takes over.
  if (c < 100) {
    DDBltFlip(&g_BackBuffer, 256, 224, 128, 32, sp, 192, 192, sp, 320, 192, 128, 32, 1, TruncToInt(c * 0.01 * 1536),
              0);
    return;
  }
  DDBlt(&g_BackBuffer, 256, 224, 128, 32, sp, 192, 192, 1);
  if (c < 200) return;
  DDBlt(&g_BackBuffer, 256, 256, 96, 32, sp, 192, 224, 1);
  DDDrawNumber(&g_BackBuffer, 368, 256, 32, 32, sp, 192, 320, 1, g_Progress.nClearPercent, 3, false);
}

void GameScene::StateGameOver() {
  if (CheckPauseKey()) {
    m_nSubState = 0;
    m_nState = GAMESTATE_PAUSE;
    return;
  }
  if (SaveReplayOnKey()) return;
  // Held, not pressed: no edge filter here.
  if (g_Pad.wButton & 1) {
    PlayDecide();
    // The records are written before the fade starts, while this state is still the current one.
    SaveRecords();
    g_NextScene = SCENE_TITLE;
    m_nState = GAMESTATE_FADEOUT;
    return;
  }
  DrawField(1, 0);
  DDBlt(&g_BackBuffer, 248, 224, 144, 32, Table(kFontSpRow), 192, 256, 1);
}

// The scene changes only here, after the fade has finished, so whoever enters this state must have
// set g_NextScene first. The state goes back to INIT so that the game scene starts afresh when it
// is next entered.
void GameScene::StateFadeOut() {
  if (!DDFadeOut(g_PalScreen, 0, 255, 0, 0, 0, kFadeStep, g_PalBase, false)) return;
  m_nState = GAMESTATE_INIT;
  g_PrevScene = SCENE_GAME;
  g_CurrentScene = g_NextScene;
  // A stage may run at its own rate; the next scene gets 60 unless the rate is fixed.
  if (!g_Construction.nFixedFps) g_TargetFps = 60;
  DDFillSurface(&g_BackBuffer, 16);
}
