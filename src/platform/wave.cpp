/*
 * Checks a file's bytes as RIFF PCM sound and copies out the format and samples. LoadWave passes
 * the file's bytes to ParseWave, which finds the form, the format and the data in turn and writes
 * the result after the last check.
 */
#include "platform/wave.h"

#include <cstring>

#include "platform/file.h"
#include "platform/riff.h"

namespace plat {

using riff::Chunk;
using riff::FindChunk;
using riff::Le16;
using riff::Le32;

bool ParseWave(const uint8_t* b, size_t size, WaveData* out) {
  // Top level: the first "RIFF" chunk whose form is "WAVE".
  size_t pos = 0;
  Chunk riff;
  for (;;) {
    if (!FindChunk(b, pos, size, "RIFF", &riff) || size - riff.body < 4) return false;
    if (std::memcmp(b + riff.body, "WAVE", 4) == 0) break;
    // Chunks are padded to an even length: body 12 and size 5 lead to 18. The sum is 64-bit so
    // that a huge size cannot wrap.
    uint64_t next = uint64_t(riff.body) + riff.size + (riff.size & 1);
    if (next >= size) return false;
    pos = static_cast<size_t>(next);
  }
  // A declared size beyond the end of the file is cut to the file.
  size_t formEnd = size;
  if (uint64_t(riff.body) + riff.size < formEnd) formEnd = riff.body + riff.size;
  size_t first = riff.body + 4;

  Chunk fmt;
  if (!FindChunk(b, first, formEnd, "fmt ", &fmt)) return false;
  if (fmt.size < 16 || fmt.size > 18 || fmt.size > formEnd - fmt.body) return false;
  const uint8_t* f = b + fmt.body;
  int tag = Le16(f), channels = Le16(f + 2), bits = Le16(f + 14), align = Le16(f + 12);
  uint32_t rate = Le32(f + 4);
  if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return false;
  if (align != channels * bits / 8 || rate < kMinWaveRate || rate > kMaxWaveRate) return false;

  // As the multimedia file functions do, "data" is looked for after "fmt ".
  Chunk data;
  size_t afterFmt = fmt.body + fmt.size + (fmt.size & 1);
  if (afterFmt > formEnd || !FindChunk(b, afterFmt, formEnd, "data", &data)) return false;
  // Measured against the file, not formEnd, so the data may run past the declared form.
  if (data.size > size - data.body) return false;

  out->channels = channels;
  out->rate = static_cast<int>(rate);
  out->bits = bits;
  out->blockAlign = align;
  out->samples.assign(b + data.body, b + data.body + data.size);
  return true;
}

bool LoadWave(const char* programPath, WaveData* out) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(programPath, &bytes)) return false;
  return ParseWave(bytes.data(), bytes.size(), out);
}

}  // namespace plat
