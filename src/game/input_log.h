// The input logs of play: one word of the pad state per play sub-step, for the attempt being played
// (or the replay being played back) and the one before it; and the choice of a replay file.
#pragma once

#include <cstdint>
#include <vector>

class InputLog {
 public:
  std::vector<uint32_t> m_Words;  // the type the stage readers and writers take
  int32_t m_nCursor = 0;          // where the next word is recorded or read
};

extern InputLog g_InputLog;      // the current attempt, or the replay being played
extern InputLog g_PrevInputLog;  // the attempt before it

// Shown when a chosen file cannot be given as a path relative to the game directory.
inline constexpr const char* kOtherDriveText =
    "Ostrelle本体が存在するドライブとは異なるドライブからはファイルをロードできません！";

// The open dialog for a replay file (old-format replays included): 1 with its path, relative to the
// game directory, in path (260 bytes); 0 when cancelled or refused.
int SelectReplayFile(char* path);
