#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/field_list.h"

namespace {

// Fixed text fields end with the CP932-aware cut: a lead byte without its trail used to be kept, and
// swallowed the next character of the message the text was shown in.
TEST(TextFields, EndInsideTheFieldWithoutHalfACharacter) {
  struct Case {
    std::string field;  // exactly the field's bytes
    std::string want;
  } cases[] = {
      {std::string("abc\0\0\0\0\0", 8), "abc"},
      {std::string("abcdefgh", 8), "abcdefg"},                  // full: the terminator takes the last byte
      {std::string("abcdef\x82\xa0", 8), "abcdef"},             // "あ" across the terminator
      {std::string("abcde\x82\xa0h", 8), "abcde\x82\xa0"},      // a whole character before it
      {std::string("ab\x82\0\0\0\0\0", 8), "ab"},               // a lead byte the file left alone
      {std::string("\x82\xa0\x82\0zzzz", 8), "\x82\xa0"},       // ... after a whole one
      {std::string("a\xa0\xb1\0\0\0\0\0", 8), "a\xa0\xb1"},     // single-byte kana are whole characters
      {std::string("\x81\0\0\0\0\0\0\0", 8), ""},
  };
  for (const Case& c : cases) {
    char field[8];
    std::memcpy(field, c.field.data(), 8);
    EndTextField(field, sizeof field);
    EXPECT_EQ(std::string(field), c.want) << c.field;
    EXPECT_EQ(field[7], 0);
  }
}

struct Pair {
  int32_t a = -1;
  uint16_t b = 0xFFFF;
  char name[4] = {'x', 'x', 'x', 0};
};

template <class IO, class P>
void PairFields(IO& io, P& p) {
  io.I32(p.a);
  io.U16(p.b);
  io.Text(p.name);
}

// A reader changes only the fields the bytes hold whole, and says whether every field was there.
TEST(FieldReader, ShortBytesChangeOnlyTheFieldsTheyHoldWhole) {
  Pair written;
  written.a = 0x01020304;
  written.b = 0x0506;
  std::memcpy(written.name, "ab\0", 4);
  ByteWriter w;
  FieldWriter out(w);
  PairFields(out, written);
  ASSERT_EQ(w.Size(), 10u);
  for (size_t n = 0; n <= 11; ++n) {
    std::vector<uint8_t> bytes = w.Data();
    bytes.resize(n, 0);
    ByteReader r(bytes);
    FieldReader in(r);
    Pair read;
    PairFields(in, read);
    EXPECT_EQ(in.Ok(), n >= 10) << n;
    EXPECT_EQ(read.a, n >= 4 ? written.a : -1) << n;
    EXPECT_EQ(read.b, n >= 6 ? written.b : 0xFFFF) << n;
    EXPECT_STREQ(read.name, n >= 10 ? "ab" : "xxx") << n;
  }
  FieldLayout layout;
  PairFields(layout, written);
  ASSERT_EQ(layout.Fields().size(), 3u);
  EXPECT_EQ(layout.Find(&written.b)->offset, 4u);
  EXPECT_EQ(layout.Find(written.name)->type, FieldType::kText);
  EXPECT_EQ(layout.Size(), 10u);
}

}  // namespace
