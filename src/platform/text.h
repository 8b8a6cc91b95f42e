// Code page 932 (the program's text) <-> UTF-8 (files on disk, fonts, dialogs).
#pragma once

#include <string>
#include <string_view>

namespace plat {

// True for a CP932 lead byte (0x81-0x9F, 0xE0-0xFC).
bool IsCp932Lead(unsigned char c);
// True for a CP932 trail byte (0x40-0x7E, 0x80-0xFC).
bool IsCp932Trail(unsigned char c);

// Decodes CP932. An invalid or dangling sequence becomes U+FFFD, so any byte string converts.
std::string Cp932ToUtf8(std::string_view cp932);
// Encodes to CP932; false (out unchanged) when a character has no CP932 form. Look-alikes are
// accepted for text ("〜" U+301C becomes "～"), but never onto ASCII: "¥" and "‾" are refused,
// since 0x5C and 0x7E are '\' and '~' here.
bool Utf8ToCp932(std::string_view utf8, std::string* out);
// Only when the CP932 form decodes back to exactly utf8 (names on disk: a look-alike would name
// another file).
bool Utf8ToCp932Exact(std::string_view utf8, std::string* out);
// The longest head of a CP932 string of at most maxBytes that does not cut a double-byte character;
// a line feed counts as breakBytes (2 for a text stored with CR LF breaks).
std::string_view TruncateCp932(std::string_view cp932, size_t maxBytes, size_t breakBytes = 1);
// The bytes of a CP932 string with each line feed counted as breakBytes.
size_t Cp932StoredSize(std::string_view cp932, size_t breakBytes);

}  // namespace plat
