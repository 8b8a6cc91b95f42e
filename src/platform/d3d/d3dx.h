// D3DX-like texture helpers over the Direct3D-like device.
#pragma once

#include <cstdint>

#include "platform/d3d/d3d.h"

namespace plat::d3dx {

// A one-level texture of w x h, rounded up the way the device demands (powers of two, square).
// Fault "d3dx.create_texture" -> kErrInvalidCall, "d3dx.create_texture.oom" -> kErrOutOfVideoMemory;
// otherwise the device's own result (its budget can run out too).
int32_t CreateTexture(d3d::Device* dev, int w, int h, uint32_t usage, pix::Format fmt, d3d::Pool pool,
                      d3d::Texture** out);

// A texture of w x h (0: the picture's size; rounded as above) holding the BMP file unscaled at
// its top left, the rest transparent black (ARGB 0). Every pixel whose opaque colour
// 0xFF000000 | RGB equals colorKey becomes ARGB 0 (colorKey 0: no key). Converted to fmt by R2.
// Missing or malformed file -> kErrInvalidData. Fault "d3dx.texture_from_file" -> kErrInvalidData,
// "d3dx.texture_from_file.oom" -> kErrOutOfVideoMemory.
int32_t CreateTextureFromFile(d3d::Device* dev, const char* programPath, int w, int h, uint32_t usage,
                              pix::Format fmt, d3d::Pool pool, uint32_t colorKey, d3d::Texture** out);

// The size CreateTexture would allocate for w x h on this device.
void RoundTextureSize(const d3d::Caps& caps, int* w, int* h);

}  // namespace plat::d3dx
