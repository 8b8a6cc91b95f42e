// The text engine behind the device-context and D3DX-like text: CP932 text drawn with monochrome glyphs
// from an outline font (or a built-in test face) into a caller's pixel buffer, and measured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace plat {

// The five surface formats text is drawn into.
enum class TextFormat { Index8, R5G6B5, A1R5G5B5, X8R8G8B8, A8R8G8B8 };

// A caller's pixel buffer: `pitch` bytes per row, `width` x `height` pixels.
struct TextTarget {
  void* pixels = nullptr;
  int32_t pitch = 0;
  int32_t width = 0;
  int32_t height = 0;
  TextFormat format = TextFormat::X8R8G8B8;
};

struct TextSize {
  int32_t cx = 0;
  int32_t cy = 0;
};

int TextBytesPerPixel(TextFormat format);

// The pixel value of an 8-bit-per-channel colour: 16-bit fields take the top bits (v >> (8 - n)),
// A1R5G5B5 and A8R8G8B8 get a full alpha, X8R8G8B8 a top byte of 0. Index8 has no RGB form (0).
uint32_t TextPixelFromRgb(TextFormat format, uint8_t r, uint8_t g, uint8_t b);

// Length of the CP932 character at s[i]: 2 for a lead byte followed by a trail byte, else 1
// (a lone lead byte, also at the end, is a character of its own). 0 at the end.
size_t Cp932CharLength(std::string_view s, size_t i);

// One character's monochrome picture, kept as horizontal runs of ink.
struct GlyphSpan {
  int16_t y;   // row below the cell's top
  int16_t x;   // column from the pen position
  int16_t len;
};

class TextFace {
 public:
  ~TextFace();
  TextFace(const TextFace&) = delete;
  TextFace& operator=(const TextFace&) = delete;

  // Finds a face through fontconfig by its name (CP932 bytes; empty picks the default Japanese face),
  // with a cell `height` pixels high and, when `width` is not 0, that average character width.
  // Null, with the reason in *error, when no face with Japanese glyphs can be opened.
  static std::unique_ptr<TextFace> Open(std::string_view faceCp932, int height, int width, std::string* error);

  // A deterministic face for tests: single-byte characters are height/2 wide, two-byte ones height wide.
  // Every character but the space and control codes is the outline of its cell less the last column
  // (columns 0..advance-2, rows 0..height-1), with bit i of its code as ink at (1 + i, 2) inside,
  // for i < advance - 3. Control codes have no ink and no width; the space is ink-free.
  static std::unique_ptr<TextFace> OpenBuiltin(int height);

  int32_t Height() const { return height_; }
  int32_t Ascent() const { return ascent_; }
  // The font file behind the face ("" for the built-in face).
  const std::string& FilePath() const { return path_; }

  // Width of one line (every byte a character, '\n' included) and the cell height.
  TextSize Measure(std::string_view cp932);
  // Draws one line with the top-left of its first cell at (x, y), in `pixel` (a palette index at 8 bits,
  // else a pixel value of the target's format); ink outside the target, or outside *clip, is dropped.
  // Returns the width drawn over, as Measure gives it.
  int32_t DrawLine(const TextTarget& target, int32_t x, int32_t y, std::string_view cp932, uint32_t pixel,
                   const Rect* clip = nullptr);
  // Lines split at '\n', each `lineHeight` lower than the last.
  void DrawLines(const TextTarget& target, int32_t x, int32_t y, std::string_view cp932, uint32_t pixel,
                 int32_t lineHeight, const Rect* clip = nullptr);

  // Glyph cache figures: characters cached, and how many times a glyph was made.
  size_t CachedGlyphs() const;
  size_t RasterisedCount() const { return rasterised_; }
  void ClearCache();

 private:
  struct Glyph;
  struct Impl;
  TextFace();
  const Glyph& GlyphFor(std::string_view ch);
  Glyph MakeGlyph(uint32_t code);

  std::unique_ptr<Impl> impl_;
  int32_t height_ = 0;
  int32_t ascent_ = 0;
  std::string path_;
  size_t rasterised_ = 0;
};

}  // namespace plat
