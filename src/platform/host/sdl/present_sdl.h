// The SDL side of the presenter: a streaming ARGB8888 texture on the host's renderer, scaled to
// the window with its aspect kept.
#pragma once

#include <cstdint>

namespace plat::sdl {

// Uploads the picture and shows it (also registers the backdrop painter for modal dialogs);
// unchanged pixels are shown again only when the window needs a repaint.
void ShowFrame(const uint32_t* argb, int w, int h, bool changed = true);
// The window's content is gone or covered (exposed, resized, a dialog drew over it).
void RepaintPicture();
// Full screen at the desktop's resolution (letterboxed), or back to the window.
void SetFullScreen(bool on);
// Waits for the start of the next vertical blank of a 60 Hz display.
void WaitForVerticalBlank();
// The window's size in the coordinates mouse events use (640 x 480 without a window).
void WindowSize(int* w, int* h);

}  // namespace plat::sdl
