// The calls of the base layer into the layers above it, set by those layers while they run.
#pragma once

// The graphics library sets this while it runs full screen (and clears it when it is released or
// windowed): message boxes are then shown in its dialog mode. Returns 1, or 0 when the dialog mode
// cannot be entered (no box shown). Main thread only.
extern int (*g_pfnFullScreenMesBox)(const char* text, const char* caption, unsigned type);

// Set by the graphics library: nonzero while Direct3D is the back end. When it is set and
// answers 0, PaceFrameD3D does not pace; when unset, the caller (the Direct3D present) is trusted.
extern int (*g_pfnIsDirect3D)();
