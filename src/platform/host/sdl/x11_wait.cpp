#include "platform/host/sdl/x11_wait.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

namespace plat::sdl {
namespace {

using EventsQueuedFn = int (*)(Display*, int);
using ConnectionNumberFn = int (*)(Display*);

Display* s_display = nullptr;
EventsQueuedFn s_eventsQueued = nullptr;
int s_xfd = -1;

// Made once and kept for the process: a waker on another thread never writes to a closed (and
// perhaps reused) descriptor.
int WakeFd() {
  static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return fd;
}

}  // namespace

bool StartX11Wait(SDL_Window* window) {
  StopX11Wait();
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!window || !driver || std::strcmp(driver, "x11") != 0 || WakeFd() < 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return false;
  // SDL loads Xlib itself; the functions come from the library it loaded, never a copy of our own.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return false;
  auto queued = reinterpret_cast<EventsQueuedFn>(dlsym(xlib, "XEventsQueued"));
  auto connection = reinterpret_cast<ConnectionNumberFn>(dlsym(xlib, "XConnectionNumber"));
  dlclose(xlib);  // only drops the reference NOLOAD took
  if (!queued || !connection) return false;
  s_display = info.info.x11.display;
  s_xfd = connection(s_display);
  s_eventsQueued = queued;
  return s_xfd >= 0 || (StopX11Wait(), false);
}

void StopX11Wait() {
  s_eventsQueued = nullptr;
  s_display = nullptr;
  s_xfd = -1;
}

bool X11Wait(uint32_t ms) {
  if (!s_eventsQueued) return false;
  // Events already taken in do not wake a poll: SDL's queue (the poll sentinel is not an event),
  // then Xlib's after the requests went out and what the socket holds was read.
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_POLLSENTINEL - 1) || SDL_HasEvents(SDL_POLLSENTINEL + 1, SDL_LASTEVENT))
    return true;
  if (s_eventsQueued(s_display, QueuedAfterFlush) > 0) return true;
  pollfd fds[2] = {{s_xfd, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
  poll(fds, 2, int(std::min<uint32_t>(ms, INT_MAX)));
  if (fds[1].revents & POLLIN) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(fds[1].fd, &count, sizeof count);
  }
  return true;
}

void WakeX11Wait() {
  const int fd = WakeFd();
  if (fd < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}

}  // namespace plat::sdl
