// The presenter: shows a finished picture in the window (real host) or keeps it (headless host).
// Index8 pictures go through the palette given (the hardware palette at present time, R8),
// 16-bit fields are expanded by R1, 32-bit pictures are shown as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pixel/buffer.h"
#include "platform/types.h"

namespace plat::present {

// Presents one frame (counts as a present: the headless clock advances one frame). asShown: the
// caller knows that the picture's pixels are the ones it presented last time; the frame is then
// not looked at again when it is the same buffer, size, format and palette as the last one.
void PresentFrame(const pix::Buffer& picture, const pix::PaletteEntry* palette256, bool asShown = false);
// Shows the last picture again with changed palette entries, without counting a present
// (an 8-bit screen's palette changes take effect at once).
void RefreshPalette(const pix::PaletteEntry* palette256);

// The last picture as shown: ARGB8888, LastWidth() x LastHeight() (empty before the first).
const std::vector<uint32_t>& LastFrame();
int LastWidth();
int LastHeight();

// Waits for the start of the next vertical blank of a 60 Hz display (real host; the headless
// host does not wait: its clock advances by one frame per present instead).
void WaitForVerticalBlank();
// Whether that wait really waits, so that a present behind it paces the frames by itself.
bool VerticalBlankWaits();

// Full screen shows the picture on the whole desktop, letterboxed (set by the devices'
// exclusive or full-screen modes); windowed shows it in the window's client area.
void SetFullScreen(bool on);
bool IsFullScreen();

// Where a picture of picW x picH lands in a window of winW x winH: scaled with its aspect kept,
// centred (letterboxed).
Rect PictureRect(int winW, int winH, int picW, int picH);
// Window pixel -> picture pixel under that scaling (for the mouse). False outside the picture
// (the result is then clamped to the picture's edge).
bool WindowToPicture(int winX, int winY, int winW, int winH, int picW, int picH, int* picX, int* picY);
// The same for the current window and the last picture (640 x 480 before the first).
bool WindowToPicture(int winX, int winY, int* picX, int* picY);

}  // namespace plat::present
