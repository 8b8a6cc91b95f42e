// The main thread's wait on a real X server (skipped without one): it sleeps, but never through
// something that is already there or that arrives.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) clash with it

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/host.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/host/sdl/x11_wait.h"
#include "platform/message.h"
#include "support/x11_host.h"

namespace {

intptr_t NoProc(plat::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

// Far longer than any of the cases takes: a wait that runs out has slept through its cause.
constexpr uint32_t kLongWaitMs = 20000;

class X11Wait : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string skip = StartX11Host(); !skip.empty()) GTEST_SKIP() << skip;
    wnd = plat::CreateMainWindow("Game", 64, 64, NoProc);
    ASSERT_NE(wnd, nullptr);
    Drain();
  }
  void TearDown() override {
    if (!wnd) return;
    plat::DestroyWindow(wnd);
    Drain();
    plat::ShutdownHost();
  }
  static void Drain() {
    plat::Msg m;
    while (plat::PeekMessage(&m, true)) {
    }
  }
  // Milliseconds the call took.
  static long long Took(const std::function<void()>& call) {
    const auto t0 = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  }
  plat::Window* wnd = nullptr;
};

TEST_F(X11Wait, APostFromAnotherThreadEndsTheWait) {
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    plat::PostMessage(wnd, plat::kMsgUser, 1, 2);
  });
  EXPECT_LT(Took([] { plat::WaitMessageFor(kLongWaitMs); }), kLongWaitMs);
  poster.join();
  plat::Msg m;
  ASSERT_TRUE(plat::PeekMessage(&m, true));
  EXPECT_EQ(m.message, plat::kMsgUser);
}

TEST_F(X11Wait, AnEventSdlAlreadyHoldsEndsTheWaitAtOnce) {
  SDL_Event ev{};
  ev.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&ev), 1);
  EXPECT_LT(Took([] { plat::sdl::WaitEvents(kLongWaitMs); }), kLongWaitMs);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Another client sends our window an event: still on our connection, or already read into
// Xlib's queue (as a wait for a reply does), where the connection shows nothing more.
TEST_F(X11Wait, AnEventFromTheServerEndsTheWait) {
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(xlib, nullptr);
  auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(xlib, "XOpenDisplay"));
  auto send = reinterpret_cast<Status (*)(Display*, ::Window, Bool, long, XEvent*)>(dlsym(xlib, "XSendEvent"));
  auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(xlib, "XSync"));
  auto close = reinterpret_cast<int (*)(Display*)>(dlsym(xlib, "XCloseDisplay"));
  auto queued = reinterpret_cast<int (*)(Display*, int)>(dlsym(xlib, "XEventsQueued"));
  ASSERT_TRUE(open && send && sync && close && queued);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(plat::sdl::SdlWindow(), &info));
  for (const bool readByXlib : {false, true}) {
    Display* other = open(nullptr);
    ASSERT_NE(other, nullptr);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = info.info.x11.window;
    ev.xclient.format = 32;
    ASSERT_NE(send(other, info.info.x11.window, False, NoEventMask, &ev), 0);
    sync(other, False);
    close(other);
    if (readByXlib) {
      for (int i = 0; i < 2000 && queued(info.info.x11.display, QueuedAfterReading) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_GT(queued(info.info.x11.display, QueuedAlready), 0);
    }
    EXPECT_LT(Took([] { plat::sdl::WaitEvents(kLongWaitMs); }), kLongWaitMs) << readByXlib;
    Drain();
  }
  dlclose(xlib);
}

TEST_F(X11Wait, OnlyTheXDriverWaitsOnTheConnection) {
  EXPECT_FALSE(plat::sdl::StartX11Wait(nullptr));
  EXPECT_FALSE(plat::sdl::X11Wait(0)) << "stopped by the failed start";
  EXPECT_TRUE(plat::sdl::StartX11Wait(plat::sdl::SdlWindow()));
  EXPECT_TRUE(plat::sdl::X11Wait(0));
}

}  // namespace
