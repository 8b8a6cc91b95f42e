// The font class: code-page-932 text in a system font, proportional or in fixed cells, with glyph
// atlases for fixed cells and lowercase letters shown as icons. GDI-like text into the keyed work
// surface and a keyed blit under DirectDraw; the D3DX-like font straight into the target under Direct3D.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/dd_types.h"
#include "platform/text_engine.h"

namespace plat::gdi {
class Dc;
}

// The parameters of one font.
struct FontConfig {
  char szFaceName[256];
  int32_t nWidth;
  int32_t nHeight;
  int32_t nCellWidth;  // 0: proportional layout
  int32_t nLineHeight;
  int32_t nColor;  // a palette number of g_PalBase
  int32_t nExtraSurface, nExtra1, nExtra2;  // kept by the font, used by nothing
  int32_t nIconSurface;  // surface-table index; 0: no icons (row 0 is never an icon sheet)
  int32_t nAtlasMode;    // 0 off, 1 on, 2 automatic (the start-up makes it 1 under DirectDraw, 0 under Direct3D)
};

// A D3DX-like object told about device loss: lost from OnLostDevice until OnResetDevice.
class FontDeviceObject {
 public:
  int32_t OnLostDevice() {
    lost_ = true;
    return 0;
  }
  int32_t OnResetDevice() {
    lost_ = false;
    return 0;
  }
  bool Lost() const { return lost_; }

 private:
  bool lost_ = false;
};

// The D3DX-like sprite of a font: batches nothing of its own, it only brackets the glyph draws.
class FontSprite : public FontDeviceObject {
 public:
  int32_t Begin(uint32_t) { return 0; }
  int32_t End() { return 0; }
};

// The D3DX-like font: glyphs of the text engine drawn into the device's render target.
class FontDevice : public FontDeviceObject {
 public:
  explicit FontDevice(std::unique_ptr<plat::TextFace> face) : face_(std::move(face)) {}
  // Draws count bytes (all when negative) with their top-left at (x, y) in the ARGB colour, breaking
  // lines at '\n'. Draws nothing while the font or sprite is lost. Returns the height drawn.
  int32_t DrawTextA(FontSprite* sprite, const char* text, int count, int x, int y, uint32_t colour);
  plat::TextFace* Face() const { return face_.get(); }

 private:
  std::unique_ptr<plat::TextFace> face_;
};

// One glyph atlas: kind 0 the single-byte table, kind 1 the two-byte atlas.
class FastFont {
 public:
  struct Glyph {
    unsigned char code[2];
    int32_t index, x, y;
  };

  FastFont(int kind, int cellW, int cellH, int columns, int rows);
  ~FastFont();
  FastFont(const FastFont&) = delete;
  FastFont& operator=(const FastFont&) = delete;

  bool Created() const { return m_Surface.lpDT != nullptr || m_Surface.lpDDS != nullptr; }
  // Gives the character the next free cell: 0 when the atlas is full.
  int AddGlyph(const unsigned char code[2]);
  int DrawCode(SurfaceDesc* dst, int x, int y, unsigned char code, int flags);
  // Draws the character from its first cell: 0 when it is not in the atlas.
  int DrawGlyph(SurfaceDesc* dst, int x, int y, const unsigned char code[2], int flags);

  int32_t m_nKind;
  int32_t m_nCellWidth, m_nCellHeight;
  int32_t m_nColumns, m_nRows;
  int32_t m_nCapacity;
  SurfaceDesc m_Surface;
  std::vector<Glyph> m_Glyphs;  // insertion order
  int32_t m_nCount = 0;
};

class Font {
 public:
  Font() = default;
  // Releases what Release has not (nothing after Release; only the font's own objects once the back
  // end is gone).
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  void Create(const char* face, int width, int height, int cellW, int lineH, int colourIndex, SurfaceDesc* extraSD,
              int extra1, int extra2, SurfaceDesc* iconSD, int atlasMode);
  // Draws text with its top-left at (x, y); '\n' starts a new line one line height lower.
  int DrawText(SurfaceDesc* dst, int x, int y, const char* text, int bPlain);
  // Size of a text: the widest line and the number of lines times the line height.
  void GetTextExtent(plat::TextSize* out, const char* text);
  void GetFixedTextExtent(plat::TextSize* out, const char* text);
  // After the device or the surfaces were lost.
  void Restore();
  // Every resource given back (called once at shutdown, before the back end goes; again is harmless).
  void Release();

  bool Usable() const { return m_bListed; }

  int32_t m_nId = 0;
  std::unique_ptr<plat::TextFace> m_hFont;  // the GDI-like font
  FontDevice* lpFont = nullptr;             // Direct3D only
  FontSprite* lpSprite = nullptr;           // Direct3D only
  std::string m_strFace;
  int32_t m_nWidth = 0, m_nHeight = 0, m_nCellWidth = 0, m_nLineHeight = 0;
  int32_t m_nColorIndex = 0;
  uint32_t m_dwColor = 0;  // Direct3D: ARGB; DirectDraw: 0x00BBGGRR
  int32_t m_nReserved = 0;
  SurfaceDesc Work;
  SurfaceDesc* m_lpExtraSD = nullptr;
  int32_t m_nExtra1 = 0, m_nExtra2 = 0;
  SurfaceDesc* m_lpIconSD = nullptr;
  int32_t m_bIcons = 0;
  int32_t m_nAtlasMode = 0;
  FastFont* m_lpFastFont_Half = nullptr;
  FastFont* m_lpFastFont_FullAdd = nullptr;

  // Internal walks (public for the atlas renderers and tests).
  int DrawTextBody(SurfaceDesc* target, plat::gdi::Dc* dc, int x, int y, SurfaceDesc* dst, int dx, int dy,
                   const char* text, int icons);
  void DrawChar(SurfaceDesc* target, plat::gdi::Dc* dc, int x, int y, const unsigned char* bytes, int count);
  void DrawIcons(SurfaceDesc* target, int x, int y, const char* text);
  void RenderHalfAtlas();
  void RenderFullAtlas(bool bRestore);

 private:
  void DestroyAtlases();
  void TextOut(plat::gdi::Dc* dc, int x, int y, const char* text, int count);
  void ProportionalExtent(plat::TextSize* out, const char* text);
  void RenderIntoAtlas(FastFont* atlas, const FastFont::Glyph& glyph);
  // Clears the atlas and draws the text into it directly (atlas mode and icons off meanwhile).
  void DrawAtlasText(FastFont* atlas, const std::string& text);
  bool m_bListed = false;
};

// The fonts created, in creation order; the restores walk it.
extern std::vector<Font*> g_FontList;
extern Font g_Font[1];
extern FontConfig g_FontConfig[1];
// The 256 two-byte characters a new two-byte atlas starts with ("ト" twice, no "ド").
extern const char g_FastFontPreload[];

// Font::Create of fonts[i] with configs[i] for each i; the surface indices become surface-table entries.
int DDCreateFonts(Font* fonts, const FontConfig* configs, int count);
