#include <cstdio>
#include <vector>

#include "audio_input/pad.h"
#include "platform/file.h"

KeyConfig g_KeyConfig;

namespace {

int32_t Le32(const uint8_t* p) { return int32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

bool ReadCustomKey(const char* path, KeyConfig* out) {
  std::vector<uint8_t> bytes;
  // A file shorter than the record is refused whole (it used to leave the rest of the record as it was).
  if (!plat::ReadFile(path, &bytes, 1 << 16) || bytes.size() < size_t(kCustomKeySize)) return false;
  KeyConfig c{};
  for (int k = 0; k < 8; ++k) {
    c.entry[k].nDevice = Le32(&bytes[8 * k]);
    c.entry[k].wCode = Le16(&bytes[8 * k + 4]);
    c.entry[k].wUnused = Le16(&bytes[8 * k + 6]);
  }
  c.nCount = Le32(&bytes[64]);
  c.nJoysticks = Le32(&bytes[68]);
  c.bCustom = Le32(&bytes[72]);
  // Entries can only name joysticks 0..7; a larger count used to mean billions of polls a frame.
  if (c.nJoysticks < 0) c.nJoysticks = 0;
  if (c.nJoysticks > plat::kMaxJoysticks) c.nJoysticks = plat::kMaxJoysticks;
  *out = c;
  return true;
}

void SetDefaultKeys(KeyConfig* config) {
  static const uint16_t kCodes[8] = {plat::kVkLeft, plat::kVkRight, plat::kVkUp, plat::kVkDown, 'Z', 'X', 'C', 'V'};
  for (int k = 0; k < 8; ++k) config->entry[k] = {KEY_DEVICE_KEYBOARD, kCodes[k], 0};
  config->nCount = 8;
  config->nJoysticks = 1;
  config->bCustom = 0;
}
