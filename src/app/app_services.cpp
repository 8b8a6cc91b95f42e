#include "app/app_services.h"

#include "app/app_shell.h"

std::vector<std::string>* g_ShellTrace = nullptr;

namespace {

bool Yes() { return true; }
bool No() { return false; }
void Nothing() {}

bool AcquireInstanceLock() { return true; }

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
void SetClientRect(const plat::Rect&) {}

bool DSInit(plat::Window*) { return true; }
bool ResizeSound(int) { return true; }
void MusicNotify(uintptr_t) {}

void OpenAll(int) {}

const AppServices kDefault = {
    .AcquireInstanceLock = AcquireInstanceLock,
    .DDInit = DDInit,
    .DDRelease = Nothing,
    .BackendActive = No,
    .BackendIsD3D = No,
    .BackendWindowed = No,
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
    .WaitForVerticalBlank = Nothing,
    .BltBackBufferToClient = Nothing,
    .FlipPrimary = Nothing,
    .CopyBackBufferToPrimary = Nothing,
    .PrintFpsText = PrintFpsText,
    .SetClientRect = SetClientRect,
    .RealizePalette = Nothing,
    .DSInit = DSInit,
    .DSCreateBufferGroup = Yes,
    .DSRelease = Nothing,
    .EnableMusic = Nothing,
    .ResizeSound = ResizeSound,
    .SetNoTune = Nothing,
    .CloseMusic = Nothing,
    .DisableMusic = Nothing,
    .MusicNotify = MusicNotify,
    .ReadPad = Nothing,
    .SetDefaultPadButtons = Nothing,
    .ReadKeyConfig = Nothing,
    .ReadRecords = Nothing,
    .OpenAllWorlds = OpenAll,
    .OpenAllHellStages = OpenAll,
    .ReleaseGameData = Nothing,
    .StopLoader = Nothing,
};

}  // namespace

AppServices g_AppServices = kDefault;

const AppServices& DefaultAppServices() { return kDefault; }
