/*
 * Records the pictures the presenter hands over: it hashes the pixels, keeps the latest ones in a
 * ring and moves the virtual clock by one present. s_hashes grows by one entry per counted
 * present, so its size is the present count and, with the size of s_kept, tells which present
 * number a kept frame has. A palette refresh goes to s_shown beside the ring, and s_refreshed
 * tells LastFrame which of the two to return. This state has no lock, so calls must not overlap.
 * WritePng and WriteBmp then turn a Frame into a file.
 */
#include "platform/host/headless/frames.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "platform/host/headless/headless.h"
#include "platform/image/bmp_write.h"

namespace plat::headless {
namespace {

std::vector<uint64_t> s_hashes;
std::deque<Frame> s_kept;  // the last presents, oldest first
int s_keep = 8;
Frame s_shown;           // the picture after a palette change
bool s_refreshed = false;  // s_shown is newer than the last present
bool s_capture = true;

// FNV-1a over four interleaved lanes of words (word i feeds lane i % 4), folded into one at the
// end: the lanes' multiplies overlap, where a single chain waited on each one in turn. Copies
// the words to out on the way when out is given.
template <bool kCopy>
uint64_t HashLanes(const uint32_t* argb, size_t count, uint32_t* out) {
  constexpr uint64_t kBasis = 1469598103934665603ull, kPrime = 1099511628211ull;
  uint64_t lane[4] = {kBasis, kBasis, kBasis, kBasis};
  size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    for (int k = 0; k < 4; ++k) {
      const uint32_t v = argb[i + size_t(k)];
      if (kCopy) out[i + size_t(k)] = v;
      lane[k] = (lane[k] ^ v) * kPrime;
    }
  }
  // With 5 words the loop above takes words 0 to 3 and this one feeds word 4 to lane 0, so the
  // lane rule i % 4 still holds.
  for (int k = 0; i < count; ++i, ++k) {
    if (kCopy) out[i] = argb[i];
    lane[k] = (lane[k] ^ argb[i]) * kPrime;
  }
  // Starting from the count makes the length part of the hash. The shift below brings high bits of
  // a lane down, since the multiply carries changes upwards only.
  uint64_t h = kBasis ^ uint64_t(count);
  for (uint64_t l : lane) h = (h ^ l ^ (l >> 29)) * kPrime;
  return h;
}

uint64_t CopyAndHash(const uint32_t* argb, size_t count, uint32_t* out) {
  return out ? HashLanes<true>(argb, count, out) : HashLanes<false>(argb, count, nullptr);
}

// CRC-32 as PNG uses it, with the table filled on the first call. Complementing on entry and exit
// lets a returned value be passed in again to continue over more bytes; 0 starts a new sum.
uint32_t Crc(uint32_t crc, const uint8_t* p, size_t n) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 255] ^ (crc >> 8);
  return ~crc;
}

void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// The length counts the data alone, while the CRC covers type and data, so start is taken after
// the length is written.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Be32(png, uint32_t(data.size()));
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Be32(png, Crc(0, png.data() + start, png.size() - start));
}

}  // namespace

void CaptureFrame(const uint32_t* argb, int w, int h, bool counted) {
  const size_t n = size_t(w) * size_t(h);
  if (!s_capture) {
    // Nothing kept, nothing hashed: a present still counts and moves the clock.
    if (counted) {
      // The zero holds this present's place, so later presents keep their index.
      s_hashes.push_back(0);
      OnPresent();
    }
    return;
  }
  if (!counted) {
    // A palette change: the picture shown changes, the presented frames stay as they were.
    s_shown.width = w;
    s_shown.height = h;
    s_shown.argb.resize(n);
    s_shown.hash = CopyAndHash(argb, n, s_shown.argb.data());
    s_refreshed = true;
    return;
  }
  // Reuse the oldest kept frame's storage once the ring is full.
  Frame f;
  // s_keep is at least 1, so a full ring has a front to take. At an unchanged picture size the
  // resize below then allocates nothing.
  if (int(s_kept.size()) >= s_keep) {
    f = std::move(s_kept.front());
    s_kept.pop_front();
  }
  f.width = w;
  f.height = h;
  f.argb.resize(n);
  f.hash = CopyAndHash(argb, n, f.argb.data());
  s_hashes.push_back(f.hash);
  s_kept.push_back(std::move(f));
  s_refreshed = false;
  OnPresent();
}

int PresentCount() { return int(s_hashes.size()); }

uint64_t FrameHash(int i) { return i >= 0 && i < int(s_hashes.size()) ? s_hashes[size_t(i)] : 0; }

const Frame* KeptFrame(int i) {
  // After 20 presents with 8 kept, first is 12 and present 12 is s_kept[0]. A returned pointer
  // goes stale once its frame leaves the ring.
  const int first = int(s_hashes.size()) - int(s_kept.size());
  if (i < first || i >= int(s_hashes.size())) return nullptr;
  return &s_kept[size_t(i - first)];
}

const Frame* LastFrame() {
  if (s_refreshed) return &s_shown;
  return s_kept.empty() ? nullptr : &s_kept.back();
}

void SetKeepFrames(int n) {
  s_keep = std::max(n, 1);
  while (int(s_kept.size()) > s_keep) s_kept.pop_front();
}

void SetCaptureFrames(bool on) {
  s_capture = on;
  if (!on) {
    s_kept.clear();
    s_shown = Frame{};
    s_refreshed = false;
  }
}

// The ring size and the capture switch stay as they were set.
void ClearFrames() {
  s_hashes.clear();
  s_kept.clear();
  s_shown = Frame{};
  s_refreshed = false;
}

uint64_t HashArgb(const uint32_t* argb, size_t count) { return CopyAndHash(argb, count, nullptr); }

bool WritePng(const Frame& f, const std::string& hostPath) {
  if (f.width <= 0 || f.height <= 0) return false;
  // Raw scanlines (filter 0, RGB), wrapped in stored deflate blocks.
  std::vector<uint8_t> raw;
  raw.reserve(size_t(f.height) * (size_t(f.width) * 3 + 1));
  for (int y = 0; y < f.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < f.width; ++x) {
      const uint32_t p = f.At(x, y);
      raw.push_back(uint8_t(p >> 16));
      raw.push_back(uint8_t(p >> 8));
      raw.push_back(uint8_t(p));
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  // A stored block's length has 16 bits, so it holds at most 65535 bytes. Its header is the
  // last-block flag, the length low byte first, then the length's complement. A 320x200 frame
  // gives 192200 raw bytes: two full blocks and a last one of 61130.
  for (size_t at = 0; at < raw.size() || at == 0;) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + ptrdiff_t(at), raw.begin() + ptrdiff_t(at + n));
    at += n;
    if (n == 0) break;
  }
  // Adler-32 of the uncompressed bytes, which ends a zlib stream. It is stored high byte first,
  // unlike the block lengths.
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, b << 16 | a);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, uint32_t(f.width));
  Be32(ihdr, uint32_t(f.height));
  // 8 bits per channel, colour type 2 (RGB), standard compression and filtering, no interlace.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  std::FILE* fp = std::fopen(hostPath.c_str(), "wb");
  if (!fp) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), fp) == png.size();
  // fclose stands first so the file is closed even after a short write; flushing the buffer there
  // can fail too.
  return std::fclose(fp) == 0 && ok;
}

bool WriteBmp(const Frame& f, const std::string& hostPath) {
  std::vector<uint8_t> rgb;
  rgb.reserve(f.argb.size() * 3);
  for (uint32_t p : f.argb) {
    rgb.push_back(uint8_t(p >> 16));
    rgb.push_back(uint8_t(p >> 8));
    rgb.push_back(uint8_t(p));
  }
  // An empty encoding counts as failure, and no file is written then.
  const std::vector<uint8_t> bytes = bmp::Encode24(f.width, f.height, rgb.data());
  return !bytes.empty() && bmp::SaveFile(hostPath, bytes);
}

}  // namespace plat::headless
