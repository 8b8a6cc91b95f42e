#include "game/input_log.h"

#include <cstdio>
#include <cstring>

#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/diagnostics.h"
#include "base/helpers.h"
#include "base/system_report.h"
#include "game/game_scene.h"
#include "game/play_state.h"
#include "gfx/dd_present.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/message.h"
#include "stage/records.h"
#include "stage/stage_file.h"
#include "stage/stage_model.h"

InputLog g_InputLog;
InputLog g_PrevInputLog;

InputLog& InputLog::operator=(const InputLog& source) {
  // The need is counted in 64 bits: free memory beyond 4 GB is common (it is reported saturated).
  long long need = (static_cast<long long>(source.m_Words.size()) - static_cast<long long>(m_Words.size())) * 4;
  if (need < 0) need = 0;
  const unsigned remain = GetRemainMemory();
  if (static_cast<long long>(remain) < need) {
    ShowDebugErrorf("メモリ不足により、リプレイのスライドに失敗！\nGetRemainMemory() = %u nNeed = %lld", remain, need);
    Clear();
    return *this;
  }
  if (this != &source) m_Words = source.m_Words;
  m_nCursor = source.m_nCursor;
  return *this;
}

void InputLog::Record(const PadState& pad) {
  if (g_GameScene == nullptr || g_GameScene->m_nFps <= 5) return;
  if (m_nCursor < 0) m_nCursor = 0;
  m_Words.resize(static_cast<size_t>(m_nCursor) + 1);
  m_Words[static_cast<size_t>(m_nCursor)] = static_cast<uint32_t>(pad.wDir) | static_cast<uint32_t>(pad.wButton) << 16;
  ++m_nCursor;
}

int32_t InputLog::Play(PadState* pad) {
  if (m_nCursor < 0 || static_cast<size_t>(m_nCursor) >= m_Words.size()) return 1;
  const uint32_t word = m_Words[static_cast<size_t>(m_nCursor)];
  pad->wDir = static_cast<uint16_t>(word & 0xFFFF);
  pad->wButton = static_cast<uint16_t>(word >> 16);
  ++m_nCursor;
  return 0;
}

namespace {

// The keys as seen at the previous call: a key acts only on its press, so holding it opens one dialog.
bool s_f1Down = false, s_f2Down = false;

}  // namespace

int32_t SaveReplayOnKey() {
  const bool f1 = plat::KeyHeld(plat::kVkF1), f2 = plat::KeyHeld(plat::kVkF1 + 1);
  const bool f1Press = f1 && !s_f1Down, f2Press = f2 && !s_f2Down;
  s_f1Down = f1;
  s_f2Down = f2;
  if (g_PlayMode == PLAYMODE_REPLAY) return 0;
  InputLog* log = nullptr;
  if (f1Press) log = &g_InputLog;
  else if (f2Press) log = &g_PrevInputLog;
  else return 0;
  if (log->m_Words.empty()) {
    DSPlay(&g_SoundGroups[SOUND_ERROR], 0);
    return 0;
  }
  DSPlay(&g_SoundGroups[SOUND_DECIDE], 0);
  char path[260] = {};
  if (SaveReplayDialog(path, g_PlayStagePath)) {
    WriteStageFile(g_StageHeader, g_StageGrid, g_Palette, g_BlockNames, g_CharaNames, g_ItemNames, &log->m_Words,
                   path);
  }
  return 1;
}

namespace {

// "user_data\rplx\<stage file name>_ij.<ext>" for the first i, j (i outer) whose file does not exist,
// else the last one; only the file name is kept. False when a step would not fit in 260 bytes.
bool ProposeReplayName(char* out, const char* stagePath, const char* ext) {
  char name[260];
  if (!ChangeExtension(name, stagePath, ext)) return false;
  StripDirectory(name);
  char base[260];
  if (std::snprintf(base, sizeof base, "user_data\\rplx\\%s", name) >= static_cast<int>(sizeof base)) return false;
  char candidate[260];
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 9; ++j) {
      if (!InsertNumberSuffix(candidate, base, i, j)) return false;
      if (!plat::FileExists(candidate)) {
        std::memcpy(out, candidate, sizeof candidate);
        StripDirectory(out);
        return true;
      }
    }
  }
  std::memcpy(out, candidate, sizeof candidate);  // all 81 exist: the last one
  StripDirectory(out);
  return true;
}

}  // namespace

int32_t SaveReplayDialog(char* path, const char* stagePath) {
  char ext[32];
  std::snprintf(ext, sizeof ext, "rplxk%s", g_szVersion);
  char proposed[260] = {};
  if (stagePath[0] != '\0' && !ProposeReplayName(proposed, stagePath, ext)) proposed[0] = '\0';
  std::memcpy(path, proposed, sizeof proposed);
  // The filter: the description and the pattern, each ending in a zero, then a closing zero.
  char filter[128] = {};
  const int d = std::snprintf(filter, sizeof filter, "ReplayFile ( *.%s )", ext);
  std::snprintf(filter + d + 1, sizeof filter - static_cast<size_t>(d) - 2, "*.%s", ext);
  DDSetDialogMode(1);
  const bool ok = ShowSaveDialog(plat::MainWindow(), path, "user_data\\rplx\\", "保存先のファイルの選択", filter, ext, true);
  DDSetDialogMode(0);
  return ok ? 1 : 0;
}

int SelectReplayFile(char* path) {
  char chosen[260];
  DDSetDialogMode(1);
  const bool ok = ShowOpenDialog(plat::MainWindow(), chosen, "user_data\\rplx", "読み込むファイルの選択",
                                 "ReplayFile ( *.rplxk*;*.rplx_* )\0*.rplxk*;*.rplx_*\0", "rplxk*;rplx_*");
  if (!ok) {
    DDSetDialogMode(0);
    return 0;
  }
  if (!MakeRelativePath(chosen)) {
    // Leaving the dialog mode hides the pointer again (full screen) before the box, which shows and
    // hides it on its own: inside the dialog mode the box's hiding came on top, and each refusal left
    // the pointer's count one lower, so that a later dialog in full screen had no pointer.
    DDSetDialogMode(0);
    ShowErrorf("%s", kOtherDriveText);
    return 0;
  }
  std::memcpy(path, chosen, sizeof chosen);
  DDSetDialogMode(0);
  return 1;
}
