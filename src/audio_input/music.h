// Background music: one tune at a time from "midi\", looping through the end notice.
#pragma once

#include <cstdint>

#include "platform/message.h"
#include "platform/music.h"

enum { TUNE_TITLE, TUNE_EDIT, TUNE_STAGE };
constexpr int kTunes = 3;

// One sequencer slot (what the open command takes and gives back).
struct MusicSlot {
  plat::Window* dwCallback;
  plat::MusicId wDeviceID;
  char lpstrDeviceType[32];
  char lpstrElementName[260];
  char lpstrAlias[32];
};

struct MusicPlayer {
  int32_t bEnabled;
  MusicSlot* lpSlots;
  int32_t nPlaying;
  int32_t nSlots;
  int32_t nTune;
};

struct TuneEntry {
  const char* lpszFile;
  int32_t nLoopFrom;
};

extern MusicPlayer g_Music;
extern const TuneEntry g_TuneTable[kTunes];

void EnableMusic(MusicPlayer* player);
void DisableMusic(MusicPlayer* player);
bool ResizeSound(MusicPlayer* player, int n);
bool OpenMusicSlot(MusicPlayer* player, int slot, const char* deviceType, const char* file);
void PlayMusicSlot(plat::Window* window, MusicPlayer* player, int slot, int notify, int fromMode, int position);
void StopMusicSlot(MusicPlayer* player, int pause);
void CloseMusic(MusicPlayer* player);
bool PlayTune(MusicPlayer* player, int slot, int tune, const char* file, int position, int force);
// The window procedure's answer to kMsgMciNotify: a tune that ended by itself starts again
// from its loop position.
void OnMusicNotify(plat::Window* window, uintptr_t wParam, intptr_t lParam);
