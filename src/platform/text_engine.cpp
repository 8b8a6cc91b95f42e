/*
 * Turns CP932 text into horizontal runs of ink and paints them into a caller's buffer in 8, 16 or
 * 32 bits per pixel. Opening a face finds a font file through fontconfig, loads it with FreeType
 * and opens an iconv decoder; the built-in face needs none of these. Measuring and drawing both
 * cut the text with Cp932CharLength and add up the advances of glyphs from a per-face cache, so
 * their widths agree. A glyph is made the first time it is asked for, so measuring changes the
 * face as well, and calls on one face must not overlap.
 */
#include "platform/text_engine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/fault.h"
#include "platform/text.h"

namespace plat {

namespace {

// Character a CP932 sequence without a Unicode form stands for (the code page's default character).
constexpr uint32_t kDefaultChar = 0x30FB;  // ・

// Faces tried after the one asked for: the IPA faces play the part of the Japanese system faces.
constexpr const char* kFallbackFamilies[] = {"IPAPGothic", "IPAGothic"};
constexpr const char* kDefaultFace = "ＭＳ Ｐゴシック";

// One FreeType library shared by every face; it lives while a face does.
struct FtLibrary {
  FT_Library lib = nullptr;
  ~FtLibrary() {
    if (lib) FT_Done_FreeType(lib);
  }
};

std::shared_ptr<FtLibrary> SharedLibrary() {
  // The weak pointer does not keep the library alive: when the last face goes, FreeType is shut
  // down, and the next call here starts a new one.
  static std::weak_ptr<FtLibrary> shared;
  std::shared_ptr<FtLibrary> lib = shared.lock();
  if (!lib) {
    lib = std::make_shared<FtLibrary>();
    if (FT_Init_FreeType(&lib->lib) != 0) {
      // A null handle tells the destructor that there is nothing to shut down.
      lib->lib = nullptr;
      return nullptr;
    }
    shared = lib;
  }
  return lib;
}

// Converts with iconv; false when the input has no form in `to`.
bool Convert(iconv_t cd, std::string_view in, std::string* out) {
  // Null buffers put the descriptor back in its initial state, so a conversion that failed halfway
  // leaves nothing behind for this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Two input bytes get 2 * 4 + 8 = 16 output bytes, while one UTF-32 character needs 4.
  std::string result(in.size() * 4 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = result.data();
  size_t dstLeft = result.size();
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
  // A null input flushes what the converter may still hold back, which belongs to the result too.
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
  // dstLeft counts the unused bytes: with 16 reserved and 12 left, 4 were written.
  result.resize(result.size() - dstLeft);
  *out = std::move(result);
  return true;
}

// One hiragana and one katakana letter stand for the whole script here. The charset belongs to the
// pattern, so it is not freed.
bool HasJapanese(FcPattern* font) {
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
  return FcCharSetHasChar(charset, 0x3042) && FcCharSetHasChar(charset, 0x30A2);  // あ, ア
}

// Asks fontconfig for the best face among `families` that has Japanese glyphs.
bool MatchFace(const std::vector<std::string>& families, std::string* path, int* index) {
  // Runs once per process. A failed start is remembered as well, so later calls return false
  // without trying again.
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit([] { FcFini(); });  // fontconfig keeps a little state until it is finished
    return true;
  }();
  if (!ready) return false;
  FcPattern* pattern = FcPatternCreate();
  // The order counts: fontconfig prefers the families added first.
  for (const std::string& family : families)
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions have to be done before FcFontMatch, which expects a pattern completed with
  // the configuration's rules and the defaults.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pattern, &result);
  bool found = false;
  // FcFontMatch gives the nearest font even when none of the families is installed, so a result
  // alone does not prove that it can show Japanese.
  if (font && HasJapanese(font)) {
    // The string points into `font`, so it is copied to *path before the pattern is destroyed.
    FcChar8* file = nullptr;
    int faceIndex = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
      // The index selects a face inside a collection file; it stays 0 when the pattern has none.
      FcPatternGetInteger(font, FC_INDEX, 0, &faceIndex);
      *path = reinterpret_cast<const char*>(file);
      *index = faceIndex;
      found = true;
    }
  }
  if (font) FcPatternDestroy(font);
  FcPatternDestroy(pattern);
  return found;
}

// Pitches need not be multiples of the pixel size, so pixels are stored byte-wise.
template <typename P>
void FillSpan(uint8_t* row, int32_t x, int32_t len, uint32_t pixel) {
  const P value = static_cast<P>(pixel);
  uint8_t* p = row + static_cast<ptrdiff_t>(x) * sizeof(P);
  for (int32_t i = 0; i < len; ++i, p += sizeof(P)) std::memcpy(p, &value, sizeof(P));
}

}  // namespace

int TextBytesPerPixel(TextFormat format) {
  switch (format) {
    case TextFormat::Index8:
      return 1;
    case TextFormat::R5G6B5:
    case TextFormat::A1R5G5B5:
      return 2;
    case TextFormat::X8R8G8B8:
    case TextFormat::A8R8G8B8:
      return 4;
  }
  return 4;
}

uint32_t TextPixelFromRgb(TextFormat format, uint8_t r, uint8_t g, uint8_t b) {
  switch (format) {
    case TextFormat::Index8:
      return 0;
    case TextFormat::R5G6B5:
      // Example: r = 255, g = 128, b = 8 gives 31 << 11 | 32 << 5 | 1 = 0xFC01. In A1R5G5B5 the
      // same colour gives 0xFE01.
      return (uint32_t{r} >> 3) << 11 | (uint32_t{g} >> 2) << 5 | (uint32_t{b} >> 3);
    case TextFormat::A1R5G5B5:
      return 0x8000u | (uint32_t{r} >> 3) << 10 | (uint32_t{g} >> 3) << 5 | (uint32_t{b} >> 3);
    case TextFormat::X8R8G8B8:
      return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
    case TextFormat::A8R8G8B8:
      return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
  }
  return 0;
}

// The 0 at the end stops the loops in Measure and DrawLine; any other position gives at least 1,
// so they always advance. The size is tested before the second byte is read.
size_t Cp932CharLength(std::string_view s, size_t i) {
  if (i >= s.size()) return 0;
  const bool pair = IsCp932Lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() &&
                    IsCp932Trail(static_cast<unsigned char>(s[i + 1]));
  return pair ? 2 : 1;
}

// Spans are relative to the pen and the cell's top and hold no colour, so one cached glyph serves
// any position, pixel value and target format.
struct TextFace::Glyph {
  int32_t advance = 0;
  std::vector<GlyphSpan> spans;
};

struct TextFace::Impl {
  // FreeType faces must be closed before their library. The destructor's body closes the face
  // while this member still holds the library.
  std::shared_ptr<FtLibrary> library;
  FT_Face face = nullptr;
  // iconv_open reports failure with -1, not null, so -1 also marks "no decoder", as in the
  // built-in face.
  iconv_t decoder = reinterpret_cast<iconv_t>(-1);
  // Glyphs by code: single bytes in a table, two-byte characters (lead << 8 | trail) in a map.
  std::array<std::optional<Glyph>, 256> single;
  // Inserting into an unordered_map does not move its elements, so references from GlyphFor stay
  // valid while more characters are cached.
  std::unordered_map<uint32_t, Glyph> pairs;

  ~Impl() {
    if (face) FT_Done_Face(face);
    if (decoder != reinterpret_cast<iconv_t>(-1)) iconv_close(decoder);
  }

  // Rebuilds the character's bytes, lead byte first, and decodes them. Code 0x82A0 becomes the
  // bytes 82 A0, iconv returns 42 30 00 00, and the result is 0x3042.
  uint32_t Decode(uint32_t code) {
    char bytes[2];
    size_t n = 0;
    if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
    bytes[n++] = static_cast<char>(code & 0xFF);
    std::string utf32;
    // Anything but exactly one UTF-32 unit counts as a character without a Unicode form.
    if (!Convert(decoder, std::string_view(bytes, n), &utf32) || utf32.size() != 4) return kDefaultChar;
    const auto* u = reinterpret_cast<const unsigned char*>(utf32.data());
    return uint32_t{u[0]} | uint32_t{u[1]} << 8 | uint32_t{u[2]} << 16 | uint32_t{u[3]} << 24;
  }
};

TextFace::TextFace() : impl_(std::make_unique<Impl>()) {}
TextFace::~TextFace() = default;

std::unique_ptr<TextFace> TextFace::Open(std::string_view faceCp932, int height, int width, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<TextFace> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (height <= 0) return fail("bad font height");
  std::string name = faceCp932.empty() ? kDefaultFace : Cp932ToUtf8(faceCp932);
  if (fault::Hit("text.font")) return fail("no font for \"" + name + "\"");

  std::string path;
  int index = 0;
  std::vector<std::string> families{name};
  families.insert(families.end(), std::begin(kFallbackFamilies), std::end(kFallbackFamilies));
  // The first search puts the asked name before the fallbacks. If its best match lacks kana, the
  // second search leaves the name out, so an installed Latin font does not hide the Japanese ones.
  if (!MatchFace(families, &path, &index) &&
      !MatchFace({std::begin(kFallbackFamilies), std::end(kFallbackFamilies)}, &path, &index))
    return fail("no font with Japanese glyphs for \"" + name + "\"");

  // From here each failing return destroys the half-built face, and ~Impl closes just what was
  // opened so far.
  std::unique_ptr<TextFace> face(new TextFace);
  Impl& impl = *face->impl_;
  impl.library = SharedLibrary();
  if (!impl.library) return fail("FreeType could not start");
  if (FT_New_Face(impl.library->lib, path.c_str(), index, &impl.face) != 0) {
    impl.face = nullptr;
    return fail("cannot open font file " + path);
  }
  impl.decoder = iconv_open("UTF-32LE", "CP932");
  if (impl.decoder == reinterpret_cast<iconv_t>(-1)) return fail("no CP932 converter");

  // The cell is the face's ascender plus descender, `height` pixels; for the IPA faces that is the em,
  // as for the system face they stand in for.
  FT_Face f = impl.face;
  // FreeType's descender is normally negative, so subtracting it adds its depth. The lower bound
  // of 1 keeps the divisions below from dividing by zero.
  const long cellUnits = std::max<long>(f->ascender - f->descender, 1);
  const long upem = std::max<long>(f->units_per_EM, 1);
  // Sizes are in 1/64 pixel, and at 72 dpi a point is a pixel. With ascender 900, descender -300,
  // 1000 units per em and height 24, this is 24 * 1000 * 64 / 1200 = 1280, an em of 20 pixels.
  const FT_F26Dot6 emY = static_cast<FT_F26Dot6>(int64_t{height} * upem * 64 / cellUnits);
  FT_F26Dot6 emX = emY;
  // The average character is taken as half an em wide, so width 8 asks for an em of 16 pixels.
  if (width > 0) emX = static_cast<FT_F26Dot6>(int64_t{width} * 2 * 64);
  if (FT_Set_Char_Size(f, emX, emY, 72, 72) != 0) return fail("font cannot be scaled: " + path);
  face->height_ = height;
  // Adding half the divisor rounds to the nearest pixel. With the same font at height 25 the exact
  // ascent is 18.75, and (45000 + 1200) / 2400 gives 19.
  face->ascent_ = static_cast<int32_t>((int64_t{f->ascender} * height * 2 + cellUnits) / (cellUnits * 2));
  face->path_ = path;
  return face;
}

// Leaves impl_->face null, which is what makes MakeGlyph draw its own pattern. Height 16 gives
// ascent 14.
std::unique_ptr<TextFace> TextFace::OpenBuiltin(int height) {
  std::unique_ptr<TextFace> face(new TextFace);
  face->height_ = std::max(height, 1);
  face->ascent_ = face->height_ - face->height_ / 8;
  return face;
}

// GlyphFor caches whatever this returns, an empty glyph after a FreeType failure included, so a
// failed character is not tried again until the cache is cleared.
TextFace::Glyph TextFace::MakeGlyph(uint32_t code) {
  ++rasterised_;
  Glyph glyph;
  if (code < 0x20) return glyph;  // control codes take no room
  if (!impl_->face) {
    glyph.advance = code > 0xFF ? height_ : height_ / 2;
    if (code == 0x20) return glyph;
    const int16_t w = static_cast<int16_t>(glyph.advance - 1);
    if (w <= 0) return glyph;
    for (int16_t y = 0; y < height_; ++y) {
      if (y == 0 || y == height_ - 1) {
        glyph.spans.push_back({y, 0, w});
        continue;
      }
      glyph.spans.push_back({y, 0, 1});
      // For 'A' (0x41) at height 16 the advance is 8, so bits 0 to 4 are shown: bit 0 puts ink in
      // column 1, and bit 6 falls outside.
      if (y == 2) {
        for (int16_t i = 0; i < glyph.advance - 3; ++i)
          if (i < 32 && (code >> i) & 1) glyph.spans.push_back({y, static_cast<int16_t>(1 + i), 1});
      }
      // With a single ink column the left edge already covers it.
      if (w > 1) glyph.spans.push_back({y, static_cast<int16_t>(w - 1), 1});
    }
    return glyph;
  }

  FT_Face f = impl_->face;
  const uint32_t ch = impl_->Decode(code);
  if (FT_Load_Char(f, ch, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return glyph;
  FT_GlyphSlot slot = f->glyph;
  // Rounds 1/64 pixels to whole ones: 500 becomes 532 >> 6 = 8.
  glyph.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
  // A font may supply a ready bitmap, which needs no rendering. If rendering fails, the glyph
  // keeps its advance but has no ink.
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bm = slot->bitmap;
  // bitmap_top counts upwards from the baseline, cell rows downwards from the top: ascent 18 and
  // bitmap_top 15 put the first row at 3.
  const int top = ascent_ - slot->bitmap_top;
  // Monochrome: a pixel is ink when the outline covers half of it or more.
  for (unsigned r = 0; r < bm.rows; ++r) {
    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
    auto ink = [&](unsigned c) {
      // Eight pixels share a byte, the leftmost in the high bit: column 10 is in byte 1, shifted
      // down by 5.
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) return ((row[c >> 3] >> (7 - (c & 7))) & 1) != 0;
      return row[c] >= 128;
    };
    unsigned c = 0;
    while (c < bm.width) {
      if (!ink(c)) {
        ++c;
        continue;
      }
      // Ink in columns 2, 3, 4 and 7 makes two spans: start 2 with length 3, and start 7 with
      // length 1.
      unsigned start = c;
      while (c < bm.width && ink(c)) ++c;
      glyph.spans.push_back({static_cast<int16_t>(top + static_cast<int>(r)),
                             static_cast<int16_t>(slot->bitmap_left + static_cast<int>(start)),
                             static_cast<int16_t>(c - start)});
    }
  }
  return glyph;
}

// `ch` must be one character as cut by Cp932CharLength, so one or two bytes and never empty. The
// reference is valid until ClearCache.
const TextFace::Glyph& TextFace::GlyphFor(std::string_view ch) {
  const auto b0 = static_cast<unsigned char>(ch[0]);
  if (ch.size() == 1) {
    std::optional<Glyph>& slot = impl_->single[b0];
    if (!slot) slot = MakeGlyph(b0);
    return *slot;
  }
  const uint32_t code = uint32_t{b0} << 8 | static_cast<unsigned char>(ch[1]);
  auto it = impl_->pairs.find(code);
  if (it == impl_->pairs.end()) it = impl_->pairs.emplace(code, MakeGlyph(code)).first;
  return it->second;
}

TextSize TextFace::Measure(std::string_view cp932) {
  TextSize size{0, height_};
  for (size_t i = 0, n; (n = Cp932CharLength(cp932, i)) != 0; i += n) size.cx += GlyphFor(cp932.substr(i, n)).advance;
  return size;
}

int32_t TextFace::DrawLine(const TextTarget& target, int32_t x, int32_t y, std::string_view cp932, uint32_t pixel,
                           const Rect* clip) {
  int32_t left = 0, top = 0, right = target.width, bottom = target.height;
  if (clip) {
    left = std::max(left, clip->left);
    top = std::max(top, clip->top);
    right = std::min(right, clip->right);
    bottom = std::min(bottom, clip->bottom);
  }
  // Without anything to draw on, the loop below still walks the text, because the caller needs the
  // width.
  const bool canDraw = target.pixels && left < right && top < bottom;
  void (*fill)(uint8_t*, int32_t, int32_t, uint32_t) = &FillSpan<uint32_t>;
  switch (TextBytesPerPixel(target.format)) {
    case 1:
      fill = &FillSpan<uint8_t>;
      break;
    case 2:
      fill = &FillSpan<uint16_t>;
      break;
    default:
      break;
  }
  auto* base = static_cast<uint8_t*>(target.pixels);
  int32_t pen = x;
  for (size_t i = 0, n; (n = Cp932CharLength(cp932, i)) != 0; i += n) {
    const Glyph& glyph = GlyphFor(cp932.substr(i, n));
    if (canDraw) {
      for (const GlyphSpan& span : glyph.spans) {
        const int32_t py = y + span.y;
        if (py < top || py >= bottom) continue;
        // Clips the run to [left, right): pen -2 with a run of 5 from column 0 and left = 0 gives
        // x0 = 0 and x1 = 3, so 3 pixels are filled.
        const int32_t x0 = std::max(pen + span.x, left);
        const int32_t x1 = std::min(pen + span.x + span.len, right);
        if (x0 < x1) fill(base + static_cast<ptrdiff_t>(py) * target.pitch, x0, x1 - x0, pixel);
      }
    }
    pen += glyph.advance;
  }
  return pen - x;
}

void TextFace::DrawLines(const TextTarget& target, int32_t x, int32_t y, std::string_view cp932, uint32_t pixel,
                         int32_t lineHeight, const Rect* clip) {
  size_t start = 0;
  while (true) {
    // Searching by bytes cannot cut a character in two, since CP932 trail bytes start at 0x40,
    // above '\n'.
    const size_t end = cp932.find('\n', start);
    DrawLine(target, x, y, cp932.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start),
             pixel, clip);
    if (end == std::string_view::npos) break;
    start = end + 1;
    y += lineHeight;
  }
}

size_t TextFace::CachedGlyphs() const {
  size_t n = impl_->pairs.size();
  for (const auto& g : impl_->single) n += g.has_value();
  return n;
}

// The count of glyphs made is kept, so characters made again afterwards add to it.
void TextFace::ClearCache() {
  for (auto& g : impl_->single) g.reset();
  impl_->pairs.clear();
}

}  // namespace plat
