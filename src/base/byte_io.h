// Little-endian byte building and checked reading for the data files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Appends each value at the end of the vector, low byte first through shifts, so the output
// doesn't depend on the host's byte order.
class ByteWriter {
 public:
  void U8(uint8_t v) { m_out.push_back(v); }
  void I8(int8_t v) { m_out.push_back(static_cast<uint8_t>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    // 0x12345678 is written as 78 56 34 12.
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F64(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Bytes(const void* p, size_t n) {
    // An empty write returns early, so p may be null when n is 0.
    if (n == 0) return;
    size_t at = m_out.size();
    m_out.resize(at + n);
    std::memcpy(m_out.data() + at, p, n);
  }
  void Reserve(size_t n) { m_out.reserve(n); }
  size_t Size() const { return m_out.size(); }
  const std::vector<uint8_t>& Data() const { return m_out; }
  std::vector<uint8_t>& Data() { return m_out; }

 private:
  std::vector<uint8_t> m_out;
};

// Every read checks the bytes left; after the first short read all reads fail and give 0.
class ByteReader {
 public:
  // Keeps only a pointer, so the bytes must outlive the reader and a vector must not be resized
  // meanwhile.
  ByteReader(const uint8_t* data, size_t size) : m_p(data), m_left(size) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : ByteReader(v.data(), v.size()) {}

  bool Ok() const { return m_ok; }
  size_t Left() const { return m_left; }
  // After a failure m_left is 0, so every later read fails too.
  void Fail() {
    m_ok = false;
    m_left = 0;
  }

  // On a short read nothing is consumed or partly copied: out is filled with n zero bytes, so it
  // must have room for n either way.
  bool Take(void* out, size_t n) {
    if (!m_ok || n > m_left) {
      Fail();
      std::memset(out, 0, n);
      return false;
    }
    std::memcpy(out, m_p, n);
    m_p += n;
    m_left -= n;
    return true;
  }
  bool Skip(size_t n) {
    if (!m_ok || n > m_left) {
      Fail();
      return false;
    }
    m_p += n;
    m_left -= n;
    return true;
  }
  uint8_t U8() {
    // Testing m_left alone is enough, because Fail sets it to 0.
    if (m_left < 1) {
      Fail();
      return 0;
    }
    --m_left;
    return *m_p++;
  }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  uint16_t U16() {
    if (m_left < 2) {
      Fail();
      return 0;
    }
    uint16_t v = static_cast<uint16_t>(m_p[0] | (m_p[1] << 8));
    m_p += 2;
    m_left -= 2;
    return v;
  }
  uint32_t U32() {
    if (m_left < 4) {
      Fail();
      return 0;
    }
    // Each byte is widened to unsigned before shifting; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    uint32_t v = static_cast<uint32_t>(m_p[0]) | (static_cast<uint32_t>(m_p[1]) << 8) |
                 (static_cast<uint32_t>(m_p[2]) << 16) | (static_cast<uint32_t>(m_p[3]) << 24);
    m_p += 4;
    m_left -= 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  double F64() {
    uint8_t b[8];
    Take(b, 8);
    uint64_t u = 0;
    // Runs from the last byte down, so b[7] ends up on top. After a failed Take the bytes are zero
    // and the result is 0.0.
    for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
  }

 private:
  const uint8_t* m_p;
  size_t m_left;
  bool m_ok = true;
};
