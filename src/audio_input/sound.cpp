/*
 * Loads each row of a wave table into a group of buffers and plays the groups by index, with
 * g_lpDS as the switch for the whole module. DS_Init sets that pointer once audio is open. While
 * it is null, the create calls return true without loading anything, and playing, volume and
 * release calls do nothing. A group goes from file to wave data to entry 0, and its other entries
 * are duplicates of entry 0. DS_Release undoes all this in reverse.
 */
#include "audio_input/sound.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "base/diagnostics.h"
#include "platform/fault.h"

SoundDevice* g_lpDS;
PrimaryBuffer* g_lpDSPrimary;
SoundGroup g_SoundGroups[kSoundGroups];

// The row index is the sound number, so the rows must stay in the order of the SOUND_ constants.
const WaveTableEntry g_WaveTable[kSoundGroups] = {
    {"wave\\カーソル移動.wav", 1, 0, 1}, {"wave\\決定.wav", 1, 0, 1},     {"wave\\キャンセル.wav", 1, 0, 1},
    {"wave\\エラー.wav", 1, 0, 1},       {"wave\\クリア.wav", 1, 0, 1},   {"wave\\カウント.wav", 1, 0, 1},
    {"wave\\ソード.wav", 1, 0, 1},       {"wave\\ジャンプ.wav", 1, 0, 1}, {"wave\\悲鳴.wav", 1, 0, 1},
    {"wave\\ダメージ.wav", 1, 0, 1},     {"wave\\死.wav", 1, 0, 1},       {"wave\\ショット.wav", 1, 0, 1},
    {"wave\\火.wav", 1, 0, 1},           {"wave\\光.wav", 1, 0, 1},       {"wave\\風.wav", 1, 0, 1},
    {"wave\\雷.wav", 1, 0, 1},           {"wave\\闇.wav", 1, 0, 1},       {"wave\\透明化.wav", 1, 0, 1},
    {"wave\\雄叫び.wav", 1, 0, 1},       {"wave\\アップ.wav", 1, 0, 1},   {"wave\\アップ2.wav", 1, 0, 1},
    {"wave\\ダウン.wav", 1, 0, 1},       {"wave\\ダウン2.wav", 1, 0, 1},  {"wave\\回復.wav", 1, 0, 1},
    {"wave\\ジェム.wav", 1, 0, 1},       {"wave\\ジェム2.wav", 1, 0, 1},  {"wave\\スイッチ.wav", 1, 0, 1},
    {"wave\\メッセージ.wav", 1, 0, 1},   {"wave\\装備.wav", 1, 0, 1},     {"wave\\装備2.wav", 1, 0, 1},
    {"wave\\スクロール.wav", 1, 0, 1},
};

namespace {

SoundDevice s_Device;
PrimaryBuffer s_Primary;

void LogWithFile(const char* format, const char* file) {
  char line[600];
  std::snprintf(line, sizeof line, format, file);
  DebugLogString(line);
}

// The null tests come first, so callers may pass a null or unloaded group.
bool ValidBuffer(SoundGroup* g, int index) { return g && g->lpBuffers && index >= 0 && index < g->nBuffers; }

}  // namespace

bool DS_Init(plat::Window*, int rate, int bits, int channels) {
  if (!plat::OpenAudio()) {
    DebugLogString("DIRECTSOUNDCREATE_ERR!");
    return false;
  }
  s_Device.nOpen = 1;
  g_lpDS = &s_Device;
  // The mixing format; the device itself always runs at the mix rate.
  s_Primary.nChannels = channels;
  s_Primary.nRate = rate;
  s_Primary.nBits = bits;
  // Bytes per sample frame: 2 channels of 16 bits give 2 * 2 = 4, and at a rate of 44100 the next
  // line gives 176400 bytes per second.
  s_Primary.nBlockAlign = channels * (bits / 8);
  s_Primary.nAvgBytesPerSec = rate * s_Primary.nBlockAlign;
  g_lpDSPrimary = &s_Primary;
  return true;
}

bool DSCreateBufferGroup(SoundGroup groups[kSoundGroups], const WaveTableEntry table[kSoundGroups]) {
  for (int i = 0; i < kSoundGroups; ++i) {
    // Groups already loaded are skipped, so a call after a failure resumes with the groups still
    // empty.
    if (groups[i].lpBuffers) continue;
    if (!DSCreateBufferGropeFromFile(&groups[i], table[i].lpszFile, table[i].nBuffers, table[i].nVolume)) {
      DebugLogString("DSCreateBufferGropeFromFile失敗！");
      return false;
    }
  }
  return true;
}

// Overwrites the group without releasing it, so the group passed in must not own buffers.
bool DSCreateBufferGropeFromFile(SoundGroup* group, const char* file, int count, int volume) {
  if (!g_lpDS) return true;
  *group = SoundGroup{};
  plat::SoundBuffer* buffers = nullptr;
  // The trailing () zeroes the handles, so entries not yet created are 0 if loading stops
  // half-way.
  if (count >= 1 && count <= 256 && !plat::fault::Hit("ds.alloc")) buffers = new (std::nothrow) plat::SoundBuffer[count]();
  if (!buffers) {
    LogWithFile("%sのメモリ確保失敗！", file);
    return false;
  }
  // A group that fails half-way is released whole (it used to keep its array and buffers).
  auto fail = [&]() {
    for (int i = count - 1; i >= 0; --i) plat::ReleaseSoundBuffer(buffers[i]);
    delete[] buffers;
    return false;
  };
  if (!DSCreateBufferFromFile(&buffers[0], file)) return fail();
  for (int i = 1; i < count; ++i) {
    if (!DSDuplicateBuffer(&buffers[i], buffers[0])) {
      LogWithFile("%sのメモリ共用バッファの生成失敗！", file);
      return fail();
    }
  }
  group->lpBuffers = buffers;
  group->nBuffers = count;
  group->nNext = 0;
  std::snprintf(group->szName, sizeof group->szName, "%s", file);
  // Volume 0 is full volume, the top of the range, so nothing is set for it.
  if (volume != 0)
    for (int i = 0; i < count; ++i) DSSetVolume(group, i, volume, false);
  return true;
}

bool DSCreateBufferFromFile(plat::SoundBuffer* out, const char* file) {
  if (!g_lpDS) return true;
  plat::WaveData wave;
  if (!LoadWaveFile(file, &wave)) {
    LogWithFile("%s読み込み失敗！", file);
    return false;
  }
  *out = plat::CreateSoundBuffer(wave);
  // Freed before the handle is tested, so both outcomes drop the samples.
  FreeWaveData(&wave);
  if (!*out) {
    LogWithFile("%s生成失敗！", file);
    return false;
  }
  return true;
}

bool DSDuplicateBuffer(plat::SoundBuffer* out, plat::SoundBuffer source) {
  if (!g_lpDS) return true;
  *out = plat::DuplicateSoundBuffer(source);
  return *out != 0;
}

bool LoadWaveFile(const char* file, plat::WaveData* wave) { return plat::LoadWave(file, wave); }

void FreeWaveData(plat::WaveData* wave) {
  wave->samples.clear();
  wave->samples.shrink_to_fit();
}

// Takes the group's buffers in turn, so a sound can overlap itself up to nBuffers times: with 3
// buffers nNext runs 0, 1, 2, 0. With a single buffer each call cuts off the previous play and
// starts again.
void DSPlay(SoundGroup* group, uint32_t flags) {
  if (!g_lpDS || !ValidBuffer(group, group ? group->nNext : -1)) return;
  plat::SoundBuffer b = group->lpBuffers[group->nNext];
  plat::StopSound(b);
  plat::RewindSound(b);
  plat::PlaySound(b, flags & DSBPLAY_LOOPING);
  if (++group->nNext >= group->nBuffers) group->nNext = 0;
}

// Returns the volume after clamping to -10000..0, in hundredths of a decibel. A relative change of
// -500 from -9800 gives -10300, which is set and returned as -10000.
int DSSetVolume(SoundGroup* group, int index, int volume, bool relative) {
  if (!g_lpDS || !ValidBuffer(group, index)) return 0;
  if (relative) volume += DSGetVolume(group, index);
  if (volume < -10000) volume = -10000;
  if (volume > 0) volume = 0;
  plat::SetSoundVolume(group->lpBuffers[index], volume);
  return volume;
}

int DSGetVolume(SoundGroup* group, int index) {
  if (!g_lpDS || !ValidBuffer(group, index)) return 0;
  return plat::GetSoundVolume(group->lpBuffers[index]);
}

// Bit 1 of axes listens to left and right, bit 2 to up and down. With axes 3, a diagonal such as
// left and up (wDir 5) passes both tests and plays twice.
void DSPlayOnInput(const PadState* pad, int axes, int group) {
  if (group < 0 || group >= kSoundGroups) return;
  if ((axes & 1) && (pad->wDir & (PAD_LEFT | PAD_RIGHT))) DSPlay(&g_SoundGroups[group], 0);
  if ((axes & 2) && (pad->wDir & (PAD_UP | PAD_DOWN))) DSPlay(&g_SoundGroups[group], 0);
}

void DSReleaseBufferGroup(SoundGroup* group) {
  if (!g_lpDS || !group->lpBuffers) return;
  // Duplicates go first and entry 0 last, because they share its samples.
  for (int i = group->nBuffers - 1; i >= 1; --i) plat::ReleaseSoundBuffer(group->lpBuffers[i]);
  plat::ReleaseSoundBuffer(group->lpBuffers[0]);
  delete[] group->lpBuffers;
  group->lpBuffers = nullptr;
  group->nBuffers = 0;
  group->nNext = 0;
}

void DS_Release() {
  if (!g_lpDS) return;
  // Must run while g_lpDS is still set, since DSReleaseBufferGroup returns early without it.
  for (SoundGroup& g : g_SoundGroups) DSReleaseBufferGroup(&g);
  g_lpDSPrimary = nullptr;
  g_lpDS = nullptr;
  plat::CloseAudio();
}
