#include "app/app_services.h"

#include "app/app_shell.h"
#include "audio_input/music.h"
#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "platform/lock.h"

std::vector<std::string>* g_ShellTrace = nullptr;

namespace {

bool Yes() { return true; }
bool No() { return false; }
void Nothing() {}

// A lock file that cannot be made lets the program run, as a second start would have no way to tell.
bool AcquireInstanceLock() { return plat::AcquireInstanceLock("ostrelle.lock") != plat::LockResult::OtherInstance; }

bool DDInit(const DDInitArgs&) { return true; }
void SetTextureErrorText(const char*) {}
// Until the graphics library reports its state, the mode the start-up resolved.
DisplayState QueryDisplay() {
  DisplayState d;
  d.windowed = g_Windowed != 0;
  d.bpp = g_ScreenBpp;
  return d;
}
bool LoadBasePalette(bool) { return true; }
unsigned MonitorFrequency() { return 0; }
bool CreateFonts(bool) { return true; }
int Font16GlyphCount() { return -1; }
bool DDPresentD3D(int) { return true; }
void PrintFpsText(const char*) {}
void DDPresentDD(int, unsigned) {}
void SetClientRect(const plat::Rect&) {}

bool DSInit(plat::Window* window) { return DS_Init(window, 22050, 8, 1); }
bool CreateSoundGroups() { return DSCreateBufferGroup(g_SoundGroups, g_WaveTable); }
void EnableTheMusic() { EnableMusic(&g_Music); }
bool ResizeTheSound(int slots) { return ResizeSound(&g_Music, slots); }
void SetNoTune() { g_Music.nTune = -1; }
void CloseTheMusic() { CloseMusic(&g_Music); }
void DisableTheMusic() { DisableMusic(&g_Music); }

void ReadPad() {
  if (g_KeyConfig.bCustom) ReadPadCustom(&g_Pad, 1);
  else ReadPadDefault(&g_Pad, 0, 3);
}
void SetPadButtons() { SetDefaultPadButtons(g_Pad.wJoyMask); }
void ReadKeyConfig() {
  if (!ReadCustomKey("user_data\\CustomKey.dat", &g_KeyConfig)) SetDefaultKeys(&g_KeyConfig);
}

void OpenAll(int) {}

const AppServices kDefault = {
    .AcquireInstanceLock = AcquireInstanceLock,
    .DDInit = DDInit,
    .DDRelease = Nothing,
    .BackendActive = No,
    .BackendIsD3D = No,
    .SetTextureErrorText = SetTextureErrorText,
    .LinkSurfaceAliases = Nothing,
    .QueryDisplay = QueryDisplay,
    .LoadBasePalette = LoadBasePalette,
    .SetTransmitFromRow0 = Yes,
    .MonitorFrequency = MonitorFrequency,
    .CreateFpsDigits = Yes,
    .CreateFonts = CreateFonts,
    .Font16GlyphCount = Font16GlyphCount,
    .DestroyFont = Nothing,
    .DDRestore = Yes,
    .DDPresentD3D = DDPresentD3D,
    .RestoreSurface = Nothing,
    .DDPresentDD = DDPresentDD,
    .PrintFpsText = PrintFpsText,
    .SetClientRect = SetClientRect,
    .RealizePalette = Nothing,
    .DSInit = DSInit,
    .DSCreateBufferGroup = CreateSoundGroups,
    .DSRelease = DS_Release,
    .EnableMusic = EnableTheMusic,
    .ResizeSound = ResizeTheSound,
    .SetNoTune = SetNoTune,
    .CloseMusic = CloseTheMusic,
    .DisableMusic = DisableTheMusic,
    .MusicNotify = OnMusicNotify,
    .ReadPad = ReadPad,
    .SetDefaultPadButtons = SetPadButtons,
    .ReadKeyConfig = ReadKeyConfig,
    .ReadRecords = Nothing,
    .OpenAllWorlds = OpenAll,
    .OpenAllHellStages = OpenAll,
    .ReleaseGameData = Nothing,
    .StopLoader = Nothing,
};

}  // namespace

AppServices g_AppServices = kDefault;

const AppServices& DefaultAppServices() { return kDefault; }
