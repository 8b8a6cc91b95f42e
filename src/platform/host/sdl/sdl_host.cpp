/*
 * Runs the one SDL window of the program and offers it to the platform code as a table of
 * functions. SDL events are polled, turned into messages and posted to the window's queue;
 * termination signals only raise atomics, which the pump later turns into a close message.
 * StartSdl comes before CreateHostWindow, and StopSdl ends both. Releasing the window merely hides
 * it and detaches our Window, after which events are dropped.
 */
#include "platform/host/sdl/sdl_host.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "platform/host/host_api.h"
#include "platform/host/sdl/imgui_modal.h"
#include "platform/host/sdl/input_sdl.h"
#include "platform/host/sdl/keys_sdl.h"
#include "platform/host/sdl/present_sdl.h"
#include "platform/host/sdl/x11_errors.h"
#include "platform/host/sdl/x11_wait.h"
#include "platform/host/window_internal.h"
#include "platform/lock.h"
#include "platform/sysinfo.h"

namespace plat::sdl {
namespace {

// Zero until StartSdl registers it, and (Uint32)-1 when SDL has no event numbers left; Wake tests
// for both.
Uint32 s_wakeEvent = 0;
SDL_Window* s_window = nullptr;
SDL_Renderer* s_renderer = nullptr;
Window* s_wnd = nullptr;  // our window for s_window, null after DestroyWindow
void (*s_backdrop)() = nullptr;

std::atomic<int> s_signals{0};  // termination signals not yet turned into a close request
// Unlike s_signals this is not used up by posting the close: it stays set until the next StartSdl.
std::atomic<bool> s_terminated{false};
struct sigaction s_oldInt, s_oldTerm;

// Runs in signal context, possibly in the middle of a queue operation, so it only touches atomics
// and leaves the posting to PostSignalledClose.
void OnTerminationSignal(int) {
  s_terminated.store(true);
  s_signals.fetch_add(1);
}

// x goes in the low 16 bits and y in the next 16: (300, 20) gives 0x0014012C. A negative
// coordinate keeps only its low 16 bits, so the reader has to sign-extend each half.
intptr_t PackPoint(int x, int y) { return static_cast<intptr_t>((y & 0xFFFF) << 16 | (x & 0xFFFF)); }

}  // namespace

bool StartSdl() {
  // Our own handlers instead of SDL's, which made a signal an SDL_QUIT like the last window's
  // close: the start-up dialog quits on a signal but ignores the close box.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
  // Needs SDL_Init first: it asks for the current video driver and looks for the Xlib that SDL has
  // loaded.
  FilterStaleWindowErrors();
  s_wakeEvent = SDL_RegisterEvents(1);
  s_signals.store(0);
  s_terminated.store(false);
  struct sigaction sa {};
  sa.sa_handler = OnTerminationSignal;
  sigemptyset(&sa.sa_mask);
  // Restartable system calls go on after a signal instead of failing with EINTR. poll is not among
  // them, so a signal still cuts X11Wait short.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, &s_oldInt);
  sigaction(SIGTERM, &sa, &s_oldTerm);
  input_internal::StartInput();
  return true;
}

// Users go before what they use: the X wait drops its display pointer and ImGui shuts down while
// the renderer and window still exist. The previous signal handlers return last.
void StopSdl() {
  StopX11Wait();
  ShutdownImGui();
  if (s_renderer) SDL_DestroyRenderer(s_renderer);
  if (s_window) SDL_DestroyWindow(s_window);
  s_renderer = nullptr;
  s_window = nullptr;
  s_wnd = nullptr;
  SDL_Quit();
  sigaction(SIGINT, &s_oldInt, nullptr);
  sigaction(SIGTERM, &s_oldTerm, nullptr);
}

// Any number of signals collapses into one close message. Without a window the count is not
// cleared, so a signal during start-up is posted once a window exists. wParam 0 sets it apart from
// a close by the user.
void PostSignalledClose() {
  if (s_wnd && s_signals.exchange(0) > 0) internal::PostFromHost(s_wnd, kMsgClose, 0, 0);
}

bool TerminationSignalled() { return s_terminated.load(); }

void ClearInputLatches() { input_internal::ClearLatches(); }

SDL_Window* SdlWindow() { return s_window; }
SDL_Renderer* SdlRenderer() { return s_renderer; }

void SetBackdropPainter(void (*painter)()) { s_backdrop = painter; }

// Draws without presenting; the caller adds its own drawing and presents.
void PaintBackdrop() {
  if (!s_renderer) return;
  SDL_SetRenderDrawColor(s_renderer, 0, 0, 0, 255);
  SDL_RenderClear(s_renderer);
  if (s_backdrop) s_backdrop();
}

// Succeeds once per StartSdl, since s_window outlives ReleaseHostWindow. The window starts hidden,
// and s_wnd is set only when the renderer exists too, so a failure leaves nothing half made.
bool CreateHostWindow(Window* wnd) {
  if (s_window) return false;
  s_window = SDL_CreateWindow(wnd->titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              wnd->clientW, wnd->clientH, SDL_WINDOW_HIDDEN);
  if (!s_window) return false;
  s_renderer = SDL_CreateRenderer(s_window, -1, SDL_RENDERER_ACCELERATED);
  if (!s_renderer) s_renderer = SDL_CreateRenderer(s_window, -1, SDL_RENDERER_SOFTWARE);
  if (!s_renderer) {
    SDL_DestroyWindow(s_window);
    s_window = nullptr;
    return false;
  }
  s_wnd = wnd;
  StartX11Wait(s_window);
  return true;
}

void ReleaseHostWindow(Window* wnd) {
  if (wnd != s_wnd) return;
  SDL_HideWindow(s_window);
  s_wnd = nullptr;
}

void ShowHostWindow(Window* wnd, bool show) {
  if (wnd != s_wnd) return;
  if (show) {
    SDL_ShowWindow(s_window);
    SDL_RaiseWindow(s_window);
    SDL_SetWindowInputFocus(s_window);  // without a window manager nothing else gives it focus
  } else {
    SDL_HideWindow(s_window);
  }
}

void MinimizeHostWindow(Window* wnd) {
  if (wnd == s_wnd) SDL_MinimizeWindow(s_window);
}

Rect HostClientRect(Window* wnd) {
  if (wnd != s_wnd) return Rect{};
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(s_window, &x, &y);
  SDL_GetWindowSize(s_window, &w, &h);
  // Right and bottom are exclusive: a 640 x 480 window at (100, 50) gives {100, 50, 740, 530}.
  return Rect{x, y, x + w, y + h};
}

void MoveHostWindow(Window* wnd, int x, int y) {
  if (wnd == s_wnd) SDL_SetWindowPosition(s_window, x, y);
}

Rect HostDesktopRect() {
  SDL_Rect r{0, 0, 640, 480};
  int display = s_window ? SDL_GetWindowDisplayIndex(s_window) : 0;
  // Display 0 stands in before there is a window or when SDL cannot tell which display it is on.
  if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &r) != 0) return Rect{0, 0, 640, 480};
  return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
}

void SetCursorShown(bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

void TranslateEvent(const SDL_Event& ev) {
  Window* w = s_wnd;
  if (!w) return;
  switch (ev.type) {
    case SDL_QUIT:  // the last window closed
      internal::PostFromHost(w, kMsgClose, kCloseByUser, 0);
      break;
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: internal::PostFromHost(w, kMsgClose, kCloseByUser, 0); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: internal::SetActive(w, true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: internal::SetActive(w, false); break;
        case SDL_WINDOWEVENT_MOVED:
          internal::PostFromHost(w, kMsgMove, 0, PackPoint(ev.window.data1, ev.window.data2));
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          // Without this mark ShowFrame would skip an unchanged picture and leave the exposed area
          // stale.
          RepaintPicture();
          internal::PostFromHost(w, kMsgPaint, 0, 0);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: RepaintPicture(); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: {
      // Without a window manager Alt+F4 arrives as a key: it asks to close, as the close box does.
      if (ev.key.keysym.scancode == SDL_SCANCODE_F4 && (ev.key.keysym.mod & KMOD_ALT)) {
        internal::PostFromHost(w, kMsgClose, kCloseByUser, 0);
        break;
      }
      // Keys with Alt are system keys there, not key-down messages; sides fold into one key.
      if (ev.key.keysym.mod & KMOD_ALT) break;
      uint16_t vk = VkFromScancode(ev.key.keysym.scancode);
      if (vk == kVkLShift || vk == kVkRShift) vk = kVkShift;
      if (vk == kVkLControl || vk == kVkRControl) vk = kVkControl;
      if (vk == kVkLMenu || vk == kVkRMenu) break;
      // Bit 30 marks an auto-repeat and the low bits hold a count of 1: a first press sends 1, a
      // repeat 0x40000001. Unmapped keys (0) post nothing.
      if (vk) internal::PostFromHost(w, kMsgKeyDown, vk, (ev.key.repeat ? 1 << 30 : 0) | 1);
      break;
    }
    default: break;
  }
}

void PumpEvents() {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) TranslateEvent(ev);
  PostSignalledClose();
}

void WaitEvents(uint32_t timeoutMs) {
  if (X11Wait(timeoutMs)) return;  // the caller takes the events in
  SDL_Event ev;
  // The clamp matters because 0xFFFFFFFF would become -1, which SDL takes as a wait without end.
  // One event at most is translated here; the rest stay queued for PumpEvents.
  if (SDL_WaitEventTimeout(&ev, static_cast<int>(std::min<uint32_t>(timeoutMs, INT32_MAX)))) TranslateEvent(ev);
}

// The pushed event ends SDL's own wait, and WakeX11Wait ends the poll on the X connection.
// TranslateEvent ignores the event, as its type matches no case.
void Wake() {
  if (!s_wakeEvent || s_wakeEvent == static_cast<Uint32>(-1)) return;
  SDL_Event ev{};
  ev.type = s_wakeEvent;
  SDL_PushEvent(&ev);
  WakeX11Wait();
}

namespace {

void Idle() { WaitEvents(10); }
void ShowPicture(const uint32_t* argb, int w, int h, bool, bool changed) { ShowFrame(argb, w, h, changed); }
// Wraps to 0 after about 49.7 days, so compare times by unsigned subtraction.
uint32_t Ticks() { return SDL_GetTicks(); }
void Delay(uint32_t ms) { SDL_Delay(ms); }

}  // namespace

// Entries are matched by position, and several share a signature: swapping ReleaseHostWindow and
// MinimizeHostWindow would still compile.
const host::Host& Table() {
  static const host::Host table{
      {CreateHostWindow, ReleaseHostWindow, ShowHostWindow, MinimizeHostWindow, MoveHostWindow, HostClientRect,
       HostDesktopRect, SetCursorShown, PumpEvents, Idle, WaitEvents, Wake, /*waitSeesPending=*/true},
      {input_internal::SdlKeyHeld, input_internal::SdlReadMouse, input_internal::SdlTakeWheel,
       input_internal::SdlPollJoystick},
      {OpenAudioDevice, CloseAudioDevice, /*realTime=*/true, /*keepsLog=*/false},
      {ShowPicture, WaitForVerticalBlank, SetFullScreen, WindowSize, /*blankWaits=*/true},
      {ShowMessageBox, ShowFileDialog, RunImGuiModal},
      {Ticks, Delay},
      {QueryDisplay, /*measuresCpuClock=*/true, AcquireInstanceLockFile},
  };
  return table;
}

}  // namespace plat::sdl
