/*
 * Keeps one main window, a message queue that any thread may post to, and a list of calls other
 * threads want run on the main thread. The main thread takes messages out through PeekMessage or
 * the wait functions, which serve those calls and pump the host before looking at the queue. One
 * mutex guards the queue, the requests and the window pointer, and it is released before window
 * procedures, requested calls or host functions run, since these may come back into this code.
 */
#include "platform/message.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/fault.h"
#include "platform/host/host_api.h"
#include "platform/host/window_internal.h"
#include "platform/text.h"

namespace plat {
namespace {

// Static initialisation runs on the thread that starts the program.
const std::thread::id s_mainThread = std::this_thread::get_id();

// Lives on the stack of the thread waiting in RunOnMainThread, which cannot return before done is
// set under s_mutex; fn stays valid for the same reason.
struct Request {
  const std::function<void()>* fn;
  std::thread::id from;
  bool done = false;
};

std::mutex s_mutex;
std::condition_variable s_cv;  // a request was served
std::deque<Msg> s_queue;
std::deque<Request*> s_requests;
Window* s_main = nullptr;
bool s_serving = false;
// Set on the main thread while it runs another thread's request; the default id means no request
// is running.
thread_local std::thread::id t_requester;

// Call with s_mutex held. The pointer is compared before anything reads through it, so a stale
// pointer to a destroyed window is simply refused.
bool LiveLocked(Window* wnd) { return wnd && wnd == s_main; }

const host::WindowApi& Host() { return host::Current().window; }

// The main thread posts only while it is not waiting.
void WakeMain() {
  if (!IsMainThread()) Host().wake();
}

}  // namespace

namespace internal {

void PostFromHost(Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  {
    std::lock_guard lock(s_mutex);
    s_queue.push_back(Msg{wnd, msg, wParam, lParam});
  }
  WakeMain();
}

// An unchanged state posts nothing, so showing an active window again gives no second activation
// message. The lock ends before PostFromHost, which takes the same non-recursive mutex.
void SetActive(Window* wnd, bool active) {
  {
    std::lock_guard lock(s_mutex);
    if (!LiveLocked(wnd) || wnd->active == active) return;
    wnd->active = active;
  }
  PostFromHost(wnd, kMsgActivateApp, active ? 1 : 0, 0);
}

// Delivers just the four passive kinds for the live window; everything else keeps its place in the
// queue. Messages are gathered first and dispatched after unlocking, because a handler may post
// and so change the queue.
void DispatchWhileModal() {
  std::vector<Msg> now;
  {
    std::lock_guard lock(s_mutex);
    for (auto it = s_queue.begin(); it != s_queue.end();) {
      bool passive = it->message == kMsgActivateApp || it->message == kMsgMove ||
                     it->message == kMsgPaint || it->message == kMsgMciNotify;
      if (passive && LiveLocked(it->wnd)) {
        now.push_back(*it);
        it = s_queue.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (const Msg& m : now) DispatchMessage(m);
}

}  // namespace internal

Window* CreateMainWindow(const char* titleCp932, int clientW, int clientH, WindowProc proc) {
  if (fault::Hit("window.create")) return nullptr;
  {
    std::lock_guard lock(s_mutex);
    if (s_main) return nullptr;
  }
  auto* wnd = new Window;
  wnd->titleUtf8 = Cp932ToUtf8(titleCp932 ? titleCp932 : "");
  wnd->clientW = clientW;
  wnd->clientH = clientH;
  wnd->proc = proc;
  if (!Host().create(wnd)) {
    delete wnd;
    return nullptr;
  }
  std::lock_guard lock(s_mutex);
  // Published only once the host has created the window; until then PostMessage and SendMessage
  // refuse it.
  s_main = wnd;
  return wnd;
}

void DestroyWindow(Window* wnd) {
  {
    std::lock_guard lock(s_mutex);
    if (!LiveLocked(wnd)) return;
  }
  // Must come before s_main is cleared, or SendMessage would drop it as addressed to a dead
  // window.
  SendMessage(wnd, kMsgDestroy, 0, 0);
  Host().release(wnd);
  {
    std::lock_guard lock(s_mutex);
    s_main = nullptr;
    // Removes messages still naming this window before it is freed. Quit messages carry a null
    // window and survive.
    for (auto it = s_queue.begin(); it != s_queue.end();)
      it = it->wnd == wnd ? s_queue.erase(it) : it + 1;
  }
  delete wnd;
}

void ShowWindow(Window* wnd, bool show) {
  {
    std::lock_guard lock(s_mutex);
    if (!LiveLocked(wnd)) return;
    wnd->shown = show;
  }
  Host().show(wnd, show);
  internal::SetActive(wnd, show);
}

void MinimizeWindow(Window* wnd) {
  {
    std::lock_guard lock(s_mutex);
    if (!LiveLocked(wnd)) return;
  }
  Host().minimize(wnd);
  internal::SetActive(wnd, false);
}

void MoveWindow(Window* wnd, int x, int y) {
  {
    std::lock_guard lock(s_mutex);
    if (!LiveLocked(wnd)) return;
    wnd->x = x;
    wnd->y = y;
  }
  Host().move(wnd, x, y);
}

Rect GetClientRectOnScreen(Window* wnd) {
  {
    std::lock_guard lock(s_mutex);
    if (!LiveLocked(wnd)) return Rect{};
  }
  return Host().clientRect(wnd);
}

Rect GetDesktopRect() { return Host().desktopRect(); }

bool IsWindowActive(Window* wnd) {
  std::lock_guard lock(s_mutex);
  return LiveLocked(wnd) && wnd->active;
}

Window* MainWindow() {
  std::lock_guard lock(s_mutex);
  return s_main;
}

Window* GetActiveWindow() {
  std::lock_guard lock(s_mutex);
  return s_main && s_main->active ? s_main : nullptr;
}

void ShowCursor(bool show) { Host().showCursor(show); }

bool PostMessage(Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  {
    std::lock_guard lock(s_mutex);
    if (!LiveLocked(wnd)) return false;
    s_queue.push_back(Msg{wnd, msg, wParam, lParam});
  }
  WakeMain();
  return true;
}

intptr_t SendMessage(Window* wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  WindowProc proc;
  {
    std::lock_guard lock(s_mutex);
    if (!LiveLocked(wnd)) return 0;
    proc = wnd->proc;
  }
  return proc ? proc(wnd, msg, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  internal::PostFromHost(nullptr, kMsgQuit, static_cast<uintptr_t>(exitCode), 0);
}

// With remove false the message stays at the front, so the next call sees it again.
bool PeekMessage(Msg* out, bool remove) {
  ServeMainThreadRequests();
  Host().pump();
  std::lock_guard lock(s_mutex);
  if (s_queue.empty()) return false;
  if (out) *out = s_queue.front();
  if (remove) s_queue.pop_front();
  return true;
}

namespace {
bool MessageWaiting() {
  std::lock_guard lock(s_mutex);
  return !s_queue.empty();
}
}  // namespace

void WaitMessage() {
  for (;;) {
    ServeMainThreadRequests();
    Host().pump();
    if (MessageWaiting()) return;
    // Whatever ends the idle, the loop starts over, so a wake-up for a request is served and the
    // wait goes on.
    Host().idle();
  }
}

void WaitMessageFor(uint32_t ms) {
  const uint32_t start = TimeMs();
  for (bool first = true;; first = false) {
    ServeMainThreadRequests();
    // A host whose wait ends at once for the events it holds needs no pump before the first wait.
    if (!first || !Host().waitSeesPending) Host().pump();
    if (MessageWaiting()) return;
    // Unsigned subtraction survives a wrap of the 32-bit value: start 4294967290 and now 4 give
    // 10. With ms 0 the next line returns without waiting.
    const uint32_t passed = TimeMs() - start;
    if (passed >= ms) return;
    Host().waitFor(ms - passed);  // events that make no message (pointer moves) wait again
    // Out of time: the caller's next look at the queue takes in what came meanwhile (one pass
    // over the host's events fewer on every frame of an idle window).
    if (TimeMs() - start >= ms) return;
  }
}

intptr_t DispatchMessage(const Msg& msg) {
  if (!msg.wnd) return 0;
  return SendMessage(msg.wnd, msg.message, msg.wParam, msg.lParam);
}

bool IsMainThread() { return std::this_thread::get_id() == s_mainThread; }

std::thread::id RequestingThread() {
  return t_requester == std::thread::id() ? std::this_thread::get_id() : t_requester;
}

void ServeMainThreadRequests() {
  if (!IsMainThread()) return;
  std::unique_lock lock(s_mutex);
  // A request that itself peeks for messages gets back here; the nested call leaves the remaining
  // requests to the outer loop.
  if (s_serving) return;
  s_serving = true;
  while (!s_requests.empty()) {
    Request* r = s_requests.front();
    s_requests.pop_front();
    // Unlocked while the call runs, since it may post or send messages, which lock s_mutex.
    lock.unlock();
    t_requester = r->from;
    (*r->fn)();
    t_requester = std::thread::id();
    lock.lock();
    // Once done is set and the lock is released, the requester may return and its Request vanish,
    // so r is not used afterwards. All waiters share s_cv, hence notify_all; each checks its own
    // flag.
    r->done = true;
    s_cv.notify_all();
  }
  s_serving = false;
}

void RunOnMainThread(const std::function<void()>& fn) {
  // Queuing from the main thread would wait for itself forever, so the call runs directly.
  if (IsMainThread()) {
    fn();
    return;
  }
  Request r{&fn, std::this_thread::get_id()};
  std::unique_lock lock(s_mutex);
  s_requests.push_back(&r);
  lock.unlock();
  WakeMain();
  lock.lock();
  // If the main thread finished before the lock was retaken, done is already true and the wait
  // ends at once.
  s_cv.wait(lock, [&] { return r.done; });
}

}  // namespace plat
