// A Direct3D-like device over the software pixel core: configurable caps and video budget,
// textures by pool and usage, render targets with system copies, Clear, a rasteriser for the
// axis-aligned pre-transformed quads the graphics library draws, vertex and index buffers as
// memory, scenes, present with device loss, TestCooperativeLevel and Reset.
//
// Objects are reference counted (platform/refcounted.h); resources hold a reference on their
// device. A texture's level surface shares the texture's count. Reset is refused while any
// default-pool resource (or an extra reference to the back buffer) is alive, so leaks show.
//
// Configuration (read when the object is made; reset with the fault registry):
//   fault value "d3d.caps.pow2", "d3d.caps.square_only"      nonzero: the device demands it
//   fault value "d3d.caps.max_width", "d3d.caps.max_height"  texture limits (default 16384)
//   fault value "d3d.video_memory"     budget of default and managed pools (default 1 GB)
//   fault value "d3d.separate_copies"  nonzero: GetRenderTargetData copies instead of sharing
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/message.h"
#include "platform/pixel/buffer.h"
#include "platform/refcounted.h"
#include "platform/types.h"

namespace plat::d3d {

// Results.
constexpr int32_t kOk = 0;
constexpr int32_t kErrGeneric = int32_t(0x80004005);
constexpr int32_t kErrOutOfMemory = int32_t(0x8007000E);
constexpr int32_t kErrOutOfVideoMemory = int32_t(0x8876017C);
constexpr int32_t kErrDriverInternal = int32_t(0x88760827);
constexpr int32_t kErrDeviceLost = int32_t(0x88760868);
constexpr int32_t kErrDeviceNotReset = int32_t(0x88760869);
constexpr int32_t kErrNotAvailable = int32_t(0x8876086A);
constexpr int32_t kErrInvalidCall = int32_t(0x8876086C);
constexpr int32_t kErrInvalidData = int32_t(0x88760B59);  // the loader's "not a picture"

enum class Pool { Default, Managed, SystemMem };
enum : uint32_t { kUsageRenderTarget = 0x1, kUsageWriteOnly = 0x8, kUsageDynamic = 0x200 };

// Render states (values as the program stores them).
enum RenderState : uint32_t {
  kRsZEnable = 7, kRsSrcBlend = 19, kRsDestBlend = 20, kRsCullMode = 22, kRsAlphaBlendEnable = 27,
  kRsTextureFactor = 60, kRsColorVertex = 141, kRsDiffuseMaterialSource = 145, kRsStateCount = 256,
};
enum : uint32_t { kBlendZero = 1, kBlendOne = 2, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6 };
enum : uint32_t { kCullNone = 1, kMcsColor1 = 1 };
// Texture stage states and their operations and arguments.
enum StageState : uint32_t {
  kTssColorOp = 1, kTssColorArg1 = 2, kTssColorArg2 = 3, kTssAlphaOp = 4, kTssAlphaArg1 = 5, kTssAlphaArg2 = 6,
};
enum : uint32_t { kTopDisable = 1, kTopSelectArg1 = 2, kTopSelectArg2 = 3, kTopModulate = 4 };
enum : uint32_t { kTaDiffuse = 0, kTaCurrent = 1, kTaTexture = 2, kTaTFactor = 3 };
// Sampler states.
enum SamplerState : uint32_t { kSampAddressU = 1, kSampAddressV = 2, kSampMagFilter = 5, kSampMinFilter = 6 };
enum : uint32_t { kTAddressWrap = 1, kTAddressClamp = 3, kTexfPoint = 1 };

enum : uint32_t { kPrimTriangleStrip = 5 };
enum : uint32_t { kFvfXyzRhw = 0x4, kFvfDiffuse = 0x40, kFvfTex1 = 0x100, kFvfQuad = 0x144 };
enum : uint32_t { kClearTarget = 0x1 };

// One pre-transformed vertex of kFvfQuad (28 bytes).
struct Vertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  float u, v;
};
static_assert(sizeof(Vertex) == 28);

// An unscaled copy of texels: the target pixels of `dst` from texel (sx, sy) of the stage-0 texture on.
struct TexelRect {
  Rect dst;
  int sx, sy;
};

struct Caps {
  bool pow2 = false;        // textures must have power-of-two sides
  bool squareOnly = false;  // textures must be square
  int maxTextureWidth = 16384, maxTextureHeight = 16384;
  bool alphaFullscreenFlipOrDiscard = true;
  bool dynamicTextures = true;
  int maxTextureBlendStages = 1, maxSimultaneousTextures = 1;
};

// What the system report prints about the adapter.
struct AdapterIdentifier {
  const char* driver = "ostrelle-soft";
  const char* description = "Software pixel core";
  uint32_t driverVersionHigh = 0x00010000, driverVersionLow = 0x00000000;  // 1.0.0.0
};

// Usages CheckDeviceFormat knows (others are not available).
enum : uint32_t { kUsageDepthStencil = 0x2, kUsageAutoGenMipMap = 0x400, kUsageDmap = 0x4000 };
enum class ResourceType { Surface, Texture };

struct PresentParams {
  int backBufferWidth = 0, backBufferHeight = 0;  // 0 x 0 windowed: the client size (640 x 480)
  pix::Format backBufferFormat = pix::Format::X8R8G8B8;
  int backBufferCount = 1;
  bool windowed = true;
  bool vsync = true;  // interval DEFAULT (true) or IMMEDIATE (false)
  int refreshHz = 0;
  bool lockableBackBuffer = true;
  bool swapDiscard = true;
};

enum class VertexProcessing { Hardware, Software };
enum class DeviceState { Working, Lost, NotReset };

struct SurfaceDesc {
  int width = 0, height = 0;
  pix::Format format = pix::Format::X8R8G8B8;
  Pool pool = Pool::Default;
  uint32_t usage = 0;
};

struct LockedRect {
  int pitch = 0;  // bytes
  uint8_t* bits = nullptr;
};

class Device;
class Texture;

// What the alphas of a surface's A8R8G8B8 texels are known to be: Unknown when they have not been
// looked at since they may have changed, Mixed with partly transparent texels, Plain with alpha
// 0 and 255 only, Opaque with 255 only.
enum class TexelAlphas : uint8_t { Unknown, Mixed, Plain, Opaque };

class Surface : public RefCounted {
 public:
  SurfaceDesc GetDesc() const { return desc_; }
  // Whole-surface lock (fault "d3d.surface.lock"; a second lock -> kErrInvalidCall).
  int32_t LockRect(LockedRect* out);
  int32_t UnlockRect();  // fault "d3d.surface.unlock"
  // A DC on the pixels until ReleaseDC (fault "d3d.get_dc").
  int32_t GetDC(gdi::Dc** out);
  int32_t ReleaseDC(gdi::Dc* dc);
  bool IsRenderTarget() const { return (desc_.usage & kUsageRenderTarget) != 0; }
  Texture* Container() const { return container_; }

  // Level surfaces share their texture's count.
  uint32_t AddRef() override;
  uint32_t Release() override;

  // Pixels (storage is allocated on first use for system-memory surfaces). The caller may write
  // them: what was known of them is forgotten.
  pix::Buffer& Pixels();

 private:
  friend class Device;
  friend class Texture;
  // deviceOwned: the device's own back buffer (holds no device reference).
  Surface(Device* dev, const SurfaceDesc& d, Texture* container, bool deviceOwned = false);
  ~Surface() override;
  // The pixels for the device's own reading (allocated as Pixels does; known alphas kept).
  pix::Buffer& Stored();
  // Forgets what is known of the texels (after anything that may have written them).
  void Changed() {
    alphas_ = TexelAlphas::Unknown;
    quietReads_ = 0;
  }
  // The texels' alphas as a texture of the device, looked at on the second read since they last
  // changed (a texture written before each draw is not scanned). Unknown while anything may still
  // write them: a lock or a DC open, a render target, storage shared with another surface.
  TexelAlphas Alphas();
  Device* dev_;
  bool deviceOwned_;
  SurfaceDesc desc_;
  Texture* container_;
  pix::Buffer pixels_;
  bool locked_ = false;
  gdi::Dc* dc_ = nullptr;
  uint64_t videoBytes_ = 0;
  TexelAlphas alphas_ = TexelAlphas::Unknown;
  uint8_t quietReads_ = 0;
};

class Texture : public RefCounted {
 public:
  // Level 0 only (fault "d3d.get_surface_level"); the surface is AddRef'd.
  int32_t GetSurfaceLevel(int level, Surface** out);
  int32_t GetLevelDesc(int level, SurfaceDesc* out) const;
  int32_t LockRect(int level, LockedRect* out) { return level == 0 ? level0_->LockRect(out) : kErrInvalidCall; }
  int32_t UnlockRect(int level) { return level == 0 ? level0_->UnlockRect() : kErrInvalidCall; }
  Surface* Level0() const { return level0_; }  // not AddRef'd (for the device and tests)

 private:
  friend class Device;
  Texture(Device* dev, const SurfaceDesc& d);
  ~Texture() override;
  Device* dev_;
  Surface* level0_;
};

// Vertex and index buffers are plain memory.
class MemoryBuffer : public RefCounted {
 public:
  // Lock of [offset, offset + size) (size 0: to the end). Faults "d3d.vb.lock" / "d3d.ib.lock".
  int32_t Lock(uint32_t offset, uint32_t size, void** out);
  int32_t Unlock() { return kOk; }
  uint32_t Size() const { return uint32_t(bytes_.size()); }
  const uint8_t* Bytes() const { return bytes_.data(); }

 protected:
  friend class Device;
  MemoryBuffer(Device* dev, uint32_t bytes, bool index);
  ~MemoryBuffer() override;
  Device* dev_;
  bool index_;
  std::vector<uint8_t> bytes_;
};

class VertexBuffer : public MemoryBuffer {
  friend class Device;
  using MemoryBuffer::MemoryBuffer;
};

class IndexBuffer : public MemoryBuffer {
  friend class Device;
  using MemoryBuffer::MemoryBuffer;
};

class Direct3D;
namespace raster {
struct QuadJob;
}

class Device : public RefCounted {
 public:
  // Scenes and presenting.
  int32_t BeginScene();  // fault "d3d.begin_scene"; kErrInvalidCall while a scene is open
  int32_t EndScene();    // kErrInvalidCall without an open scene
  // Shows the back buffer through the presenter (with vsync: at the next vertical blank).
  // A lost device gives kErrDeviceLost.
  // Fault "d3d.present.lost": the device is lost from here on; "d3d.present.fail":
  // kErrDriverInternal, nothing shown.
  int32_t Present();
  // kOk while working; lost: kErrDeviceLost, or kErrDeviceNotReset once a reset can succeed.
  // Fault "d3d.tcl.lost": the check answers lost (armed with a count: that many times).
  int32_t TestCooperativeLevel();
  // Back to working with default states and a fresh back buffer. Refused with kErrInvalidCall
  // while a default-pool resource or an extra back-buffer reference lives, kErrDeviceLost
  // while the device is not yet resettable; fault "d3d.reset" -> kErrDeviceLost.
  int32_t Reset(PresentParams* pp);
  int32_t SetDialogBoxMode(bool on);  // fault "d3d.set_dialog_box_mode"

  // Resources.
  int32_t GetBackBuffer(int swapChain, int index, Surface** out);  // AddRef'd
  // Exact size. Default and managed pools come out of the video budget (kErrOutOfVideoMemory
  // when exhausted; fault "d3d.create_texture.oom"); fault "d3d.create_texture" -> kErrInvalidCall.
  // Render targets must be in the default pool.
  int32_t CreateTexture(int w, int h, uint32_t usage, pix::Format fmt, Pool pool, Texture** out);
  // Fault "d3d.create_offscreen" -> kErrOutOfMemory. System-memory pixels are made on first use.
  int32_t CreateOffscreenPlainSurface(int w, int h, pix::Format fmt, Pool pool, Surface** out);
  int32_t CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** out);
  int32_t CreateIndexBuffer(uint32_t bytes, uint32_t usage, Pool pool, IndexBuffer** out);
  // Render target -> system surface of the same size and format. Shares storage unless
  // "d3d.separate_copies" is set. Fault "d3d.get_render_target_data".
  int32_t GetRenderTargetData(Surface* rt, Surface* sys);
  // System surface -> default-pool surface of the same size and format (whole surfaces).
  // Fault "d3d.update_surface".
  int32_t UpdateSurface(Surface* src, Surface* dst);

  // States and drawing.
  int32_t SetRenderTarget(int index, Surface* rt);  // fault "d3d.set_render_target"; resets the viewport
  Surface* GetRenderTarget() const { return target_; }
  // Clears the rectangles (count 0: the whole viewport) of the render target to the ARGB
  // colour converted to the target's format (R2).
  int32_t Clear(int count, const Rect* rects, uint32_t flags, uint32_t argb, float z, uint32_t stencil);
  int32_t SetRenderState(uint32_t state, uint32_t value);
  uint32_t GetRenderState(uint32_t state) const;
  int32_t SetSamplerState(int sampler, uint32_t state, uint32_t value);
  int32_t SetTextureStageState(int stage, uint32_t state, uint32_t value);
  int32_t SetTexture(int stage, Texture* tex);
  int32_t SetStreamSource(int stream, VertexBuffer* vb, uint32_t offsetBytes, uint32_t stride);
  int32_t SetFVF(uint32_t fvf);
  int32_t SetIndices(IndexBuffer* ib);
  // Triangle strips of 2 primitives: one axis-aligned quad, vertices TL, BL, TR, BR. Other
  // shapes (not axis-aligned, other counts) -> kErrInvalidCall, nothing drawn.
  int32_t DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primCount);
  int32_t DrawIndexedPrimitive(uint32_t type, int baseVertex, uint32_t minIndex, uint32_t numVertices,
                               uint32_t startIndex, uint32_t primCount);

  // quadCount quads of 4 vertices each (TL, BL, TR, BR) from the stream (kFvfQuad, stride
  // sizeof(Vertex)) from startVertex on, each drawn as DrawPrimitive of a strip of 2 primitives at
  // its first vertex would draw it. kErrInvalidCall when the stream does not hold them all (nothing
  // drawn) or when a quad is not axis-aligned (the others are drawn).
  int32_t DrawQuadList(uint32_t startVertex, uint32_t quadCount);
  // count texel rectangles, all of vertex colour `diffuse`, each drawn as DrawQuadList draws the quad
  // of corners left - 0.5 .. left + width - 0.5 (and so on down) and texture coordinates
  // sx / texW .. (sx + width) / texW (and so on for v), all in single precision. Texels of the
  // stage-0 texture (of texW x texH) copied unscaled onto whole pixels take no floating-point work.
  // kErrInvalidCall without a render target or with rects null (nothing drawn), or when a quad is
  // not drawn (the others are).
  int32_t DrawTexelRects(const TexelRect* rects, uint32_t count, uint32_t diffuse, int texW, int texH);

  uint64_t GetAvailableTextureMem() const;
  const PresentParams& Params() const { return params_; }
  DeviceState State() const { return state_; }
  // Test hooks: the device becomes lost; counts of live resources.
  void LoseDevice() { state_ = DeviceState::Lost; }
  int LiveDefaultPoolResources() const { return defaultPoolLive_; }

 private:
  friend class Direct3D;
  friend class Surface;
  friend class Texture;
  friend class MemoryBuffer;
  Device(Direct3D* d3d, const PresentParams& pp);
  ~Device() override;
  void ResetStates();
  bool MakeBackBuffer();
  int32_t DrawQuad(const Vertex v[4]);
  raster::QuadJob Job();

  Direct3D* d3d_;
  PresentParams params_;
  DeviceState state_ = DeviceState::Working;
  Surface* backBuffer_ = nullptr;  // the device's own reference
  Surface* target_ = nullptr;      // not owned
  Texture* texture_ = nullptr;     // not owned (stage 0)
  VertexBuffer* stream_ = nullptr;
  uint32_t streamOffset_ = 0, streamStride_ = 0;
  IndexBuffer* indices_ = nullptr;
  uint32_t fvf_ = 0;
  bool inScene_ = false;
  Rect viewport_;
  uint32_t rs_[kRsStateCount] = {};
  uint32_t tss_[8] = {};  // stage 0, by StageState
  uint32_t samp_[8] = {};  // sampler 0, by SamplerState
  uint64_t videoTotal_ = 0, videoUsed_ = 0;
  int defaultPoolLive_ = 0;
};

class Direct3D : public RefCounted {
 public:
  // Caps of the one adapter (fault "d3d.get_caps" -> kErrInvalidCall, *out zero caps).
  int32_t GetDeviceCaps(Caps* out) const;
  // Faults "d3d.create_device.hw" / "d3d.create_device.sw" fail the vertex-processing kind.
  // pp is completed (0 x 0 becomes 640 x 480) and kept for Reset.
  int32_t CreateDevice(Window* focus, VertexProcessing vp, PresentParams* pp, Device** out);
  int GetAdapterCount() const { return 1; }
  int32_t GetAdapterIdentifier(int adapter, AdapterIdentifier* out) const;
  // kOk for plain, render-target and dynamic use of the formats textures take; kErrNotAvailable
  // for depth-stencil, displacement maps and generated mipmaps.
  int32_t CheckDeviceFormat(uint32_t usage, ResourceType type, pix::Format fmt) const;

 private:
  friend Direct3D* Create();
  friend class Device;
  Direct3D() = default;
  ~Direct3D() override = default;
};

// The Direct3D object, or null (fault "d3d.create").
Direct3D* Create();

// The caps a device made now would have (from the configuration fault values).
Caps ConfiguredCaps();

}  // namespace plat::d3d
