// The host interface: one table per area that the platform services call, filled once by the
// real host (host/sdl/) or the headless host (host/headless/). InitHost chooses the table; no
// service asks which host it runs on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/types.h"

namespace plat {

struct Window;
struct MouseReading;
struct JoyReading;
struct FileDialogRequest;
struct ModalDialogDesc;
class ModalUi;
struct DisplayInfo;
enum class LockResult;

namespace host {

// Window and messages. The queue lives in the services; the host feeds it.
struct WindowApi {
  bool (*create)(Window* wnd);  // the host's side of a new main window, hidden; false on failure
  void (*release)(Window* wnd);  // wnd is being destroyed
  void (*show)(Window* wnd, bool show);
  void (*minimize)(Window* wnd);
  void (*move)(Window* wnd, int x, int y);  // the client area's top-left; kMsgMove follows
  Rect (*clientRect)(Window* wnd);  // on the screen
  Rect (*desktopRect)();
  void (*showCursor)(bool shown);
  void (*pump)();  // takes the host's events into the queue (main thread)
  // The queue is empty and the caller blocks until a message: one step of that wait (main thread).
  void (*idle)();
  // Waits up to ms on the clock for a host event or a wake (main thread).
  void (*waitFor)(uint32_t ms);
  void (*wake)();  // ends a wait (another thread posted or asked for something)
  // waitFor returns at once while the host holds events not yet taken in, so a wait needs no
  // pump of its own before it.
  bool waitSeesPending;
};

struct InputApi {
  bool (*keyHeld)(int vk);
  bool (*readMouse)(MouseReading* out);
  int (*takeWheel)();
  bool (*pollJoystick)(unsigned id, JoyReading* out);
};

struct AudioApi {
  bool (*open)();  // the device starts pulling the mix
  void (*close)();
  // The device pulls the mix itself, in real time: music follows it and sounds through the
  // synthesiser. Otherwise music follows the clock (or the test's pulls) and is silent.
  bool realTime;
  bool keepsLog;  // what the program asks of the device is logged for tests
};

struct PresentApi {
  // Shows a finished ARGB8888 picture; counted: a present (not a palette refresh); changed: other
  // pixels than the last call's (a still frame need not be uploaded again).
  void (*show)(const uint32_t* argb, int w, int h, bool counted, bool changed);
  void (*waitVerticalBlank)();
  void (*setFullScreen)(bool on);
  // The window's size in mouse coordinates; left as given when there is none.
  void (*windowSize)(int* w, int* h);
  bool blankWaits;  // waitVerticalBlank really waits (the headless clock moves with the presents)
};

struct DialogApi {
  int (*messageBox)(Window* owner, const char* textCp932, const char* captionCp932, unsigned type);
  bool (*fileDialog)(const FileDialogRequest& req, std::string* pathCp932);
  int (*runModal)(const ModalDialogDesc& desc, const std::function<void(ModalUi&)>& body);
};

struct ClockApi {
  uint32_t (*timeMs)();
  void (*sleepMs)(uint32_t ms);
};

// Facts about the machine and the single-instance lock.
struct SystemApi {
  DisplayInfo (*displayInfo)();
  bool measuresCpuClock;  // the clock is real, so a second of it can time the CPU
  LockResult (*instanceLock)(const char* name, std::string* failure);  // failure: why, when Failed
};

struct Host {
  WindowApi window;
  InputApi input;
  AudioApi audio;
  PresentApi present;
  DialogApi dialogs;
  ClockApi clock;
  SystemApi system;
};

// The host chosen by InitHost (headless until then).
const Host& Current();

}  // namespace host
}  // namespace plat
