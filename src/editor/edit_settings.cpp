// The setting modes of the main menu: the value settings, the scroll limits and the list settings.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/scene_globals.h"
#include "editor/edit_internal.h"
#include "editor/edit_scene.h"

namespace {

using namespace edit;

// The value each setting had when it was entered, for Cancel.
struct SavedValues {
  int32_t nTime = 0, nAutoScrollX = 0, nAutoScrollY = 0, nHeight = 0, nHitLevel = 0, nFrameRate = 0;
  double dGravity = 0;
  int32_t nScrollLimit = 0;
};
SavedValues s_saved;
int32_t s_nHeightWork = 0;  // the height being chosen; the stage changes only on Decide

// The scroll limits' ranges and the limit being edited.
struct LimitRange {
  int32_t min, max;
};
LimitRange s_limitRanges[4];
int32_t* s_pLimit = nullptr;
LimitRange s_limitRange = {0, 0};

// The step of this frame's first direction in the order up, down, left, right; 0 without one.
template <class T>
T DirStep(T small, T big) {
  const uint16_t d = g_Pad.wDir;
  if (d & PAD_UP) return small;
  if (d & PAD_DOWN) return -small;
  if (d & PAD_LEFT) return -big;
  if (d & PAD_RIGHT) return big;
  return 0;
}

// Up and right from the maximum give the minimum, down and left from the minimum the maximum;
// otherwise the step is added and the result clamped (in 64 bits, so nothing wraps).
int StepInt(int v, int step, int lo, int hi) {
  if (step > 0 && v >= hi) return lo;
  if (step < 0 && v <= lo) return hi;
  return static_cast<int>(std::clamp<int64_t>(int64_t{v} + step, lo, hi));
}

// A NaN lands on a bound.
double ClampGravity(double v) {
  if (!(v >= 0.1)) v = 0.1;
  else if (!(v <= 0.8)) v = 0.8;
  return v;
}

// Decide (1) or Cancel (2) of this frame, with its sound; 0 for neither.
int TakeDecision() {
  if (g_Pad.wButton & 1) {
    PlaySound(SOUND_DECIDE);
    return 1;
  }
  if (g_Pad.wButton & 2) {
    PlaySound(SOUND_CANCEL);
    return 2;
  }
  return 0;
}

constexpr const char* kHowTo = "(ｼﾞｮｳｹﾞﾃﾞﾍﾝｺｳ)";

}  // namespace

// ---- value settings ----

// Saves the value on entry, then at most one step by the pad, the cursor sound and Decide or Cancel
// (the saved value back). noLimit: a maximum meaning "none", from which down and left give the value below.
int EditScene::StepSetting(int32_t& v, int32_t& saved, int lo, int hi, int small, int big, int noLimit) {
  if (m_nSubState == 0) {
    saved = v;
    m_nSubState = 1;
  }
  if (const int step = DirStep(small, big))
    v = (noLimit && v == noLimit && step < 0) ? noLimit - 1 : StepInt(v, step, lo, hi);
  DSPlayOnInput(&g_Pad, 3, SOUND_CURSOR);
  const int d = TakeDecision();
  if (d == 2) v = saved;
  return d;
}

void EditScene::DrawValueBox(const char* text, int boxY, int boxH, int cursorY) {
  DrawMapLayers(&g_BackBuffer);
  DrawBox32(96, boxY, 448, boxH, text);
  DrawCursor32(160, cursorY);
}

void EditScene::ModeTime() {
  int32_t& v = g_StageHeader.nTimeLimit;
  if (StepSetting(v, s_saved.nTime, 10, 601, 10, 100, 601)) {
    BackToMenu(EDITMODE_TIME - 2);
    return;
  }
  char text[128];
  if (v == 601) std::snprintf(text, sizeof text, "^ﾀｲﾑ@ﾉﾍﾝｺｳ\n%s\n   ﾑｾｲｹﾞﾝ", kHowTo);
  else std::snprintf(text, sizeof text, "^ﾀｲﾑ@ﾉﾍﾝｺｳ\n%s\n   %d", kHowTo, v);
  DrawValueBox(text, 192, 96, 256);
}

void EditScene::ModeAutoScrollX() {
  AutoScrollFrame(g_StageHeader.nAutoScrollX, s_saved.nAutoScrollX, EDITMODE_AUTOSCROLLX - 2);
}

void EditScene::ModeAutoScrollY() {
  AutoScrollFrame(g_StageHeader.nAutoScrollY, s_saved.nAutoScrollY, EDITMODE_AUTOSCROLLY - 2);
}

// Both automatic scrolls: -120..121, where 121 fixes the screen on that axis.
void EditScene::AutoScrollFrame(int32_t& v, int32_t& saved, int item) {
  if (StepSetting(v, saved, -120, 121, 1, 10, 0)) {
    BackToMenu(item);
    return;
  }
  char text[128];
  if (v == 121) std::snprintf(text, sizeof text, "^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@\n%s\n   ｺﾃｲ", kHowTo);
  else std::snprintf(text, sizeof text, "^ｽｸﾛｰﾙ@^ｽﾋﾟｰﾄﾞ@\n%s\n   %d", kHowTo, v);
  DrawValueBox(text, 192, 96, 256);
}

void EditScene::ModeHeight() {
  if (m_nSubState == 0) s_nHeightWork = g_StageHeader.nHeight;
  if (const int d = StepSetting(s_nHeightWork, s_saved.nHeight, 15, 512, 1, 10, 0)) {
    if (d == 1) {
      // The view and the cursor start over at the top even when the size stayed or was refused.
      ResizeStageHeight(g_StageHeader, g_StageGrid, s_nHeightWork, &g_UndoGrid);
      BumpEditCounter();
      m_nScrollY = 0;
      g_MenuCursor.nSaveCol = 0;
      g_MenuCursor.nSaveRow = 0;
    }
    BackToMenu(EDITMODE_HEIGHT - 2);
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, "ﾀﾃﾉ^ｻｲｽﾞ@\n%s\n   %d", kHowTo, s_nHeightWork);
  DrawValueBox(text, 192, 96, 256);
}

void EditScene::ModeGravity() {
  double& g = g_StageHeader.dGravity;
  if (m_nSubState == 0) {
    s_saved.dGravity = g;
    m_nSubState = 1;
  }
  // Plain double steps from the clamped value; the gravity never wraps.
  if (const double step = DirStep(0.1, 1.0)) g = ClampGravity(ClampGravity(g) + step);
  DSPlayOnInput(&g_Pad, 3, SOUND_CURSOR);
  if (const int d = TakeDecision()) {
    if (d == 2) g = s_saved.dGravity;
    BackToMenu(EDITMODE_GRAVITY - 2);
    return;
  }
  char text[128];
  if (std::trunc(g * 10) == 4) std::snprintf(text, sizeof text, "ｼﾞｭｳﾘｮｸ\n%s\n   %.1lf(ｽｲｼｮｳ)", kHowTo, g);
  else std::snprintf(text, sizeof text, "ｼﾞｭｳﾘｮｸ\n%s\n   %.1lf", kHowTo, g);
  DrawValueBox(text, 192, 96, 256);
}

void EditScene::ModeHitLevel() {
  StageHeader& h = g_StageHeader;
  // A file's level is kept as it was read: shown and stepped within 1..19.
  int32_t v = std::clamp(h.nHitLevel, 1, 19);
  const int d = StepSetting(v, s_saved.nHitLevel, 1, 19, 1, 10, 0);
  SetHitCheckLevel(h, v);
  if (d) {
    BackToMenu(EDITMODE_HITLEVEL - 2);
    return;
  }
  char number[32];
  if (v == 10) std::snprintf(number, sizeof number, "   %d(ｽｲｼｮｳ)", v);
  else std::snprintf(number, sizeof number, "   %d", v < 10 ? v : v - 10);
  char text[160];
  std::snprintf(text, sizeof text, "ｱﾀﾘﾊﾝﾃｲ^ﾚﾍﾞﾙ@\n%s\n%s\n^ｽﾋﾟｰﾄﾞ@ｾｲｹﾞﾝ %.0lf", kHowTo, number, h.dSpeedLimit);
  DrawValueBox(text, 176, 128, 240);
}

void EditScene::ModeFrameRate() {
  int32_t& v = g_StageHeader.nFrameRate;
  if (StepSetting(v, s_saved.nFrameRate, 30, 120, 1, 10, 0)) {
    BackToMenu(EDITMODE_FRAMERATE - 2);
    return;
  }
  char text[128];
  if (v == 60) std::snprintf(text, sizeof text, "^ﾌﾚｰﾑﾚｰﾄ@\n%s\n   %d(ｽｲｼｮｳ)", kHowTo, v);
  else std::snprintf(text, sizeof text, "^ﾌﾚｰﾑﾚｰﾄ@\n%s\n   %d", kHowTo, v);
  DrawValueBox(text, 192, 96, 256);
}

// ---- scroll limits ----

void EditScene::ModeScrollRange() {
  StageHeader& h = g_StageHeader;
  int32_t* const limits[4] = {&h.nScrollMinX, &h.nScrollMaxX, &h.nScrollMinY, &h.nScrollMaxY};
  if (m_nSubState == 0) {
    s_limitRanges[0] = s_limitRanges[1] = {-1, h.nWidth - 20};
    s_limitRanges[2] = s_limitRanges[3] = {-1, h.nHeight - 15};
    g_MenuCursor.nRow = 4;
    m_nSubState = 1;
  }
  if (m_nSubState == 1) {
    MoveGridCursor(&g_Pad, &g_MenuCursor, 0, 32, 16, 160, 0, 4);
    DSPlayOnInput(&g_Pad, 2, SOUND_CURSOR);
    if (g_Pad.wButton & 1) {
      PlaySound(SOUND_DECIDE);
      const int row = g_MenuCursor.nRow;
      if (row == 4) {
        BackToMenu(EDITMODE_SCROLLRANGE - 2);
        return;
      }
      s_pLimit = limits[row];
      s_limitRange = s_limitRanges[row];
      s_saved.nScrollLimit = *s_pLimit;
      SaveCursor(&g_MenuCursor);
      m_nSubState = 2;
    } else if (g_Pad.wButton & 2) {
      PlaySound(SOUND_CANCEL);
      BackToMenu(EDITMODE_SCROLLRANGE - 2);
      return;
    }
  } else if (s_pLimit) {
    if (const int step = DirStep(1, 10)) *s_pLimit = StepInt(*s_pLimit, step, s_limitRange.min, s_limitRange.max);
    DSPlayOnInput(&g_Pad, 3, SOUND_CURSOR);
    if (const int d = TakeDecision()) {
      if (d == 2) *s_pLimit = s_saved.nScrollLimit;
      RestoreCursor(&g_MenuCursor);
      m_nSubState = 1;
    }
  }
  static const char* const kNames[4] = {" ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ ", " ﾖｺ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ ", " ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲｼｮｳﾁ ",
                                        " ﾀﾃ^ｽｸﾛｰﾙ@ﾉｻｲﾀﾞｲﾁ "};
  char text[256] = {};
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    if (*limits[i] == -1) at += std::snprintf(text + at, sizeof text - at, "%s^ｵｰﾙ@\n", kNames[i]);
    else at += std::snprintf(text + at, sizeof text - at, "%s%3d\n", kNames[i], *limits[i]);
    at = std::min(at, sizeof text - 1);
  }
  std::snprintf(text + at, sizeof text - at, " ﾓﾄﾞﾙ");
  DrawMapLayers(&g_BackBuffer);
  DrawBox32(16, 160, 608, 160, text);
  if (m_nSubState == 1) DrawCursor32(g_MenuCursor.nX, g_MenuCursor.nY);
  else DrawCursor32(g_MenuCursor.nSaveX + 480, g_MenuCursor.nSaveY);
}

// ---- list settings ----

// One frame of a list: the chosen row on Decide, -1 while choosing, -2 after Cancel (back in the menu).
int EditScene::ListFrame(int lastRow, int originX, int originY, int item) {
  if (m_nSubState == 0) {
    g_MenuCursor.nRow = lastRow;
    m_nSubState = 1;
  }
  MoveGridCursor(&g_Pad, &g_MenuCursor, 0, 32, originX, originY, 0, lastRow);
  DSPlayOnInput(&g_Pad, 2, SOUND_CURSOR);
  if (g_Pad.wButton & 1) {
    PlaySound(SOUND_DECIDE);
    return g_MenuCursor.nRow;
  }
  if (g_Pad.wButton & 2) {
    PlaySound(SOUND_CANCEL);
    BackToMenu(item);
    return -2;
  }
  return -1;
}

void EditScene::DrawList(int x, int y, int w, int h, const char* text) {
  DrawMapLayers(&g_BackBuffer);
  DrawBox32(x, y, w, h, text);
  DrawCursor32(g_MenuCursor.nX, g_MenuCursor.nY);
}

void EditScene::ModeBackground() {
  const int r = ListFrame(10, 176, 80, EDITMODE_BACKGROUND - 2);
  if (r == -2) return;
  if (r >= 0) {
    if (r < 10) {
      g_StageHeader.nBackground = r;
      LoadStageBackground(g_StageHeader);
    }
    BackToMenu(EDITMODE_BACKGROUND - 2);
    return;
  }
  DrawList(176, 48, 288, 384,
           "ﾊｲｹｲﾉｾﾝﾀｸ\n ｿｳｹﾞﾝ\n ﾓﾘ\n ｽｲﾁｭｳ\n ﾊｲｷｮ\n ｳﾁｭｳ\n ﾄﾞｳｸﾂ\n ｼﾛ\n ﾔﾐ\n ﾋｶﾘ\n ^ﾊﾟｽﾞﾙ@\n ﾓﾄﾞﾙ");
}

void EditScene::ModeWidth() {
  const int r = ListFrame(5, 176, 160, EDITMODE_WIDTH - 2);
  if (r == -2) return;
  if (r >= 0) {
    if (r < 5) {
      // The current width resizes too (nothing changes) and still resets the view.
      ResizeStageWidth(g_StageHeader, g_StageGrid, 1 << (r + 5), &g_UndoGrid);
      BumpEditCounter();
      m_nScrollX = 0;
      g_MenuCursor.nSaveCol = 0;
      g_MenuCursor.nSaveRow = 0;
    }
    BackToMenu(EDITMODE_WIDTH - 2);
    return;
  }
  DrawList(176, 128, 288, 224, "ﾖｺﾉ^ﾁｯﾌﾟ@ｽｳ\n 32\n 64\n 128\n 256\n 512\n ﾓﾄﾞﾙ");
}

void EditScene::ModeClear() {
  const int r = ListFrame(2, 160, 208, EDITMODE_CLEAR - 2);
  if (r == -2) return;
  if (r >= 0) {
    if (r == 0) ClearStage(g_StageHeader, g_StageGrid);
    else if (r == 1) ClearStageToDefault(g_StageHeader, g_StageGrid);
    if (r < 2) {
      BumpEditCounter();
      MarkStageSaved();
    }
    BackToMenu(EDITMODE_CLEAR - 2);
    return;
  }
  DrawList(160, 176, 320, 128, "^ｸﾘｱ@ｼﾏｽｶ?\n ^ｸﾘｱ@\n ^ﾃﾞﾌｫﾙﾄｸﾘｱ@\n ﾓﾄﾞﾙ");
}

void EditScene::ModeBack() {
  const int r = ListFrame(1, 176, 240, EDITMODE_BACK - 2);
  if (r == -2) return;
  if (r == 0) {
    g_NextScene = SCENE_SELECT;
    m_nMode = EDITMODE_LEAVE;
    return;
  }
  if (r == 1) {
    BackToMenu(EDITMODE_BACK - 2);
    return;
  }
  DrawList(176, 176, 288, 128, "ﾓﾄﾞﾘﾏｽｶ?\n(^ｾｰﾌﾞ@ｼﾀ?)\n ﾊｲ\n ｲｲｴ");
}
