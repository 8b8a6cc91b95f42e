/*
 * Implements a Direct3D-like device in software: draw calls check their arguments, gather the
 * current state into a raster job and hand it to the rasteriser, which draws into pixel buffers.
 * Textures, standalone surfaces and memory buffers hold a reference on the device, while the
 * device's bindings are plain pointers that destructors clear. Present can turn a Working device
 * Lost, TestCooperativeLevel moves it to NotReset, and Reset returns it to Working once
 * default-pool textures and surfaces are gone. Fault names force failures and set limits.
 */
#include "platform/d3d/d3d.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/d3d/raster.h"
#include "platform/fault.h"
#include "platform/pixel/ops.h"
#include "platform/present/present.h"

namespace plat::d3d {
namespace {

// Reads the number set under a fault name, or gives def when none is set.
int64_t ConfigValue(fault::Name name, int64_t def) {
  int64_t v = 0;
  return fault::Value(name, &v) ? v : def;
}

// Widened to 64 bits before multiplying, so large sides can't overflow. A 16384 by 16384 texture
// at 4 bytes a pixel takes 1,073,741,824 bytes, exactly the default video memory of 1 << 30.
uint64_t BytesOf(int w, int h, pix::Format f) { return uint64_t(w) * uint64_t(h) * uint64_t(pix::BytesPerPixel(f)); }

bool TextureFormat(pix::Format f) { return f != pix::Format::Index8; }

}  // namespace

// Read afresh on each call. CreateTexture enforces the two size limits; pow2 and squareOnly are
// reported but not checked there.
Caps ConfiguredCaps() {
  Caps c;
  c.pow2 = ConfigValue("d3d.caps.pow2", 0) != 0;
  c.squareOnly = ConfigValue("d3d.caps.square_only", 0) != 0;
  c.maxTextureWidth = int(ConfigValue("d3d.caps.max_width", 16384));
  c.maxTextureHeight = int(ConfigValue("d3d.caps.max_height", 16384));
  return c;
}

// ---- Surface ----

Surface::Surface(Device* dev, const SurfaceDesc& d, Texture* container, bool deviceOwned)
    : dev_(dev), deviceOwned_(deviceOwned), desc_(d), container_(container) {
  // A texture's level lives as long as its texture, and the device owns its back buffer. A
  // standalone surface takes its own device reference; a back buffer doing so would form a cycle
  // that kept the device alive.
  if (!container_ && !deviceOwned_) dev_->AddRef();
}

// Undoes the accounting for each kind of surface. A texture level skips both branches because
// ~Texture does its part. The device is released last, since that may destroy it.
Surface::~Surface() {
  delete dc_;
  if (deviceOwned_) {
    if (dev_->target_ == this) dev_->target_ = nullptr;
  } else if (!container_) {
    dev_->videoUsed_ -= videoBytes_;
    if (desc_.pool == Pool::Default) --dev_->defaultPoolLive_;
    if (dev_->target_ == this) dev_->target_ = nullptr;
    dev_->Release();
  }
}

// References to a texture level are counted on the texture, so holding the surface keeps the whole
// texture alive.
uint32_t Surface::AddRef() { return container_ ? container_->AddRef() : RefCounted::AddRef(); }
uint32_t Surface::Release() { return container_ ? container_->Release() : RefCounted::Release(); }

// The way in for writers: it reports a change on every call, whereas Stored does so just when it
// allocates.
pix::Buffer& Surface::Pixels() {
  Changed();
  return Stored();
}

// Allocates on first use, which is how system-memory offscreen surfaces get their storage.
// LockRect, GetDC and UpdateSurface test the result with Empty to detect a failed allocation.
pix::Buffer& Surface::Stored() {
  if (pixels_.Empty()) {
    pixels_.Allocate(desc_.width, desc_.height, desc_.format);
    Changed();
  }
  return pixels_;
}

// Classifies the texels' alpha for the rasteriser. The answer is Unknown for other formats, and
// while a lock, a DC, rendering or shared storage could change the pixels.
TexelAlphas Surface::Alphas() {
  if (desc_.format != pix::Format::A8R8G8B8 || IsRenderTarget() || locked_ || dc_ || pixels_.Empty() ||
      pixels_.StorageShared())
    return TexelAlphas::Unknown;
  if (alphas_ != TexelAlphas::Unknown) return alphas_;
  // The first eligible read returns Unknown and the second pays for the full scan; the result is
  // then kept in alphas_.
  if (++quietReads_ < 2) return TexelAlphas::Unknown;
  uint32_t partial = 0, clear = 0;
  for (int y = 0; y < pixels_.Height(); ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(std::as_const(pixels_).Row(y));
    for (int x = 0; x < pixels_.Width(); ++x) {
      const uint32_t a = row[x] >> 24;
      // One unsigned comparison finds 1 to 254: alpha 1 gives 0 and 254 gives 253, both below 254,
      // while 255 gives 254 and 0 wraps to a huge number.
      partial |= uint32_t(a - 1u < 254u);
      clear |= uint32_t(a == 0);
    }
  }
  // Mixed has a partly transparent texel, Plain has just 0 and 255 with at least one 0, and Opaque
  // has 255 throughout.
  alphas_ = partial ? TexelAlphas::Mixed : clear ? TexelAlphas::Plain : TexelAlphas::Opaque;
  return alphas_;
}

int32_t Surface::LockRect(LockedRect* out) {
  if (!out) return kErrInvalidCall;
  if (locked_ || dc_) return kErrInvalidCall;
  if (fault::Hit("d3d.surface.lock")) return kErrInvalidCall;
  pix::Buffer& px = Pixels();
  if (px.Empty()) return kErrOutOfMemory;
  locked_ = true;
  out->bits = px.Data();
  out->pitch = px.Pitch();
  return kOk;
}

int32_t Surface::UnlockRect() {
  if (!locked_) return kErrInvalidCall;
  // A forced failure leaves the surface locked, so the caller can try again.
  if (fault::Hit("d3d.surface.unlock")) return kErrInvalidCall;
  locked_ = false;
  Changed();
  return kOk;
}

// A lock and a DC exclude each other, and one DC exists at a time. The surface owns it: ReleaseDC
// deletes it, or the destructor does if it was not released.
int32_t Surface::GetDC(gdi::Dc** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (locked_ || dc_ || fault::Hit("d3d.get_dc")) return kErrInvalidCall;
  pix::Buffer& px = Pixels();
  if (px.Empty()) return kErrOutOfMemory;
  dc_ = new gdi::Dc(&px, nullptr);
  *out = dc_;
  return kOk;
}

int32_t Surface::ReleaseDC(gdi::Dc* dc) {
  if (!dc_ || dc != dc_) return kErrInvalidCall;
  delete dc_;
  dc_ = nullptr;
  Changed();
  return kOk;
}

// ---- Texture ----

Texture::Texture(Device* dev, const SurfaceDesc& d) : dev_(dev), level0_(new Surface(dev, d, this)) {
  // The level was built with this texture as its container and took no device reference, so the
  // texture takes one for both.
  dev_->AddRef();
}

Texture::~Texture() {
  // Copied first because deleting the level destroys them, and the accounting afterwards still
  // needs both.
  const SurfaceDesc d = level0_->desc_;
  const uint64_t bytes = level0_->videoBytes_;
  if (dev_->target_ == level0_) dev_->target_ = nullptr;
  if (dev_->texture_ == this) dev_->texture_ = nullptr;
  delete level0_;
  dev_->videoUsed_ -= bytes;
  if (d.pool == Pool::Default) --dev_->defaultPoolLive_;
  dev_->Release();
}

int32_t Texture::GetSurfaceLevel(int level, Surface** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (level != 0 || fault::Hit("d3d.get_surface_level")) return kErrInvalidCall;
  // The reference goes to the texture, and releasing the returned surface gives it back.
  AddRef();
  *out = level0_;
  return kOk;
}

int32_t Texture::GetLevelDesc(int level, SurfaceDesc* out) const {
  if (level != 0 || !out) return kErrInvalidCall;
  *out = level0_->desc_;
  return kOk;
}

// ---- Buffers ----

MemoryBuffer::MemoryBuffer(Device* dev, uint32_t bytes, bool index) : dev_(dev), index_(index), bytes_(bytes) {
  dev_->AddRef();
}

// The device's bindings hold no references; clearing them here keeps a later draw from reading
// freed memory.
MemoryBuffer::~MemoryBuffer() {
  if (dev_->stream_ == this) dev_->stream_ = nullptr;
  if (dev_->indices_ == this) dev_->indices_ = nullptr;
  dev_->Release();
}

int32_t MemoryBuffer::Lock(uint32_t offset, uint32_t size, void** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  // Checked first so that the subtractions below can't wrap. In a 100-byte buffer, offset 40 with
  // size 0 locks the remaining 60 bytes, and size 61 is refused.
  if (offset > bytes_.size()) return kErrInvalidCall;
  if (size == 0) size = uint32_t(bytes_.size()) - offset;
  if (size > bytes_.size() - offset || (index_ ? fault::Hit("d3d.ib.lock") : fault::Hit("d3d.vb.lock"))) return kErrInvalidCall;
  *out = bytes_.data() + offset;
  return kOk;
}

// ---- Device ----

Device::Device(Direct3D* d3d, const PresentParams& pp)
    : d3d_(d3d), params_(pp), videoTotal_(uint64_t(ConfigValue("d3d.video_memory", int64_t(1) << 30))) {
  d3d_->AddRef();
  ResetStates();
  present::SetFullScreen(!pp.windowed);
}

Device::~Device() {
  if (!params_.windowed) present::SetFullScreen(false);
  SafeRelease(backBuffer_);
  d3d_->Release();
}

// Sets the start values for a new or reset device. The bindings are dropped without Release
// because they hold no references; target_ and viewport_ are left to MakeBackBuffer.
void Device::ResetStates() {
  std::fill(std::begin(rs_), std::end(rs_), 0u);
  rs_[kRsZEnable] = 1;
  rs_[kRsSrcBlend] = kBlendOne;
  rs_[kRsDestBlend] = kBlendZero;
  rs_[kRsCullMode] = 3;
  rs_[kRsAlphaBlendEnable] = 0;
  rs_[kRsTextureFactor] = 0xFFFFFFFFu;
  rs_[kRsColorVertex] = 1;
  rs_[kRsDiffuseMaterialSource] = kMcsColor1;
  std::fill(std::begin(tss_), std::end(tss_), 0u);
  tss_[kTssColorOp] = kTopModulate;
  tss_[kTssColorArg1] = kTaTexture;
  tss_[kTssColorArg2] = kTaCurrent;
  tss_[kTssAlphaOp] = kTopSelectArg1;
  tss_[kTssAlphaArg1] = kTaTexture;
  tss_[kTssAlphaArg2] = kTaCurrent;
  std::fill(std::begin(samp_), std::end(samp_), 0u);
  samp_[kSampAddressU] = kTAddressWrap;
  samp_[kSampAddressV] = kTAddressWrap;
  samp_[kSampMagFilter] = kTexfPoint;
  samp_[kSampMinFilter] = kTexfPoint;
  texture_ = nullptr;
  stream_ = nullptr;
  indices_ = nullptr;
  streamOffset_ = streamStride_ = 0;
  fvf_ = 0;
  inScene_ = false;
}

// Overwrites backBuffer_ without releasing an earlier one, so Reset releases it first. On success
// the new buffer is also the render target, with the viewport over its whole area.
bool Device::MakeBackBuffer() {
  SurfaceDesc d;
  d.width = params_.backBufferWidth;
  d.height = params_.backBufferHeight;
  d.format = params_.backBufferFormat;
  d.pool = Pool::Default;
  d.usage = kUsageRenderTarget;
  Surface* s = new Surface(this, d, nullptr, true);
  if (!s->pixels_.Allocate(d.width, d.height, d.format)) {
    s->Release();
    return false;
  }
  backBuffer_ = s;
  target_ = s;
  viewport_ = s->pixels_.Bounds();
  return true;
}

int32_t Device::BeginScene() {
  if (inScene_ || fault::Hit("d3d.begin_scene")) return kErrInvalidCall;
  inScene_ = true;
  return kOk;
}

int32_t Device::EndScene() {
  if (!inScene_) return kErrInvalidCall;
  inScene_ = false;
  return kOk;
}

// A device that isn't working is refused until it is reset. The plain driver failure below leaves
// the state at Working, so a later frame can succeed.
int32_t Device::Present() {
  if (state_ != DeviceState::Working) return kErrDeviceLost;
  if (fault::Hit("d3d.present.lost")) {
    state_ = DeviceState::Lost;
    return kErrDeviceLost;
  }
  if (fault::Hit("d3d.present.fail")) return kErrDriverInternal;
  if (params_.vsync) present::WaitForVerticalBlank();
  present::PresentFrame(backBuffer_->pixels_, nullptr);
  return kOk;
}

// Moves a lost device to NotReset and reports that in the same call, unless the fault holds it
// back. Reset refuses a device still in Lost, so the caller must come through here first.
int32_t Device::TestCooperativeLevel() {
  if (state_ == DeviceState::Working) return kOk;
  if (state_ == DeviceState::Lost) {
    if (fault::Hit("d3d.tcl.lost")) return kErrDeviceLost;
    state_ = DeviceState::NotReset;
  }
  return kErrDeviceNotReset;
}

int32_t Device::Reset(PresentParams* pp) {
  if (!pp) return kErrInvalidCall;
  if (state_ == DeviceState::Lost) return kErrDeviceLost;
  // Leaks are refused: every default-pool resource and extra back-buffer reference must be gone.
  if (defaultPoolLive_ > 0 || backBuffer_->RefCount() > 1) return kErrInvalidCall;
  if (fault::Hit("d3d.reset")) return kErrDeviceLost;
  PresentParams next = *pp;
  // A zero on either side keeps both former sides: 800 by 0 on a 640 by 480 device stays 640 by
  // 480.
  if (next.backBufferWidth == 0 || next.backBufferHeight == 0) {
    next.backBufferWidth = params_.backBufferWidth;
    next.backBufferHeight = params_.backBufferHeight;
  }
  SafeRelease(backBuffer_);
  params_ = next;
  present::SetFullScreen(!params_.windowed);
  ResetStates();
  if (!MakeBackBuffer()) return kErrOutOfMemory;
  state_ = DeviceState::Working;
  *pp = params_;
  return kOk;
}

int32_t Device::SetDialogBoxMode(bool) { return fault::Hit("d3d.set_dialog_box_mode") ? kErrInvalidCall : kOk; }

// Adds a reference that the caller must release; Reset refuses while it is held.
int32_t Device::GetBackBuffer(int swapChain, int index, Surface** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (swapChain != 0 || index != 0 || !backBuffer_) return kErrInvalidCall;
  backBuffer_->AddRef();
  *out = backBuffer_;
  return kOk;
}

int32_t Device::CreateTexture(int w, int h, uint32_t usage, pix::Format fmt, Pool pool, Texture** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (w <= 0 || h <= 0 || !TextureFormat(fmt)) return kErrInvalidCall;
  if ((usage & kUsageRenderTarget) && pool != Pool::Default) return kErrInvalidCall;
  if (fault::Hit("d3d.create_texture")) return kErrInvalidCall;
  const Caps caps = ConfiguredCaps();
  if (w > caps.maxTextureWidth || h > caps.maxTextureHeight) return kErrInvalidCall;
  // System-memory textures cost no video memory, so they don't reach the out-of-memory fault
  // either.
  const uint64_t bytes = pool == Pool::SystemMem ? 0 : BytesOf(w, h, fmt);
  if (videoUsed_ + bytes > videoTotal_ || (bytes && fault::Hit("d3d.create_texture.oom")))
    return kErrOutOfVideoMemory;
  SurfaceDesc d{w, h, fmt, pool, usage};
  Texture* t = new Texture(this, d);
  // The counts are added after this succeeds. On failure the pool is changed because the
  // destructor would otherwise take one from defaultPoolLive_ that was never added.
  if (!t->level0_->pixels_.Allocate(w, h, fmt)) {
    t->level0_->desc_.pool = Pool::SystemMem;  // not yet counted
    t->Release();
    return kErrOutOfMemory;
  }
  t->level0_->videoBytes_ = bytes;
  videoUsed_ += bytes;
  if (pool == Pool::Default) ++defaultPoolLive_;
  *out = t;
  return kOk;
}

// Default-pool storage is allocated and counted here, while system-memory storage waits for its
// first use in Stored.
int32_t Device::CreateOffscreenPlainSurface(int w, int h, pix::Format fmt, Pool pool, Surface** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (w <= 0 || h <= 0 || w > pix::kMaxSide || h > pix::kMaxSide || !TextureFormat(fmt) || pool == Pool::Managed)
    return kErrInvalidCall;
  if (fault::Hit("d3d.create_offscreen")) return kErrOutOfMemory;
  const uint64_t bytes = pool == Pool::Default ? BytesOf(w, h, fmt) : 0;
  if (videoUsed_ + bytes > videoTotal_) return kErrOutOfVideoMemory;
  Surface* s = new Surface(this, SurfaceDesc{w, h, fmt, pool, 0}, nullptr);
  s->videoBytes_ = bytes;
  videoUsed_ += bytes;
  if (pool == Pool::Default) {
    // Counted before allocating, the reverse of CreateTexture, so that on failure Release lets the
    // destructor undo both counts.
    ++defaultPoolLive_;
    if (!s->pixels_.Allocate(w, h, fmt)) {
      s->Release();
      return kErrOutOfMemory;
    }
  }
  *out = s;
  return kOk;
}

// Accepts 1 to 67,108,864 bytes. The unnamed arguments are ignored, and the buffer isn't counted
// against video memory.
int32_t Device::CreateVertexBuffer(uint32_t bytes, uint32_t, uint32_t, Pool, VertexBuffer** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (bytes == 0 || bytes > (64u << 20)) return kErrInvalidCall;
  if (fault::Hit("d3d.create_vertex_buffer")) return kErrOutOfVideoMemory;
  *out = new VertexBuffer(this, bytes, false);
  return kOk;
}

int32_t Device::CreateIndexBuffer(uint32_t bytes, uint32_t, Pool, IndexBuffer** out) {
  if (!out) return kErrInvalidCall;
  *out = nullptr;
  if (bytes == 0 || bytes > (64u << 20)) return kErrInvalidCall;
  if (fault::Hit("d3d.create_index_buffer")) return kErrOutOfVideoMemory;
  *out = new IndexBuffer(this, bytes, true);
  return kOk;
}

// Equal size and format let the copies below move a whole buffer with one memcpy.
static bool SameShape(const SurfaceDesc& a, const SurfaceDesc& b) {
  return a.width == b.width && a.height == b.height && a.format == b.format;
}

// Reads a render target back into a system-memory surface. By default the two then share storage
// and no pixels move; a non-zero d3d.separate_copies asks for a real copy.
int32_t Device::GetRenderTargetData(Surface* rt, Surface* sys) {
  if (!rt || !sys || !rt->IsRenderTarget() || sys->desc_.pool != Pool::SystemMem || !SameShape(rt->desc_, sys->desc_))
    return kErrInvalidCall;
  if (state_ != DeviceState::Working) return kErrDeviceLost;
  if (fault::Hit("d3d.get_render_target_data")) return kErrInvalidCall;
  sys->Changed();
  if (ConfigValue("d3d.separate_copies", 0) == 0) {
    sys->pixels_ = rt->pixels_;  // one storage for both (the RT's picture is the copy)
    return kOk;
  }
  // An earlier call may have left the two sharing storage, or the system surface may have none
  // yet; it needs its own before the memcpy.
  if (sys->pixels_.SharesStorageWith(rt->pixels_) || sys->pixels_.Empty()) {
    if (!sys->pixels_.Allocate(sys->desc_.width, sys->desc_.height, sys->desc_.format)) return kErrOutOfMemory;
  }
  std::memcpy(sys->pixels_.Data(), rt->pixels_.Data(), rt->pixels_.SizeBytes());
  return kOk;
}

int32_t Device::UpdateSurface(Surface* src, Surface* dst) {
  if (!src || !dst || src->desc_.pool != Pool::SystemMem || dst->desc_.pool != Pool::Default ||
      !SameShape(src->desc_, dst->desc_))
    return kErrInvalidCall;
  if (fault::Hit("d3d.update_surface")) return kErrInvalidCall;
  // With shared storage the destination already holds this picture.
  if (src->pixels_.SharesStorageWith(dst->pixels_)) return kOk;
  pix::Buffer& s = src->Stored();
  if (s.Empty()) return kErrOutOfMemory;
  dst->Changed();
  std::memcpy(dst->pixels_.Data(), s.Data(), s.SizeBytes());
  return kOk;
}

// Keeps the pointer without a reference. The viewport is reset to the whole new target, which also
// bounds later clears.
int32_t Device::SetRenderTarget(int index, Surface* rt) {
  if (index != 0 || !rt || !rt->IsRenderTarget()) return kErrInvalidCall;
  if (fault::Hit("d3d.set_render_target")) return kErrInvalidCall;
  target_ = rt;
  viewport_ = rt->pixels_.Bounds();
  return kOk;
}

// Fills the viewport when count is 0, otherwise each rectangle cut to it. The depth and stencil
// values are ignored. Without kClearTarget, or on a device that isn't working, the call succeeds
// and draws nothing.
int32_t Device::Clear(int count, const Rect* rects, uint32_t flags, uint32_t argb, float, uint32_t) {
  if (!target_ || (count > 0 && !rects) || count < 0) return kErrInvalidCall;
  if (state_ != DeviceState::Working || !(flags & kClearTarget)) return kOk;
  pix::Buffer& px = target_->pixels_;
  const uint32_t raw = pix::FromArgb(px.GetFormat(), argb);
  if (count == 0) {
    pix::Fill(px, viewport_, raw);
    return kOk;
  }
  for (int i = 0; i < count; ++i) pix::Fill(px, pix::Intersect(rects[i], viewport_), raw);
  return kOk;
}

int32_t Device::SetRenderState(uint32_t state, uint32_t value) {
  if (state >= kRsStateCount) return kErrInvalidCall;
  rs_[state] = value;
  return kOk;
}

uint32_t Device::GetRenderState(uint32_t state) const { return state < kRsStateCount ? rs_[state] : 0; }

int32_t Device::SetSamplerState(int sampler, uint32_t state, uint32_t value) {
  if (sampler < 0 || sampler > 15 || state >= 8) return kErrInvalidCall;
  // Samplers 1 to 15 are accepted and ignored, since Job reads sampler 0 alone; texture stages 1
  // to 7 are treated the same way below.
  if (sampler == 0) samp_[state] = value;
  return kOk;
}

int32_t Device::SetTextureStageState(int stage, uint32_t state, uint32_t value) {
  if (stage < 0 || stage > 7 || state >= 8) return kErrInvalidCall;
  if (stage == 0) tss_[state] = value;
  return kOk;
}

int32_t Device::SetTexture(int stage, Texture* tex) {
  if (stage < 0 || stage > 7) return kErrInvalidCall;
  if (stage == 0) texture_ = tex;
  return kOk;
}

// Offset and stride are checked against the buffer by the draw calls, not here.
int32_t Device::SetStreamSource(int stream, VertexBuffer* vb, uint32_t offsetBytes, uint32_t stride) {
  if (stream != 0) return kErrInvalidCall;
  stream_ = vb;
  streamOffset_ = offsetBytes;
  streamStride_ = stride;
  return kOk;
}

int32_t Device::SetFVF(uint32_t fvf) {
  fvf_ = fvf;
  return kOk;
}

int32_t Device::SetIndices(IndexBuffer* ib) {
  indices_ = ib;
  return kOk;
}

// Snapshots the state for the rasteriser. Callers must have checked target_, which is dereferenced
// here.
raster::QuadJob Device::Job() {
  raster::QuadJob job;
  job.target = &target_->pixels_;
  job.viewport = viewport_;
  // Stored rather than Pixels, because drawing from a texture must not count as changing it.
  job.texture = texture_ ? &texture_->level0_->Stored() : nullptr;
  job.alphas = texture_ ? texture_->level0_->Alphas() : TexelAlphas::Unknown;
  job.wrapU = samp_[kSampAddressU] != kTAddressClamp;
  job.wrapV = samp_[kSampAddressV] != kTAddressClamp;
  job.ops = raster::StageOps{tss_[kTssColorOp], tss_[kTssColorArg1], tss_[kTssColorArg2],
                             tss_[kTssAlphaOp], tss_[kTssAlphaArg1], tss_[kTssAlphaArg2]};
  job.tfactor = rs_[kRsTextureFactor];
  // Blending is requested for one pair, source alpha with inverse source alpha; other pairs leave
  // the job unblended even when the enable state is set.
  job.blend = rs_[kRsAlphaBlendEnable] && rs_[kRsSrcBlend] == kBlendSrcAlpha && rs_[kRsDestBlend] == kBlendInvSrcAlpha;
  return job;
}

int32_t Device::DrawQuad(const Vertex v[4]) {
  if (!target_) return kErrInvalidCall;
  if (state_ != DeviceState::Working) return kOk;  // a lost device draws nothing, quietly
  return raster::DrawQuad(Job(), v) ? kOk : kErrInvalidCall;
}

int32_t Device::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primCount) {
  if (type != kPrimTriangleStrip || primCount != 2 || !stream_ || fvf_ != kFvfQuad || streamStride_ < sizeof(Vertex))
    return kErrInvalidCall;
  const uint64_t first = uint64_t(streamOffset_) + uint64_t(startVertex) * streamStride_;
  // The last vertex needs sizeof(Vertex) bytes, not a full stride. With offset 0, stride 40 and
  // startVertex 2, first is 80 and the last vertex begins at 200.
  if (first + 3ull * streamStride_ + sizeof(Vertex) > stream_->Size()) return kErrInvalidCall;
  Vertex v[4];
  for (int i = 0; i < 4; ++i) std::memcpy(&v[i], stream_->Bytes() + first + uint64_t(i) * streamStride_, sizeof(Vertex));
  return DrawQuad(v);
}

int32_t Device::DrawIndexedPrimitive(uint32_t type, int baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                                     uint32_t primCount) {
  if (type != kPrimTriangleStrip || primCount != 2 || !stream_ || !indices_ || fvf_ != kFvfQuad ||
      streamStride_ < sizeof(Vertex))
    return kErrInvalidCall;
  // Four 16-bit indices are read, so startIndex 6 needs (6 + 4) * 2 = 20 bytes. The 64-bit sum
  // keeps a huge startIndex from wrapping.
  if ((uint64_t(startIndex) + 4) * 2 > indices_->Size()) return kErrInvalidCall;
  // Straight into the quad's vertices: a second copy through a byte buffer stalled every read
  // of them on the stores just made.
  Vertex v[4];
  for (uint32_t i = 0; i < 4; ++i) {
    uint16_t idx;
    std::memcpy(&idx, indices_->Bytes() + (startIndex + i) * 2, 2);
    // Signed because baseVertex may be negative: base -2 with index 5 gives vertex 3, while index
    // 1 gives -1 and the draw is refused.
    const int64_t vi = int64_t(baseVertex) + idx;
    const int64_t at = int64_t(streamOffset_) + vi * streamStride_;
    if (vi < 0 || at + int64_t(sizeof(Vertex)) > int64_t(stream_->Size())) return kErrInvalidCall;
    std::memcpy(&v[i], stream_->Bytes() + at, sizeof(Vertex));
  }
  return DrawQuad(v);
}

int32_t Device::DrawQuadList(uint32_t startVertex, uint32_t quadCount) {
  if (!stream_ || fvf_ != kFvfQuad || streamStride_ < sizeof(Vertex)) return kErrInvalidCall;
  const uint64_t first = uint64_t(streamOffset_) + uint64_t(startVertex) * streamStride_;
  // The last vertex read is number 4 * quadCount - 1, which is 11 for three quads. Zero is kept
  // out of that sum because the subtraction would wrap.
  if (quadCount > uint32_t(INT32_MAX / 4) ||
      (quadCount > 0 && first + (4ull * quadCount - 1) * streamStride_ + sizeof(Vertex) > stream_->Size()))
    return kErrInvalidCall;
  if (quadCount == 0) return kOk;
  const uint8_t* at = stream_->Bytes() + first;
  // Vertices can be used in place when they are packed and aligned. Otherwise each quad is copied
  // through DrawPrimitive; a failed one doesn't stop the rest but makes the result an error.
  if (streamStride_ != sizeof(Vertex) || reinterpret_cast<uintptr_t>(at) % alignof(Vertex) != 0) {
    int32_t result = kOk;
    for (uint32_t k = 0; k < quadCount; ++k)
      if (DrawPrimitive(kPrimTriangleStrip, startVertex + 4 * k, 2) != kOk) result = kErrInvalidCall;
    return result;
  }
  if (!target_) return kErrInvalidCall;
  if (state_ != DeviceState::Working) return kOk;
  // Drawn where the vertices lie.
  const Vertex* v = reinterpret_cast<const Vertex*>(at);
  return raster::DrawQuads(Job(), v, int(quadCount)) == int(quadCount) ? kOk : kErrInvalidCall;
}

// A missing target is an error even for an empty list. Success needs the rasteriser to report all
// count rectangles.
int32_t Device::DrawTexelRects(const TexelRect* rects, uint32_t count, uint32_t diffuse, int texW, int texH) {
  if (!target_ || (count > 0 && !rects) || count > uint32_t(INT32_MAX)) return kErrInvalidCall;
  if (count == 0 || state_ != DeviceState::Working) return kOk;
  return raster::DrawTexelRects(Job(), rects, int(count), diffuse, texW, texH) == int(count) ? kOk : kErrInvalidCall;
}

// Can't wrap, because the texture and surface creators refuse bytes that would take videoUsed_
// past videoTotal_.
uint64_t Device::GetAvailableTextureMem() const { return videoTotal_ - videoUsed_; }

// ---- Direct3D ----

int32_t Direct3D::GetDeviceCaps(Caps* out) const {
  if (!out) return kErrInvalidCall;
  if (fault::Hit("d3d.get_caps")) {
    *out = Caps{false, false, 0, 0, false, false};
    return kErrInvalidCall;
  }
  *out = ConfiguredCaps();
  return kOk;
}

// Works on a copy of the parameters, so the caller's structure receives the values actually used
// on success and stays untouched on failure.
int32_t Direct3D::CreateDevice(Window*, VertexProcessing vp, PresentParams* pp, Device** out) {
  if (!out || !pp) return kErrInvalidCall;
  *out = nullptr;
  if ((vp == VertexProcessing::Hardware ? fault::Hit("d3d.create_device.hw") : fault::Hit("d3d.create_device.sw")))
    return kErrNotAvailable;
  PresentParams p = *pp;
  if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
    p.backBufferWidth = 640;
    p.backBufferHeight = 480;
  }
  if (p.backBufferFormat == pix::Format::Index8 || p.backBufferFormat == pix::Format::A8R8G8B8) return kErrInvalidCall;
  if (p.backBufferCount < 1) p.backBufferCount = 1;
  Device* dev = new Device(this, p);
  if (!dev->MakeBackBuffer()) {
    // The destructor leaves full screen again and returns the reference on the Direct3D object.
    dev->Release();
    return kErrOutOfVideoMemory;
  }
  *pp = p;
  *out = dev;
  return kOk;
}

int32_t Direct3D::GetAdapterIdentifier(int adapter, AdapterIdentifier* out) const {
  if (adapter != 0 || !out) return kErrInvalidCall;
  *out = AdapterIdentifier{};
  return kOk;
}

// Decides by format and usage alone; the resource type plays no part.
int32_t Direct3D::CheckDeviceFormat(uint32_t usage, ResourceType, pix::Format fmt) const {
  if (!TextureFormat(fmt)) return kErrNotAvailable;
  if (usage & (kUsageDepthStencil | kUsageAutoGenMipMap | kUsageDmap)) return kErrNotAvailable;
  return kOk;
}

Direct3D* Create() {
  if (fault::Hit("d3d.create")) return nullptr;
  return new Direct3D();
}

}  // namespace plat::d3d
