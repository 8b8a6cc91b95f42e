// "System.ini", "user_data\Boot.dat" and the game composition "user_data\Construction.cnstxk".
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct Settings {
  int32_t nDirect3D;   // 0 DirectDraw, 2+ ask, other Direct3D; resolved to 0/1 by the start-up
  int32_t nWindow;     // nonzero windowed
  int32_t nBpp;        // 8, 16, 32; 0 automatic; resolved to the depth in use
  int32_t nVsync;      // 0 off, 1 on, 2+ automatic; resolved to 0/1
  int32_t nFifth;      // read and kept; no effect
  int32_t nFpsDisplay; // exactly 1: the FPS text
  int32_t nGameSwitch; // read by the chara code
};

struct BootConfig {
  int32_t nUseD3D;     // 1 Direct3D, other DirectDraw
  int32_t nHideDialog; // nonzero: no start-up dialog
};

struct Construction {
  int32_t nMusic;
  int32_t nMode[3];        // title play modes offered: worlds, hell stages, user stages
  int32_t nWorldCount;     // 1..100
  int32_t nHellCount;      // 1..100
  int32_t nLives[3];       // initial lives per mode
  int32_t nPauseHides;
  int32_t nAllWorldsOpen;
  int32_t nAllHellOpen;
  int32_t nFixedFps;
  int32_t nFrameRate;      // 30..120
  int32_t nUnused[11];
};

extern Settings g_Settings;
extern BootConfig g_BootConfig;
extern Construction g_Construction;
// The display as the start-up resolved it from System.ini.
extern int32_t g_Windowed;
extern int32_t g_ScreenBpp;

inline constexpr const char* kSystemIniPath = "System.ini";
inline constexpr const char* kBootConfigPath = "user_data\\Boot.dat";
inline constexpr const char* kConstructionPath = "user_data\\Construction.cnstxk";
inline constexpr int kMaxWorlds = 100;  // the record table holds 100 of each
inline constexpr int kMaxHellStages = 100;

void SetDefaultSettings(Settings* out);  // 0, 0, 0, 2, 0, 1, 0
void SetDefaultBootConfig(BootConfig* out);
void SetDefaultConstruction(Construction* out);

// False only when the file cannot be opened. Values missing at the end keep the defaults.
bool ReadSystemIni(const char* path, Settings* out);
bool ReadSystemIniFrom(std::FILE* file, Settings* out);

// False when Boot.dat cannot be opened; *out then stays as it was. A short file changes only the fields it holds.
bool ReadBootConfig(BootConfig* out);
bool ReadBootConfigFrom(std::FILE* file, BootConfig* out);
bool WriteBootConfig(const BootConfig* in);

// False when the file cannot be opened (*out unchanged). Fields missing from a short file keep the defaults;
// the counts are clamped to 1..100 and the frame rate as a stage's (see ClampFixedFrameRate).
bool ReadConstruction(const char* path, Construction* out);
bool ReadConstructionFrom(std::FILE* file, Construction* out);
// The composition file's bytes: the version text "411" and the 25 values.
std::vector<uint8_t> SerializeConstruction(const Construction& in);
// The composition's fixed frame rate: 0 or less is 60, any other kept to 30..120.
int32_t ClampFixedFrameRate(int32_t fps);
