// One field list per file record. A record's fields are listed once, in file order, by a function template
//
//   template <class IO, class R> void FooFields(IO& io, R& foo) { io.I32(foo.nCount); io.Text(foo.szName); }
//
// which the writer walks with a FieldWriter (R const), the reader with a FieldReader and the tests with a
// FieldLayout (each field's offset, size and type). Every value is little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_io.h"

enum class FieldType { kI8, kU8, kU16, kI32, kU32, kF64, kBytes, kText, kZero };

// A fixed text field from a file ends inside its size, and a CP932 lead byte left without its trail by
// the cut (or by the file) is dropped with it.
void EndTextField(char* text, size_t size);

class FieldWriter {
 public:
  explicit FieldWriter(ByteWriter& w) : m_w(w) {}
  void I8(int8_t v) { m_w.I8(v); }
  void U8(uint8_t v) { m_w.U8(v); }
  void U16(uint16_t v) { m_w.U16(v); }
  void I32(int32_t v) { m_w.I32(v); }
  void U32(uint32_t v) { m_w.U32(v); }
  void F64(double v) { m_w.F64(v); }
  template <size_t N>
  void I32s(const int32_t (&v)[N]) {
    for (int32_t x : v) m_w.I32(x);
  }
  template <size_t N>
  void Bytes(const uint8_t (&v)[N]) {
    m_w.Bytes(v, N);
  }
  void Bytes(const char* v, size_t n) { m_w.Bytes(v, n); }
  template <size_t N>
  void Text(const char (&v)[N]) {
    m_w.Bytes(v, N);
  }
  // Bytes written as zero and skipped when read.
  void Zero(size_t n) {
    for (size_t i = 0; i < n; ++i) m_w.U8(0);
  }

 private:
  ByteWriter& m_w;
};

// Reads the fields in order. A field that the bytes left cannot hold whole fails the reader and is left
// as it was, and so is every field after it: a short file changes only the fields it holds whole.
class FieldReader {
 public:
  explicit FieldReader(ByteReader& r) : m_r(r) {}
  void I8(int8_t& v) {
    if (Fits(1)) v = m_r.I8();
  }
  void U8(uint8_t& v) {
    if (Fits(1)) v = m_r.U8();
  }
  void U16(uint16_t& v) {
    if (Fits(2)) v = m_r.U16();
  }
  void I32(int32_t& v) {
    if (Fits(4)) v = m_r.I32();
  }
  void U32(uint32_t& v) {
    if (Fits(4)) v = m_r.U32();
  }
  void F64(double& v) {
    if (Fits(8)) v = m_r.F64();
  }
  template <size_t N>
  void I32s(int32_t (&v)[N]) {
    for (int32_t& x : v) I32(x);
  }
  template <size_t N>
  void Bytes(uint8_t (&v)[N]) {
    if (Fits(N)) m_r.Take(v, N);
  }
  void Bytes(char* v, size_t n) {
    if (Fits(n)) m_r.Take(v, n);
  }
  template <size_t N>
  void Text(char (&v)[N]) {
    if (!Fits(N)) return;
    m_r.Take(v, N);
    EndTextField(v, N);
  }
  void Zero(size_t n) {
    if (Fits(n)) m_r.Skip(n);
  }
  bool Ok() const { return m_r.Ok(); }

 private:
  bool Fits(size_t n) {
    if (m_r.Ok() && n <= m_r.Left()) return true;
    m_r.Fail();
    return false;
  }
  ByteReader& m_r;
};

// Where each field of a list lies: for the tests and for the sizes the readers check.
class FieldLayout {
 public:
  struct Field {
    size_t offset;
    size_t size;
    FieldType type;
    const void* member;  // the field walked (null for Zero)
  };
  void I8(const int8_t& v) { Add(1, FieldType::kI8, &v); }
  void U8(const uint8_t& v) { Add(1, FieldType::kU8, &v); }
  void U16(const uint16_t& v) { Add(2, FieldType::kU16, &v); }
  void I32(const int32_t& v) { Add(4, FieldType::kI32, &v); }
  void U32(const uint32_t& v) { Add(4, FieldType::kU32, &v); }
  void F64(const double& v) { Add(8, FieldType::kF64, &v); }
  template <size_t N>
  void I32s(const int32_t (&v)[N]) {
    for (const int32_t& x : v) I32(x);
  }
  template <size_t N>
  void Bytes(const uint8_t (&v)[N]) {
    Add(N, FieldType::kBytes, v);
  }
  void Bytes(const char* v, size_t n) { Add(n, FieldType::kBytes, v); }
  template <size_t N>
  void Text(const char (&v)[N]) {
    Add(N, FieldType::kText, v);
  }
  void Zero(size_t n) { Add(n, FieldType::kZero, nullptr); }

  const std::vector<Field>& Fields() const { return m_fields; }
  size_t Size() const { return m_size; }
  // The field that walks `member`, or null.
  const Field* Find(const void* member) const {
    for (const Field& f : m_fields) {
      if (f.member == member) return &f;
    }
    return nullptr;
  }

 private:
  void Add(size_t size, FieldType type, const void* member) {
    m_fields.push_back({m_size, size, type, member});
    m_size += size;
  }
  std::vector<Field> m_fields;
  size_t m_size = 0;
};
