// Sound effects: 31 groups of static buffers loaded from "wave\" at start-up, played by number.
#pragma once

#include <cstdint>

#include "audio_input/pad.h"
#include "platform/audio.h"
#include "platform/message.h"
#include "platform/wave.h"

enum {
  SOUND_CURSOR, SOUND_DECIDE, SOUND_CANCEL, SOUND_ERROR, SOUND_CLEAR, SOUND_COUNT, SOUND_SWORD, SOUND_JUMP,
  SOUND_SCREAM, SOUND_DAMAGE, SOUND_DEATH, SOUND_SHOT, SOUND_FIRE, SOUND_LIGHT, SOUND_WIND, SOUND_THUNDER,
  SOUND_DARK, SOUND_VANISH, SOUND_ROAR, SOUND_UP, SOUND_UP2, SOUND_DOWN, SOUND_DOWN2, SOUND_HEAL, SOUND_GEM,
  SOUND_GEM2, SOUND_SWITCH, SOUND_MESSAGE, SOUND_EQUIP, SOUND_EQUIP2, SOUND_SCROLL,
};
constexpr int kSoundGroups = 31;

// The sound device while it is set up (stands in for the DirectSound object).
struct SoundDevice {
  int nOpen;
};
// The mixing format of the device.
struct PrimaryBuffer {
  int nChannels, nRate, nBits, nBlockAlign, nAvgBytesPerSec;
};

struct SoundGroup {
  char szName[260];
  plat::SoundBuffer* lpBuffers;  // entry 0 holds the samples, the others share them
  int32_t nBuffers;
  int32_t nNext;
};

struct WaveTableEntry {
  const char* lpszFile;
  int32_t nBuffers;
  int32_t nVolume;
  int32_t nUnused;
};

enum : uint32_t { DSBPLAY_LOOPING = 1 };

extern SoundDevice* g_lpDS;
extern PrimaryBuffer* g_lpDSPrimary;
extern SoundGroup g_SoundGroups[kSoundGroups];
extern const WaveTableEntry g_WaveTable[kSoundGroups];

bool DS_Init(plat::Window* window, int rate, int bits, int channels);
bool DSCreateBufferGroup(SoundGroup groups[kSoundGroups], const WaveTableEntry table[kSoundGroups]);
bool DSCreateBufferGropeFromFile(SoundGroup* group, const char* file, int count, int volume);
bool DSCreateBufferFromFile(plat::SoundBuffer* out, const char* file);
bool DSDuplicateBuffer(plat::SoundBuffer* out, plat::SoundBuffer source);
bool LoadWaveFile(const char* file, plat::WaveData* wave);
void FreeWaveData(plat::WaveData* wave);
void DSPlay(SoundGroup* group, uint32_t flags);
int DSSetVolume(SoundGroup* group, int index, int volume, bool relative);
int DSGetVolume(SoundGroup* group, int index);
void DSPlayOnInput(const PadState* pad, int axes, int group);
void DSReleaseBufferGroup(SoundGroup* group);
void DS_Release();
