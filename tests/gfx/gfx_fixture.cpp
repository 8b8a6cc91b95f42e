/*
 * Brings a graphics test up and down around one display mode. SetUp resets the headless platform
 * and opens a window, Start initialises the mode and its palettes, Present pushes the back buffer
 * out and Frame reads the shown pixel. The graphics code keeps its state in globals, so TearDown
 * puts those back to blank values for the next test. Shown predicts what a drawn colour becomes
 * after the mode's pixel formats have rounded it.
 */
#include "gfx_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/diagnostics.h"
#include "base/frame_timing.h"
#include "platform/fault.h"
#include "platform/host/headless/headless.h"
#include "platform/present/present.h"

const Mode kModes[7] = {
    {"DD8", 0, 0, 8},   {"DD16", 0, 0, 16},  {"DD32", 0, 0, 32},    {"DD16Win", 0, 1, 16},
    {"D3D16", 1, 0, 16}, {"D3D32", 1, 0, 32}, {"D3D16Win", 1, 1, 16},
};

plat::bmp::Rgb TestColour(int i) {
  // The 0xFE mask in the formula below keeps blue even, so no later entry can equal this magenta
  // and pass for transparent.
  if (i == 0) return {255, 0, 255};
  // Values whose low bits differ, so that 5- and 6-bit rounding shows.
  return {uint8_t(i * 53 + 7), uint8_t(i * 101 + 13), uint8_t((i * 29 + 77) & 0xFE)};
}

std::vector<plat::bmp::Rgb> TestPalette() {
  std::vector<plat::bmp::Rgb> p(256);
  for (int i = 0; i < 256; ++i) p[i] = TestColour(i);
  return p;
}

std::vector<uint8_t> PalettePicture(int width, int height) {
  // Pixel (3, 10) gets (10 - 8) * 16 + 3 = 35. A size above 16 x 24 is padded with index 0, a
  // smaller one loses indices.
  return Picture8(width, height, [](int x, int y) { return y >= 8 && y < 24 && x < 16 ? (y - 8) * 16 + x : 0; });
}

namespace {
intptr_t TestProc(plat::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }
}  // namespace

void GfxTest::SetUp() {
  plat::headless::Reset();
  ResetFrameTiming();
  SetLogFile(1, "debug.txt");
  g_LogStarted = 0;
  ASSERT_TRUE(CreateReport("Report.txt"));
  WriteFile("bmp/Palette.bmp", PalettePicture());
  window = plat::CreateMainWindow("Game", 640, 480, &TestProc);
  ASSERT_NE(window, nullptr);
}

void GfxTest::TearDown() {
  // Comes before the resets below, so the release still finds the descriptors as the test left
  // them.
  DDRelease();
  for (SurfaceDesc& sd : g_SurfaceTable) sd = SurfaceDesc{};
  g_BackBuffer = g_VirBackBuffer = g_WorkSD = g_PrimarySD = g_DDWorkSD = SurfaceDesc{};
  for (int i = 0; i < 256; ++i) g_PalBase[i] = g_PalScreen[i] = PALETTEENTRY{};
  while (DDCursorCount() < 0) DDShowCursor(true);
  while (DDCursorCount() > 0) DDShowCursor(false);
  g_TransmitKey = 0;
  g_RGBFormat = g_BackRGBFormat = RGBFormat{};
  g_bDDInitOnce = false;
  g_DDFontHooks = DDFontHooks{};
  BuildBitmapList();
  // SetUp may have stopped at a failed assertion before the window was made, and TearDown runs
  // even then.
  if (window) plat::DestroyWindow(window);
  plat::headless::TakeMessageBoxes();
  SetLogFile(0, "Zv_Game.txt");
  g_LogStarted = 0;
}

void GfxTest::WriteFile(const std::string& rel, const std::vector<uint8_t>& bytes) {
  std::filesystem::path p = std::filesystem::path(dir.path()) / rel;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void GfxTest::WriteBitmapListFiles() {
  // Index 0, the transparent one, falls on every fifth diagonal; the other pixels get 1 to 250.
  // The opaque pattern further down has no index 0.
  auto sheet = [](int x, int y) { return (x + y) % 5 == 0 ? 0 : 1 + (x * 3 + y * 7) % 250; };
  const char* keyed[] = {"Debug", "Font32", "Font16", "Font10", "Block", "Character1", "Character2",
                         "Character3", "Character4", "Shot", "Item", "Accessory", "FontSP"};
  for (const char* name : keyed) WriteFile(std::string("bmp/") + name + ".bmp", Picture8(96, 32, sheet));
  auto opaque = [](int x, int y) { return 1 + (x + 2 * y) % 250; };
  for (const char* name : {"Window", "Title", "Back_Way"})
    WriteFile(std::string("bmp/") + name + ".bmp", Picture8(64, 48, opaque));
}

bool GfxTest::Start(const Mode& m) {
  mode = m;
  // Windowed modes run at the desktop's depth.
  if (m.windowed) plat::fault::ArmValue("gdi.desktop_bpp", m.bpp);
  if (!DDInit(m.d3d, window, 640, 480, m.bpp, 0, m.windowed, 1, 60, 0, g_SurfaceTable, g_BitmapList, kBitmapCount))
    return false;
  if (m.d3d) LinkSurfaceAliases();
  if (!DDLoadPaletteFromFile(g_PalBase, "bmp\\Palette.bmp", m.windowed)) return false;
  std::memcpy(g_PalScreen, g_PalBase, sizeof g_PalBase);
  return DDSetTransmit("bmp\\Palette.bmp");
}

uint32_t GfxTest::Shown(uint32_t rgb) const {
  using plat::pix::Format;
  auto through = [](Format f, uint32_t c) { return plat::pix::ToArgb(f, plat::pix::FromArgb(f, c | 0xFF000000u)); };
  uint32_t c = rgb | 0xFF000000u;
  if (mode.bpp == 16) {
    // A 16-bit Direct3D mode rounds twice, first in the texture and then in the back buffer, so
    // green has already lost its sixth bit when a 5-6-5 back buffer takes it.
    if (mode.d3d) c = through(Format::A1R5G5B5, c);
    c = through(mode.d3d && mode.windowed ? Format::A1R5G5B5 : Format::R5G6B5, c);
  }
  return c & 0xFFFFFFu;
}

uint32_t GfxTest::ShownEntry(int i) const {
  const plat::bmp::Rgb c = TestColour(i);
  return Shown(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
}

void GfxTest::Present() {
  if (lpDTCon) DDPresentD3D(60, 0, nullptr);
  else DDPresentDD(0, 60);
}

uint32_t GfxTest::Frame(int x, int y) const {
  const auto& f = plat::present::LastFrame();
  const int w = plat::present::LastWidth();
  // The marker cannot be mistaken for a pixel, because the return below clears the top byte.
  if (x < 0 || y < 0 || x >= w || y >= plat::present::LastHeight()) return 0xDEADBEEF;
  return f[size_t(y) * w + x] & 0xFFFFFFu;
}

std::string GfxTest::Reported() const { return dir.Read("Report.txt"); }
std::string GfxTest::DebugText() const { return dir.Read("debug.txt"); }

// The lock lasts until the function returns. Its bytes per pixel choose how the row is read; x and
// y must lie on the surface, as nothing here checks them.
uint32_t GfxTest::PixelOf(SurfaceDesc* sd, int x, int y) {
  SurfaceLock lock(sd);
  if (!lock.Locked()) return 0xDEADBEEF;
  const uint8_t* row = lock.Row(y);
  switch (lock.m_nBytes) {
    case 1: return row[x];
    case 2: return reinterpret_cast<const uint16_t*>(row)[x];
    default: return reinterpret_cast<const uint32_t*>(row)[x];
  }
}
