#include "platform/text.h"

#include <iconv.h>

#include <cerrno>

namespace plat {
namespace {

// One converter per direction and thread (iconv_t is not thread-safe).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts all of in, appending to out; false (out partly appended) on an invalid sequence.
  bool Run(std::string_view in, std::string* out) {
    if (!ok()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[256];
    while (srcLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out->append(buf, dst - buf);
      if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& FromCp932() {
  // CP932, never SHIFT_JIS: that one turns 0x5C into a yen sign and 0x7E into an overline.
  thread_local Converter c("UTF-8", "CP932");
  return c;
}
Converter& ToCp932() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsCp932Trail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Policy: a lead byte followed by a byte that is no trail byte (or by nothing) becomes one U+FFFD
// and the following byte is decoded on its own, so an ASCII byte (or a '\') is never swallowed.
// A well-formed pair or single byte without a mapping also becomes U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size() * 3 / 2);
  if (FromCp932().Run(cp932, &out)) return out;
  out.clear();
  size_t i = 0;
  while (i < cp932.size()) {
    unsigned char c = static_cast<unsigned char>(cp932[i]);
    size_t len = 1;
    if (IsCp932Lead(c)) {
      if (i + 1 >= cp932.size() || !IsCp932Trail(static_cast<unsigned char>(cp932[i + 1]))) {
        out += kReplacement;
        ++i;
        continue;
      }
      len = 2;
    }
    std::string one;
    if (FromCp932().Run(cp932.substr(i, len), &one)) out += one;
    else out += kReplacement;
    i += len;
  }
  return out;
}

bool Utf8ToCp932(std::string_view utf8, std::string* out) {
  // iconv's CP932 maps U+00A5 to 0x5C and U+203E to 0x7E: a yen sign would become a separator.
  if (utf8.find("\xC2\xA5") != std::string_view::npos || utf8.find("\xE2\x80\xBE") != std::string_view::npos)
    return false;
  std::string result;
  if (!ToCp932().Run(utf8, &result)) return false;
  *out = std::move(result);
  return true;
}

bool Utf8ToCp932Exact(std::string_view utf8, std::string* out) {
  std::string cp932;
  if (!Utf8ToCp932(utf8, &cp932) || Cp932ToUtf8(cp932) != utf8) return false;
  *out = std::move(cp932);
  return true;
}

std::string_view TruncateCp932(std::string_view cp932, size_t maxBytes, size_t breakBytes) {
  size_t i = 0, counted = 0;
  while (i < cp932.size()) {
    size_t len = IsCp932Lead(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? 2 : 1;
    size_t weight = cp932[i] == '\n' ? breakBytes : len;
    if (counted + weight > maxBytes) break;
    i += len;
    counted += weight;
  }
  return cp932.substr(0, i);
}

size_t Cp932StoredSize(std::string_view cp932, size_t breakBytes) {
  size_t n = cp932.size();
  for (char c : cp932)
    if (c == '\n') n += breakBytes - 1;
  return n;
}

}  // namespace plat
