#include "base/settings.h"

#include <climits>
#include <cstring>
#include <vector>

#include "base/field_list.h"
#include "platform/file.h"

Settings g_Settings;
int32_t g_Windowed = 0;
int32_t g_ScreenBpp = 0;
BootConfig g_BootConfig = {1, 0};
Construction g_Construction;

void SetDefaultSettings(Settings* out) { *out = Settings{0, 0, 0, 2, 0, 1, 0}; }

void SetDefaultBootConfig(BootConfig* out) { *out = BootConfig{1, 0}; }

void SetDefaultConstruction(Construction* out) {
  *out = Construction{};
  out->nMusic = 1;
  out->nMode[0] = out->nMode[1] = out->nMode[2] = 1;
  out->nWorldCount = 4;
  out->nHellCount = 8;
  out->nLives[0] = out->nLives[1] = out->nLives[2] = 3;
  out->nFrameRate = 60;
}

namespace {

// atoi's reading (leading blanks, sign, digits), saturating instead of overflowing.
int32_t ParseInt(const char* s) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = (*s++ == '-');
  int64_t value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    value = value * 10 + (*s - '0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

bool EndsValue(int c) { return c == 0 || c == '\t' || c == '\n' || c == ' ' || c == '/'; }

// One "key=value" entry. False when the file ends before the value begins.
bool ReadIniEntry(std::FILE* f, int32_t* out) {
  int c;
  while ((c = std::fgetc(f)) != EOF && c != '=') {
  }
  if (c == EOF) return false;
  while ((c = std::fgetc(f)) == ' ' || c == '\t') {
  }
  if (c == EOF) return false;
  char value[2048];
  size_t n = 0;
  for (; c != EOF && !EndsValue(c); c = std::fgetc(f)) {
    if (n + 1 < sizeof value) value[n++] = static_cast<char>(c);  // the rest of an overlong value is dropped
  }
  value[n] = '\0';
  *out = ParseInt(value);
  return true;
}

// Up to `max` bytes of a file: the records here are small, and what follows them is never read.
std::vector<uint8_t> ReadHead(std::FILE* f, size_t max) {
  std::vector<uint8_t> bytes(max);
  bytes.resize(std::fread(bytes.data(), 1, max, f));
  return bytes;
}

// Boot.dat: the back end and the dialog switch.
template <class IO, class Boot>
void BootConfigFields(IO& io, Boot& b) {
  io.I32(b.nUseD3D);
  io.I32(b.nHideDialog);
}
constexpr size_t kBootConfigBytes = 8;

// The composition: a version text and 25 values.
template <class IO, class Comp, class Version>
void ConstructionFields(IO& io, Comp& c, Version& version) {
  io.Bytes(version, 4);
  io.I32(c.nMusic);
  io.I32s(c.nMode);
  io.I32(c.nWorldCount);
  io.I32(c.nHellCount);
  io.I32s(c.nLives);
  io.I32(c.nPauseHides);
  io.I32(c.nAllWorldsOpen);
  io.I32(c.nAllHellOpen);
  io.I32(c.nFixedFps);
  io.I32(c.nFrameRate);
  io.I32s(c.nUnused);
}
constexpr size_t kConstructionBytes = 4 + 25 * 4;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

bool ReadSystemIniFrom(std::FILE* f, Settings* out) {
  SetDefaultSettings(out);
  int32_t* fields[] = {&out->nDirect3D, &out->nWindow, &out->nBpp, &out->nVsync,
                       &out->nFifth, &out->nFpsDisplay, &out->nGameSwitch};
  for (int32_t* field : fields) {
    if (!ReadIniEntry(f, field)) break;  // a file cut short keeps the defaults of the rest
  }
  return true;
}

bool ReadSystemIni(const char* path, Settings* out) {
  std::FILE* f = plat::OpenFile(path, "rb");
  if (!f) return false;
  bool ok = ReadSystemIniFrom(f, out) && !std::ferror(f);  // a folder of that name opens but cannot be read
  std::fclose(f);
  return ok;
}

bool ReadBootConfigFrom(std::FILE* f, BootConfig* out) {
  std::vector<uint8_t> bytes = ReadHead(f, kBootConfigBytes);
  ByteReader r(bytes);
  FieldReader io(r);
  BootConfigFields(io, *out);
  return true;
}

bool ReadBootConfig(BootConfig* out) {
  std::FILE* f = plat::OpenFile(kBootConfigPath, "rb");
  if (!f) return false;
  bool ok = ReadBootConfigFrom(f, out) && !std::ferror(f);  // a folder of that name opens but cannot be read
  std::fclose(f);
  return ok;
}

bool WriteBootConfig(const BootConfig* in) {
  ByteWriter w;
  FieldWriter io(w);
  BootConfigFields(io, *in);
  plat::MakeDirectory("user_data");
  return plat::WriteFileAtomic(kBootConfigPath, w.Data().data(), w.Size());
}

int32_t ClampFixedFrameRate(int32_t fps) {
  // Only 0 was mended before; a negative rate stopped the frame limiter, a huge one turned it off.
  return fps <= 0 ? 60 : Clamp(fps, 30, 120);
}

bool ReadConstructionFrom(std::FILE* f, Construction* out) {
  SetDefaultConstruction(out);
  std::vector<uint8_t> bytes = ReadHead(f, kConstructionBytes);
  ByteReader r(bytes);
  FieldReader io(r);
  char version[4] = {};
  ConstructionFields(io, *out, version);
  // The record table has 100 entries of each; a larger count would index past it.
  out->nWorldCount = Clamp(out->nWorldCount, 1, kMaxWorlds);
  out->nHellCount = Clamp(out->nHellCount, 1, kMaxHellStages);
  out->nFrameRate = ClampFixedFrameRate(out->nFrameRate);
  return true;
}

std::vector<uint8_t> SerializeConstruction(const Construction& in) {
  ByteWriter w;
  FieldWriter io(w);
  const char version[4] = {'4', '1', '1', 0};
  ConstructionFields(io, in, version);
  return w.Data();
}

bool ReadConstruction(const char* path, Construction* out) {
  std::FILE* f = plat::OpenFile(path, "rb");
  if (!f) return false;
  bool ok = ReadConstructionFrom(f, out) && !std::ferror(f);  // a folder of that name opens but cannot be read
  std::fclose(f);
  return ok;
}

static_assert(sizeof(Construction) == 25 * 4, "25 int32 fields");
static_assert(sizeof(Settings) == 7 * 4, "7 int32 fields");
