// The X error filter on a real X server (skipped without one).
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) clash with it

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>

#include "platform/host.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/host/sdl/x11_errors.h"
#include "platform/message.h"
#include "support/x11_host.h"

namespace {

intptr_t NoProc(plat::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

TEST(X11Errors, AnErrorAboutAWindowThatIsGoneDoesNotEndTheProgram) {
  if (const std::string skip = StartX11Host(); !skip.empty()) GTEST_SKIP() << skip;
  plat::Window* wnd = plat::CreateMainWindow("Game", 64, 64, NoProc);
  ASSERT_NE(wnd, nullptr);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(plat::sdl::SdlWindow(), &info));
  Display* display = info.info.x11.display;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(xlib, nullptr);
  auto translate = reinterpret_cast<Bool (*)(Display*, ::Window, ::Window, int, int, int*, int*, ::Window*)>(
      dlsym(xlib, "XTranslateCoordinates"));
  auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(xlib, "XSync"));
  ASSERT_TRUE(translate && sync);
  const int ignored = plat::sdl::StaleWindowErrorsIgnored();
  int x = 0, y = 0;
  ::Window child = 0;
  // A window id no client holds: the server answers BadWindow, as for a frame destroyed meanwhile.
  translate(display, static_cast<::Window>(0x1fffffe), DefaultRootWindow(display), 0, 0, &x, &y, &child);
  sync(display, False);
  EXPECT_EQ(plat::sdl::StaleWindowErrorsIgnored(), ignored + 1);
  dlclose(xlib);
  plat::DestroyWindow(wnd);
  plat::ShutdownHost();
}

}  // namespace
