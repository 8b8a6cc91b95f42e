/*
 * Implements the service table with small functions that log their name in g_Fake.calls and answer
 * from the settings in g_Fake. A test builds a FakeServicesScope, then changes g_Fake, runs the
 * shell and reads the records back. The settings must come after the scope is built, because its
 * constructor resets g_Fake.
 */
#include "fake_services.h"

#include <algorithm>

FakeSubsystems g_Fake;

// Matches the whole name and gives 0 for a service that was not called. The cast lets tests
// compare with plain int literals.
int FakeSubsystems::Count(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

namespace {

// Logs before deciding, so a call that fails is counted too.
bool Call(const char* name) {
  g_Fake.calls.push_back(name);
  return g_Fake.fail.count(name) == 0;
}

// The functions capture nothing, so their state lives in g_Fake. Those that drop the result of
// Call cannot be made to fail by name. The initializers must keep the order of the members in
// AppServices.
const AppServices kFake = {
    .AcquireInstanceLock = [] { return Call("AcquireInstanceLock"); },
    .DDInit =
        [](const DDInitArgs& args) {
          g_Fake.ddInits.push_back(args);
          bool ok = Call("DDInit");
          // With ddInitFailures at 1 the first attempt fails and the second succeeds, which lets a
          // test follow a fallback.
          if (g_Fake.ddInitFailures > 0) {
            --g_Fake.ddInitFailures;
            ok = false;
          }
          // A failed attempt leaves part of the back end built, as the real one may.
          g_Fake.backendActive = true;
          g_Fake.d3d = args.useD3D;
          g_Fake.windowed = args.windowed;
          return ok;
        },
    .DDRelease =
        [] {
          Call("DDRelease");
          g_Fake.backendActive = false;
        },
    .BackendActive = [] { return g_Fake.backendActive; },
    .BackendIsD3D = [] { return g_Fake.backendActive && g_Fake.d3d; },
    .SetTextureErrorText = [](const char*) { Call("SetTextureErrorText"); },
    .LinkSurfaceAliases = [] { Call("LinkSurfaceAliases"); },
    .QueryDisplay =
        [] {
          DisplayState d;
          d.windowed = g_Fake.windowed;
          // back() is undefined on an empty vector, so the depth is 0 until DDInit has been
          // called.
          d.bpp = g_Fake.ddInits.empty() ? 0 : g_Fake.ddInits.back().bpp;
          // At most one of ddObject and d3dActive is true, and neither is while the back end is
          // down.
          d.ddObject = g_Fake.backendActive && !g_Fake.d3d;
          d.d3dActive = g_Fake.backendActive && g_Fake.d3d;
          d.monitorHz = g_Fake.monitorHz;
          return d;
        },
    .LoadBasePalette = [](bool) { return Call("LoadBasePalette"); },
    .SetTransmitFromRow0 = [] { return Call("SetTransmitFromRow0"); },
    .MonitorFrequency =
        [] {
          Call("MonitorFrequency");
          return g_Fake.monitorHz;
        },
    .CreateFpsDigits = [] { return Call("CreateFpsDigits"); },
    .CreateFonts = [](bool) { return Call("CreateFonts"); },
    .Font16GlyphCount =
        [] {
          Call("Font16GlyphCount");
          return g_Fake.font16Glyphs;
        },
    .DestroyFont = [] { Call("DestroyFont"); },
    .DDRestore = [] { return Call("DDRestore"); },
    .DDPresentD3D =
        [](int) {
          Call("DDPresentD3D");
          // With lostPresents at 2 the results are false, false, then true.
          if (g_Fake.lostPresents > 0) {
            --g_Fake.lostPresents;
            return false;
          }
          return true;
        },
    .RestoreSurface = [] { Call("RestoreSurface"); },
    .DDPresentDD =
        [](int bltPresent, unsigned fps) {
          Call("DDPresentDD");
          g_Fake.ddPresents.push_back({bltPresent, fps});
        },
    .PresentPacesFrames = [] { return g_Fake.presentPaces; },
    .PrintFpsText =
        [](const char* text) {
          Call("PrintFpsText");
          g_Fake.fpsTexts.push_back(text);
        },
    .SetClientRect =
        [](const plat::Rect& r) {
          Call("SetClientRect");
          g_Fake.clientRect = r;
        },
    .RealizePalette = [] { Call("RealizePalette"); },
    .DSInit = [](plat::Window*) { return Call("DSInit"); },
    .DSCreateBufferGroup = [] { return Call("DSCreateBufferGroup"); },
    .DSRelease = [] { Call("DSRelease"); },
    .EnableMusic = [] { Call("EnableMusic"); },
    .ResizeSound = [](int) { return Call("ResizeSound"); },
    .SetNoTune = [] { Call("SetNoTune"); },
    .CloseMusic = [] { Call("CloseMusic"); },
    .DisableMusic = [] { Call("DisableMusic"); },
    .MusicNotify =
        [](plat::Window*, uintptr_t wParam, intptr_t lParam) {
          Call("MusicNotify");
          g_Fake.musicNotices.push_back(wParam);
          g_Fake.musicDevices.push_back(lParam);
        },
    .ReadPad =
        [] {
          Call("ReadPad");
          // Calling an empty std::function throws, so tests without a handler must skip it.
          if (g_Fake.onReadPad) g_Fake.onReadPad();
        },
    .SetDefaultPadButtons = [] { Call("SetDefaultPadButtons"); },
    .ReadKeyConfig = [] { Call("ReadKeyConfig"); },
    .ReadRecords = [] { Call("ReadRecords"); },
    .OpenAllWorlds = [](int n) { g_Fake.openWorlds = n; },
    .OpenAllHellStages = [](int n) { g_Fake.openHell = n; },
    .ReleaseGameData = [] { Call("ReleaseGameData"); },
    .StopLoader = [] { Call("StopLoader"); },
};

}  // namespace

FakeServicesScope::FakeServicesScope() {
  g_Fake = FakeSubsystems{};
  // A copy, so a test may replace single entries without changing kFake.
  g_AppServices = kFake;
}

// g_Fake is left alone; its records last until the next scope is built.
FakeServicesScope::~FakeServicesScope() { g_AppServices = DefaultAppServices(); }
