/*
 * Checks fades from their angle steps up to the finished picture. A fade is driven by one call per
 * frame until it returns true, and its angle lives in g_FadeOutAngle or g_FadeInAngle between the
 * calls. Pictures are checked per kind of mode: Direct3D lays a black quad over the live scene,
 * 8-bit DirectDraw blends the palette and leaves the pixels alone, and the other DirectDraw depths
 * blend a snapshot taken at the first call. The step, ratio and palette functions beneath are
 * tested on their own first, and the mode tests then use them to work out expected values.
 */
#include "gfx/dd_fade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx_mode_fixture.h"
#include "platform/dd/dd.h"
#include "platform/fault.h"

namespace {

// Runs one fade and returns the angle each frame is drawn with. The angle is recorded before the
// step, because the step already moves on to the next frame, or back to the start once it returns
// true.
std::vector<double> AnglesOfOneFade(bool out, double step, int* calls) {
  double angle = out ? 90.0 : 0.0;
  std::vector<double> drawn;
  *calls = 0;
  while (true) {
    drawn.push_back(angle);
    ++*calls;
    if (out ? StepFadeOut(&angle, step) : StepFadeIn(&angle, step)) break;
    // Ends the loop when a step function never reports the end.
    if (*calls > 100) break;
  }
  EXPECT_EQ(angle, out ? 90.0 : 0.0) << "a completed fade starts the next one afresh";
  return drawn;
}

// From 90 to 0 in steps of 6 is 15 steps, and the frame at the starting angle makes 16.
TEST(FadeSteps, SixDegreesTakeSixteenFrames) {
  int calls = 0;
  std::vector<double> out = AnglesOfOneFade(true, 6.0, &calls);
  EXPECT_EQ(calls, 16);
  EXPECT_EQ(out.front(), 90.0);
  EXPECT_EQ(out[1], 84.0);
  EXPECT_EQ(out.back(), 0.0);
  std::vector<double> in = AnglesOfOneFade(false, 6.0, &calls);
  EXPECT_EQ(calls, 16);
  EXPECT_EQ(in.front(), 0.0);
  EXPECT_EQ(in.back(), 90.0);
  // Seven degrees: 90, 83, ..., 6, 0.
  out = AnglesOfOneFade(true, 7.0, &calls);
  EXPECT_EQ(calls, 14);
  // 90 - 12 * 7 = 6. Another 7 would pass zero, so the last step is cut short to land on 0.
  EXPECT_EQ(out[12], 6.0);
  EXPECT_EQ(out[13], 0.0);
}

TEST(FadeSteps, RatioAndAlphaAtTheEnds) {
  // The full ratio is 256, not 255, so that (c * 256) >> 8 gives c back; with 255 a 200 would come
  // out as 199.
  EXPECT_EQ(FadeRatio(90.0), 256);
  EXPECT_EQ(FadeRatio(0.0), 0);
  EXPECT_EQ(FadeRatio(84.0), static_cast<int>(std::sin(84.0 * 3.14159265358979323846 / 180.0) * 256.0));
  EXPECT_EQ(FadeAlpha(90.0), 0);
  EXPECT_EQ(FadeAlpha(0.0), 255);
  // sin(6 degrees) * 255 is 26.65, cut to 26, so the alpha is 229. Both functions drop the
  // fraction before anything else is done with it.
  EXPECT_EQ(FadeAlpha(6.0), 255 - static_cast<int>(std::sin(6.0 * 3.14159265358979323846 / 180.0) * 255.0));
}

TEST(BlendPalette, RatioZeroIsTheColourAndFullRatioTheSource) {
  PALETTEENTRY src[256], out[256];
  for (int i = 0; i < 256; ++i) {
    src[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    // The 9s mark entries that the blend did not touch.
    out[i] = {9, 9, 9, 9};
  }
  // The range includes both ends, 10 and 20.
  DDBlendPalette(out, 10, 20, 0, 200, 100, 50, src);
  for (int i = 10; i <= 20; ++i) {
    EXPECT_EQ(out[i].r, 200);
    EXPECT_EQ(out[i].b, 50);
    EXPECT_EQ(out[i].flags, 1);
  }
  EXPECT_EQ(out[9].r, 9) << "entries outside the range stay";
  EXPECT_EQ(out[21].r, 9);
  DDBlendPalette(out, 0, 255, 256, 200, 100, 50, src);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(out[i].r, src[i].r);
    EXPECT_EQ(out[i].g, src[i].g);
    EXPECT_EQ(out[i].b, src[i].b);
    EXPECT_EQ(out[i].flags, 1);
  }
  DDBlendPalette(out, 5, 5, 128, 255, 0, 0, src);
  // Half way between 255 and the source's 5: (255 + 5) * 128 >> 8 = 130. Green mixes 0 with 255 -
  // 5 = 250 and gives 125.
  EXPECT_EQ(out[5].r, (255 * 128 + 5 * 128) >> 8);
  EXPECT_EQ(out[5].g, (250 * 128) >> 8);
}

TEST(RotatePalette, MovesTheRangeAndCopiesTheRest) {
  // DDRotatePalette looks at the global depth, so it is set to 8 here and put back at the end for
  // the tests that follow.
  const int32_t savedBpp = g_Bpp;
  g_Bpp = 8;
  PALETTEENTRY src[256], out[256];
  // Red holds the entry's own index, so the red of a target entry names the entry it came from.
  for (int i = 0; i < 256; ++i) src[i] = {uint8_t(i), 0, 0, 0};
  struct Case {
    int n, dir;
    int from, to;
  } cases[] = {
      {3, 0, 192, 195}, {3, 0, 197, 192}, {3, 0, 199, 194}, {3, 1, 195, 192},
      {3, 1, 192, 197}, {0, 0, 193, 193}, {8, 0, 193, 193}, {3, 2, 192, 192},
  };
  // The range 192 to 199 has 8 entries and wraps: direction 0 moves 197 by 3 to 200, which becomes
  // 192, and direction 1 moves 192 to 189, which becomes 197. Moving by 0 or 8, or in direction 2,
  // leaves the order as it was.
  for (const Case& c : cases) {
    DDRotatePalette(out, 192, 199, c.n, c.dir, src);
    EXPECT_EQ(out[c.to].r, c.from) << c.n << "/" << c.dir;
    EXPECT_EQ(out[191].r, 191);
    EXPECT_EQ(out[200].r, 200);
    EXPECT_EQ(out[0].r, 0);
  }
  g_Bpp = 24;
  out[5].r = 77;
  DDRotatePalette(out, 0, 7, 1, 0, src);
  EXPECT_EQ(out[5].r, 77) << "nothing at other depths";
  g_Bpp = savedBpp;
}

class FadeModes : public StartedModeTest {
 protected:
  void SetUp() override {
    StartedModeTest::SetUp();
    // The angles are globals, and a test may stop in the middle of a fade, so each test sets its
    // own starting point.
    g_FadeOutAngle[0] = g_FadeOutAngle[1] = 90.0;
    g_FadeInAngle[0] = g_FadeInAngle[1] = 0.0;
  }
  // Fades the whole palette range to black in steps of 6 degrees, which makes sixteen calls.
  bool Out(bool reset = false) { return DDFadeOut(g_PalScreen, 0, 255, 0, 0, 0, 6.0, g_PalBase, reset); }
  bool In(bool reset = false) { return DDFadeIn(g_PalScreen, 0, 255, 0, 0, 0, 6.0, g_PalBase, reset); }

  // One 32-bit channel faded toward black: the palette and snapshot rule, (c * r) >> 8.
  static uint32_t ScaleRgb(uint32_t rgb, int ratio) {
    uint32_t out = 0;
    // Each channel is scaled apart and loses its fraction: 200 at ratio 254 is 50800 >> 8 = 198.
    // The top byte comes out as 0.
    for (int shift : {0, 8, 16}) out |= (((rgb >> shift) & 255) * static_cast<uint32_t>(ratio) >> 8) << shift;
    return out;
  }
};

TEST_P(FadeModes, EachFadeTakesSixteenCallsAndRestarts) {
  for (bool out : {true, false}) {
    for (int round = 0; round < 2; ++round) {
      // Fifteen calls go on and the sixteenth ends the fade. The second round passes only if that
      // end has put the angle back.
      for (int call = 1; call < 16; ++call) ASSERT_FALSE(out ? Out() : In()) << call;
      ASSERT_TRUE(out ? Out() : In());
    }
  }
  EXPECT_TRUE(Out(true)) << "a reset finishes the fade in one call";
  EXPECT_TRUE(In(true));
}

TEST_P(FadeModes, FadeOutPictures) {
  const Mode m = GetParam();
  const uint32_t a = NumberPixel(200), b = NumberPixel(77), black = 0;
  Clear(200);
  EXPECT_FALSE(Out());  // 90 degrees: the clear picture
  // At 8 bits the fade works on the palette, so a pixel would say nothing about it.
  if (m.d3d || m.bpp != 8) {
    EXPECT_EQ(Pixel(&g_BackBuffer, 5, 5), a);
  }

  Clear(77);  // the scene draws something else
  EXPECT_FALSE(Out());  // 84 degrees
  const int ratio = FadeRatio(84.0);
  if (m.d3d) {
    // The black quad over the live picture.
    if (m.bpp == 32) {
      const uint32_t alpha = static_cast<uint32_t>(FadeAlpha(84.0));
      uint32_t expected = 0;
      // Black adds nothing, so only the picture's share remains, rounded to the nearest value. At
      // 84 degrees the alpha is 2, and a channel of 200 becomes (200 * 253 + 127) / 255 = 198.
      for (int shift : {0, 8, 16}) expected |= (((b >> shift) & 255) * (255 - alpha) + 127) / 255 << shift;
      EXPECT_EQ(Pixel(&g_BackBuffer, 5, 5), expected);
    } else {
      EXPECT_NE(Pixel(&g_BackBuffer, 5, 5), a);
    }
  } else if (m.bpp == 8) {
    // The palette is blended and shown; the picture keeps its indices.
    PALETTEENTRY expected[256];
    // Worked out from the unfaded g_PalBase, so an error that built up in g_PalScreen from call to
    // call would show.
    DDBlendPalette(expected, 0, 255, ratio, 0, 0, 0, g_PalBase);
    const PALETTEENTRY* shown = lpDDPalette->Entries();
    for (int i : {1, 77, 200, 255}) {
      EXPECT_EQ(g_PalScreen[i].r, expected[i].r) << i;
      EXPECT_EQ(g_PalScreen[i].g, expected[i].g) << i;
      EXPECT_EQ(shown[i].r, expected[i].r) << i;
      EXPECT_EQ(shown[i].flags, 1) << i;
    }
    EXPECT_EQ(Pixel(&g_BackBuffer, 5, 5), 77u);
  } else if (m.bpp == 32) {
    // The frozen snapshot of the first frame, blended: the scene's new picture does not show.
    EXPECT_EQ(Pixel(&g_BackBuffer, 5, 5), ScaleRgb(a, ratio));
  } else {
    const RGBFormat& f = g_RGBFormat;
    uint32_t expected = 0;
    for (auto [shift, max] : {std::pair{f.nRShift, f.nRMax}, {f.nGShift, f.nGMax}, {f.nBShift, f.nBMax}}) {
      // Widens the field to 8 bits, scales it and rounds it back to its own width. At ratio 254 a
      // 31 of 31 becomes 255, then 253, then 31 again, so one step need not change a 16-bit pixel.
      const uint32_t v8 = ((a >> shift) & uint32_t(max)) * 255 / uint32_t(max);
      expected |= (((v8 * uint32_t(ratio)) >> 8) * uint32_t(max) + 127) / 255 << shift;
    }
    EXPECT_EQ(Pixel(&g_BackBuffer, 5, 5), expected);
  }

  // Two calls are done, so this makes the third to the fifteenth and the call after the loop is
  // the sixteenth.
  for (int call = 3; call < 16; ++call) {
    if (!m.d3d && m.bpp != 8) Clear(77);
    EXPECT_FALSE(Out());
  }
  if (m.d3d) Clear(77);
  EXPECT_TRUE(Out());  // 0 degrees: all black
  if (m.bpp == 8 && !m.d3d) {
    EXPECT_EQ(lpDDPalette->Entries()[200].r, 0);
    EXPECT_EQ(lpDDPalette->Entries()[200].g, 0);
  } else {
    EXPECT_EQ(Pixel(&g_BackBuffer, 5, 5), black);
  }
}

TEST_P(FadeModes, FadeInEndsOnTheClearPicture) {
  const Mode m = GetParam();
  const uint32_t a = NumberPixel(200);
  Clear(200);
  EXPECT_FALSE(In());  // 0 degrees: black
  if (m.d3d || m.bpp != 8) {
    EXPECT_EQ(Pixel(&g_BackBuffer, 5, 5), 0u);
  }
  for (int call = 2; call < 16; ++call) {
    Clear(200);
    EXPECT_FALSE(In());
  }
  // Direct3D draws over the live picture and the last quad has alpha 0, so without this redraw the
  // darkened frame of the call before would remain.
  Clear(200);
  EXPECT_TRUE(In());  // 90 degrees: ratio 256, alpha 0
  if (m.d3d || m.bpp != 8) {
    EXPECT_EQ(Pixel(&g_BackBuffer, 5, 5), a) << "an unfaded snapshot is the picture itself";
  } else {
    EXPECT_EQ(lpDDPalette->Entries()[200].r, g_PalBase[200].r);
    EXPECT_EQ(lpDDPalette->Entries()[200].g, g_PalBase[200].g);
  }
}

using Direct3DFadeModes = FadeModes;

// The alias gives these tests a suite name of their own, so that they can be run for the Direct3D
// modes alone.
TEST_P(Direct3DFadeModes, AFailedSceneDoesNotAdvanceTheFade) {
  EXPECT_FALSE(Out());
  // Closes the scene so that the next fade has to begin one, which the fault then refuses. Armed
  // with -1, it keeps failing until it is disarmed.
  DDEndScene();
  plat::fault::Arm("d3d.begin_scene", -1);
  EXPECT_FALSE(Out());
  // The angle stays at the 84 the first call left, so the frame that could not be drawn is not
  // skipped.
  EXPECT_EQ(g_FadeOutAngle[0], 84.0);
  plat::fault::Disarm("d3d.begin_scene");
  EXPECT_FALSE(Out());
  EXPECT_EQ(g_FadeOutAngle[0], 78.0);
}

TEST_P(Direct3DFadeModes, AFailedVertexLockDrawsNothingButTheFadeGoesOn) {
  Clear(200);
  const uint32_t a = Pixel(&g_BackBuffer, 5, 5);
  // Unlike a refused scene, a failed lock does not hold the angle back, so the fade still ends on
  // time.
  plat::fault::Arm("d3d.vb.lock", -1);
  for (int call = 1; call < 16; ++call) EXPECT_FALSE(Out());
  EXPECT_TRUE(Out()) << "the sixteenth call still completes";
  EXPECT_EQ(Pixel(&g_BackBuffer, 5, 5), a) << "nothing was drawn";
}

TEST_P(Direct3DFadeModes, AlwaysFadesToBlack) {
  // The call asks for white, yet the picture ends black: the quad is black whatever colour is
  // passed.
  Clear(200);
  while (!DDFadeOut(g_PalScreen, 0, 255, 255, 255, 255, 6.0, g_PalBase, false)) Clear(200);
  EXPECT_EQ(Pixel(&g_BackBuffer, 5, 5), 0u);
  EXPECT_EQ(g_PalScreen[200].r, g_PalBase[200].r) << "the palettes are not used";
}

INSTANTIATE_TEST_SUITE_P(Modes, FadeModes, ::testing::ValuesIn(kModes), ModeName);
// Runs over entries 4 to 6 of kModes, the end being exclusive. The tests rely on these being
// Direct3D modes, so a change to the order of kModes has to be matched here.
INSTANTIATE_TEST_SUITE_P(Modes, Direct3DFadeModes, ::testing::ValuesIn(kModes + 4, kModes + 7), ModeName);

}  // namespace
