// The headless host's table: no window, no sound device, a virtual clock, scripted input and
// dialog answers (see headless.h for the test's controls).
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/host/headless/frames.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/host/host_api.h"
#include "platform/host/window_internal.h"
#include "platform/music.h"
#include "platform/sysinfo.h"

namespace plat::headless::internal {
namespace {

constexpr Rect kDesktop{0, 0, 1024, 768};

std::mutex s_wakeMutex;
std::condition_variable s_wakeCv;
bool s_woken = false;

bool CreateWindow(Window* wnd) {
  wnd->x = (kDesktop.right - wnd->clientW) / 2;
  wnd->y = (kDesktop.bottom - wnd->clientH) / 2;
  return true;
}

void MoveWindow(Window* wnd, int x, int y) {
  plat::internal::PostFromHost(wnd, kMsgMove, 0, static_cast<intptr_t>((y & 0xFFFF) << 16 | (x & 0xFFFF)));
}

Rect ClientRect(Window* wnd) { return Rect{wnd->x, wnd->y, wnd->x + wnd->clientW, wnd->y + wnd->clientH}; }

// The sequencer runs on the virtual clock: its end notices come from here.
void Pump() { PollMusic(); }

// Instead of blocking forever in a test: the test's idle handler, else a short real wait.
void Idle() {
  if (std::function<void()> idle = IdleHandler()) {
    idle();
    return;
  }
  std::unique_lock lock(s_wakeMutex);
  s_wakeCv.wait_for(lock, std::chrono::milliseconds(10), [] { return s_woken; });
  s_woken = false;
}

void Wake() {
  {
    std::lock_guard lock(s_wakeMutex);
    s_woken = true;
  }
  s_wakeCv.notify_all();
}

void ShowFrame(const uint32_t* argb, int w, int h, bool counted, bool) { CaptureFrame(argb, w, h, counted); }

DisplayInfo Display() {
  DisplayInfo info;  // a 32-bit desktop
  info.refreshHz = 60;
  return info;
}

bool OpenAudio() { return true; }

void Nothing() {}
void NothingFor(Window*) {}
void ShowNothing(Window*, bool) {}
void CursorNothing(bool) {}
void SizeUnchanged(int*, int*) {}

}  // namespace

const host::Host& Table() {
  static const host::Host table{
      {CreateWindow, NothingFor, ShowNothing, NothingFor, MoveWindow, ClientRect, [] { return kDesktop; },
       CursorNothing, Pump, Idle, SleepMs, Wake, /*waitSeesPending=*/false},
      {KeyHeld, ReadMouse, TakeWheel, PollJoystick},
      {OpenAudio, Nothing, /*realTime=*/false, /*keepsLog=*/true},
      {ShowFrame, Nothing, CursorNothing, SizeUnchanged, /*blankWaits=*/false},
      {AnswerMessageBox, AnswerFileDialog, RunModal},
      {TimeMs, SleepMs},
      {Display, /*measuresCpuClock=*/false, AcquireInstanceLock},
  };
  return table;
}

}  // namespace plat::headless::internal
