// Windows and their message queue: post from any thread, send, peek, wait, quit.
// Host events (close box, focus, keys, signals) arrive as these messages.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace plat {

// Message numbers the program depends on.
enum : uint32_t {
  kMsgDestroy = 0x0002,
  kMsgMove = 0x0003,
  kMsgPaint = 0x000F,
  kMsgClose = 0x0010,
  kMsgQuit = 0x0012,
  kMsgActivateApp = 0x001C,
  kMsgKeyDown = 0x0100,
  kMsgMciNotify = 0x03B9,
  kMsgUser = 0x0400,
};

struct Window;  // opaque
using WindowProc = intptr_t (*)(Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);

struct Msg {
  Window* wnd = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// A window with a client area of w x h, created hidden. Null on failure (fault "window.create").
Window* CreateMainWindow(const char* titleCp932, int clientW, int clientH, WindowProc proc);
// Sends kMsgDestroy to the window's procedure, then frees it.
void DestroyWindow(Window* wnd);
void ShowWindow(Window* wnd, bool show);
void MinimizeWindow(Window* wnd);
Rect GetClientRectOnScreen(Window* wnd);
bool IsWindowActive(Window* wnd);

// Thread-safe; false when the window is gone.
bool PostMessage(Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Calls the window procedure now (main thread).
intptr_t SendMessage(Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Queues kMsgQuit with the exit code; it arrives after every message posted before it.
void PostQuitMessage(int exitCode);

// Takes host events into the queue, then looks at the first message; removes it when remove is set.
bool PeekMessage(Msg* out, bool remove);
// Blocks until a message is waiting (does not remove it).
void WaitMessage();
// Calls the procedure of msg.wnd.
intptr_t DispatchMessage(const Msg& msg);

// Requests that another thread hands to the main thread (message boxes from a worker ...).
// Served by ServeMainThreadRequests(), which the main loop and every wait loop call.
void ServeMainThreadRequests();

}  // namespace plat
