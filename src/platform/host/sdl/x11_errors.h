// X protocol errors about windows that are already gone.
#pragma once

namespace plat::sdl {

// Under SDL's X11 driver: an error about a window that no longer exists is ignored instead of
// ending the program; every other error goes to the handler that was there. A window manager
// destroys its frame while SDL still asks about it (a full-screen window hidden at the close),
// and Xlib's own handler then ended the program with status 1. Other drivers: nothing.
void FilterStaleWindowErrors();
// How many such errors were ignored so far.
int StaleWindowErrorsIgnored();

}  // namespace plat::sdl
