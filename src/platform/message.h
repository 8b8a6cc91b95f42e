// Windows and their message queue: post from any thread, send, peek, wait, quit.
// Host events (close box, focus, keys, signals) arrive as these messages.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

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

// wParam of a kMsgClose the user asked for (the close box, Alt+F4, Escape); other close requests
// (a termination signal, a failure) carry 0.
constexpr uintptr_t kCloseByUser = 1;

struct Window;  // opaque
using WindowProc = intptr_t (*)(Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);

struct Msg {
  Window* wnd = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// A window with a client area of w x h, created hidden and centred on the desktop.
// Null on failure (fault "window.create"). There is one main window at a time.
Window* CreateMainWindow(const char* titleCp932, int clientW, int clientH, WindowProc proc);
// Sends kMsgDestroy to the window's procedure, then frees it; messages still queued for it are
// dropped. (Real host: the host window and its renderer stay, hidden, until ShutdownHost, so that
// textures can still be released after the window is gone.)
void DestroyWindow(Window* wnd);
// Showing a window that is not active activates it (kMsgActivateApp with 1 is posted).
void ShowWindow(Window* wnd, bool show);
void MinimizeWindow(Window* wnd);
// Moves the client area's top-left to (x, y) on the screen; posts kMsgMove.
void MoveWindow(Window* wnd, int x, int y);
Rect GetClientRectOnScreen(Window* wnd);
Rect GetDesktopRect();
bool IsWindowActive(Window* wnd);
// The main window while it exists, else null.
Window* MainWindow();
// The main window while it is active, else null (the owner of a box shown without one).
Window* GetActiveWindow();
void ShowCursor(bool show);

// Thread-safe; false when the window is gone.
bool PostMessage(Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Calls the window procedure now (main thread); 0 when the window is gone.
intptr_t SendMessage(Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// Queues kMsgQuit with the exit code; it arrives after every message posted before it.
void PostQuitMessage(int exitCode);

// Serves main-thread requests, takes host events into the queue, then looks at the first
// message; removes it when remove is set. kMsgQuit has wnd null and the exit code in wParam.
bool PeekMessage(Msg* out, bool remove);
// Blocks until a message is waiting (does not remove it), serving main-thread requests meanwhile.
void WaitMessage();
// The same, but for at most ms on the clock (the headless host's virtual clock simply moves on).
void WaitMessageFor(uint32_t ms);
// Calls the procedure of msg.wnd.
intptr_t DispatchMessage(const Msg& msg);

// Requests that another thread hands to the main thread (message boxes from a worker ...).
// Served by ServeMainThreadRequests(), which the main loop and every wait loop call
// (PeekMessage and WaitMessage call it too). Not re-entered: a request served while another
// one runs waits until that one is done.
void ServeMainThreadRequests();
// On the main thread runs fn at once; on another thread queues it for the main thread and
// waits until it has run.
void RunOnMainThread(const std::function<void()>& fn);
// True on the thread that started the program.
bool IsMainThread();
// The thread whose request is being served now (the calling thread outside a request).
std::thread::id RequestingThread();

}  // namespace plat
