// A stand-in for the other subsystems behind g_AppServices: records every call, fails the steps a test
// names, and keeps the state the shell reads back (back end up, windowed, presents).
#pragma once

#include <functional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "app/app_services.h"

struct FakeSubsystems {
  std::set<std::string> fail;          // service names that fail (DDInit fails every call while named)
  int ddInitFailures = 0;              // ... or the first n DDInit calls fail
  int lostPresents = 0;                // the first n Direct3D presents report a lost device
  unsigned monitorHz = 60;
  int font16Glyphs = -1;
  bool backendActive = false;
  bool d3d = false;
  bool windowed = false;
  std::vector<DDInitArgs> ddInits;
  std::vector<std::string> calls;      // service names in call order
  std::vector<std::string> fpsTexts;
  std::vector<std::pair<int, unsigned>> ddPresents;  // (bltPresent, fps)
  int openWorlds = -1;
  int openHell = -1;
  plat::Rect clientRect;
  std::vector<uintptr_t> musicNotices;
  std::vector<intptr_t> musicDevices;
  std::function<void()> onReadPad;     // runs at each frame's input step
  bool presentPaces = false;           // the end of frame waits for the vertical blank by itself

  int Count(const std::string& name) const;
};

extern FakeSubsystems g_Fake;

// Installs the fake table in g_AppServices (and a fresh g_Fake); the destructor puts the defaults back.
class FakeServicesScope {
 public:
  FakeServicesScope();
  ~FakeServicesScope();
  FakeServicesScope(const FakeServicesScope&) = delete;
  FakeServicesScope& operator=(const FakeServicesScope&) = delete;
};
