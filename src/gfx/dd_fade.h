// Palette effects and the screen fades.
#pragma once

#include <cstdint>

#include "gfx/dd_types.h"

// Entries first..last of out := src blended toward (R, G, B): ratio 0 the colour, 256 src unchanged;
// every blended entry gets flags 1.
void DDBlendPalette(PALETTEENTRY* out, int first, int last, int ratio, int R, int G, int B, const PALETTEENTRY* src);
// out := src, then entries first..last rotated n places up (dir 0) or down (dir 1); at 8, 16 and 32 bits.
void DDRotatePalette(PALETTEENTRY* out, int first, int last, int n, int dir, const PALETTEENTRY* src);

// One frame of a fade to (out) or from (in) a colour; true when the fade has completed. Called once a
// frame with a step of 6 degrees: 16 frames. bReset finishes the fade in one call.
bool DDFadeOut(PALETTEENTRY* outPal, int first, int last, int R, int G, int B, double stepDeg,
               const PALETTEENTRY* srcPal, bool bReset);
bool DDFadeIn(PALETTEENTRY* outPal, int first, int last, int R, int G, int B, double stepDeg,
              const PALETTEENTRY* srcPal, bool bReset);

// DirectDraw: every pixel of dst := the same pixel of srcSD blended toward (R, G, B) by ratio
// (16 and 32 bits). 1 when done, 0 when a surface cannot be locked.
int DDFade_UnPal(SurfaceDesc* dst, int ratio, int R, int G, int B, SurfaceDesc* srcSD);

// The fade angles, in degrees: fade-out 90 and fade-in 0 when no fade is under way.
// Index 0 Direct3D, 1 DirectDraw.
extern double g_FadeOutAngle[2];
extern double g_FadeInAngle[2];

// The fade arithmetic behind the frames: the ratio (0..256) and the alpha (0..255) at an angle,
// and the step after a frame drawn at *angle (true when that frame completed the fade).
int FadeRatio(double angle);
int FadeAlpha(double angle);
bool StepFadeOut(double* angle, double stepDeg);
bool StepFadeIn(double* angle, double stepDeg);
