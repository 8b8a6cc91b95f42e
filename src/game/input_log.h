// The input logs of play: one word of the pad state per play sub-step, for the attempt being played
// (or the replay being played back) and the one before it; and the choice of a replay file.
#pragma once

#include <cstdint>
#include <vector>

struct PadState;

class InputLog {
 public:
  InputLog() = default;
  InputLog(const InputLog&) = default;
  // The slide of the current attempt into the previous one: a copy of the words and the cursor; when
  // free memory cannot hold the growth, the target is emptied instead.
  InputLog& operator=(const InputLog& source);

  // Records the pad's word at the cursor (the log is cut or grown to end there); nothing while the
  // game scene counts 5 frames a second or fewer.
  void Record(const PadState& pad);
  // Puts the word at the cursor into the pad's direction and button bits; 1 at the end of the log.
  int32_t Play(PadState* pad);
  void Clear() {
    m_Words.clear();
    m_nCursor = 0;
  }

  std::vector<uint32_t> m_Words;  // the type the stage readers and writers take
  int32_t m_nCursor = 0;          // where the next word is recorded or read
};

extern InputLog g_InputLog;      // the current attempt, or the replay being played
extern InputLog g_PrevInputLog;  // the attempt before it

// Shown when a chosen file cannot be given as a path relative to the game directory.
inline constexpr const char* kOtherDriveText =
    "Ostrelle本体が存在するドライブとは異なるドライブからはファイルをロードできません！";

// F1 saves the current attempt, F2 the previous one, each with the stage, as a replay file (on the
// key's press). 1 when a key was handled in this frame (the caller ends its frame), else 0.
int32_t SaveReplayOnKey();
// The save dialog for a replay of the stage at stagePath, with a free name proposed; 1 with the
// chosen path in path (260 bytes).
int32_t SaveReplayDialog(char* path, const char* stagePath);

// The open dialog for a replay file (old-format replays included): 1 with its path, relative to the
// game directory, in path (260 bytes); 0 when cancelled or refused.
int SelectReplayFile(char* path);
