/*
 * Tests the software Direct3D device by drawing small quads and reading the target's pixels
 * directly. Expected pictures come from worked values or from a second route that must agree: the
 * plain stretch, single quads against lists, rectangles against quads, a first draw against later
 * ones. Other tests follow device loss and reset, memory limits, reference counts and loading
 * textures from files. A test calls Open when it is ready, since armed faults and present
 * parameters have to be in place before the device exists, and TearDown then checks that no
 * reference to the device is left.
 */
#include "platform/d3d/d3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d/d3dx.h"
#include "platform/fault.h"
#include "platform/host/headless/frames.h"
#include "platform/image/bmp_bytes.h"
#include "platform/pixel/ops.h"
#include "platform/present/present.h"
#include "support/temp_dir.h"

namespace plat::d3d {
namespace {

// The quad the graphics library writes for a blit: TL, BL, TR, BR at -0.5, u/v in single
// precision over the source's allocated size.
void QuadFor(Vertex v[4], int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, int texW, int texH,
             uint32_t diffuse = 0xFFFFFFFFu) {
  // Pixel centres lie on whole coordinates, so moving the edges back by half a pixel makes the
  // quad cover exactly dw columns: 0 and 4 become -0.5 and 3.5, which hold the centres 0 to 3.
  const float x0 = float(dx) - 0.5f, x1 = float(dx + dw) - 0.5f, y0 = float(dy) - 0.5f, y1 = float(dy + dh) - 0.5f;
  // A negative sw puts u1 to the left of u0, and the picture is drawn mirrored.
  const float u0 = float(sx) / float(texW), u1 = float(sx + sw) / float(texW);
  const float v0 = float(sy) / float(texH), v1 = float(sy + sh) / float(texH);
  // The four corners are in triangle-strip order, so two triangles share the diagonal from bottom
  // left to top right. The coordinates are already in screen space, with depth 0 and 1 as the
  // fourth component.
  v[0] = {x0, y0, 0, 1, diffuse, u0, v0};
  v[1] = {x0, y1, 0, 1, diffuse, u0, v1};
  v[2] = {x1, y0, 0, 1, diffuse, u1, v0};
  v[3] = {x1, y1, 0, 1, diffuse, u1, v1};
}

// Holds one device with a vertex buffer for a single quad. Textures made through Tex go into the
// owned list and are released at the end; a test that releases one itself must take it off that
// list first. Open is a separate call, so a test can change pp or arm faults beforehand.
class DeviceTest : public ::testing::Test {
 protected:
  void Open(pix::Format backFormat = pix::Format::X8R8G8B8, bool windowed = true) {
    d3d = Create();
    ASSERT_NE(d3d, nullptr);
    pp.backBufferFormat = backFormat;
    pp.windowed = windowed;
    ASSERT_EQ(d3d->CreateDevice(nullptr, VertexProcessing::Hardware, &pp, &dev), kOk);
    // Four vertices are room for one quad, so a draw that starts later than vertex 0 runs past the
    // end.
    ASSERT_EQ(dev->CreateVertexBuffer(4 * sizeof(Vertex), kUsageWriteOnly, kFvfQuad, Pool::Managed, &vb), kOk);
    // The library's fixed states.
    dev->SetRenderState(kRsAlphaBlendEnable, 1);
    dev->SetRenderState(kRsSrcBlend, kBlendSrcAlpha);
    dev->SetRenderState(kRsDestBlend, kBlendInvSrcAlpha);
    // Present counts in a test start from zero.
    headless::ClearFrames();
  }
  // Textures and the vertex buffer go before the device, whose last release must then return 0.
  // Tests that open several devices call this by hand and afterwards clear the pointers and the
  // list.
  void TearDown() override {
    for (RefCounted* r : owned) r->Release();
    SafeRelease(vb);
    if (dev) {
      EXPECT_EQ(dev->Release(), 0u) << "references left";
    }
    SafeRelease(d3d);
  }
  // The usage is passed on for the default pool alone, because a render target in another pool is
  // refused. The caller must not release the result, which belongs to the owned list.
  Texture* Tex(int w, int h, pix::Format f, Pool pool = Pool::Default, uint32_t usage = kUsageRenderTarget) {
    Texture* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(w, h, pool == Pool::Default ? usage : 0, f, pool, &t), kOk);
    if (t) owned.push_back(t);
    return t;
  }
  // Returns a borrowed pointer that the caller must not release. Keeping a counted reference here
  // would make a later Reset fail.
  Surface* Back() {
    Surface* s = nullptr;
    EXPECT_EQ(dev->GetBackBuffer(0, 0, &s), kOk);
    s->Release();  // the device keeps its own reference
    return s;
  }
  // Draws v through the vertex buffer with texture t onto target.
  int32_t Draw(Surface* target, Texture* t, const Vertex v[4]) {
    void* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p), kOk);
    std::memcpy(p, v, 4 * sizeof(Vertex));
    vb->Unlock();
    EXPECT_EQ(dev->SetRenderTarget(0, target), kOk);
    dev->SetTexture(0, t);
    dev->SetStreamSource(0, vb, 0, sizeof(Vertex));
    dev->SetFVF(kFvfQuad);
    // A strip of two triangles uses four vertices, starting at vertex 0.
    return dev->DrawPrimitive(kPrimTriangleStrip, 0, 2);
  }
  // Sets how stage 0 mixes its two inputs, first for colour and then for alpha. The alpha that
  // comes out is what the blend states from Open weigh the colour with.
  void Ops(uint32_t cop, uint32_t c1, uint32_t c2, uint32_t aop, uint32_t a1, uint32_t a2) {
    dev->SetTextureStageState(0, kTssColorOp, cop);
    dev->SetTextureStageState(0, kTssColorArg1, c1);
    dev->SetTextureStageState(0, kTssColorArg2, c2);
    dev->SetTextureStageState(0, kTssAlphaOp, aop);
    dev->SetTextureStageState(0, kTssAlphaArg1, a1);
    dev->SetTextureStageState(0, kTssAlphaArg2, a2);
  }
  Direct3D* d3d = nullptr;
  Device* dev = nullptr;
  VertexBuffer* vb = nullptr;
  PresentParams pp;
  std::vector<RefCounted*> owned;
};

TEST_F(DeviceTest, QuadSamplingAgreesWithTheDirectDrawStretch) {
  Open();
  // A texture of an odd allocated size so that u = sx / width is inexact in single precision.
  Texture* src = Tex(100, 7, pix::Format::A8R8G8B8, Pool::Managed);
  // The column is stored in the green byte and the row in the blue one, so a wrong pixel shows
  // which texel was read instead.
  pix::Buffer& sp = src->Level0()->Pixels();
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 100; ++x) sp.Set(x, y, 0xFF000000u | uint32_t(x << 8 | y));
  struct Case {
    // Source column, source width and drawn width: {37, 10, 20} doubles ten columns, {0, 100, 33}
    // keeps about one in three, and {99, 1, 5} spreads the last column over five pixels.
    int sx, sw, dw;
  } cases[] = {{37, 10, 10}, {37, 10, 20}, {37, 10, 3}, {0, 100, 33}, {13, 7, 64}, {99, 1, 5}, {3, 64, 640}};
  for (const Case& c : cases) {
    Texture* rt = Tex(640, 2, pix::Format::A8R8G8B8);
    Vertex v[4];
    QuadFor(v, 0, 0, c.dw, 1, c.sx, 2, c.sw, 1, 100, 7);
    ASSERT_EQ(Draw(rt->Level0(), src, v), kOk);
    pix::Buffer want;
    ASSERT_TRUE(want.Allocate(640, 2, pix::Format::A8R8G8B8));
    pix::Stretch(want, Rect{0, 0, c.dw, 1}, sp, Rect{c.sx, 2, c.sx + c.sw, 3});
    // The comparison runs over the full 640 pixels, so a draw that spills past the drawn width
    // fails as well.
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(rt->Level0()->Pixels().Get(x, 0), want.Get(x, 0)) << c.sx << "/" << c.sw << "->" << c.dw << " x " << x;
  }
}

TEST_F(DeviceTest, NegativeSourceWidthMirrorsAndCoordinatesWrap) {
  Open();
  Texture* src = Tex(64, 1, pix::Format::A8R8G8B8, Pool::Managed);
  for (int x = 0; x < 64; ++x) src->Level0()->Pixels().Set(x, 0, 0xFF000000u | uint32_t(x));
  Texture* rt = Tex(64, 1, pix::Format::A8R8G8B8);
  Vertex v[4];
  // The texture coordinate runs from 64 / 64 = 1.0 down to 0.5, so pixel 0 reads texel 63 and
  // pixel 31 reads texel 32.
  QuadFor(v, 0, 0, 32, 1, 64, 0, -32, 1, 64, 1);  // the cell 32..63 flipped
  ASSERT_EQ(Draw(rt->Level0(), src, v), kOk);
  for (int j = 0; j < 32; ++j) EXPECT_EQ(rt->Level0()->Pixels().Get(j, 0) & 0xFF, uint32_t(63 - j)) << j;
  // The coordinate runs from 0.75 to 1.25. Past 1.0 it starts again at the left side, so pixel 16
  // of the quad reads texel 0.
  QuadFor(v, 32, 0, 32, 1, 48, 0, 32, 1, 64, 1);  // 48..79 wraps to 48..63, 0..15
  ASSERT_EQ(Draw(rt->Level0(), src, v), kOk);
  for (int j = 0; j < 32; ++j) EXPECT_EQ(rt->Level0()->Pixels().Get(32 + j, 0) & 0xFF, uint32_t((48 + j) % 64)) << j;
}

TEST_F(DeviceTest, StageOperationsAndBlending) {
  Open();
  Texture* src = Tex(1, 1, pix::Format::A8R8G8B8, Pool::Managed);
  // A case gives the texel, the vertex colour and the constant factor, then the colour and alpha
  // operations with their arguments, and last the pixel already on the target and the one wanted.
  struct Case {
    const char* what;
    uint32_t texel, diffuse, tfactor;
    uint32_t cop, c1, c2, aop, a1, a2;
    uint32_t under, want;
  } cases[] = {
      {"texture as is", 0xFF102030, 0xFFFFFFFF, 0, kTopModulate, kTaTexture, kTaDiffuse, kTopSelectArg1, kTaTexture,
       kTaDiffuse, 0xFF0000FF, 0xFF102030},
      {"transparent texel", 0x00102030, 0xFFFFFFFF, 0, kTopModulate, kTaTexture, kTaDiffuse, kTopSelectArg1,
       kTaTexture, kTaDiffuse, 0xFF0000FF, 0xFF0000FF},
      {"modulate by diffuse", 0xFFFF8040, 0xFF808080, 0, kTopModulate, kTaTexture, kTaDiffuse, kTopSelectArg1,
       kTaTexture, kTaDiffuse, 0xFF000000, 0xFF804020},
      {"fill from tfactor", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF00FF00, kTopSelectArg2, kTaTexture, kTaTFactor,
       kTopSelectArg2, kTaTexture, kTaTFactor, 0xFF0000FF, 0xFF00FF00},
      {"fill colour alpha 0 leaves it", 0xFFFFFFFF, 0xFFFFFFFF, 0x0000FF00, kTopSelectArg2, kTaTexture, kTaTFactor,
       kTopSelectArg2, kTaTexture, kTaTFactor, 0xFF0000FF, 0xFF0000FF},
      {"half black fade", 0xFFFFFFFF, 0x80000000, 0, kTopSelectArg2, kTaTexture, kTaDiffuse, kTopSelectArg2,
       kTaTexture, kTaDiffuse, 0xFFFFFFFF, 0xFF7F7F7F},
      {"alpha op off takes the vertex alpha", 0xFF123456, 0x00FFFFFF, 0, kTopSelectArg2, kTaTexture, kTaDiffuse,
       kTopDisable, kTaTexture, kTaDiffuse, 0xFF0000FF, 0xFF0000FF},
      {"colour op off passes the diffuse", 0xFF123456, 0xFF445566, 0, kTopDisable, kTaTexture, kTaDiffuse,
       kTopSelectArg1, kTaTexture, kTaDiffuse, 0xFF0000FF, 0xFF445566},
  };
  // The texel is rewritten in one shared texture, so a draw must see the new value. Modulating
  // 0x80 by 0x80 gives 128 * 128 / 255 = 64, or 0x40. Half-opaque black over white leaves 255 *
  // 127 / 255 = 127, or 0x7F.
  for (const Case& c : cases) {
    src->Level0()->Pixels().Set(0, 0, c.texel);
    Texture* rt = Tex(2, 1, pix::Format::A8R8G8B8);
    rt->Level0()->Pixels().Set(0, 0, c.under);
    dev->SetRenderState(kRsTextureFactor, c.tfactor);
    Ops(c.cop, c.c1, c.c2, c.aop, c.a1, c.a2);
    Vertex v[4];
    QuadFor(v, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, c.diffuse);
    ASSERT_EQ(Draw(rt->Level0(), src, v), kOk) << c.what;
    // Alpha is masked off, so the cases settle the visible colour and say nothing about the alpha
    // left on the target.
    EXPECT_EQ(rt->Level0()->Pixels().Get(0, 0) & 0xFFFFFFu, c.want & 0xFFFFFFu) << c.what;
    // The target is two pixels wide and the quad one, so the second pixel must stay as created.
    EXPECT_EQ(rt->Level0()->Pixels().Get(1, 0), 0u) << c.what << ": drawn outside the quad";
  }
}

TEST_F(DeviceTest, SixteenBitTargetsBlendInEightBitsAndReduce) {
  for (pix::Format f : {pix::Format::R5G6B5, pix::Format::A1R5G5B5}) {
    // The 5-6-5 format runs in full screen and the other one in a window.
    Open(f, f == pix::Format::A1R5G5B5);
    Surface* bb = Back();
    dev->SetRenderTarget(0, bb);
    ASSERT_EQ(dev->Clear(0, nullptr, kClearTarget, 0xFFFFFFFF, 1.0f, 0), kOk);
    // Right and bottom are exclusive: the rectangle covers x 2 and 3 in row 2, and pixel (4, 2)
    // keeps the white of the full clear.
    const Rect r{2, 2, 4, 3};
    ASSERT_EQ(dev->Clear(1, &r, kClearTarget, 0xFF808080, 1.0f, 0), kOk);
    EXPECT_EQ(bb->Pixels().Get(2, 2), pix::FromArgb(f, 0xFF808080));
    EXPECT_EQ(bb->Pixels().Get(4, 2), pix::FromArgb(f, 0xFFFFFFFF));
    Ops(kTopSelectArg2, kTaTexture, kTaDiffuse, kTopSelectArg2, kTaTexture, kTaDiffuse);
    Vertex v[4];
    QuadFor(v, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0x80000000);
    // No texture is needed, as both operations take their second argument, the vertex colour.
    ASSERT_EQ(Draw(bb, nullptr, v), kOk);
    // White (255) under half black: 127 per channel, then R2.
    EXPECT_EQ(bb->Pixels().Get(0, 0), pix::FromArgb(f, 0xFF7F7F7F)) << pix::FormatName(f);
    // The device is released inside the loop and the fixture's TearDown runs once more after the
    // test. Clearing the pointers and the list keeps that last run from releasing anything twice.
    TearDown();
    dev = nullptr;
    d3d = nullptr;
    vb = nullptr;
    owned.clear();
  }
}

TEST_F(DeviceTest, OtherShapesAreRefused) {
  Open();
  Vertex v[4];
  QuadFor(v, 0, 0, 4, 4, 0, 0, 4, 4, 4, 4);
  // Moving one corner alone breaks the rectangle, and the device draws axis-aligned quads only.
  v[3].x += 1;  // not a rectangle
  EXPECT_EQ(Draw(Back(), nullptr, v), kErrInvalidCall);
  dev->SetFVF(0x142);
  EXPECT_EQ(dev->DrawPrimitive(kPrimTriangleStrip, 0, 2), kErrInvalidCall);
  dev->SetFVF(kFvfQuad);
  // Starting at vertex 1 would need vertices 1 to 4, and the buffer ends at 3.
  EXPECT_EQ(dev->DrawPrimitive(kPrimTriangleStrip, 1, 2), kErrInvalidCall);  // past the buffer
}

TEST_F(DeviceTest, IndexedQuadsDrawFromTheStream) {
  Open();
  VertexBuffer* big = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(8 * sizeof(Vertex), 0, kFvfQuad, Pool::Managed, &big), kOk);
  IndexBuffer* ib = nullptr;
  ASSERT_EQ(dev->CreateIndexBuffer(8 * 2, 0, Pool::Managed, &ib), kOk);
  Vertex* v = nullptr;
  ASSERT_EQ(big->Lock(0, 0, reinterpret_cast<void**>(&v)), kOk);
  QuadFor(v, 0, 0, 2, 1, 0, 0, 1, 1, 1, 1, 0xFFFF0000);
  QuadFor(v + 4, 5, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0xFF00FF00);
  uint16_t* idx = nullptr;
  ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&idx)), kOk);
  for (uint16_t i = 0; i < 8; ++i) idx[i] = i;
  Surface* bb = Back();
  dev->SetRenderTarget(0, bb);
  Ops(kTopSelectArg2, kTaTexture, kTaDiffuse, kTopDisable, kTaTexture, kTaDiffuse);
  dev->SetStreamSource(0, big, 0, sizeof(Vertex));
  dev->SetIndices(ib);
  dev->SetFVF(kFvfQuad);
  // The fifth argument is the first index: 4 selects indices 4 to 7, the green quad at x = 5. The
  // call after it starts at index 0 and draws the red one, which is two pixels wide.
  ASSERT_EQ(dev->DrawIndexedPrimitive(kPrimTriangleStrip, 0, 0, 8, 4, 2), kOk);
  ASSERT_EQ(dev->DrawIndexedPrimitive(kPrimTriangleStrip, 0, 0, 8, 0, 2), kOk);
  // The back buffer format has no alpha, so its top byte reads as 0 here.
  EXPECT_EQ(bb->Pixels().Get(0, 0), 0x00FF0000u);
  EXPECT_EQ(bb->Pixels().Get(1, 0), 0x00FF0000u);
  EXPECT_EQ(bb->Pixels().Get(5, 0), 0x0000FF00u);
  // Four indices from 6 on would reach index 9, and there are eight.
  EXPECT_EQ(dev->DrawIndexedPrimitive(kPrimTriangleStrip, 0, 0, 8, 6, 2), kErrInvalidCall);
  // These two were made outside the owned list, so the test gives up its own references.
  ib->Release();
  big->Release();
}

// A list of quads draws each quad as a single draw would: quads of other colours (the stage
// follows each quad's colour), enlarged, wrapped, partly off the target, and one that is not a
// rectangle (refused while the others are drawn).
TEST_F(DeviceTest, QuadListsDrawLikeSingleQuads) {
  Open();
  Texture* src = Tex(16, 8, pix::Format::A8R8G8B8, Pool::Managed);
  pix::Buffer& tp = src->Level0()->Pixels();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      // Mixes the three kinds of alpha: texel (0, 0) is transparent, (1, 3) has product 3 and is
      // half opaque, and (1, 0) is opaque.
      const uint32_t alpha = (x + y) % 3 == 0 ? 0u : (x * y) % 7 == 3 ? 0x80u : 0xFFu;
      tp.Set(x, y, alpha << 24 | uint32_t(x * 16 << 16 | y * 32 << 8 | (x ^ y) * 8));
    }
  constexpr int kQuads = 7;
  VertexBuffer* list = nullptr;
  ASSERT_EQ(dev->CreateVertexBuffer(4 * kQuads * sizeof(Vertex), 0, kFvfQuad, Pool::Managed, &list), kOk);
  Vertex* v = nullptr;
  ASSERT_EQ(list->Lock(0, 0, reinterpret_cast<void**>(&v)), kOk);
  // The quads overlap in places, so the order in which a list draws them shows in the result.
  QuadFor(v, 1, 1, 8, 4, 2, 1, 8, 4, 16, 8);
  QuadFor(v + 4, 3, 2, 8, 4, 2, 1, 8, 4, 16, 8, 0x80FF8040u);
  QuadFor(v + 8, 10, 3, 16, 8, 4, 2, 8, 4, 16, 8, 0x80FF8040u);  // enlarged
  QuadFor(v + 12, 20, 6, 12, 4, 10, 0, 12, 4, 16, 8);             // wraps past the texture's side
  QuadFor(v + 16, 28, 12, 8, 8, 0, 0, 8, 8, 16, 8, 0xFF20C0FFu);  // partly off the target
  QuadFor(v + 20, 0, 8, 4, 4, 0, 0, 4, 4, 16, 8);
  // Vertex 23 is the last corner of quad 5, which is why the loop below expects the refusal at k =
  // 5.
  v[23].x += 1;  // not a rectangle
  QuadFor(v + 24, 5, 9, 6, 5, 1, 2, 6, 5, 16, 8);
  Ops(kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse);
  Texture* byList = Tex(32, 16, pix::Format::A8R8G8B8);
  Texture* bySingles = Tex(32, 16, pix::Format::A8R8G8B8);
  // Both targets start with the same gradient, so blending against a wrong pixel changes the
  // result.
  for (Texture* t : {byList, bySingles})
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) t->Level0()->Pixels().Set(x, y, 0xFF000000u | uint32_t(x * 8 << 8 | y * 16));
  dev->SetTexture(0, src);
  dev->SetFVF(kFvfQuad);
  dev->SetStreamSource(0, list, 0, sizeof(Vertex));
  dev->SetRenderTarget(0, byList->Level0());
  // One bad quad makes the whole call report an error, although the six others have been drawn.
  // The pixel comparison below proves that part.
  EXPECT_EQ(dev->DrawQuadList(0, kQuads), kErrInvalidCall);
  dev->SetRenderTarget(0, bySingles->Level0());
  for (uint32_t k = 0; k < kQuads; ++k)
    EXPECT_EQ(dev->DrawPrimitive(kPrimTriangleStrip, 4 * k, 2), k == 5 ? kErrInvalidCall : kOk) << k;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(byList->Level0()->Pixels().Get(x, y), bySingles->Level0()->Pixels().Get(x, y)) << x << "," << y;

  // The whole list must lie in the stream, or nothing is drawn.
  const pix::Buffer before = [&] {
    // The pixels are copied out, since the target itself is about to be drawn on again.
    pix::Buffer b;
    b.Allocate(32, 16, pix::Format::A8R8G8B8);
    std::memcpy(b.Data(), byList->Level0()->Pixels().Data(), b.SizeBytes());
    return b;
  }();
  dev->SetRenderTarget(0, byList->Level0());
  // Seven quads from vertex 4 need vertices up to 31, and the stream holds 28. Unlike one
  // misshapen quad, this stops the whole list.
  EXPECT_EQ(dev->DrawQuadList(4, kQuads), kErrInvalidCall);
  EXPECT_EQ(std::memcmp(before.Data(), byList->Level0()->Pixels().Data(), before.SizeBytes()), 0);
  // An empty list succeeds and draws nothing.
  EXPECT_EQ(dev->DrawQuadList(0, 0), kOk);
  // The stream is unbound before the test releases its buffer.
  dev->SetStreamSource(0, nullptr, 0, 0);
  list->Release();
}

// A texel rectangle draws exactly what the quad the graphics library writes for it draws: at the
// target's edges and off them, odd sizes, keyed and partly transparent texels, tinted, outside the
// texture (wrapped), over a size that is not the texture's, without blending, onto both 32-bit targets.
TEST_F(DeviceTest, TexelRectsDrawLikeTheirQuads) {
  constexpr int kTexW = 37, kTexH = 21, kW = 40, kH = 24;
  // Set ahead of Open, because the device takes the back-buffer size when it is created.
  pp.backBufferWidth = kW;
  pp.backBufferHeight = kH;
  Open();
  Texture* src = Tex(kTexW, kTexH, pix::Format::A8R8G8B8, Pool::Managed);
  for (int y = 0; y < kTexH; ++y)
    for (int x = 0; x < kTexW; ++x) {
      // Keyed texels in a scatter; a few partly transparent ones in the bottom right.
      const uint32_t alpha = (x * 7 + y * 3) % 3 == 0 ? 0u : (x > 30 && y > 15 && (x + y) % 2) ? 0x60u : 0xFFu;
      // 7x + 3y is a multiple of 3 exactly when x is, so columns 0, 3, 6 and so on are
      // transparent. The factors 6 and 11 keep red and green within a byte; blue is masked because
      // its product can pass 255.
      src->Level0()->Pixels().Set(x, y, alpha << 24 | uint32_t((x * 6) << 16 | (y * 11) << 8 | ((x ^ y) * 5 & 255)));
    }
  // A rectangle names its place on the target and the first texel; the source has the same size,
  // so there is normally no scaling. The last two members are the size the coordinates are divided
  // by. With 64 in place of 37, texel 3 becomes u = 3 / 64 and lands on texel 1 of the real
  // texture.
  struct Case {
    const char* what;
    std::vector<TexelRect> rects;
    uint32_t diffuse = 0xFFFFFFFFu;
    int texW = kTexW, texH = kTexH;
  } cases[] = {
      {"inside", {{{3, 2, 35, 20}, 2, 1}}},
      {"one pixel", {{{0, 0, 1, 1}, 36, 20}}},
      {"odd sizes", {{{7, 5, 10, 12}, 33, 13}}},
      {"the whole texture at the corner", {{{3, 3, 40, 24}, 0, 0}}},
      {"off the left and top", {{{-5, -3, 12, 9}, 4, 6}}},
      {"off the right and bottom", {{{30, 17, 46, 29}, 1, 2}}},
      {"wholly off the target", {{{-20, 4, -2, 10}, 0, 0}}},
      {"empty", {{{5, 5, 5, 9}, 0, 0}}},
      {"partly transparent texels", {{{0, 4, 8, 10}, 29, 15}}},
      {"tinted", {{{2, 2, 12, 12}, 0, 0}}, 0x80FF8040u},
      {"past the texture's side: wrapped", {{{1, 1, 16, 8}, 30, 3}}},
      {"past the texture's bottom: wrapped", {{{1, 1, 8, 16}, 3, 14}}},
      {"a negative texel", {{{1, 1, 8, 8}, -2, 0}}},
      {"coordinates over another size", {{{4, 4, 20, 12}, 3, 2}}, 0xFFFFFFFFu, 64, 32},
      {"overlapping, in order", {{{0, 0, 9, 7}, 5, 5}, {{6, 3, 25, 14}, 12, 6}, {{20, 10, 40, 24}, 17, 7}}},
  };
  Ops(kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse);
  Texture* rt = Tex(kW, kH, pix::Format::A8R8G8B8);
  // The two targets differ in format, one with alpha and one without, so both ways of storing a
  // 32-bit pixel are compared.
  for (Surface* target : {rt->Level0(), Back()})
    for (bool blend : {true, false}) {
      dev->SetRenderState(kRsAlphaBlendEnable, blend ? 1 : 0);
      pix::Buffer& px = target->Pixels();
      ASSERT_EQ(px.Width(), kW);
      ASSERT_EQ(px.Height(), kH);
      // Paints the background again before either way of drawing, so the second picture does not
      // build on the first.
      auto fresh = [&] {
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) px.Set(x, y, 0xFF000000u | uint32_t(x * 5 << 16 | y * 9 << 8 | 0x40));
      };
      for (const Case& c : cases) {
        const std::string what = std::string(c.what) + (target == rt->Level0() ? ", texture" : ", back buffer") +
                                 (blend ? ", blended" : ", written");
        fresh();
        dev->SetTexture(0, src);
        dev->SetRenderTarget(0, target);
        ASSERT_EQ(dev->DrawTexelRects(c.rects.data(), uint32_t(c.rects.size()), c.diffuse, c.texW, c.texH), kOk)
            << what;
        // The result is copied out, as the quads are then drawn on the same target.
        std::vector<uint32_t> byRects;
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) byRects.push_back(px.Get(x, y));
        fresh();
        // The quads go one by one in list order, which decides who wins where the rectangles
        // overlap.
        for (const TexelRect& r : c.rects) {
          Vertex v[4];
          // Source and target share this width and height. An empty rectangle gives a quad of zero
          // width, which must be accepted too.
          const int w = r.dst.right - r.dst.left, h = r.dst.bottom - r.dst.top;
          QuadFor(v, r.dst.left, r.dst.top, w, h, r.sx, r.sy, w, h, c.texW, c.texH, c.diffuse);
          ASSERT_EQ(Draw(target, src, v), kOk) << what;
        }
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x)
            ASSERT_EQ(byRects[size_t(y * kW + x)], px.Get(x, y)) << what << " at " << x << "," << y;
      }
    }
  // The loop ended with blending off.
  dev->SetRenderState(kRsAlphaBlendEnable, 1);
  // A null list is refused when a count is given, and accepted when the count is zero.
  EXPECT_EQ(dev->DrawTexelRects(nullptr, 1, 0xFFFFFFFFu, kTexW, kTexH), kErrInvalidCall);
  EXPECT_EQ(dev->DrawTexelRects(nullptr, 0, 0xFFFFFFFFu, kTexW, kTexH), kOk);
}

// A texture drawn more than once is looked at for its alphas (opaque, 0 and 255 only, or mixed)
// and copied the quicker way that allows: every draw gives what the first (the general copy)
// gave, and a texel written afterwards by any way there is (the pixels, a lock, a DC, a copy from
// a system surface) counts at the next draw.
TEST_F(DeviceTest, TexturesLookedAtForTheirAlphasDrawAsTheirFirstDraw) {
  constexpr int kTexW = 37, kTexH = 21, kW = 40, kH = 24;
  pp.backBufferWidth = kW;
  pp.backBufferHeight = kH;
  Open();
  dev->SetRenderState(kRsAlphaBlendEnable, 1);
  Ops(kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse);
  // The list covers a large area, the left and top edges, the right and bottom edges, and a small
  // odd size.
  const std::vector<TexelRect> rects = {{{3, 2, 35, 20}, 2, 1}, {{-5, -3, 12, 9}, 4, 6}, {{30, 17, 46, 29}, 1, 2},
                                        {{7, 5, 10, 12}, 33, 13}};
  // The rectangles onto a fresh target (both 32-bit target formats), then the same as quads.
  Texture* argbTarget = Tex(kW, kH, pix::Format::A8R8G8B8);
  // Draws the rectangles and then the same ones as quads, so one returned picture covers both
  // drawing calls.
  auto render = [&](Texture* t, Surface* target) {
    pix::Buffer& px = target->Pixels();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) px.Set(x, y, 0xFF000000u | uint32_t(x * 5 << 16 | y * 9 << 8 | 0x40));
    dev->SetTexture(0, t);
    dev->SetRenderTarget(0, target);
    EXPECT_EQ(dev->DrawTexelRects(rects.data(), uint32_t(rects.size()), 0xFFFFFFFFu, kTexW, kTexH), kOk);
    for (const TexelRect& r : rects) {
      Vertex v[4];
      const int w = r.dst.right - r.dst.left, h = r.dst.bottom - r.dst.top;
      // Moved by (2, 1), so the quads do not simply cover the rectangles drawn before them.
      QuadFor(v, r.dst.left + 2, r.dst.top + 1, w, h, r.sx, r.sy, w, h, kTexW, kTexH);
      EXPECT_EQ(Draw(target, t, v), kOk);
    }
    std::vector<uint32_t> out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out.push_back(px.Get(x, y));
    return out;
  };
  // Kind 0 is opaque, kind 1 adds transparent texels and kind 2 also has partly transparent ones.
  // Texel (25, 12) is opaque in kind 1: 25 is no multiple of 3, and the partial test counts for
  // kind 2 alone.
  auto texel = [](int kind, int x, int y) {
    const uint32_t rgb = uint32_t((x * 6) << 16 | (y * 11) << 8 | ((x ^ y) * 5 & 255));
    const bool keyed = (x * 7 + y * 3) % 3 == 0, partial = x > 20 && y > 9 && (x + y) % 2;
    const uint32_t alpha = kind == 0 ? 0xFFu : keyed ? 0u : kind == 2 && partial ? 0x60u : 0xFFu;
    return alpha << 24 | rgb;
  };
  auto make = [&](int kind, Pool pool = Pool::Managed) {
    Texture* t = Tex(kTexW, kTexH, pix::Format::A8R8G8B8, pool, 0);
    for (int y = 0; y < kTexH; ++y)
      for (int x = 0; x < kTexW; ++x) t->Level0()->Pixels().Set(x, y, texel(kind, x, y));
    return t;
  };
  for (Surface* target : {argbTarget->Level0(), Back()}) {
    const std::string on = target == Back() ? "back buffer" : "texture";
    for (int kind : {0, 1, 2}) {
      Texture* t = make(kind);
      // The first draw sets the standard, and the three that follow must repeat it exactly.
      const std::vector<uint32_t> first = render(t, target);
      for (int again = 0; again < 3; ++again)
        ASSERT_EQ(render(t, target), first) << on << ", texels " << kind << ", draw " << again + 2;
    }
    // Plain texels, looked at, then a partly transparent one written in; the same texels in a
    // texture never drawn give the picture.
    Texture* ref = make(1);
    // This one texel turns a texture of 0 and 255 alphas into a mixed one. The first rectangle
    // reads it: texel (25, 12) lands on target pixel (26, 13).
    ref->Level0()->Pixels().Set(25, 12, 0x60FFFFFFu);
    const std::vector<uint32_t> want = render(ref, target);
    Surface* sys = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(kTexW, kTexH, pix::Format::A8R8G8B8, Pool::SystemMem, &sys), kOk);
    owned.push_back(sys);
    // Carries the changed texel as well, so copying this surface makes the change by the last of
    // the four routes.
    for (int y = 0; y < kTexH; ++y)
      for (int x = 0; x < kTexW; ++x) sys->Pixels().Set(x, y, ref->Level0()->Pixels().Get(x, y));
    // The lambdas capture nothing, so they fit plain function pointers, and what they need is
    // passed as arguments.
    struct Write {
      const char* how;
      void (*write)(Device* dev, Texture* t, Surface* sys);
    } writes[] = {
        {"pixels", [](Device*, Texture* t, Surface*) { t->Level0()->Pixels().Set(25, 12, 0x60FFFFFFu); }},
        {"lock",
         [](Device*, Texture* t, Surface*) {
           LockedRect lr;
           ASSERT_EQ(t->LockRect(0, &lr), kOk);
           const uint32_t v = 0x60FFFFFFu;
           // The address is 12 rows of pitch bytes plus 25 texels of 4 bytes. The pitch comes from
           // the lock, as a row may be longer than its texels.
           std::memcpy(lr.bits + 12 * lr.pitch + 25 * 4, &v, 4);
           ASSERT_EQ(t->UnlockRect(0), kOk);
         }},
        {"dc",
         [](Device*, Texture* t, Surface*) {
           gdi::Dc* dc = nullptr;
           ASSERT_EQ(t->Level0()->GetDC(&dc), kOk);
           dc->Pixels().Set(25, 12, 0x60FFFFFFu);
           ASSERT_EQ(t->Level0()->ReleaseDC(dc), kOk);
         }},
        {"a copy from a system surface",
         [](Device* dev, Texture* t, Surface* sys) { ASSERT_EQ(dev->UpdateSurface(sys, t->Level0()), kOk); }},
    };
    for (const Write& w : writes) {
      // In the default pool, so that the texture can receive the copy from system memory.
      Texture* t = make(1, Pool::Default);
      // Two draws are needed for the texture to have been looked at before the write. A judgement
      // kept from then would give a wrong pixel at (26, 13).
      render(t, target);
      render(t, target);
      w.write(dev, t, sys);
      ASSERT_EQ(render(t, target), want) << on << ", written by " << w.how;
    }
  }
}

TEST_F(DeviceTest, LossTestCooperativeLevelAndResetRefusal) {
  Open();
  Texture* rt = Tex(8, 8, pix::Format::A8R8G8B8);
  // The test releases the render target itself, so TearDown must not do it again.
  owned.clear();
  fault::Arm("d3d.present.lost");
  EXPECT_EQ(dev->Present(), kErrDeviceLost);
  // The fault covered the first call only; the device stays lost by its own state.
  EXPECT_EQ(dev->Present(), kErrDeviceLost);  // stays lost
  EXPECT_EQ(headless::PresentCount(), 0);
  // Armed for three calls, so the fourth test is the first to report that a reset is possible.
  fault::Arm("d3d.tcl.lost", 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dev->TestCooperativeLevel(), kErrDeviceLost) << i;
  // Refused until TestCooperativeLevel has reported that the device can be reset.
  EXPECT_EQ(dev->Reset(&pp), kErrDeviceLost);  // not yet resettable
  EXPECT_EQ(dev->TestCooperativeLevel(), kErrDeviceNotReset);
  EXPECT_EQ(dev->Reset(&pp), kErrInvalidCall);  // the render target still lives
  rt->Release();
  Surface* bb = nullptr;
  ASSERT_EQ(dev->GetBackBuffer(0, 0, &bb), kOk);
  EXPECT_EQ(dev->Reset(&pp), kErrInvalidCall);  // so does a back-buffer reference
  bb->Release();
  fault::Arm("d3d.reset");
  // With no references in the way, the armed fault makes this one attempt fail and leaves the
  // device ready for another.
  EXPECT_EQ(dev->Reset(&pp), kErrDeviceLost);
  // Set so that the return to the default value shows after the reset.
  dev->SetRenderState(kRsAlphaBlendEnable, 1);
  ASSERT_EQ(dev->Reset(&pp), kOk);
  EXPECT_EQ(dev->TestCooperativeLevel(), kOk);
  EXPECT_EQ(dev->GetRenderState(kRsAlphaBlendEnable), 0u);  // default states again
  EXPECT_EQ(pp.backBufferWidth, 640);
  EXPECT_EQ(dev->Present(), kOk);
  EXPECT_EQ(headless::PresentCount(), 1);
  fault::Arm("d3d.present.fail");
  EXPECT_EQ(dev->Present(), kErrDriverInternal);
  // A driver error leaves the device usable, so a caller can tell it apart from a loss.
  EXPECT_EQ(dev->TestCooperativeLevel(), kOk);  // another failure is not a loss
}

TEST_F(DeviceTest, ManagedAndSystemTexturesDoNotBlockReset) {
  Open();
  Tex(8, 8, pix::Format::A8R8G8B8, Pool::Managed);
  Tex(8, 8, pix::Format::A8R8G8B8, Pool::SystemMem);
  Surface* sys = nullptr;
  ASSERT_EQ(dev->CreateOffscreenPlainSurface(8, 8, pix::Format::A8R8G8B8, Pool::SystemMem, &sys), kOk);
  owned.push_back(sys);
  // Loses the device directly, without a present. The next call is more than a check, as it also
  // moves the device on to the state in which Reset is allowed.
  dev->LoseDevice();
  EXPECT_EQ(dev->TestCooperativeLevel(), kErrDeviceNotReset);
  EXPECT_EQ(dev->Reset(&pp), kOk);
}

TEST_F(DeviceTest, VideoBudgetGivesOutOfVideoMemory) {
  // 64 * 64 * 4 = 16384 bytes, exactly the first texture. The back buffer takes nothing from this
  // budget.
  fault::ArmValue("d3d.video_memory", 64 * 64 * 4);
  Open();
  Tex(64, 64, pix::Format::A8R8G8B8);
  Texture* t = nullptr;
  EXPECT_EQ(dev->CreateTexture(1, 1, kUsageRenderTarget, pix::Format::A8R8G8B8, Pool::Default, &t), kErrOutOfVideoMemory);
  // A managed texture is charged to the same budget, so it fails too.
  EXPECT_EQ(dev->CreateTexture(1, 1, 0, pix::Format::A8R8G8B8, Pool::Managed, &t), kErrOutOfVideoMemory);
  EXPECT_EQ(dev->GetAvailableTextureMem(), 0u);
  Tex(256, 256, pix::Format::A8R8G8B8, Pool::SystemMem, kUsageDynamic);  // system memory is not counted
  fault::Arm("d3d.create_texture.oom");
  // The out-of-memory fault passes over system memory, while the general creation fault below hits
  // that pool as well.
  EXPECT_EQ(dev->CreateTexture(1, 1, 0, pix::Format::A8R8G8B8, Pool::SystemMem, &t), kOk);  // only video pools
  owned.push_back(t);
  fault::Arm("d3d.create_texture");
  EXPECT_EQ(dev->CreateTexture(1, 1, 0, pix::Format::A8R8G8B8, Pool::SystemMem, &t), kErrInvalidCall);
  // A render target outside the default pool is refused.
  EXPECT_EQ(dev->CreateTexture(1, 1, kUsageRenderTarget, pix::Format::A8R8G8B8, Pool::SystemMem, &t), kErrInvalidCall);
}

TEST_F(DeviceTest, SystemCopiesShareOrCopyTheRenderTarget) {
  for (bool separate : {false, true}) {
    // With this value set, a system copy has pixels of its own; without it, the copy shares those
    // of the render target.
    if (separate) fault::ArmValue("d3d.separate_copies", 1);
    Open();
    Texture* rt = Tex(4, 4, pix::Format::A8R8G8B8);
    Surface* sys = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(4, 4, pix::Format::A8R8G8B8, Pool::SystemMem, &sys), kOk);
    owned.push_back(sys);
    rt->Level0()->Pixels().Set(1, 1, 0xFF112233);
    ASSERT_EQ(dev->GetRenderTargetData(rt->Level0(), sys), kOk);
    LockedRect lr;
    ASSERT_EQ(sys->LockRect(&lr), kOk);
    // One pitch further on is row 1, and element 1 is the texel set at (1, 1).
    EXPECT_EQ(reinterpret_cast<uint32_t*>(lr.bits + lr.pitch)[1], 0xFF112233u);
    reinterpret_cast<uint32_t*>(lr.bits)[0] = 0xFF445566u;
    ASSERT_EQ(sys->UnlockRect(), kOk);
    // The write through the copy reaches the render target at once when they share pixels. A
    // separate copy has to wait for UpdateSurface.
    EXPECT_EQ(rt->Level0()->Pixels().Get(0, 0) == 0xFF445566u, !separate) << separate;
    ASSERT_EQ(dev->UpdateSurface(sys, rt->Level0()), kOk);
    EXPECT_EQ(rt->Level0()->Pixels().Get(0, 0), 0xFF445566u) << separate;
    Surface* small = nullptr;
    ASSERT_EQ(dev->CreateOffscreenPlainSurface(2, 2, pix::Format::A8R8G8B8, Pool::SystemMem, &small), kOk);
    owned.push_back(small);
    // The sizes must match, and a 2 x 2 surface cannot take a 4 x 4 target.
    EXPECT_EQ(dev->GetRenderTargetData(rt->Level0(), small), kErrInvalidCall);
    fault::Arm("d3d.get_render_target_data");
    EXPECT_EQ(dev->GetRenderTargetData(rt->Level0(), sys), kErrInvalidCall);
    fault::Arm("d3d.surface.lock");
    EXPECT_EQ(sys->LockRect(&lr), kErrInvalidCall);
    // Closes this round's device before the next one opens with the other setting, then clears
    // what the final TearDown would release again.
    TearDown();
    dev = nullptr;
    d3d = nullptr;
    vb = nullptr;
    owned.clear();
  }
}

TEST_F(DeviceTest, LevelSurfacesKeepTheirTextureAlive) {
  Open();
  Texture* t = nullptr;
  ASSERT_EQ(dev->CreateTexture(4, 4, kUsageRenderTarget, pix::Format::A8R8G8B8, Pool::Default, &t), kOk);
  Surface* level = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(0, &level), kOk);
  // Release returns the references that remain. The texture is not on the owned list, so the level
  // reference alone keeps it now.
  EXPECT_EQ(t->Release(), 1u);  // the level reference holds it
  dev->LoseDevice();
  // Moves the device from lost to resettable, so the refusal below comes from the live reference.
  dev->TestCooperativeLevel();
  EXPECT_EQ(dev->Reset(&pp), kErrInvalidCall);  // a leaked level reference blocks the reset
  // The last reference frees the texture together with its level, and the reset goes through.
  EXPECT_EQ(level->Release(), 0u);
  EXPECT_EQ(dev->Reset(&pp), kOk);
}

TEST(D3dSetup, FaultsOfCreationAndCaps) {
  fault::Arm("d3d.create");
  EXPECT_EQ(Create(), nullptr);
  Direct3D* d3d = Create();
  ASSERT_NE(d3d, nullptr);
  Caps caps;
  ASSERT_EQ(d3d->GetDeviceCaps(&caps), kOk);
  EXPECT_FALSE(caps.pow2);
  EXPECT_FALSE(caps.squareOnly);
  EXPECT_GE(caps.maxTextureWidth, 4352);
  fault::Arm("d3d.get_caps");
  EXPECT_NE(d3d->GetDeviceCaps(&caps), kOk);
  // A failed query clears the structure, so values from the earlier call do not linger.
  EXPECT_EQ(caps.maxTextureWidth, 0);
  PresentParams pp;
  Device* dev = nullptr;
  fault::Arm("d3d.create_device.hw");
  // This fault hits hardware vertex processing alone; the software attempt below then succeeds, as
  // a program's fallback would.
  EXPECT_NE(d3d->CreateDevice(nullptr, VertexProcessing::Hardware, &pp, &dev), kOk);
  pp.windowed = false;
  ASSERT_EQ(d3d->CreateDevice(nullptr, VertexProcessing::Software, &pp, &dev), kOk);
  // Full screen begins with the device and ends with its last release, as the end of the test
  // checks.
  EXPECT_TRUE(present::IsFullScreen());
  // No size was given, so creation wrote the chosen one back into the parameters.
  EXPECT_EQ(pp.backBufferWidth, 640);
  EXPECT_EQ(pp.backBufferHeight, 480);
  fault::Arm("d3d.set_dialog_box_mode");
  EXPECT_NE(dev->SetDialogBoxMode(true), kOk);
  EXPECT_EQ(dev->SetDialogBoxMode(false), kOk);
  fault::Arm("d3d.begin_scene");
  EXPECT_NE(dev->BeginScene(), kOk);
  EXPECT_EQ(dev->BeginScene(), kOk);
  // The first attempt failed by fault and opened nothing, the second opened a scene, and this
  // third one is refused until EndScene.
  EXPECT_NE(dev->BeginScene(), kOk);  // one scene at a time
  EXPECT_EQ(dev->EndScene(), kOk);
  EXPECT_EQ(dev->Release(), 0u);
  EXPECT_FALSE(present::IsFullScreen());
  d3d->Release();
}

class TextureFromFile : public DeviceTest {
 protected:
  void SetUp() override {
    // 3 x 2, 24-bit: top row red, key (magenta), green; bottom row blue, key, white.
    image::test::BmpDesc s;
    s.width = 3;
    s.height = 2;
    // The rows are in the order of the file, bottom row first, with bytes as blue, green, red: FF
    // 00 00 is blue and 00 00 FF is red.
    s.rows = {{0xFF, 0, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF, 0}};
    const std::vector<uint8_t> bytes = image::test::MakeBmp(s);
    dir.Write("pic.bmp", std::string(bytes.begin(), bytes.end()));
  }
  TempDir dir;
};

TEST_F(TextureFromFile, PlacedAtTopLeftKeyedAndConverted) {
  Open();
  struct Case {
    pix::Format f;
    uint32_t red, green;
  } cases[] = {{pix::Format::A8R8G8B8, 0xFFFF0000u, 0xFF00FF00u}, {pix::Format::A1R5G5B5, 0xFC00u, 0x83E0u}};
  for (const Case& c : cases) {
    Texture* t = nullptr;
    // The texture is 4 x 4 and the picture 3 x 2. The picture is not stretched, so column 3 and
    // rows 2 and 3 stay 0.
    ASSERT_EQ(d3dx::CreateTextureFromFile(dev, "pic.bmp", 4, 4, 0, c.f, Pool::Managed, 0xFFFF00FFu, &t), kOk);
    owned.push_back(t);
    const pix::Buffer& px = t->Level0()->Pixels();
    ASSERT_EQ(px.Width(), 4);
    // In the 16-bit format 0xFC00 is the alpha bit 0x8000 plus full red 0x7C00, and green is
    // 0x8000 + 0x03E0 = 0x83E0. An ordinary texel thus comes out opaque.
    EXPECT_EQ(px.Get(0, 0), c.red);
    EXPECT_EQ(px.Get(1, 0), 0u);  // the key
    EXPECT_EQ(px.Get(1, 1), 0u);
    EXPECT_EQ(px.Get(2, 0), c.green);
    EXPECT_EQ(px.Get(3, 0), 0u);  // outside the picture
    EXPECT_EQ(px.Get(0, 3), 0u);
  }
}

TEST_F(TextureFromFile, RoundingFailuresAndBudget) {
  // Both limits are set before Open, so the device reports them from the start.
  fault::ArmValue("d3d.caps.pow2", 1);
  fault::ArmValue("d3d.caps.square_only", 1);
  Open();
  Texture* t = nullptr;
  ASSERT_EQ(d3dx::CreateTextureFromFile(dev, "pic.bmp", 100, 50, 0, pix::Format::A8R8G8B8, Pool::Managed, 0, &t), kOk);
  SurfaceDesc d;
  t->GetLevelDesc(0, &d);
  // 100 x 50 becomes 128 x 64 by powers of two, and the square rule then raises the height to 128.
  EXPECT_EQ(d.width, 128);
  EXPECT_EQ(d.height, 128);
  t->Release();
  // A missing file gives the same error as unusable data, while running out of memory has its own
  // code.
  EXPECT_EQ(d3dx::CreateTextureFromFile(dev, "missing.bmp", 0, 0, 0, pix::Format::A8R8G8B8, Pool::Managed, 0, &t),
            kErrInvalidData);
  fault::Arm("d3dx.texture_from_file.oom");
  EXPECT_EQ(d3dx::CreateTextureFromFile(dev, "pic.bmp", 0, 0, 0, pix::Format::A8R8G8B8, Pool::Managed, 0, &t),
            kErrOutOfVideoMemory);
  fault::Arm("d3dx.texture_from_file");
  EXPECT_EQ(d3dx::CreateTextureFromFile(dev, "pic.bmp", 0, 0, 0, pix::Format::A8R8G8B8, Pool::SystemMem, 0, &t),
            kErrInvalidData);
  fault::Arm("d3dx.create_texture.oom");
  EXPECT_EQ(d3dx::CreateTexture(dev, 4, 4, kUsageRenderTarget, pix::Format::A8R8G8B8, Pool::Default, &t),
            kErrOutOfVideoMemory);
  // A texture made without a file is rounded by the same rules.
  ASSERT_EQ(d3dx::CreateTexture(dev, 100, 50, kUsageRenderTarget, pix::Format::A8R8G8B8, Pool::Default, &t), kOk);
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(d.width, 128);
  EXPECT_EQ(d.height, 128);
  t->Release();
}

TEST(D3dxRounding, PowersOfTwoAndSquares) {
  // Input size, then wanted size. Powers of two come before squaring: 100 x 50 goes to 128 x 64
  // and then 128 x 128, but to 100 x 100 with squaring alone. A side of 1 is already a power of
  // two and stays.
  struct Case {
    bool pow2, square;
    int w, h, ww, wh;
  } cases[] = {{true, false, 100, 50, 128, 64}, {true, true, 100, 50, 128, 128}, {false, true, 100, 50, 100, 100},
               {false, false, 4352, 4032, 4352, 4032}, {true, false, 64, 1, 64, 1}};
  for (const Case& c : cases) {
    Caps caps;
    caps.pow2 = c.pow2;
    caps.squareOnly = c.square;
    int w = c.w, h = c.h;
    d3dx::RoundTextureSize(caps, &w, &h);
    EXPECT_EQ(w, c.ww);
    EXPECT_EQ(h, c.wh);
  }
}

}  // namespace
}  // namespace plat::d3d
