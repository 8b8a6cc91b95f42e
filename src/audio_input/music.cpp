/*
 * Plays one tune at a time through an array of slots, each with room for one music device.
 * EnableMusic has to come before ResizeSound, which makes the slots; PlayTune then opens a slot
 * and starts it, and OnMusicNotify starts it again from its loop position when it ends by itself.
 * nPlaying holds the playing slot or -1, and nTune the tune to loop.
 */
#include "audio_input/music.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/diagnostics.h"
#include "platform/fault.h"

MusicPlayer g_Music;

const TuneEntry g_TuneTable[kTunes] = {
    {"midi\\Title.mid", 0},
    {"midi\\Edit.mid", 0},
    {"midi\\Stage01.mid", 0},
};

namespace {

bool s_ReportedNoFont = false;  // the soundfont problem goes into the report once a run

// Null when there is no array or the index is outside it, which covers an nPlaying of -1.
MusicSlot* Slot(MusicPlayer* p, int slot) {
  return p->lpSlots && slot >= 0 && slot < p->nSlots ? &p->lpSlots[slot] : nullptr;
}

}  // namespace

void EnableMusic(MusicPlayer* player) { player->bEnabled = 1; }
void DisableMusic(MusicPlayer* player) { player->bEnabled = 0; }

bool ResizeSound(MusicPlayer* player, int n) {
  if (!player->bEnabled) return true;
  // Devices of the old array are closed (they used to stay open with nothing left to reach them).
  for (int i = 0; i < player->nSlots && player->lpSlots; ++i) plat::CloseMusicDevice(player->lpSlots[i].wDeviceID);
  delete[] player->lpSlots;
  player->lpSlots = nullptr;
  player->nSlots = 0;
  s_ReportedNoFont = false;
  // The old slots are gone by now, so a failure leaves the player with none.
  if (n < 0 || plat::fault::Hit("music.slots")) return false;
  // The trailing parentheses zero the slots, so wDeviceID starts at 0, the value for no device.
  player->lpSlots = new (std::nothrow) MusicSlot[n]();
  if (!player->lpSlots) return false;
  player->nPlaying = -1;
  player->nSlots = n;
  return true;
}

bool OpenMusicSlot(MusicPlayer* player, int slot, const char* deviceType, const char* file) {
  if (!player->bEnabled) return true;
  MusicSlot* s = Slot(player, slot);
  if (!s) return false;
  // This stops whatever nPlaying names, which need not be this slot, before the device is closed.
  StopMusicSlot(player, 0);
  plat::CloseMusicDevice(s->wDeviceID);
  s->wDeviceID = 0;
  std::snprintf(s->lpstrDeviceType, sizeof s->lpstrDeviceType, "%s", deviceType);
  std::snprintf(s->lpstrElementName, sizeof s->lpstrElementName, "%s", file);
  if (std::strcmp(deviceType, "sequencer") != 0) return false;
  // The file name is only ever opened as a file, never read as a command.
  std::string problem;
  s->wDeviceID = plat::OpenMusic(s->lpstrElementName, &problem);
  if (!problem.empty() && !s_ReportedNoFont) {
    s_ReportedNoFont = true;
    Report("%s", problem.c_str());
  }
  return s->wDeviceID != 0;
}

void PlayMusicSlot(plat::Window* window, MusicPlayer* player, int slot, int notify, int fromMode, int position) {
  if (!player->bEnabled) return;
  if (player->nPlaying != -1) StopMusicSlot(player, 0);
  MusicSlot* s = Slot(player, slot);
  if (s && (notify == 0 || notify == 1)) {
    s->dwCallback = notify ? window : nullptr;
    // A fromMode of 1 passes -1 in place of a position. Going through uint32_t keeps a real
    // position from being negative and mistaken for it: -1 would arrive as 4294967295.
    plat::PlayMusic(s->wDeviceID, fromMode == 1 ? -1 : int64_t(uint32_t(position)), s->dwCallback);
  }
  player->nPlaying = slot;
}

void StopMusicSlot(MusicPlayer* player, int pause) {
  if (!player->bEnabled || player->nPlaying == -1) return;
  MusicSlot* s = Slot(player, player->nPlaying);
  if (pause == 0) {
    if (s) plat::StopMusic(s->wDeviceID);
  } else if (pause == 1) {
    if (s) plat::PauseMusic(s->wDeviceID);
  } else {
    return;
  }
  // A pause clears nPlaying too, so a later stop does not reach the paused device.
  player->nPlaying = -1;
}

void CloseMusic(MusicPlayer* player) {
  if (!player->bEnabled) return;
  for (int i = 0; i < player->nSlots && player->lpSlots; ++i) plat::CloseMusicDevice(player->lpSlots[i].wDeviceID);
  delete[] player->lpSlots;
  player->lpSlots = nullptr;
  player->nSlots = 0;
  player->nPlaying = -1;
}

bool PlayTune(MusicPlayer* player, int slot, int tune, const char* file, int position, int force) {
  if (!player->bEnabled) return true;
  // Asking again for the current tune lets it play on; force restarts it.
  if (tune == player->nTune && !force) return true;
  if (!OpenMusicSlot(player, slot, "sequencer", file)) {
    // With -1 stored, the next request for the same tune tries to open it again.
    player->nTune = -1;
    return false;
  }
  // The notify argument of 1 asks for the end notice that the looping depends on.
  PlayMusicSlot(plat::MainWindow(), player, slot, 1, 0, position);
  player->nTune = tune;
  return true;
}

void OnMusicNotify(plat::Window* window, uintptr_t wParam, intptr_t lParam) {
  // The range test comes before nTune indexes the table, and it also stops the -1 left by a failed
  // open.
  if (wParam != plat::kMusicNotifySuccessful || g_Music.nTune < 0 || g_Music.nTune >= kTunes) return;
  // Only the slot's own device loops: a late notice from a tune just replaced used to restart the new one.
  MusicSlot* s = Slot(&g_Music, 0);
  if (!s || intptr_t(s->wDeviceID) != lParam) return;
  PlayMusicSlot(window, &g_Music, 0, 1, 0, g_TuneTable[g_Music.nTune].nLoopFrom);
}
