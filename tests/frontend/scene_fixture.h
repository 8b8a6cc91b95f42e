// The real program's subsystems on the headless host in a copy of the generated game directory,
// driven frame by frame through g_SceneManager: keys before each frame, what was heard and drawn after.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/temp_dir.h"

struct SurfaceDesc;

// System.ini of a display mode (DirectDraw unless d3d is set).
struct DisplayMode {
  int d3d, window, bpp;
};
inline constexpr DisplayMode kWindowed32{0, 1, 32};
inline constexpr DisplayMode kFullScreen8{0, 0, 8};

class SceneTest : public ::testing::Test {
 protected:
  SceneTest();
  ~SceneTest() override;

  // The start-up of the real program (window, InitApp) on the copied game directory.
  void Boot(DisplayMode mode = kWindowed32);
  // The game composition: music, the three mode flags, world and hell counts, lives, and the rest.
  void WriteConstruction(std::vector<int32_t> fields);
  // A composition with the given mode flags and otherwise the defaults (music on, 4 worlds, 8 hell stages, 3 lives).
  void WriteModes(int worlds, int hell, int user);

  // A fresh stage marked by its time limit, with input words when given, through the program's writer.
  static void WriteStage(const char* path, int mark, const std::vector<uint32_t>* log = nullptr);

  // Holds exactly these keys (virtual keys; the rest of arrows, Z and X released) from the next frame on.
  static void Keys(std::initializer_list<int> held);
  // Runs frames with the keys as they are; every close request posted meanwhile is counted.
  void Run(int frames = 1);
  // Presses a key for one frame, then releases everything for one frame.
  void Tap(int vk);

  // The sound groups played since the last call, in order.
  static std::vector<int> TakeSounds();
  int TakeCloseRequests();

  // True when every pixel of the source rectangle that is not the transparent colour (all of them when
  // opaque) is in the back buffer at (x, y), and at least one of them differs from what lies under it
  // in `under` (when given), so that a probe cannot pass on a picture of the same colours.
  static bool Shown(int x, int y, SurfaceDesc* src, int sx, int sy, int w, int h, bool keyed,
                    SurfaceDesc* under = nullptr);
  static uint32_t BackPixel(int x, int y);
  // Text of the 32 x 32 font (surface 2) as the bitmap-font printer lays it out from (x, y).
  static bool TextShown(int x, int y, const char* text);
  // The menu cursor (surface 26's cell at (0, 0)) at (x, y).
  static bool CursorShown(int x, int y);

  // Takes the queued messages: close requests are counted and held back, the others dispatched.
  void Drain();
  // Delivers the close requests held back and dispatches until the window is gone, then runs the
  // shutdown as WinMain does.
  void CloseProgram();

  TempDir dir;
  int closes = 0;
  bool booted = false;
};
