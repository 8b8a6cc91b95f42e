#include "platform/host/sdl/x11_errors.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace plat::sdl {
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandlerFn = ErrorHandler (*)(ErrorHandler);

ErrorHandler s_previous = nullptr;
std::atomic<int> s_ignored{0};

int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) {
    s_ignored.fetch_add(1);
    return 0;
  }
  return s_previous ? s_previous(display, error) : 0;
}

}  // namespace

void FilterStaleWindowErrors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  // SDL loads Xlib itself; we take the function from the library it loaded, never load our own.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  auto setHandler = reinterpret_cast<SetErrorHandlerFn>(dlsym(xlib, "XSetErrorHandler"));
  if (setHandler) {
    ErrorHandler before = setHandler(OnXError);
    if (before != OnXError) s_previous = before;
  }
  dlclose(xlib);  // only drops the reference NOLOAD took
}

int StaleWindowErrorsIgnored() { return s_ignored.load(); }

}  // namespace plat::sdl
