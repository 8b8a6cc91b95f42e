// Presented frames on the headless host: a hash of every present, the pixels of the last few,
// and dumps for looking at them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::headless {

struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // ARGB8888, top row first
  uint64_t hash = 0;
  uint32_t At(int x, int y) const { return argb[size_t(y) * size_t(width) + size_t(x)]; }
};

// Called by the presenter: keeps the frame; a counted present also advances the virtual clock
// by one frame (OnPresent). Uncounted ones (palette changes) replace the last frame's pixels.
void CaptureFrame(const uint32_t* argb, int w, int h, bool counted);

// Presents since the last ClearFrames.
int PresentCount();
// The hash of present i (0-based), 0 when out of range.
uint64_t FrameHash(int i);
// Present i's pixels while it is among the kept ones (the last KeepFrames()), else null.
const Frame* KeptFrame(int i);
// The picture shown now (after palette changes), or null before the first present.
const Frame* LastFrame();
// How many presents keep their pixels (default 8; at least 1).
void SetKeepFrames(int n);
void ClearFrames();

// Off: presents still count and advance the clock, but keep no pixels and hash nothing
// (FrameHash gives 0, LastFrame and KeptFrame null) - for benchmarks that measure the frame
// itself. On by default; turning it off drops the kept frames.
void SetCaptureFrames(bool on);

// FNV-1a over 32-bit ARGB words in four interleaved lanes, folded with the count.
uint64_t HashArgb(const uint32_t* argb, size_t count);
// Writes a frame as PNG (RGB, stored blocks) or as a 24-bit BMP to a host path.
bool WritePng(const Frame& f, const std::string& hostPath);
bool WriteBmp(const Frame& f, const std::string& hostPath);

}  // namespace plat::headless
