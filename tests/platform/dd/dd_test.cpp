/*
 * Exercises a DirectDraw-like device layer through its public calls: display modes, surfaces, flip
 * chains, blits, locks, palettes, clippers and device contexts. The full-screen tests share a
 * fixture that builds a device with a primary and one back buffer, and its teardown checks that
 * the device's reference count falls to zero; the windowed and setup tests build and release their
 * own objects. Results are read in two places, from the raw pixels of a surface and from the last
 * frame the headless host was given, which is in ARGB. Failures are provoked by arming named
 * faults or values just before the call that should meet them.
 */
#include "platform/dd/dd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/fault.h"
#include "platform/host/headless/frames.h"
#include "platform/message.h"
#include "platform/present/present.h"

namespace plat::dd {
namespace {

// Answers 0 to whatever message arrives, so the windowed tests get a window without behaviour of
// its own.
intptr_t NoProc(Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

// A device in exclusive 640 x 480 mode at `bpp` with a flip chain, released (and checked for
// leaks) at the end.
class FullScreen : public ::testing::Test {
 protected:
  // The order matters: the mode is set on an exclusive device, and the primary and back buffer
  // then take their format from that mode. Frames are cleared last, so present counts in a test
  // start from zero. A failed ASSERT here leaves only Start, not the test that called it.
  void Start(int bpp) {
    ASSERT_EQ(CreateDevice(&dev), kOk);
    ASSERT_EQ(dev->SetCooperativeLevel(nullptr, CoopLevel::ExclusiveFullScreen), kOk);
    ASSERT_EQ(dev->SetDisplayMode(640, 480, bpp, 60), kOk);
    ASSERT_EQ(dev->CreatePrimary(1, &primary), kOk);
    ASSERT_EQ(primary->GetAttachedBackBuffer(&back), kOk);
    headless::ClearFrames();
  }
  // Surfaces go before the device because a living surface holds a reference to it; releasing the
  // device while one is left would return a nonzero count. The null check lets a test that has
  // already released its device pass through here.
  void TearDown() override {
    for (Surface* s : extra) s->Release();
    SafeRelease(back);
    SafeRelease(primary);
    if (dev) {
      EXPECT_EQ(dev->Release(), 0u) << "references left";
    }
  }
  // The fixture owns the returned surface and releases it in TearDown, so a test must not release
  // it itself. If creation fails the test is marked as failed and null comes back.
  Surface* Make(int w, int h, Memory mem = Memory::System) {
    Surface* s = nullptr;
    EXPECT_EQ(dev->CreateSurface(w, h, mem, &s), kOk);
    if (s) extra.push_back(s);
    return s;
  }
  Device* dev = nullptr;
  Surface* primary = nullptr;
  Surface* back = nullptr;
  std::vector<Surface*> extra;
};

TEST_F(FullScreen, DisplayModesGiveTheirFormats) {
  struct Case {
    int bpp;
    // A palettized format has no colour masks, hence 0 for 8 bits. In 5-6-5 red is the top five
    // bits, 0xF800.
    pix::Format f;
    uint32_t rMask;
  } cases[] = {{8, pix::Format::Index8, 0}, {16, pix::Format::R5G6B5, 0xF800}, {32, pix::Format::X8R8G8B8, 0xFF0000}};
  for (const Case& c : cases) {
    Start(c.bpp);
    EXPECT_EQ(primary->Format(), c.f);
    EXPECT_EQ(back->Format(), c.f);
    EXPECT_EQ(Make(4, 4)->Format(), c.f);
    PixelFormatInfo pf;
    ASSERT_EQ(primary->GetPixelFormat(&pf), kOk);
    EXPECT_EQ(pf.bitCount, uint32_t(c.bpp));
    EXPECT_EQ(pf.rMask, c.rMask);
    EXPECT_EQ(pf.palettized, c.bpp == 8);
    // Each depth gets a fresh device, so the fixture is torn down by hand inside the loop. The
    // members must then be cleared, because the framework calls TearDown once more after the body
    // and would otherwise release the same objects twice.
    TearDown();
    dev = nullptr;
    primary = back = nullptr;
    extra.clear();
  }
}

TEST(DdSetup, EveryStepCanFail) {
  struct Case {
    fault::Name fault;
    // An index into the results array below, so the two lists must be kept in the same order.
    int step;  // which call must fail
  } cases[] = {
      {"dd.create", 0},          {"dd.set_coop", 1},      {"dd.set_display_mode", 2},
      {"dd.create_surface.primary", 3}, {"dd.get_attached", 4}, {"dd.create_palette", 5},
      {"dd.set_palette", 6},     {"dd.create_clipper", 7}, {"dd.clipper.set_hwnd", 8},
      {"dd.set_clipper", 9},
  };
  for (const Case& c : cases) {
    fault::Reset();
    fault::Arm(c.fault);
    int failed = -1;
    Device* dev = nullptr;
    Surface *prim = nullptr, *back = nullptr;
    Palette* pal = nullptr;
    Clipper* clip = nullptr;
    std::vector<pix::PaletteEntry> entries(256);
    // A braced list is evaluated from left to right, so these calls run in order and later ones
    // can use the objects made by earlier ones. A step whose device, primary or clipper is missing
    // counts as kOk, which keeps the blame on the call that really failed.
    const int32_t results[] = {
        CreateDevice(&dev),
        dev ? dev->SetCooperativeLevel(nullptr, CoopLevel::ExclusiveFullScreen) : kOk,
        dev ? dev->SetDisplayMode(640, 480, 8, 0) : kOk,
        dev ? dev->CreatePrimary(1, &prim) : kOk,
        prim ? prim->GetAttachedBackBuffer(&back) : kOk,
        dev ? dev->CreatePalette(entries.data(), &pal) : kOk,
        prim ? prim->SetPalette(pal) : kOk,
        dev ? dev->CreateClipper(&clip) : kOk,
        clip ? clip->SetWindow(nullptr) : kOk,
        prim ? prim->SetClipper(clip) : kOk,
    };
    // Only the first failure is kept. When palette creation fails, for example, index 5 is
    // recorded and whatever SetPalette then returns at index 6 is ignored.
    for (int i = 0; i < 10; ++i)
      if (results[i] != kOk && failed < 0) failed = i;
    EXPECT_EQ(failed, c.step) << c.fault.Text();
    SafeRelease(clip);
    SafeRelease(pal);
    SafeRelease(back);
    SafeRelease(prim);
    if (dev) {
      EXPECT_EQ(dev->Release(), 0u) << c.fault.Text();
    }
  }
}

TEST(DdSetup, RefreshRefusalOnlyForNonzeroRates) {
  Device* dev = nullptr;
  ASSERT_EQ(CreateDevice(&dev), kOk);
  ASSERT_EQ(dev->SetCooperativeLevel(nullptr, CoopLevel::ExclusiveFullScreen), kOk);
  // The refusal is armed ahead of both calls below: asking for 60 Hz must fail, while a rate of 0
  // must still get through. This is the fallback path a caller can take when a rate is refused.
  fault::Arm("dd.set_display_mode.refresh", -1);
  EXPECT_NE(dev->SetDisplayMode(640, 480, 16, 60), kOk);
  EXPECT_EQ(dev->SetDisplayMode(640, 480, 16, 0), kOk);
  EXPECT_EQ(dev->RefreshRate(), 0);
  // Both the size and the depth are checked: 800 x 600 is refused at a valid depth, and 24 bits at
  // a valid size.
  EXPECT_EQ(dev->SetDisplayMode(800, 600, 16, 0), kErrInvalidMode);
  EXPECT_EQ(dev->SetDisplayMode(640, 480, 24, 0), kErrInvalidMode);
  uint32_t hz = 0;
  EXPECT_EQ(dev->GetMonitorFrequency(&hz), kOk);
  EXPECT_EQ(hz, 60u);
  fault::ArmValue("dd.monitor_hz", 75);
  EXPECT_EQ(dev->GetMonitorFrequency(&hz), kOk);
  EXPECT_EQ(hz, 75u);
  fault::Arm("dd.monitor_frequency");
  EXPECT_NE(dev->GetMonitorFrequency(&hz), kOk);
  // A failed query overwrites the output with 0, so the 75 from the call before does not survive
  // as if it were current.
  EXPECT_EQ(hz, 0u);
  EXPECT_EQ(dev->Release(), 0u);
}

TEST_F(FullScreen, VideoBudgetRunsOutAndComesBack) {
  // The budget is 614400 bytes for one 640 x 480 16-bit buffer plus 20000 for a 100 x 100 surface.
  // The flip chain is charged for one screen-sized buffer, not two, so exactly 20000 bytes remain
  // after Start.
  fault::ArmValue("dd.video_memory", 640 * 480 * 2 + 100 * 100 * 2);
  Start(16);
  // Created directly rather than through Make, because the test has to release it midway to see
  // its 20000 bytes return to the budget.
  Surface* a = nullptr;
  ASSERT_EQ(dev->CreateSurface(100, 100, Memory::Video, &a), kOk);
  Surface* b = nullptr;
  EXPECT_EQ(dev->CreateSurface(1, 1, Memory::Video, &b), kErrOutOfVideoMemory);
  EXPECT_EQ(b, nullptr);
  Surface* s = Make(100, 100, Memory::System);  // system memory is not in the budget
  EXPECT_EQ(s->GetMemory(), Memory::System);
  // Starts at 1 so that the 0 expected below can only have been written by the call.
  uint64_t total = 0, free = 1;
  dev->GetAvailableVidMem(&total, &free);
  EXPECT_EQ(free, 0u);
  a->Release();
  dev->GetAvailableVidMem(&total, &free);
  EXPECT_EQ(free, uint64_t(100 * 100 * 2));
  // Injected: video creation fails although the budget has room.
  fault::Arm("dd.create_surface.video");
  EXPECT_EQ(dev->CreateSurface(1, 1, Memory::Video, &b), kErrOutOfVideoMemory);
  fault::Arm("dd.create_surface.system");
  EXPECT_EQ(dev->CreateSurface(1, 1, Memory::System, &b), kErrOutOfMemory);
}

TEST_F(FullScreen, BltFastKeyAndBltStretchPerFormat) {
  for (int bpp : {8, 16, 32}) {
    Start(bpp);
    Surface* src = Make(4, 1);
    Surface* dst = Make(8, 2);
    // The source row is 10, 11, 12, 13. These small values, like the fill of 99, fit in 8 bits, so
    // the same raw numbers serve all three depths.
    for (int x = 0; x < 4; ++x) src->Pixels().Set(x, 0, uint32_t(10 + x));
    ASSERT_EQ(src->SetColorKey(11), kOk);
    ASSERT_EQ(dst->ColorFill(nullptr, 99), kOk);
    const Rect all{0, 0, 4, 1};
    ASSERT_EQ(dst->BltFast(2, 0, src, &all, kFastSrcKey | kFastWait), kOk);
    // The copy starts at x = 2, so the source lands on 2 to 5. The pixel equal to the key, 11, is
    // skipped and the 99 beneath it stays at x = 3.
    const uint32_t row0[] = {99, 99, 10, 99, 12, 13, 99, 99};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst->Pixels().Get(x, 0), row0[x]) << bpp << " x " << x;
    const Rect wide{0, 1, 8, 2};
    ASSERT_EQ(dst->Blt(&wide, src, &all, kBltWait), kOk);
    // Stretching 4 pixels to 8 doubles each one: 10, 10, 11, 11, 12, 12, 13, 13. The key value 11
    // is copied this time, since Blt was not given a key flag although the source still has a key
    // set.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(dst->Pixels().Get(x, 1), uint32_t(10 + x / 2)) << bpp << " x " << x;
    // The caller clips BltFast: a rectangle reaching outside is refused.
    EXPECT_EQ(dst->BltFast(6, 0, src, &all, 0), kErrInvalidRect);
    EXPECT_EQ(dst->BltFast(0, 0, src, &all, kFastSrcKey), kOk);
    Surface* plain = Make(1, 1);
    // Asking for keyed copying from a surface on which no key was set is an error, not a plain
    // copy.
    EXPECT_EQ(dst->BltFast(0, 0, plain, nullptr, kFastSrcKey), kErrNoColorKey);
    TearDown();
    dev = nullptr;
    primary = back = nullptr;
    extra.clear();
  }
}

TEST_F(FullScreen, NegativeOrEmptyRectanglesAreRejected) {
  Start(32);
  Surface* src = Make(4, 4);
  Surface* dst = Make(4, 4);
  src->Pixels().Set(0, 0, 0x123456);
  // Mirrored (negative extent), empty, and reaching outside the surface.
  const Rect bad[] = {{2, 0, 0, 4}, {0, 2, 4, 2}, {-1, 0, 2, 2}, {2, 0, 5, 1}};
  for (const Rect& r : bad) {
    EXPECT_EQ(dst->Blt(nullptr, src, &r, 0), kErrInvalidRect);
    EXPECT_EQ(dst->Blt(&r, src, nullptr, 0), kErrInvalidRect);
    EXPECT_EQ(dst->ColorFill(&r, 5), kErrInvalidRect);
  }
  // The target was never filled, so it still holds its initial zeros; a fill with 5 that slipped
  // through would show up here.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst->Pixels().Get(x, y), 0u) << "nothing drawn";
}

TEST_F(FullScreen, LostSurfacesRefuseWorkAndRestoreWithoutThePicture) {
  Start(16);
  Surface* video = Make(8, 8, Memory::Video);
  Surface* sys = Make(8, 8, Memory::System);
  ASSERT_EQ(video->ColorFill(nullptr, 0x1234), kOk);
  // Hits the primary, the back buffer and video surfaces together, while system memory surfaces
  // keep working. A healthy target does not help, though: copying from a lost source into system
  // memory is refused as well.
  dev->LoseSurfaces();
  EXPECT_EQ(primary->IsLost(), kErrSurfaceLost);
  EXPECT_EQ(back->IsLost(), kErrSurfaceLost);
  EXPECT_EQ(video->IsLost(), kErrSurfaceLost);
  EXPECT_EQ(sys->IsLost(), kOk);
  EXPECT_EQ(sys->BltFast(0, 0, video, nullptr, 0), kErrSurfaceLost);
  LockInfo li;
  EXPECT_EQ(video->Lock(&li), kErrSurfaceLost);
  EXPECT_EQ(primary->Flip(), kErrSurfaceLost);
  ASSERT_EQ(video->Restore(), kOk);
  EXPECT_EQ(video->IsLost(), kOk);
  EXPECT_NE(video->Pixels().Get(0, 0), 0x1234u);  // memory back, picture gone
  ASSERT_EQ(primary->Restore(), kOk);
  EXPECT_EQ(back->IsLost(), kErrSurfaceLost);  // the chain's back buffer is restored on its own
  ASSERT_EQ(back->Restore(), kOk);
  EXPECT_EQ(primary->Flip(), kOk);
}

TEST_F(FullScreen, LocksAndDcsExcludeEachOther) {
  Start(32);
  Surface* s = Make(3, 2);
  LockInfo li;
  ASSERT_EQ(s->Lock(&li), kOk);
  EXPECT_EQ(li.width, 3);
  // The pitch is in bytes: 3 pixels of 4 bytes each.
  EXPECT_EQ(li.pitch, 12);
  // Locks do not nest. One Unlock ends the lock, and a second one is reported as an error.
  EXPECT_EQ(s->Lock(&li), kErrLocked);
  gdi::Dc* dc = nullptr;
  EXPECT_EQ(s->GetDC(&dc), kErrLocked);
  EXPECT_EQ(s->Unlock(), kOk);
  EXPECT_EQ(s->Unlock(), kErrNotLocked);
  fault::Arm("dd.lock");
  EXPECT_EQ(s->Lock(&li), kErrGeneric);
}

TEST_F(FullScreen, EightBitFlipPresentsThroughTheCurrentPalette) {
  Start(8);
  std::vector<pix::PaletteEntry> pal(256);
  // Index 5 is the only entry with a colour here, so the expected frame value can come from no
  // other index: 10, 20, 30 are 0x0A, 0x14, 0x1E, with opaque alpha in front.
  pal[5] = {10, 20, 30, 0};
  Palette* p = nullptr;
  ASSERT_EQ(dev->CreatePalette(pal.data(), &p), kOk);
  ASSERT_EQ(primary->SetPalette(p), kOk);
  ASSERT_EQ(back->ColorFill(nullptr, 5), kOk);
  ASSERT_EQ(primary->Flip(), kOk);
  // Setting the palette and filling the back buffer present nothing; only the flip does.
  ASSERT_EQ(headless::PresentCount(), 1);
  EXPECT_EQ(headless::LastFrame()->At(100, 100), 0xFF0A141Eu);
  // A palette change shows at once, without another present.
  const pix::PaletteEntry red{255, 0, 0, 0};
  ASSERT_EQ(p->SetEntries(5, 1, &red), kOk);
  EXPECT_EQ(headless::PresentCount(), 1);
  EXPECT_EQ(headless::LastFrame()->At(0, 0), 0xFFFF0000u);
  // After the flip the back buffer holds the previous front picture (zeros).
  EXPECT_EQ(back->Pixels().Get(0, 0), 0u);
  p->Release();
}

TEST(DdWindowed, PrimaryBltTakesScreenCoordinatesOfTheClipperWindow) {
  fault::ArmValue("gdi.desktop_bpp", 16);
  Window* wnd = CreateMainWindow("t", 640, 480, NoProc);
  ASSERT_NE(wnd, nullptr);
  // Moves the window off the screen origin, so a copy that mixed up screen and client coordinates
  // would put the corner pixels in the wrong place.
  MoveWindow(wnd, 100, 50);
  Device* dev = nullptr;
  ASSERT_EQ(CreateDevice(&dev), kOk);
  ASSERT_EQ(dev->SetCooperativeLevel(wnd, CoopLevel::Normal), kOk);
  Surface *prim = nullptr, *back = nullptr;
  // Asking for one back buffer still succeeds in windowed mode, but none is attached. The test
  // makes its own video surface instead and copies it to the screen with Blt.
  ASSERT_EQ(dev->CreatePrimary(1, &prim), kOk);
  EXPECT_EQ(prim->Format(), pix::Format::R5G6B5);
  EXPECT_NE(prim->GetAttachedBackBuffer(&back), kOk);  // no flip chain windowed
  ASSERT_EQ(dev->CreateSurface(640, 480, Memory::Video, &back), kOk);
  Clipper* clip = nullptr;
  ASSERT_EQ(dev->CreateClipper(&clip), kOk);
  ASSERT_EQ(clip->SetWindow(wnd), kOk);
  ASSERT_EQ(prim->SetClipper(clip), kOk);
  back->Pixels().Set(0, 0, 0xF800);
  back->Pixels().Set(639, 479, 0x001F);
  headless::ClearFrames();
  // The destination is given in screen coordinates, while the presented frame is read from the
  // client area's own origin. The red 0xF800 at (0, 0) and blue 0x001F at (639, 479) check both
  // ends of that mapping.
  const Rect client = GetClientRectOnScreen(wnd);
  ASSERT_EQ(prim->Blt(&client, back, nullptr, kBltWait), kOk);
  ASSERT_EQ(headless::PresentCount(), 1);
  EXPECT_EQ(headless::LastFrame()->At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(headless::LastFrame()->At(639, 479), 0xFF0000FFu);
  clip->Release();
  back->Release();
  prim->Release();
  EXPECT_EQ(dev->Release(), 0u);
  DestroyWindow(wnd);
}

TEST_F(FullScreen, ReleaseReportsLeakedReferences) {
  Start(16);
  Surface* leaked = nullptr;
  ASSERT_EQ(dev->CreateSurface(2, 2, Memory::System, &leaked), kOk);
  // The fixture's own references are dropped first and their pointers cleared, so that the one
  // reference counted below is the leaked surface's and TearDown does not release them again.
  back->Release();
  back = nullptr;
  primary->Release();
  primary = nullptr;
  EXPECT_EQ(dev->Release(), 1u);  // the surface still holds the device
  EXPECT_EQ(leaked->Release(), 0u);
  // Cleared so that TearDown skips the device, whose last reference went with the surface.
  dev = nullptr;
}

}  // namespace
}  // namespace plat::dd

namespace plat::dd {
namespace {

TEST(DdSetup, ExclusiveModeShowsFullScreenUntilTheDeviceGoes) {
  Device* dev = nullptr;
  ASSERT_EQ(CreateDevice(&dev), kOk);
  ASSERT_EQ(dev->SetCooperativeLevel(nullptr, CoopLevel::ExclusiveFullScreen), kOk);
  // The full-screen state lives outside the device, in the present layer: taking exclusive mode
  // sets it, and the device's final release must clear it again.
  EXPECT_TRUE(present::IsFullScreen());
  EXPECT_EQ(dev->Release(), 0u);
  EXPECT_FALSE(present::IsFullScreen());
  ASSERT_EQ(CreateDevice(&dev), kOk);
  ASSERT_EQ(dev->SetCooperativeLevel(nullptr, CoopLevel::Normal), kOk);
  EXPECT_FALSE(present::IsFullScreen());
  EXPECT_EQ(dev->Release(), 0u);
}

}  // namespace
}  // namespace plat::dd

namespace plat::dd {
namespace {

TEST_F(FullScreen, DcDrawsIntoTheSurfaceAndSeesTheScreenPalette) {
  Start(8);
  std::vector<pix::PaletteEntry> entries(256);
  // All other entries are black, so the bitmap colour 0x102030 matches index 4 exactly and the
  // pixel read back must be 4.
  entries[4] = {0x10, 0x20, 0x30, 0};
  Palette* pal = nullptr;
  ASSERT_EQ(dev->CreatePalette(entries.data(), &pal), kOk);
  ASSERT_EQ(primary->SetPalette(pal), kOk);
  // This surface gets no palette of its own; the one its device context offers is the palette set
  // on the primary.
  Surface* s = Make(2, 1);
  gdi::Dc* dc = nullptr;
  ASSERT_EQ(s->GetDC(&dc), kOk);
  ASSERT_NE(dc->Palette(), nullptr);
  // A colour picture into the 8-bit surface: matched against the screen's palette.
  image::Bitmap bmp;
  bmp.width = 1;
  bmp.height = 1;
  bmp.bitCount = 24;
  bmp.rgb = {0x102030};
  ASSERT_TRUE(dc->BitBlt(1, 0, 1, 1, bmp, 0, 0));
  gdi::Dc* second = nullptr;
  // An open device context blocks a second one and a Lock alike, just as a Lock blocks a device
  // context.
  EXPECT_EQ(s->GetDC(&second), kErrLocked);
  LockInfo li;
  EXPECT_EQ(s->Lock(&li), kErrLocked);
  ASSERT_EQ(s->ReleaseDC(dc), kOk);
  EXPECT_EQ(s->Pixels().Get(1, 0), 4u);
  EXPECT_EQ(s->ReleaseDC(dc), kErrInvalidParams);
  fault::Arm("dd.get_dc");
  EXPECT_EQ(s->GetDC(&dc), kErrGeneric);
  // The variable still held the released context, so this shows that a failed GetDC clears the
  // output instead of leaving the old pointer.
  EXPECT_EQ(dc, nullptr);
  pal->Release();
}

}  // namespace
}  // namespace plat::dd

namespace plat::dd {
namespace {

// The windowed copy to the screen presents a still frame without looking at it again; whatever
// else wrote into the primary since (outside the copied rectangle too) must still be shown.
TEST(DdWindowed, EveryOtherWriteIntoThePrimaryIsShownByTheNextCopy) {
  fault::ArmValue("gdi.desktop_bpp", 32);
  Window* wnd = CreateMainWindow("t", 640, 480, NoProc);
  ASSERT_NE(wnd, nullptr);
  Device* dev = nullptr;
  ASSERT_EQ(CreateDevice(&dev), kOk);
  ASSERT_EQ(dev->SetCooperativeLevel(wnd, CoopLevel::Normal), kOk);
  Surface *prim = nullptr, *back = nullptr, *paint = nullptr;
  ASSERT_EQ(dev->CreatePrimary(0, &prim), kOk);
  ASSERT_EQ(dev->CreateSurface(640, 480, Memory::Video, &back), kOk);
  ASSERT_EQ(dev->CreateSurface(8, 8, Memory::System, &paint), kOk);
  ASSERT_EQ(paint->ColorFill(nullptr, 0x00123456), kOk);
  Clipper* clip = nullptr;
  ASSERT_EQ(dev->CreateClipper(&clip), kOk);
  ASSERT_EQ(clip->SetWindow(wnd), kOk);
  ASSERT_EQ(prim->SetClipper(clip), kOk);
  back->Pixels().Set(0, 0, 0x00FF0000);
  // The frame's copy covers the top half; the writers below land in the bottom half.
  const Rect client = GetClientRectOnScreen(wnd);
  // Only rows 0 to 239 are copied, which leaves row 400, where the writers work, outside every
  // copy.
  const Rect top{client.left, client.top, client.right, client.top + 240};
  const Rect topOfBack{0, 0, 640, 240};
  auto copyFrame = [&] { ASSERT_EQ(prim->Blt(&top, back, &topOfBack, kBltWait), kOk); };
  struct Writer {
    const char* name;
    std::function<void()> write;
  } writers[] = {
      {"lock",
       [&] {
         LockInfo li;
         ASSERT_EQ(prim->Lock(&li), kOk);
         // The pitch counts bytes, so the row is found first and only then indexed as 32-bit
         // pixels. The same point, (300, 400), is later read from the frame, which relies on the
         // client area starting at the screen origin; the window is not moved in this test.
         reinterpret_cast<uint32_t*>(li.pixels + 400 * li.pitch)[300] = 0x00123456;
         ASSERT_EQ(prim->Unlock(), kOk);
       }},
      {"fill", [&] { const Rect r{300, 400, 301, 401}; ASSERT_EQ(prim->ColorFill(&r, 0x00123456), kOk); }},
      {"fast copy", [&] { ASSERT_EQ(prim->BltFast(300, 400, paint, nullptr, kFastWait), kOk); }},
      {"dc",
       [&] {
         gdi::Dc* dc = nullptr;
         ASSERT_EQ(prim->GetDC(&dc), kOk);
         dc->Pixels().Set(300, 400, 0x00123456);
         ASSERT_EQ(prim->ReleaseDC(dc), kOk);
       }},
      {"lost and restored",
       [&] {
         prim->MarkLost();
         ASSERT_EQ(prim->Restore(), kOk);  // garbage everywhere but the copied half
       }},
  };
  for (const Writer& w : writers) {
    headless::ClearFrames();
    // Each writer starts from a black primary, so a pixel left by the previous writer cannot pass
    // for its own.
    ASSERT_EQ(prim->ColorFill(nullptr, 0), kOk);
    copyFrame();
    // The second copy has nothing new to show, which puts the primary into the unchanged state
    // from which the next write must be noticed.
    copyFrame();  // still
    ASSERT_EQ(headless::LastFrame()->At(300, 400), 0xFF000000u) << w.name;
    w.write();
    const pix::Buffer& shown = static_cast<const Surface*>(prim)->Pixels();  // a look, not a write
    // The expected colour is taken from the surface itself, because restored memory has no fixed
    // content that could be written down here. The check that follows makes sure it differs from
    // black, otherwise a missed write would go unseen.
    const uint32_t want = pix::ToArgb(pix::Format::X8R8G8B8, shown.Get(300, 400)) | 0xFF000000u;
    ASSERT_NE(want, 0xFF000000u) << w.name;
    copyFrame();
    EXPECT_EQ(headless::LastFrame()->At(300, 400), want) << w.name;
    // The copied half must be right as well: after a restore its red pixel is back only because
    // the copy wrote it again.
    EXPECT_EQ(headless::LastFrame()->At(0, 0), 0xFFFF0000u) << w.name;
  }
  // A change in the copied rectangle of the back buffer shows too.
  back->Pixels().Set(1, 1, 0x0000FF00);
  copyFrame();
  EXPECT_EQ(headless::LastFrame()->At(1, 1), 0xFF00FF00u);
  clip->Release();
  paint->Release();
  back->Release();
  prim->Release();
  EXPECT_EQ(dev->Release(), 0u);
  DestroyWindow(wnd);
}

}  // namespace
}  // namespace plat::dd
