#include <cstdio>
#include <vector>

#include "audio_input/pad.h"
#include "base/field_list.h"
#include "platform/file.h"

KeyConfig g_KeyConfig;

namespace {

// CustomKey.dat: eight entries, the entry count, the joystick count and the custom switch (76 bytes).
template <class IO, class Config>
void KeyConfigFields(IO& io, Config& c) {
  for (auto& e : c.entry) {
    io.I32(e.nDevice);
    io.U16(e.wCode);
    io.U16(e.wUnused);
  }
  io.I32(c.nCount);
  io.I32(c.nJoysticks);
  io.I32(c.bCustom);
}

}  // namespace

bool ReadCustomKey(const char* path, KeyConfig* out) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadFile(path, &bytes, 1 << 16)) return false;
  KeyConfig c{};
  ByteReader r(bytes);
  FieldReader io(r);
  KeyConfigFields(io, c);
  // A file shorter than the record is refused whole (it used to leave the rest of the record as it was).
  if (!io.Ok()) return false;
  // Entries can only name joysticks 0..7; a larger count used to mean billions of polls a frame.
  if (c.nJoysticks < 0) c.nJoysticks = 0;
  if (c.nJoysticks > plat::kMaxJoysticks) c.nJoysticks = plat::kMaxJoysticks;
  *out = c;
  return true;
}

std::vector<uint8_t> SerializeCustomKey(const KeyConfig& config) {
  ByteWriter w;
  FieldWriter io(w);
  KeyConfigFields(io, config);
  return std::move(w.Data());
}

void SetDefaultKeys(KeyConfig* config) {
  static const uint16_t kCodes[8] = {plat::kVkLeft, plat::kVkRight, plat::kVkUp, plat::kVkDown, 'Z', 'X', 'C', 'V'};
  for (int k = 0; k < 8; ++k) config->entry[k] = {KEY_DEVICE_KEYBOARD, kCodes[k], 0};
  config->nCount = 8;
  config->nJoysticks = 1;
  config->bCustom = 0;
}
