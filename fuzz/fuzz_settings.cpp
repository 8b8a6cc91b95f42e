// The settings files: "System.ini", "user_data\Boot.dat" and the game composition. Every input reads
// without harm; a Boot.dat that reads writes and reads back equal; the composition's counts stay in range.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/settings.h"
#include "fuzz/fuzz_check.h"
#include "platform/file.h"

namespace {

std::FILE* Open(const uint8_t* data, size_t size) {
  // fmemopen refuses an empty buffer: a file of no bytes is an empty temporary file.
  if (size == 0) return std::tmpfile();
  return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/ostrelle-fuzz-XXXXXX";
    std::string d = mkdtemp(tmpl);
    plat::SetBaseDir(d);
    plat::MakeDirectory("user_data");
    return d;
  }();
  Settings settings;
  SetDefaultSettings(&settings);
  if (std::FILE* f = Open(data, size)) {
    ReadSystemIniFrom(f, &settings);
    std::fclose(f);
  }
  Construction c;
  SetDefaultConstruction(&c);
  if (std::FILE* f = Open(data, size)) {
    if (ReadConstructionFrom(f, &c)) {
      FUZZ_REQUIRE(c.nWorldCount >= 1 && c.nWorldCount <= 100);
      FUZZ_REQUIRE(c.nHellCount >= 1 && c.nHellCount <= 100);
      FUZZ_REQUIRE(c.nFrameRate > 0);
    }
    std::fclose(f);
  }
  BootConfig boot;
  SetDefaultBootConfig(&boot);
  if (std::FILE* f = Open(data, size)) {
    bool read = ReadBootConfigFrom(f, &boot);
    std::fclose(f);
    if (read) {
      FUZZ_REQUIRE(WriteBootConfig(&boot));
      BootConfig back;
      SetDefaultBootConfig(&back);
      FUZZ_REQUIRE(ReadBootConfig(&back));
      FUZZ_REQUIRE(std::memcmp(&back, &boot, sizeof boot) == 0);
    }
  }
  return 0;
}
