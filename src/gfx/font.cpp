/*
 * Draws text with system or built-in faces on both back ends, either straight from the face or
 * through atlases of ready-drawn characters. DrawText picks the path: it prepares a target, lets
 * DrawTextBody place lines or cells, and composes through the Work surface where the destination
 * is not drawn on directly. Characters missing from the full-width atlas are added while text is
 * being drawn. Create enters a font in g_FontList, which the device hooks walk to announce a loss
 * or a reset and to redraw atlases that lost their pixels.
 */
#include "gfx/font.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/diagnostics.h"
#include "base/helpers.h"
#include "gfx/dd_blit.h"
#include "gfx/dd_device.h"
#include "gfx/dd_palette.h"
#include "gfx/dd_present.h"
#include "gfx/dd_surface.h"
#include "platform/d3d/d3d.h"
#include "platform/dd/dd.h"
#include "platform/gdi/dc.h"

// Holds plain pointers and owns nothing: Create adds a font once and Release takes it out, so the
// device hooks do not reach a font that has been released.
std::vector<Font*> g_FontList;
Font g_Font[1];
FontConfig g_FontConfig[1] = {{"", 0, 16, 0, 16, 255, 27, 1, 255, 0, 2}};

// RenderFullAtlas reads this string two bytes at a time, so each character must be two bytes long
// in the compiled string. Their order here decides their atlas cells.
const char g_FastFontPreload[] =
    "０１２３４５６７８９ー～、。．！？「」（）・…※→↑↓←＋－＝○●×"
    "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ"
    "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ"
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
    "がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽぁぃぅぇぉっゃゅょ"
    "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン"
    "ガギグゲゴザジズゼゾダヂヅデトバビブベボヴパピプペポァィゥェォッャュョ"
    "□■☆★％＆＜＞：";

namespace {

constexpr uint32_t kSpriteFlags = 0x30;  // alpha blend | sort by texture
constexpr const char* kDefaultFaceName = "ＭＳ Ｐゴシック";

plat::TextFormat TextFormatOf(plat::pix::Format f) {
  switch (f) {
    case plat::pix::Format::Index8:
      return plat::TextFormat::Index8;
    case plat::pix::Format::R5G6B5:
      return plat::TextFormat::R5G6B5;
    case plat::pix::Format::A1R5G5B5:
      return plat::TextFormat::A1R5G5B5;
    case plat::pix::Format::X8R8G8B8:
      return plat::TextFormat::X8R8G8B8;
    case plat::pix::Format::A8R8G8B8:
      return plat::TextFormat::A8R8G8B8;
  }
  return plat::TextFormat::X8R8G8B8;
}

plat::TextTarget TargetOf(plat::pix::Buffer& pixels) {
  return plat::TextTarget{pixels.Data(), pixels.Pitch(), pixels.Width(), pixels.Height(),
                          TextFormatOf(pixels.GetFormat())};
}

// A system face, or the built-in one when none can be found (reported once per font).
std::unique_ptr<plat::TextFace> OpenFace(const char* face, int height, int width, bool report) {
  std::string error;
  std::unique_ptr<plat::TextFace> opened = plat::TextFace::Open(face ? face : "", height, width, &error);
  if (opened) return opened;
  if (report) ReportLog("フォントが見つかりません : %s", face && *face ? face : kDefaultFaceName);
  // The built-in face needs a positive height, so zero or a negative height becomes 16.
  return plat::TextFace::OpenBuiltin(height > 0 ? height : 16);
}

// The font colour: Direct3D ARGB of the base palette entry; DirectDraw a GDI colour, whose channels
// at 16 bits are the entry's field values scaled to 8 bits.
uint32_t FontColour(int index) {
  const PALETTEENTRY& e = g_PalBase[index & 255];
  // The two back ends order the channels differently: an entry of 255, 128, 0 gives 0xFFFF8000
  // here, but 0x000080FF as a GDI colour with red in the low byte. Code that splits m_dwColor must
  // know which form it holds.
  if (lpDTCon) return 0xFF000000u | uint32_t{e.r} << 16 | uint32_t{e.g} << 8 | e.b;
  uint32_t r = e.r, g = e.g, b = e.b;
  if (g_Bpp == 16) {
    // A field value of 16 with a maximum of 31 becomes 16 * 255 / 31 = 131. A maximum of 0 leaves
    // the value as it is and avoids a division by zero.
    auto scale = [](uint32_t v, int32_t max) { return max > 0 ? v * 255u / static_cast<uint32_t>(max) : v; };
    r = scale(r, g_RGBFormat.nRMax);
    g = scale(g, g_RGBFormat.nGMax);
    b = scale(b, g_RGBFormat.nBMax);
  }
  return r | g << 8 | b << 16;
}

// Null means there is no DirectDraw surface or GetDC failed. A context that is returned must go
// back through ReleaseSurfaceDC before the surface is blitted, because DirectDraw holds the
// surface busy until then.
plat::gdi::Dc* SurfaceDC(SurfaceDesc* sd) {
  plat::gdi::Dc* dc = nullptr;
  if (!sd || !sd->lpDDS || !sd->lpDDS->lpSurface) return nullptr;
  if (sd->lpDDS->lpSurface->GetDC(&dc) != plat::dd::kOk) return nullptr;
  return dc;
}

void ReleaseSurfaceDC(SurfaceDesc* sd, plat::gdi::Dc* dc) {
  if (dc) sd->lpDDS->lpSurface->ReleaseDC(dc);
}

bool SurfaceExists(const SurfaceDesc* sd) {
  return sd && ((sd->lpDT && sd->lpDT->lpTexture) || (sd->lpDDS && sd->lpDDS->lpSurface));
}

// Restores a DirectDraw surface whose memory was taken; true when it was lost.
bool RestoreIfLost(SurfaceDesc* sd) {
  // Restore brings back the memory but not the picture, so a true result tells the caller to draw
  // the contents again.
  if (!sd->lpDDS || !sd->lpDDS->lpSurface || sd->lpDDS->lpSurface->IsLost() == plat::dd::kOk) return false;
  sd->lpDDS->lpSurface->Restore();
  return true;
}

// Calls line(bytes, index) for each line of text, the bytes up to '\n' or the end; an empty last line
// after a final '\n' counts.
template <typename F>
void ForEachLine(std::string_view text, F&& line) {
  // "a\nb\n" gives three lines, the last one empty, and an empty text gives one. The extent
  // methods therefore report at least one line height.
  size_t start = 0;
  for (int index = 0;; ++index) {
    const size_t end = text.find('\n', start);
    line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), index);
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

// D3DX objects must let go of their device resources before the device is reset, and take them up
// again afterwards through OnResetDevice.
void AllFontsLost() {
  for (size_t i = 0; i < g_FontList.size(); ++i) {
    DebugLogf("Font i = %d", static_cast<int>(i));
    Font* font = g_FontList[i];
    int32_t hr = font->lpFont ? font->lpFont->OnLostDevice() : 0;
    if (hr == 0 && font->lpSprite) hr = font->lpSprite->OnLostDevice();
    if (hr != 0) DebugLogf("lpFont->OnLostDevice hr = %d", hr);
  }
}

// The device came back: the old restore never told the D3DX objects, and text stopped drawing.
void AllFontsReset() {
  for (Font* font : g_FontList) {
    if (font->lpFont) font->lpFont->OnResetDevice();
    if (font->lpSprite) font->lpSprite->OnResetDevice();
  }
}

void RestoreAllFonts() {
  for (size_t i = 0; i < g_FontList.size(); ++i) g_FontList[i]->Restore();
}

}  // namespace

// ---- D3DX-like font and sprite ----

int32_t FontDevice::DrawTextA(FontSprite* sprite, const char* text, int count, int x, int y, uint32_t colour) {
  // The text lands in whichever render target the device has set at this moment, so callers must
  // set theirs first. A lost font or sprite draws nothing and returns 0.
  if (Lost() || (sprite && sprite->Lost()) || !face_ || !text || !lpDevice) return 0;
  plat::d3d::Surface* rt = lpDevice->GetRenderTarget();
  if (!rt) return 0;
  // A negative count means the text ends at its terminating zero; otherwise exactly count bytes
  // are used and no terminator is needed.
  const std::string_view bytes = count < 0 ? std::string_view(text) : std::string_view(text, count);
  plat::pix::Buffer& pixels = rt->Pixels();
  const plat::TextTarget target = TargetOf(pixels);
  const uint32_t pixel = plat::TextPixelFromRgb(target.format, static_cast<uint8_t>(colour >> 16),
                                                static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour));
  face_->DrawLines(target, x, y, bytes, pixel, face_->Height());
  // The result is the height drawn: two line breaks give three face heights. DrawTextBody passes
  // single lines instead, so that its own line height sets the spacing.
  return face_->Height() * static_cast<int32_t>(1 + std::count(bytes.begin(), bytes.end(), '\n'));
}

// ---- FastFont ----

FastFont::FastFont(int kind, int cellW, int cellH, int columns, int rows)
    : m_nKind(kind), m_nCellWidth(cellW), m_nCellHeight(cellH), m_nColumns(columns), m_nRows(rows),
      m_nCapacity(columns * rows) {
  // A constructor cannot return the failure, so Create asks Created() before it uses the atlas.
  DDCreateSurface(&m_Surface, columns * cellW, rows * cellH, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
}

FastFont::~FastFont() {
  if (Created()) DDReleaseSurface(&m_Surface);
}

// Reserves a cell without drawing into it; the caller must render the glyph afterwards. Duplicates
// are not looked for, so DrawTextBody calls this only after DrawGlyph has missed. With 32 columns
// and 16 x 16 cells, glyph 33 gets x 16, y 16. A full atlas returns 0.
int FastFont::AddGlyph(const unsigned char code[2]) {
  if (m_nCount >= m_nCapacity) return 0;
  m_Glyphs.push_back(
      {{code[0], code[1]}, m_nCount, (m_nCount % m_nColumns) * m_nCellWidth, (m_nCount / m_nColumns) * m_nCellHeight});
  ++m_nCount;
  return 1;
}

// The byte itself is the cell number: with 16 columns, 'A' (65) is column 1, row 4, which is where
// RenderHalfAtlas puts it.
int FastFont::DrawCode(SurfaceDesc* dst, int x, int y, unsigned char code, int flags) {
  return DDBlt(dst, x, y, m_nCellWidth, m_nCellHeight, &m_Surface, (code % m_nColumns) * m_nCellWidth,
               (code / m_nColumns) * m_nCellHeight, flags);
}

// A return of 0 means the code has no cell yet. Once it is found the result is 1, whatever the
// blit returned.
int FastFont::DrawGlyph(SurfaceDesc* dst, int x, int y, const unsigned char code[2], int flags) {
  for (const Glyph& g : m_Glyphs) {
    if (g.code[0] != code[0] || g.code[1] != code[1]) continue;
    DDBlt(dst, x, y, m_nCellWidth, m_nCellHeight, &m_Surface, g.x, g.y, flags);
    return 1;
  }
  return 0;
}

// ---- Font ----

// The program's font is released at shutdown and destroyed again with the static objects: the old
// destructor then ran a second time over what it had already freed. This one is safe to run after
// Release, and once the back end is gone it no longer calls into the library.
Font::~Font() {
  if (lpDTCon || lpDDCon) {
    Release();
    return;
  }
  delete lpFont;
  lpFont = nullptr;
  delete lpSprite;
  lpSprite = nullptr;
  m_hFont.reset();
}

void Font::Create(const char* face, int width, int height, int cellW, int lineH, int colourIndex,
                  SurfaceDesc* extraSD, int extra1, int extra2, SurfaceDesc* iconSD, int atlasMode) {
  m_strFace = face ? face : "";
  m_nWidth = width;
  m_nHeight = height;
  m_nCellWidth = cellW;
  m_nLineHeight = lineH;
  m_nColorIndex = colourIndex;
  m_lpExtraSD = extraSD;
  m_nExtra1 = extra1;
  m_nExtra2 = extra2;
  m_lpIconSD = iconSD;
  m_bIcons = iconSD != nullptr;
  m_dwColor = FontColour(colourIndex);

  m_hFont = OpenFace(face, height, width, true);
  // An empty file path marks the built-in face. FontDevice takes a face of its own, separate from
  // m_hFont, and when the first search fell back, the second is skipped. Passing false keeps a
  // failure from being logged twice.
  const bool system = !m_hFont->FilePath().empty();
  if (lpDTCon) {
    // Create may run again on the same font, so the previous objects go first, while an existing
    // Work surface is kept.
    delete lpFont;
    delete lpSprite;
    lpFont = new FontDevice(system ? OpenFace(face, height, width, false) : plat::TextFace::OpenBuiltin(height));
    lpSprite = new FontSprite;
    if (!SurfaceExists(&Work))
      DDCreateSurface(&Work, g_BackBuffer.nWidth, g_BackBuffer.nHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0);
  } else if (!SurfaceExists(&Work) &&
             !DDCreateSurface(&Work, g_BackBuffer.nWidth, g_BackBuffer.nHeight, 1, 0, DTMEMORYTYPE_VIDEO_RT, 0, 0)) {
    DebugLog("DDCreateSurface Font::Work");
    return;
  }

  // Listing comes before the atlases are rendered because DrawText returns at once for an unlisted
  // font. A repeated Create keeps its number and its single list entry.
  if (!m_bListed) {
    int32_t* next = lpDTCon ? &lpDTCon->nNextFontId : lpDDCon ? &lpDDCon->nNextFontId : nullptr;
    m_nId = next ? (*next)++ : 0;
    g_FontList.push_back(this);
    m_bListed = true;
  }

  m_nAtlasMode = atlasMode;
  if (atlasMode == 0) {
    DestroyAtlases();
    return;
  }
  // Both sizes are divisors below, and a cell of zero width or height could hold no glyph.
  if (cellW == 0 || lineH == 0) {
    DebugLog("※フォントクラスで文字間が未設定！");
    return;
  }
  DestroyAtlases();
  m_lpFastFont_Half = new FastFont(0, cellW, lineH, 16, 16);
  if (!m_lpFastFont_Half->Created()) {
    DebugLog("m_lpFastFont_Half Err");
    delete m_lpFastFont_Half;
    m_lpFastFont_Half = nullptr;
  }
  // Limits the atlas to 1024 pixels a side under Direct3D and to the back buffer under DirectDraw,
  // then caps the counts. Under Direct3D, 16 x 40 cells give min(64, 32) = 32 columns and min(25,
  // 32) = 25 rows, so 800 glyphs. A cell larger than the limit gives 0 and no atlas is made.
  const int columns = std::min((lpDTCon ? 1024 : g_BackBuffer.nWidth) / cellW, 32);
  const int rows = std::min((lpDTCon ? 1024 : g_BackBuffer.nHeight) / lineH, lpDTCon ? 32 : 30);
  m_lpFastFont_FullAdd = columns > 0 && rows > 0 ? new FastFont(1, cellW, lineH, columns, rows) : nullptr;
  if (!m_lpFastFont_FullAdd || !m_lpFastFont_FullAdd->Created()) {
    DebugLog("m_lpFastFont_FullAdd Err");
    delete m_lpFastFont_FullAdd;
    m_lpFastFont_FullAdd = nullptr;
  }
  if (m_lpFastFont_Half && m_lpFastFont_FullAdd) {
    RenderHalfAtlas();
    RenderFullAtlas(false);
  }
}

void Font::DestroyAtlases() {
  delete m_lpFastFont_Half;
  m_lpFastFont_Half = nullptr;
  delete m_lpFastFont_FullAdd;
  m_lpFastFont_FullAdd = nullptr;
}

// Pointers are cleared as they are freed and the list entry goes under its flag, so a second call
// finds nothing left to do.
void Font::Release() {
  delete lpFont;
  lpFont = nullptr;
  delete lpSprite;
  lpSprite = nullptr;
  m_hFont.reset();
  DestroyAtlases();
  if (SurfaceExists(&Work)) DDReleaseSurface(&Work);
  if (m_bListed) {
    g_FontList.erase(std::remove(g_FontList.begin(), g_FontList.end(), this), g_FontList.end());
    m_bListed = false;
  }
}

void Font::ProportionalExtent(plat::TextSize* out, const char* text) {
  *out = plat::TextSize{};
  ForEachLine(text ? text : "", [&](std::string_view line, int) {
    // The width is that of the widest line, while an empty line still adds its height.
    if (m_hFont && !line.empty()) out->cx = std::max(out->cx, m_hFont->Measure(line).cx);
    out->cy += m_nLineHeight;
  });
}

void Font::GetTextExtent(plat::TextSize* out, const char* text) { ProportionalExtent(out, text); }

void Font::GetFixedTextExtent(plat::TextSize* out, const char* text) {
  *out = plat::TextSize{};
  ForEachLine(text ? text : "", [&](std::string_view line, int) {
    char bytes[512];  // lines are counted up to 511 bytes
    const size_t kept = std::min(line.size(), sizeof bytes - 1);
    std::memcpy(bytes, line.data(), kept);
    bytes[kept] = '\0';
    // A character takes one cell whether it has one byte or two, matching the advance in
    // DrawTextBody: 5 characters in 16-pixel cells are 80 wide.
    out->cx = std::max(out->cx, CountMbcsChars(bytes) * m_nCellWidth);
    out->cy += m_nLineHeight;
  });
}

// Used under DirectDraw, where m_dwColor is a GDI colour, so red is taken from the low byte. A
// negative count draws nothing.
void Font::TextOut(plat::gdi::Dc* dc, int x, int y, const char* text, int count) {
  if (!dc || !m_hFont) return;
  const plat::TextTarget target = TargetOf(dc->Pixels());
  // At 8 bits the font's own palette number: GDI's nearest match picked wrong entries while a fade
  // had darkened the hardware palette.
  const uint32_t pixel = target.format == plat::TextFormat::Index8
                             ? static_cast<uint32_t>(m_nColorIndex & 255)
                             : plat::TextPixelFromRgb(target.format, static_cast<uint8_t>(m_dwColor),
                                                      static_cast<uint8_t>(m_dwColor >> 8),
                                                      static_cast<uint8_t>(m_dwColor >> 16));
  m_hFont->DrawLine(target, x, y, std::string_view(text, static_cast<size_t>(std::max(count, 0))), pixel);
}

int Font::DrawText(SurfaceDesc* dst, int x, int y, const char* text, int bPlain) {
  if (!m_bListed || !dst || !text) return 0;
  const int icons = bPlain ? 0 : m_bIcons;
  plat::TextSize size;
  auto measure = [&] {
    if (m_nCellWidth != 0) {
      GetFixedTextExtent(&size, text);
    } else {
      GetTextExtent(&size, text);
    }
  };
  if (lpDTCon) {
    SurfaceDesc* target = dst;
    DDResolveAlias(&target);
    if (!target->lpDT) return 0;
    // In mode 0 the render target and the sprite batch are set here around the whole text. With
    // atlases, DrawChar and RenderIntoAtlas set their own target for a single character, so
    // neither is opened here.
    const bool direct = m_nAtlasMode == 0;
    // Text for a system-memory surface is drawn at 0, 0 on Work and then blitted with the key to
    // x, y. Work is cleared over the measured size first, or earlier text would come along with
    // the blit.
    if (target->lpDT->memType == DTMEMORYTYPE_SYSTEM) {
      measure();
      DDFillRect(&Work, 0, 0, size.cx, size.cy, 0);
      if (direct) {
        if (!DDBeginScene()) return 0;
        DDSetRenderTarget(&Work);
        if (lpSprite) lpSprite->Begin(kSpriteFlags);
      }
      DrawTextBody(&Work, nullptr, 0, 0, dst, x, y, text, icons);
      if (direct && lpSprite) lpSprite->End();
      DrawIcons(&Work, 0, 0, text);
      // The default target is put back before the blit; otherwise later drawing would still go
      // into Work.
      if (direct) DDSetRenderTarget(lpDTCon->lpDefaultTarget);
      return DDBlt(dst, x, y, size.cx, size.cy, &Work, 0, 0, 1);
    }
    if (direct) {
      if (!DDBeginScene()) return 0;
      DDSetRenderTarget(target);
      if (lpSprite) lpSprite->Begin(kSpriteFlags);
    }
    DrawTextBody(target, nullptr, x, y, dst, x, y, text, icons);
    if (direct && lpSprite) lpSprite->End();
    DrawIcons(dst, x, y, text);
    return direct ? static_cast<int>(DDSetRenderTarget(lpDTCon->lpDefaultTarget)) : 1;
  }
  measure();
  DDFillRect(&Work, 0, 0, size.cx, size.cy, 0);
  if (plat::gdi::Dc* dc = SurfaceDC(&Work)) {
    dc->SetBkMode(plat::gdi::kBkTransparent);
    dc->SetTextColor(m_dwColor);
    DrawTextBody(&Work, dc, 0, 0, dst, x, y, text, icons);
    // The context is given back before Work becomes the source of the blit. Icons follow the blit
    // because they go straight onto dst.
    ReleaseSurfaceDC(&Work, dc);
  }
  const int result = DDBlt(dst, x, y, size.cx, size.cy, &Work, 0, 0, 1);
  DrawIcons(dst, x, y, text);
  return result;
}

// Two positions run side by side: x, y on target for characters drawn from the face, and dx, dy on
// dst for atlas cells. They differ when target is Work, whose contents the caller blits to dst
// afterwards. Both exits close the sprite batch opened here.
int Font::DrawTextBody(SurfaceDesc* target, plat::gdi::Dc* dc, int x, int y, SurfaceDesc* dst, int dx, int dy,
                       const char* text, int icons) {
  DDBeginSprite(1);
  const std::string_view all(text);
  // Proportional text is drawn as whole lines straight from the face, using neither atlases nor
  // icon gaps.
  if (m_nCellWidth == 0) {
    ForEachLine(all, [&](std::string_view line, int index) {
      const int ly = y + index * m_nLineHeight;
      const int length = static_cast<int>(line.size());
      if (!lpDTCon) {
        TextOut(dc, x, ly, line.data(), length);
      } else if (lpFont) {
        lpFont->DrawTextA(lpSprite, line.data(), length, x, ly, m_dwColor);
      }
    });
    return DDEndSprite();
  }

  const bool iconSheet = icons && SurfaceExists(m_lpIconSD);
  int ox = 0, oy = 0;
  // Steps by whole CP932 characters, so the second byte of a pair is not mistaken for a letter or
  // a line break. A length of 0 ends the loop.
  for (size_t i = 0, n; (n = plat::Cp932CharLength(all, i)) != 0; i += n) {
    const auto* ch = reinterpret_cast<const unsigned char*>(all.data() + i);
    if (n == 1) {
      const unsigned char c = ch[0];
      // With an icon sheet, the letters a to z leave an empty cell here, which DrawIcons fills
      // later.
      if (c == ' ' || (iconSheet && c >= 'a' && c <= 'z')) {
        ox += m_nCellWidth;
      } else if (c == '\n') {
        oy += m_nLineHeight;
        ox = 0;
      } else {
        if (m_nAtlasMode && dst && m_lpFastFont_Half) {
          m_lpFastFont_Half->DrawCode(dst, dx + ox, dy + oy, c, 1);
        } else {
          DrawChar(target, dc, x + ox, y + oy, ch, 1);
        }
        ox += m_nCellWidth;
      }
      continue;
    }
    // Skipped before the lookup, so a blank does not use up an atlas cell.
    if (ch[0] == 0x81 && ch[1] == 0x40) {  // the full-width space
      ox += m_nCellWidth;
      continue;
    }
    FastFont* atlas = m_lpFastFont_FullAdd;
    if (!m_nAtlasMode || !dst || !atlas) {
      DrawChar(target, dc, x + ox, y + oy, ch, 2);
    } else if (!atlas->DrawGlyph(dst, dx + ox, dy + oy, ch, 1)) {
      // A first use reserves a cell, renders it and draws from it at once; later uses find it in
      // DrawGlyph. When the atlas is full, the character is drawn from the face each time instead.
      if (atlas->AddGlyph(ch)) {
        RenderIntoAtlas(atlas, atlas->m_Glyphs.back());
        atlas->DrawGlyph(dst, dx + ox, dy + oy, ch, 1);
      } else {
        DrawChar(target, dc, x + ox, y + oy, ch, 2);
      }
    }
    // Full-width characters advance by one cell too, so the cell width must suit them as well as
    // single bytes.
    ox += m_nCellWidth;
  }
  return DDEndSprite();
}

// Runs in the middle of DrawTextBody, so it must leave the render target, or the palette entry, as
// later drawing expects it.
void Font::RenderIntoAtlas(FastFont* atlas, const FastFont::Glyph& glyph) {
  if (lpDTCon) {
    DDBeginScene();
    DDSetRenderTarget(&atlas->m_Surface);
    if (lpSprite) lpSprite->Begin(kSpriteFlags);
    if (lpFont) lpFont->DrawTextA(lpSprite, reinterpret_cast<const char*>(glyph.code), 2, glyph.x, glyph.y, m_dwColor);
    if (lpSprite) lpSprite->End();
    DDSetRenderTarget(lpDTCon->lpDefaultTarget);
    return;
  }
  const int index = m_nColorIndex & 255;
  // At 8 bits the font's palette entry holds its base colour while the glyph is drawn, then
  // returns to the screen's value, which may differ during a fade.
  if (g_Bpp == 8 && lpDDPalette) lpDDPalette->SetEntries(index, 1, &g_PalBase[index]);
  if (plat::gdi::Dc* dc = SurfaceDC(&atlas->m_Surface)) {
    dc->SetBkMode(plat::gdi::kBkTransparent);
    dc->SetTextColor(m_dwColor);
    DrawChar(&atlas->m_Surface, dc, glyph.x, glyph.y, glyph.code, 2);
    ReleaseSurfaceDC(&atlas->m_Surface, dc);
  }
  if (g_Bpp == 8 && lpDDPalette) lpDDPalette->SetEntries(index, 1, &g_PalScreen[index]);
}

void Font::DrawChar(SurfaceDesc* target, plat::gdi::Dc* dc, int x, int y, const unsigned char* bytes, int count) {
  // Single bytes are shifted inside the cell: a 16 x 32 cell moves them 2 right and 1 down, while
  // a line height below 16 moves them 1 up. Two-byte characters stay at the corner.
  if (count == 1) {
    x += m_nCellWidth / 8;
    y += m_nLineHeight / 16 - 1;
  }
  const char* text = reinterpret_cast<const char*>(bytes);
  if (!lpDTCon) {
    TextOut(dc, x, y, text, count);
    return;
  }
  if (!lpFont) return;
  // With an atlas mode set, DrawText has opened neither target nor batch, so one character brings
  // its own. In mode 0 doing so would break the batch DrawText holds open.
  if (m_nAtlasMode) {
    DDBeginScene();
    DDSetRenderTarget(target);
    if (lpSprite) lpSprite->Begin(kSpriteFlags);
  }
  lpFont->DrawTextA(lpSprite, text, count, x, y, m_dwColor);
  if (m_nAtlasMode) {
    if (lpSprite) lpSprite->End();
    DDSetRenderTarget(lpDTCon->lpDefaultTarget);
  }
}

// Walks the text with the same steps as DrawTextBody so that icons meet the gaps left there. The
// sheet is a single row in letter order: 'c' is taken from x = 2 * m_nCellWidth.
void Font::DrawIcons(SurfaceDesc* target, int x, int y, const char* text) {
  if (!m_bIcons || !SurfaceExists(m_lpIconSD) || m_nCellWidth == 0) return;
  DDBeginSprite(0);
  const std::string_view all(text);
  int ox = 0, oy = 0;
  for (size_t i = 0, n; (n = plat::Cp932CharLength(all, i)) != 0; i += n) {
    const auto c = static_cast<unsigned char>(all[i]);
    if (n == 1 && c == '\n') {
      oy += m_nLineHeight;
      ox = 0;
      continue;
    }
    if (n == 1 && c >= 'a' && c <= 'z')
      DDBlt(target, x + ox, y + oy, m_nCellWidth, m_nLineHeight, m_lpIconSD, m_nCellWidth * (c - 'a'), 0, 1);
    ox += m_nCellWidth;
  }
  DDEndSprite();
}

void Font::RenderHalfAtlas() {
  FastFont* table = m_lpFastFont_Half;
  if (!table) return;
  // The leading line break leaves row 0 empty and codes start at 16, so the text holds no zero
  // byte to end it early and no stray line break. A break after each 16 codes starts the next
  // sheet row.
  std::string text = "\n";
  for (int c = 16; c < 256; ++c) {
    text.push_back(static_cast<char>(c));
    if (c % 16 == 15) text.push_back('\n');
  }
  DrawAtlasText(table, text);
}

// With bRestore the glyph list is still valid and only the pixels are drawn again, including
// glyphs added since Create. Adding the preload again would give its characters second cells.
void Font::RenderFullAtlas(bool bRestore) {
  FastFont* atlas = m_lpFastFont_FullAdd;
  if (!atlas) return;
  if (!bRestore) {
    const std::string_view preload(g_FastFontPreload);
    for (size_t i = 0; i + 1 < preload.size(); i += 2) {
      const auto* code = reinterpret_cast<const unsigned char*>(preload.data() + i);
      if (!atlas->AddGlyph(code)) break;
    }
  }
  std::string text;
  int k = 0;
  for (const FastFont::Glyph& g : atlas->m_Glyphs) {
    if (k >= atlas->m_nCapacity) break;
    text.push_back(static_cast<char>(g.code[0]));
    text.push_back(static_cast<char>(g.code[1]));
    // The line breaks reproduce the positions AddGlyph stored: with 32 columns, glyph 32 starts
    // the second row. Changing one side alone would make DrawGlyph fetch the wrong cells.
    if (++k % atlas->m_nColumns == 0) text.push_back('\n');
  }
  DrawAtlasText(atlas, text);
}

void Font::DrawAtlasText(FastFont* atlas, const std::string& text) {
  DDFillRect(&atlas->m_Surface, 0, 0, atlas->m_Surface.nWidth, atlas->m_Surface.nHeight, 0);
  const int32_t mode = m_nAtlasMode, icons = m_bIcons;
  // Mode 0 makes DrawText use the face rather than the atlas being built, and turning icons off
  // keeps a to z from being left blank. Both values are put back afterwards.
  m_nAtlasMode = 0;
  m_bIcons = 0;
  DrawText(&atlas->m_Surface, 0, 0, text.c_str(), 0);
  m_nAtlasMode = mode;
  m_bIcons = icons;
}

void Font::Restore() {
  if (lpDTCon) {
    if (lpFont) lpFont->OnResetDevice();
    if (lpSprite) lpSprite->OnResetDevice();
    // A surface re-made after a loss is blank, so its characters are drawn again before the flag
    // is cleared.
    if (m_lpFastFont_Half && m_lpFastFont_Half->m_Surface.bLost) {
      RenderHalfAtlas();
      m_lpFastFont_Half->m_Surface.bLost = 0;
    }
    if (m_lpFastFont_FullAdd && m_lpFastFont_FullAdd->m_Surface.bLost) {
      RenderFullAtlas(true);
      m_lpFastFont_FullAdd->m_Surface.bLost = 0;
    }
    return;
  }
  // Work needs no redraw, since DrawText clears the area it uses before drawing there.
  RestoreIfLost(&Work);
  if (m_lpFastFont_Half && RestoreIfLost(&m_lpFastFont_Half->m_Surface)) RenderHalfAtlas();
  if (m_lpFastFont_FullAdd && RestoreIfLost(&m_lpFastFont_FullAdd->m_Surface)) RenderFullAtlas(true);
}

int DDCreateFonts(Font* fonts, const FontConfig* configs, int count) {
  auto entry = [](int index, bool zeroMeansNone) -> SurfaceDesc* {
    // An index outside the table gives no surface. For the icon sheet 0 also means none, while for
    // the extra surface 0 is a valid entry.
    if (!g_lpSurfaceTable || index < 0 || index >= g_nSurfaceCount || (zeroMeansNone && index == 0)) return nullptr;
    return &g_lpSurfaceTable[index];
  };
  for (int i = 0; i < count; ++i) {
    const FontConfig& c = configs[i];
    fonts[i].Create(c.szFaceName, c.nWidth, c.nHeight, c.nCellWidth, c.nLineHeight, c.nColor,
                    entry(c.nExtraSurface, false), c.nExtra1, c.nExtra2, entry(c.nIconSurface, true), c.nAtlasMode);
  }
  // The hooks go through g_FontList rather than this array, so fonts created elsewhere are covered
  // as well.
  g_DDFontHooks.onLostDevice = &AllFontsLost;
  g_DDFontHooks.onResetDevice = &AllFontsReset;
  g_DDFontHooks.restore = &RestoreAllFonts;
  return 1;
}
