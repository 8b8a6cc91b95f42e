// Records of the graphics library: pixel layouts, surfaces and their back-end halves, the bitmap
// list rows, the control records of the two back ends and the set-up result codes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d/d3d.h"
#include "platform/pixel/format.h"
#include "platform/types.h"

namespace plat::dd {
class Device;
class Surface;
class Palette;
class Clipper;
}  // namespace plat::dd

// One palette entry: red, green, blue, flags.
using PALETTEENTRY = plat::pix::PaletteEntry;

enum : uint8_t { PC_RESERVED = 1, PC_EXPLICIT = 2 };

// One pixel layout: field shifts, then field maxima (31, 63, 255, 1 or 0).
struct RGBFormat {
  int32_t nRShift = 0, nGShift = 0, nBShift = 0, nAShift = 0;
  int32_t nRMax = 0, nGMax = 0, nBMax = 0, nAMax = 0;
};

enum DTMEMORYTYPE : int32_t {
  DTMEMORYTYPE_VIDEO_RT = 0,
  DTMEMORYTYPE_SYSTEM = 1,
  DTMEMORYTYPE_VIDEO_NORT = 2,
};

// Results of the DirectDraw set-up steps and of DDCreateSurfaceFromFile (0 = success).
enum DDERRCODE : int32_t {
  DDERR_NONE = 0,
  CREATEEX_ERR = 1,
  SETCOOPLEVEL_ERR = 2,
  SETDISPLAYMODE_ERR = 3,
  CREATESURFACE_ERR = 4,
  GETATTACHEDSURFACE_ERR = 5,
  CREATEPALETTE_ERR = 6,
  SETPALETTE_ERR = 7,
  LOADIMAGE_ERR = 8,
  SETCOLORKEY_ERR = 9,
  CLIPPER_ERR = 10,
  SETHWND_ERR = 11,
  SETCLIPPER_ERR = 12,
};

// Direct3D half of a surface.
struct SurfaceTexture {
  int32_t nId = 0;
  plat::d3d::Surface* lpSurface = nullptr;        // level 0 (the back buffer: the device's)
  plat::d3d::Surface* lpSystemSurface = nullptr;  // a render target's copy for the processor
  plat::d3d::VertexBuffer* lpVB = nullptr;        // the surface's own four vertices
  plat::d3d::Texture* lpTexture = nullptr;
  plat::d3d::SurfaceDesc desc;
  DTMEMORYTYPE memType = DTMEMORYTYPE_VIDEO_RT;
  int32_t bColorKey = 0;
  int32_t bRenderTarget = 0;
  uint8_t* lpPalMap = nullptr;
};

// DirectDraw half of a surface.
struct SurfaceDD {
  plat::dd::Surface* lpSurface = nullptr;
  uint8_t* lpPalMap = nullptr;
};

struct SurfaceDesc {
  SurfaceTexture* lpDT = nullptr;
  SurfaceDD* lpDDS = nullptr;
  char szSurfaceType[260] = {};
  int32_t nWidth = 0, nHeight = 0;        // as requested: every clip works against it
  int32_t nTexWidth = 0, nTexHeight = 0;  // as allocated: texture coordinates divide by it
  char szFileName[260] = {};
  int32_t bSystemMemory = 0;
  int32_t nMirrorWidth = 0, nMirrorHeight = 0;
  SurfaceDesc* lpAlias = nullptr;  // Direct3D: the surface whose texture this one draws from
  int32_t bLost = 0;               // re-made blank after a loss: the owner must redraw it
};

struct BitmapListRow {
  char szFileName[260] = {};
  int32_t bColorKey = 0;
  int32_t bSystemMemory = 0;
  DTMEMORYTYPE memType = DTMEMORYTYPE_VIDEO_RT;
  int32_t bAlias = 0;
  const void* palMapFlag = nullptr;
  int32_t bOptional = 0;
  int32_t nMirrorWidth = 0, nMirrorHeight = 0;
  int32_t nWidth = 0, nHeight = 0;

  BitmapListRow& Set(const char* file, int32_t colorKey, int32_t systemMemory, DTMEMORYTYPE type,
                     int32_t alias, const void* mapFlag, int32_t optional, int32_t mirrorWidth,
                     int32_t mirrorHeight, int32_t width, int32_t height);
};

struct RGBTRIPLE {
  uint8_t rgbtBlue = 0, rgbtGreen = 0, rgbtRed = 0;
};

// The Direct3D control record.
struct DTControl {
  plat::pix::Format fmtBackBuffer = plat::pix::Format::X8R8G8B8;
  plat::pix::Format fmtTexture = plat::pix::Format::A8R8G8B8;
  plat::d3d::PresentParams d3dpp;  // as the device returned them; used again by Reset
  uint32_t nAdapter = 0;
  plat::d3d::Caps d3dCaps;
  int32_t bPow2 = 0;
  int32_t bSquareOnly = 0;
  SurfaceDesc* lpDefaultTarget = nullptr;
  RGBTRIPLE rgbTransmit;
  RGBTRIPLE rgbKey16;
  uint32_t dwTransparentFill = 0;
  uint32_t dwKeyColor = 0;
  uint16_t wTransparentFill_16 = 0;
  uint16_t wTransmit_16 = 0;
  int32_t bInScene = 0;
  uint32_t dwDiffuse = 0;
  uint32_t dwColorOp = 0;
  uint32_t dwAlphaOp = 0;
  int32_t nNextSurfaceId = 0;
  int32_t nNextFontId = 0;
  std::string strErrorText;
  // Set by a present that found the device lost, cleared by a successful restore. While it is
  // set nothing is drawn (drawing into released targets only filled the report with errors).
  int32_t bDeviceLost = 0;
};

// The DirectDraw control record.
struct DDControl {
  RGBTRIPLE rgbKey;  // the transparent colour's bytes (every depth)
  int32_t nNextFontId = 0;
};
