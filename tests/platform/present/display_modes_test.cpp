// Every display mode of both devices: draw a keyed sprite over a filled screen, present, and
// compare the presented frame with the colours the pixel rules give.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d/d3d.h"
#include "platform/dd/dd.h"
#include "platform/fault.h"
#include "platform/host/headless/frames.h"
#include "platform/message.h"

namespace plat {
namespace {

// Orange 0xFF8040 and teal 0x20A0C0 as each screen format shows them (R2 then R1).
struct Shown {
  uint32_t orange, teal;
};
constexpr Shown kShown32{0xFFFF8040u, 0xFF20A0C0u};
// These values fit a channel cut to its top bits and widened again as value * 255 / max, rounded
// down. Green 0x80 becomes 32 of 63, and 32 * 255 / 63 gives 129, or 0x81.
constexpr Shown kShown565{0xFFFF8141u, 0xFF20A1C5u};
// Green has only five bits here, so 0x80 becomes 16 of 31 and widens to 131, or 0x83. Red and blue
// match the 5-6-5 values.
constexpr Shown kShown555{0xFFFF8341u, 0xFF20A4C5u};
// A 5-5-5 texel on a 5-6-5 screen: green 20 -> 164 -> 41 -> 165.
constexpr Shown kShown555On565{0xFFFF8141u, 0xFF20A5C5u};

intptr_t NoProc(Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

// The sprite: 4 x 4 of teal with a key-coloured (transparent) top-left pixel, at (10, 20).
void CheckFrame(const Shown& want, const std::string& mode) {
  // Exactly one present is expected, so each mode has to clear the recorded frames before it
  // draws. A failed ASSERT leaves only this helper; the calling test still goes on to its
  // releases.
  ASSERT_EQ(headless::PresentCount(), 1) << mode;
  const headless::Frame* f = headless::LastFrame();
  ASSERT_EQ(f->width, 640) << mode;
  EXPECT_EQ(f->At(0, 0), want.orange) << mode;
  EXPECT_EQ(f->At(10, 20), want.orange) << mode << ": the key pixel shows what is under it";
  EXPECT_EQ(f->At(11, 20), want.teal) << mode;
  // The sprite's last pixel, 10 + 3 and 20 + 3. The next check, at x = 14, lies one past its right
  // edge and catches a copy that is too wide.
  EXPECT_EQ(f->At(13, 23), want.teal) << mode;
  EXPECT_EQ(f->At(14, 23), want.orange) << mode;
}

struct DdMode {
  bool windowed;
  int bpp;
  Shown want;
};

TEST(DisplayModes, DirectDrawFullScreenAndWindowed) {
  // The 8-bit mode expects the unrounded colours because its palette entries hold all eight bits
  // of each channel.
  const DdMode modes[] = {{false, 8, kShown32}, {false, 16, kShown565}, {false, 32, kShown32},
                          {true, 16, kShown565}, {true, 32, kShown32}};
  for (const DdMode& m : modes) {
    const std::string name = std::string(m.windowed ? "windowed " : "full screen ") + std::to_string(m.bpp);
    fault::Reset();
    // The windowed branch never sets a display mode, so this value is the only place where its
    // depth is given.
    fault::ArmValue("gdi.desktop_bpp", m.bpp);
    headless::ClearFrames();
    Window* wnd = CreateMainWindow("t", 640, 480, NoProc);
    dd::Device* dev = nullptr;
    ASSERT_EQ(dd::CreateDevice(&dev), dd::kOk);
    dd::Surface *prim = nullptr, *back = nullptr, *sprite = nullptr;
    dd::Clipper* clip = nullptr;
    dd::Palette* pal = nullptr;
    std::vector<pix::PaletteEntry> entries(256);
    // Entry 0 stays all zero, since index 0 serves as the colour key below.
    entries[1] = {0xFF, 0x80, 0x40, 0};
    entries[2] = {0x20, 0xA0, 0xC0, 0};
    if (m.windowed) {
      ASSERT_EQ(dev->SetCooperativeLevel(wnd, dd::CoopLevel::Normal), dd::kOk);
      ASSERT_EQ(dev->CreatePrimary(0, &prim), dd::kOk);
      // A windowed primary has no back buffer to flip, so the picture is drawn on a separate
      // surface and copied to the primary later.
      ASSERT_EQ(dev->CreateSurface(640, 480, dd::Memory::Video, &back), dd::kOk);
      ASSERT_EQ(dev->CreateClipper(&clip), dd::kOk);
      clip->SetWindow(wnd);
      prim->SetClipper(clip);
    } else {
      ASSERT_EQ(dev->SetCooperativeLevel(wnd, dd::CoopLevel::ExclusiveFullScreen), dd::kOk);
      ASSERT_EQ(dev->SetDisplayMode(640, 480, m.bpp, 60), dd::kOk);
      ASSERT_EQ(dev->CreatePrimary(1, &prim), dd::kOk);
      ASSERT_EQ(prim->GetAttachedBackBuffer(&back), dd::kOk);
    }
    if (m.bpp == 8) {
      ASSERT_EQ(dev->CreatePalette(entries.data(), &pal), dd::kOk);
      ASSERT_EQ(prim->SetPalette(pal), dd::kOk);
    }
    // Pixel values of the two colours and the key (palette index 0 / black) in this format.
    const pix::Format f = back->Format();
    // At 8 bits a pixel value is a palette index, so the indices filled in above are used instead
    // of a converted colour.
    const uint32_t orange = m.bpp == 8 ? 1 : pix::FromArgb(f, 0xFFFF8040u);
    const uint32_t teal = m.bpp == 8 ? 2 : pix::FromArgb(f, 0xFF20A0C0u);
    ASSERT_EQ(dev->CreateSurface(4, 4, dd::Memory::System, &sprite), dd::kOk);
    ASSERT_EQ(sprite->ColorFill(nullptr, teal), dd::kOk);
    // The key pixel is written after the fill, which would otherwise cover it with teal.
    sprite->Pixels().Set(0, 0, 0);
    ASSERT_EQ(sprite->SetColorKey(0), dd::kOk);
    ASSERT_EQ(back->ColorFill(nullptr, orange), dd::kOk);
    const Rect all{0, 0, 4, 4};
    ASSERT_EQ(back->BltFast(10, 20, sprite, &all, dd::kFastSrcKey | dd::kFastWait), dd::kOk);
    if (m.windowed) {
      // The copy to the primary is aimed at the client area in screen coordinates, while
      // CheckFrame reads the result in picture coordinates.
      const Rect client = GetClientRectOnScreen(wnd);
      ASSERT_EQ(prim->Blt(&client, back, nullptr, dd::kBltWait), dd::kOk);
    } else {
      ASSERT_EQ(prim->Flip(), dd::kOk);
    }
    CheckFrame(m.want, name);
    SafeRelease(sprite);
    // The palette exists only at 8 bits and the clipper only in windowed modes, so these two calls
    // often get a null pointer.
    SafeRelease(pal);
    SafeRelease(clip);
    SafeRelease(back);
    SafeRelease(prim);
    // The count must reach 0, so the device goes after everything it created.
    EXPECT_EQ(dev->Release(), 0u) << name;
    DestroyWindow(wnd);
  }
}

struct D3dMode {
  bool windowed;
  pix::Format back, texture;
  Shown want;
};

TEST(DisplayModes, Direct3DFullScreenAndWindowed) {
  const D3dMode modes[] = {
      {false, pix::Format::R5G6B5, pix::Format::A1R5G5B5, kShown555On565},
      {true, pix::Format::A1R5G5B5, pix::Format::A1R5G5B5, kShown555},
      {false, pix::Format::X8R8G8B8, pix::Format::A8R8G8B8, kShown32},
      {true, pix::Format::X8R8G8B8, pix::Format::A8R8G8B8, kShown32},
  };
  for (const D3dMode& m : modes) {
    const std::string name = std::string(m.windowed ? "windowed " : "full screen ") + pix::FormatName(m.back);
    headless::ClearFrames();
    d3d::Direct3D* d3 = d3d::Create();
    // No size is set here, so the 640 that CheckFrame expects comes from the defaults.
    d3d::PresentParams pp;
    pp.windowed = m.windowed;
    pp.backBufferFormat = m.back;
    d3d::Device* dev = nullptr;
    ASSERT_EQ(d3->CreateDevice(nullptr, d3d::VertexProcessing::Hardware, &pp, &dev), d3d::kOk);
    // Transparency comes from texel alpha here, not from a key: alpha 0 keeps the cleared orange,
    // full alpha replaces it with teal.
    dev->SetRenderState(d3d::kRsAlphaBlendEnable, 1);
    dev->SetRenderState(d3d::kRsSrcBlend, d3d::kBlendSrcAlpha);
    dev->SetRenderState(d3d::kRsDestBlend, d3d::kBlendInvSrcAlpha);
    // The sprite texture: teal with a transparent (ARGB 0) top-left texel.
    d3d::Texture* tex = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 0, m.texture, d3d::Pool::Managed, &tex), d3d::kOk);
    pix::Buffer& tp = tex->Level0()->Pixels();
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) tp.Set(x, y, x + y == 0 ? 0 : pix::FromArgb(m.texture, 0xFF20A0C0u));
    d3d::VertexBuffer* vb = nullptr;
    // 112 bytes are four vertices of 28 bytes, seven 4-byte fields each.
    ASSERT_EQ(dev->CreateVertexBuffer(112, d3d::kUsageWriteOnly, d3d::kFvfQuad, d3d::Pool::Managed, &vb), d3d::kOk);
    d3d::Vertex* v = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v)), d3d::kOk);
    // The half-pixel shift puts pixel centres on texel centres: the quad spans 9.5 to 13.5, so it
    // covers pixels 10 to 13, and pixel 10 samples u = 0.5 / 4 = 0.125, the middle of the first
    // texel. The corners run top left, bottom left, top right, bottom right, as a strip of two
    // triangles needs.
    v[0] = {9.5f, 19.5f, 0, 1, 0xFFFFFFFF, 0, 0};
    v[1] = {9.5f, 23.5f, 0, 1, 0xFFFFFFFF, 0, 1};
    v[2] = {13.5f, 19.5f, 0, 1, 0xFFFFFFFF, 1, 0};
    v[3] = {13.5f, 23.5f, 0, 1, 0xFFFFFFFF, 1, 1};
    vb->Unlock();
    ASSERT_EQ(dev->BeginScene(), d3d::kOk);
    // The clear must precede the draw, because blending reads the orange already in the target.
    ASSERT_EQ(dev->Clear(0, nullptr, d3d::kClearTarget, 0xFFFF8040u, 1.0f, 0), d3d::kOk);
    dev->SetTexture(0, tex);
    dev->SetStreamSource(0, vb, 0, sizeof(d3d::Vertex));
    dev->SetFVF(d3d::kFvfQuad);
    ASSERT_EQ(dev->DrawPrimitive(d3d::kPrimTriangleStrip, 0, 2), d3d::kOk);
    ASSERT_EQ(dev->EndScene(), d3d::kOk);
    ASSERT_EQ(dev->Present(), d3d::kOk);
    CheckFrame(m.want, name);
    vb->Release();
    tex->Release();
    EXPECT_EQ(dev->Release(), 0u) << name;
    d3->Release();
  }
}

}  // namespace
}  // namespace plat
