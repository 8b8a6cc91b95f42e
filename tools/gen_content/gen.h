// Shared pieces of the content generator: an 8-bit picture, the palette, drawing helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/image/bmp_write.h"

namespace gen {

// Palette numbers the program draws with, and the generator's ramps.
namespace pal {
constexpr uint8_t kKey = 0;        // transparent colour (top-left pixel of Palette.bmp)
constexpr uint8_t kOutline = 1;    // darkest neutral: sprite outlines
constexpr uint8_t kDark = 16;      // screen background, darkness overlay, fades
constexpr uint8_t kFrame = 31;     // frames and grid lines
constexpr uint8_t kCursor = 39;    // cursor and centre frames
constexpr uint8_t kHover = 64;     // flag hover frame
constexpr uint8_t kBrush = 76;     // brush layer frame
constexpr uint8_t kPanel = 114;    // palette window and panel background
constexpr uint8_t kWhite = 255;    // font colour

// An 8-shade ramp: Shade(r, 0) darkest .. Shade(r, 7) lightest.
struct Ramp {
  uint8_t base;
  bool reversed = false;  // base holds the lightest shade
};
uint8_t Shade(Ramp r, int k);  // k clamped to 0..7
// Neutral greys 1..15: Grey(0) = outline black .. Grey(14) = near white.
uint8_t Grey(int k);

extern const Ramp kNight, kSteel, kGold, kOrange, kRed, kPink, kCoral, kGreen, kLeaf, kTeal, kSky,
    kCobalt, kNavy, kViolet, kPurple, kSkin, kBrown, kWood, kStone, kSlate, kSand, kIce, kWater,
    kLava, kSpark, kMagic, kToxic, kGlow, kMaroon;
// Entries 248..254: a light sky ramp of 7 shades (k 0..6, darkest first).
uint8_t SkyLight(int k);

const std::vector<plat::bmp::Rgb>& Colors();  // the 256-entry colour table
// Nearest ramp shade for an index (for recolouring): luminance 0..255 of a palette entry.
int Luma(uint8_t index);
}  // namespace pal

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  Image() = default;
  Image(int width, int height, uint8_t fill = pal::kKey) : w(width), h(height), px(size_t(width) * height, fill) {}
  uint8_t Get(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? pal::kKey : px[size_t(y) * w + x]; }
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * w + x] = c;
  }
  void Fill(int x, int y, int fw, int fh, uint8_t c);
  // Copies a rectangle; keyed copies leave out index 0.
  void Blit(const Image& src, int sx, int sy, int bw, int bh, int dx, int dy, bool keyed = true,
            bool mirror = false);
  Image Crop(int x, int y, int cw, int ch) const;
};

// Deterministic hash noise.
uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
inline int Rand(uint32_t seed, int x, int y, int n) { return int(Hash(seed, uint32_t(x), uint32_t(y)) % uint32_t(n)); }

// Drawing helpers (draw.cpp).
void Line(Image& im, int x0, int y0, int x1, int y1, uint8_t c);
void Rect(Image& im, int x, int y, int w, int h, uint8_t c);  // outline
void FillEllipse(Image& im, double cx, double cy, double rx, double ry, uint8_t c);
// A lit ellipse: shades of the ramp from k0 (shadow) to k1 (highlight), light from the top left.
void ShadedEllipse(Image& im, double cx, double cy, double rx, double ry, pal::Ramp r, int k0, int k1);
// A lit box: highlight on the top and left edges, shadow on the bottom and right.
void ShadedBox(Image& im, int x, int y, int w, int h, pal::Ramp r, int kMid);
void FillPolygon(Image& im, const std::vector<double>& xy, uint8_t c);
// Marks every key pixel of the region next to a non-key pixel with the outline colour.
void Outline(Image& im, int x, int y, int w, int h, uint8_t c = pal::kOutline, bool diagonal = false);
// Maps every non-key, non-outline pixel of the region through the ramp by luminance.
void Recolor(Image& im, int x, int y, int w, int h, pal::Ramp r, int kLo = 0, int kHi = 7);
// 2:1 reduction of a 32-px region into a 16-px one (majority of the opaque pixels).
void Shrink(const Image& src, int sx, int sy, int sw, int sh, Image& dst, int dx, int dy);

// Pixel fonts of our own (pixfont.cpp): 3x5 and 5x7 capitals, digits and a few signs.
enum class PixFont { k3x5, k5x7 };
// `tracking` narrows (negative) or widens the gap between letters, in pixels.
int TextWidth(PixFont f, const std::string& s, int scale = 1, int tracking = 0);
void Text(Image& im, PixFont f, const std::string& s, int x, int y, uint8_t c, int scale = 1, int tracking = 0);
// Caption text: a vertical ramp fill with a dark outline and a drop shadow.
void Caption(Image& im, const std::string& s, int x, int y, int scale, pal::Ramp fill, int k0, int k1,
             uint8_t outline = pal::kOutline, int tracking = 0);
// Caption centred in the box.
void CaptionIn(Image& im, const std::string& s, int bx, int by, int bw, int bh, int scale, pal::Ramp fill,
               int k0, int k1, int tracking = 0);

// The editor palette's eraser entry (32 x 32 at x, y).
void DrawEraserMark(Image& im, int x, int y);

// Output.
bool SaveBmp(const std::string& path, const Image& im);
bool MakeDirs(const std::string& path);
bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Generators, one per file family. Each returns false when a file could not be written.
bool WritePalette(const std::string& bmpDir);
bool WriteFontSheets(const std::string& bmpDir, std::string* err);
bool WriteBlocks(const std::string& bmpDir);
bool WriteCharas(const std::string& bmpDir);
bool WriteItems(const std::string& bmpDir);
bool WriteShots(const std::string& bmpDir);
bool WriteAccessory(const std::string& bmpDir);
bool WriteWindow(const std::string& bmpDir);
bool WriteTitle(const std::string& bmpDir);
bool WriteFontSP(const std::string& bmpDir);
bool WriteBackgrounds(const std::string& bmpDir);
bool WriteWaves(const std::string& waveDir);
// The effects' file names (UTF-8, without folder and extension), by sound number.
extern const char* const kWaveNames[31];
bool WriteTunes(const std::string& midiDir);
bool WriteSettings(const std::string& gameDir);
// "user_data/pltx/default.pltxk": the built-in palette, as the editor writes palettes.
bool WriteDefaultPalette(const std::string& gameDir);

}  // namespace gen

namespace gen {
// Smooth value noise in 0..1 with lattice spacing `cell`, tiling with period `period` (in lattice cells, 0 = none).
double VNoise(uint32_t seed, double x, double y, double cell, int period = 0);
// Ordered (4 x 4 Bayer) dither between shade floor(k) and floor(k) + 1 of a ramp at pixel (x, y).
uint8_t Dither(pal::Ramp r, double k, int x, int y);
// The Bayer threshold of a pixel, 0..15.
int BayerLevel(int x, int y);
// Fills a rectangle with ramp shades kLo..kHi driven by two octaves of value noise.
void NoiseFill(Image& im, int x, int y, int w, int h, pal::Ramp r, int kLo, int kHi, uint32_t seed,
               double cell = 4.0);
}  // namespace gen
