/*
 * Binds the shell's table of calls to the real graphics, sound, input and stage code. Entries
 * whose signatures already fit point straight at the subsystem's function; the others go through
 * small adapters that supply the program's globals, such as g_Font, g_Music and g_Pad. The shell
 * calls through g_AppServices, a changeable copy of the constant table, so one step can be
 * replaced while DefaultAppServices still gives the original binding. The adapters keep almost no
 * state of their own: they work on globals shared with the rest of the program.
 */
#include "app/app_services.h"

#include "app/app_shell.h"
#include "audio_input/music.h"
#include "audio_input/pad.h"
#include "audio_input/sound.h"
#include "base/diagnostics.h"
#include "game/input_log.h"
#include "game/objects/character.h"
#include "game/play_map.h"
#include "gfx/dd_device.h"
#include "gfx/dd_present.h"
#include "gfx/dd_surface.h"
#include "gfx/dd_text.h"
#include "gfx/font.h"
#include "gfx/gfx_services.h"
#include "platform/lock.h"
#include "platform/present/present.h"
#include "stage/records.h"
#include "stage/stage_loader.h"
#include "stage/stage_model.h"

// ShellTrace appends only while this is set. The vector belongs to whoever sets the pointer and
// must outlive its use here.
std::vector<std::string>* g_ShellTrace = nullptr;

namespace {

// False: another copy runs in this game directory. A lock that cannot be taken lets the program
// run, with one line in the report saying so.
bool AcquireInstanceLock() {
  std::string failure;
  const plat::LockResult result = plat::AcquireInstanceLock("ostrelle.lock", &failure);
  if (result == plat::LockResult::Failed) Report("Lock : 二重起動を確認できません (%s)", failure.c_str());
  return result != plat::LockResult::OtherInstance;
}

// The atlas mode "automatic" is the atlas under DirectDraw and none under Direct3D.
bool CreateFonts(bool d3d) {
  // The choice overwrites the setting: 2 becomes 0 under Direct3D and 1 otherwise. A later call
  // finds 0 or 1 and keeps it.
  if (g_FontConfig[0].nAtlasMode == 2) g_FontConfig[0].nAtlasMode = d3d ? 0 : 1;
  return DDCreateFonts(g_Font, g_FontConfig, 1) != 0;
}
int Font16GlyphCount() {
  const FastFont* atlas = g_Font[0].m_lpFastFont_FullAdd;
  return atlas ? atlas->m_nCount : -1;
}
// Releases one font, matching the count of 1 passed to DDCreateFonts.
void DestroyFont() { g_Font[0].Release(); }
// The debug digits of table surface 1, 8 x 16 cells.
void PrintFpsText(const char* text) { DDPrintf(&g_BackBuffer, 584, 460, 8, 16, &g_SurfaceTable[1], "%s", text); }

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

void ReadRecords() { ReadRecordFile(g_RecordTable); }
// Changes the table in memory only; nothing is written to the record file here.
void OpenAllWorlds(int count) { g_RecordTable.nWorldsOpen = ClampOpenCount(count); }
void OpenAllHellStages(int count) { g_RecordTable.nHellOpen = ClampOpenCount(count); }

// The game data of the shutdown, a to h. The play map and the hero (c, d) join when the game scene
// is built.
void ReleaseGameData() {
  // The messages are freed while the cells that hold them still exist, so this comes before the
  // grids are emptied below. The letters logged between the steps show how far a shutdown got.
  FreeItemMessages(g_Palette, false);
  FreeItemMessages(g_StageGrid, true);
  FreeItemMessages(g_UndoGrid, true);
  DebugLog("a");
  // Swapping with an empty temporary gives the memory back at once; clear() would keep the
  // capacity.
  CellGrid().swap(g_StageGrid);
  CellGrid().swap(g_UndoGrid);
  DebugLog("b");
  std::vector<BlockData>().swap(g_PlayMap);
  DebugLog("c");
  DebugLog("d");
  g_CharaList.clear();
  DebugLog("e");
  std::vector<uint32_t>().swap(g_InputLog.m_Words);
  // The cursor goes back to 0 with the words, so that it doesn't point past the end of an empty
  // log.
  g_InputLog.m_nCursor = 0;
  DebugLog("f");
  std::vector<uint32_t>().swap(g_PrevInputLog.m_Words);
  g_PrevInputLog.m_nCursor = 0;
  DebugLog("g");
  CellGrid().swap(g_Palette);
  DebugLog("h");
}

// WndProc calls this before it destroys the window, so the worker has ended by then.
void StopLoader() { g_StageLoader.m_Thread.Stop(); }

// Not while the device is lost: its present then returns without waiting.
bool PresentPacesFrames() {
  // The backend test comes first, so lpDTCon is read only under Direct3D. On true, WinMain skips
  // its wait of at least 1 ms once a frame is due and relies on the present to block; a wrong true
  // would make the main loop spin.
  return gfx_services::IsD3D() && !lpDTCon->bDeviceLost && g_bVsync && plat::present::VerticalBlankWaits();
}

// Designated initialisers must follow the order of the members in AppServices. An entry left out
// is a null pointer, and of these calls WinMain tests only PresentPacesFrames before using it.
const AppServices kDefault = {
    .AcquireInstanceLock = AcquireInstanceLock,
    .DDInit = gfx_services::Init,
    .DDRelease = gfx_services::Release,
    .BackendActive = gfx_services::Active,
    .BackendIsD3D = gfx_services::IsD3D,
    .SetTextureErrorText = gfx_services::SetTextureErrorText,
    .LinkSurfaceAliases = gfx_services::LinkAliases,
    .QueryDisplay = gfx_services::QueryDisplay,
    .LoadBasePalette = gfx_services::LoadBasePalette,
    .SetTransmitFromRow0 = gfx_services::SetTransmitFromRow0,
    .MonitorFrequency = gfx_services::MonitorFrequency,
    .CreateFpsDigits = gfx_services::CreateFpsDigits,
    .CreateFonts = CreateFonts,
    .Font16GlyphCount = Font16GlyphCount,
    .DestroyFont = DestroyFont,
    .DDRestore = gfx_services::Restore,
    .DDPresentD3D = gfx_services::PresentD3D,
    .RestoreSurface = gfx_services::RestoreSurface,
    .DDPresentDD = ::DDPresentDD,
    .PresentPacesFrames = PresentPacesFrames,
    .PrintFpsText = PrintFpsText,
    .SetClientRect = gfx_services::SetClientRect,
    .RealizePalette = gfx_services::RealizePalette,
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
    .ReadRecords = ReadRecords,
    .OpenAllWorlds = OpenAllWorlds,
    .OpenAllHellStages = OpenAllHellStages,
    .ReleaseGameData = ReleaseGameData,
    .StopLoader = StopLoader,
};

}  // namespace

// Defined after kDefault in the same source file, so the table it copies is already initialised.
AppServices g_AppServices = kDefault;

const AppServices& DefaultAppServices() { return kDefault; }
