// Helpers shared by the graphics library's own files.
#pragma once

#include <cstdint>

#include "gfx/dd_device.h"
#include "gfx/dd_types.h"
#include "platform/d3d/d3d.h"
#include "platform/dd/dd.h"

// Releases the Direct3D back end (the Direct3D half of DDRelease).
void DDReleaseD3D();

// The DirectDraw surface of a descriptor, or null.
inline plat::dd::Surface* DDSurfaceOf(const SurfaceDesc* sd) {
  return sd && sd->lpDDS ? sd->lpDDS->lpSurface : nullptr;
}

// Writes the four vertices of a quad (top-left, bottom-left, top-right, bottom-right).
void DDWriteQuad(plat::d3d::Vertex* v, float x, float y, float w, float h, uint32_t diffuse,
                 float u0, float v0, float u1, float v1);

// The colour-key clear colour of a target before an opaque copy of a keyed picture
// (false: no clear at this depth).
bool DDKeyClearColour(const SurfaceDesc* target, uint32_t* argb);

// Releases a Direct3D half's texture, level and system copy references (not the half itself).
void DDReleaseTextureObjects(SurfaceTexture* dt);

// While the device is known to be lost, drawing is skipped.
inline bool DDDeviceLost() { return lpDTCon && lpDTCon->bDeviceLost; }
